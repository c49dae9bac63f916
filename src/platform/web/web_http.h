// The browser's HTTP client: emscripten_fetch, its replies handed to the game from Poll.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

struct emscripten_fetch_t;

namespace plat::web {

class WebHttp final : public Http {
 public:
  WebHttp() = default;
  // Closes every fetch in flight (their done is never called).
  ~WebHttp() override;
  WebHttp(const WebHttp&) = delete;
  WebHttp& operator=(const WebHttp&) = delete;

  uint64_t Get(const std::string& url, double timeoutSeconds, Done done) override;
  void Cancel(uint64_t id) override;
  void Poll() override;
  int InFlight() const override { return static_cast<int>(requests_.size()); }
  // False while the page is offline (navigator.onLine).
  bool InternetReachable() const override;

 private:
  struct Request {
    Done done;
    emscripten_fetch_t* fetch = nullptr;  // null once it ended
    bool ended = false;
    HttpReply reply;
    double start = 0;
  };
  static void OnEnd(emscripten_fetch_t* fetch);

  uint64_t nextId_ = 1;
  std::map<uint64_t, Request> requests_;
};

}  // namespace plat::web
