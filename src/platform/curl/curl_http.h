// The desktop's and the headless run's HTTP client: libcurl's multi interface, polled once a
// frame, no threads of ours.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace plat::curl {

class CurlHttp final : public Http {
 public:
  // Connections kept open to one host at once; more requests queue inside curl.
  static constexpr long kMaxHostConnections = 4;
  // Time allowed to resolve and connect, in seconds (within the request's own limit).
  static constexpr long kConnectTimeoutSeconds = 5;

  CurlHttp();
  // Abandons every request in flight at once (their done is never called).
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  // False when curl could not be set up: every Get then fails at the next Poll.
  bool Ready() const { return multi_ != nullptr; }

  uint64_t Get(const std::string& url, double timeoutSeconds, Done done) override;
  void Cancel(uint64_t id) override;
  void Poll() override;
  int InFlight() const override { return static_cast<int>(transfers_.size()); }
  bool InternetReachable() const override { return reachable_; }

 private:
  struct Transfer;
  void Finish(uint64_t id, HttpReply reply);

  void* multi_ = nullptr;  // CURLM*
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
  bool reachable_ = true;
};

}  // namespace plat::curl
