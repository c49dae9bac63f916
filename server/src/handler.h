// The leaderboard's three paths: from a request line to a status and a JSON body.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "periods.h"
#include "rate_limit.h"
#include "store.h"

namespace lb {

// What the handler needs of an HTTP request.
struct HttpRequest {
  std::string_view method;          // "GET", "OPTIONS", ...
  std::string_view target;          // path and query, as on the request line
  std::string_view clientAddress;   // the peer's IP address
  std::string_view requestHeaders;  // Access-Control-Request-Headers of a preflight
};

struct HttpReply {
  int status = 200;
  std::string body;  // JSON, or empty
  std::vector<std::pair<std::string, std::string>> headers;
};

// Routes a request to its path, checks its query, applies the rate limits and answers. Safe
// to call from many threads. Never throws: a failing store gives 503.
class Handler {
 public:
  Handler(Store& store, RateLimiter& limiter, const Clock& clock)
      : store_(store), limiter_(limiter), clock_(clock) {}

  HttpReply Handle(const HttpRequest& req) const;

 private:
  HttpReply Route(const HttpRequest& req) const;

  Store& store_;
  RateLimiter& limiter_;
  const Clock& clock_;
};

// A JSON error body: {"status": status, "message": message}.
HttpReply ErrorReply(int status, std::string_view message);

// Headers every reply carries so that a page of another origin may read it.
void AddCorsHeaders(HttpReply& reply);

}  // namespace lb
