// The HTTP side: accepts connections, reads requests, hands them to the Handler.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "handler.h"

namespace lb {

struct HttpOptions {
  std::string address = "127.0.0.1";  // IPv4 or IPv6 literal
  uint16_t port = 8080;                // 0: any free port (see Port())
  int threads = 4;                     // worker threads running the connections
  // Longest time to receive a whole request (or to wait for the next one on a kept-alive
  // connection), and to send a reply; a connection is closed after it.
  std::chrono::milliseconds timeout{10'000};
  size_t maxConnections = 10'000;  // more are closed at once
  size_t maxHeaderBytes = 8192;    // request line and headers; more gets 431
  FILE* log = stderr;              // one line per request; nullptr for none
};

// An HTTP/1.1 server (keep-alive, timeouts, limits). Only the .cpp sees the HTTP library.
class HttpServer {
 public:
  // Binds and listens; throws std::runtime_error when the address cannot be bound.
  HttpServer(Handler& handler, HttpOptions options);
  ~HttpServer();  // stops and joins
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The port listened on (the chosen one when options.port was 0).
  uint16_t Port() const;
  // Starts the worker threads and returns.
  void Start();
  // Stops accepting, closes every connection and joins the threads. Idempotent.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lb
