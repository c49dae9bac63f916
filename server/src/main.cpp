// plorvane-server: the leaderboard the game's rank buttons talk to.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "handler.h"
#include "http_server.h"
#include "options.h"
#include "rate_limit.h"
#include "store.h"

// Starts the server, sleeps until SIGINT or SIGTERM arrives, then shuts it down. The options pick
// the store; the handler gets that store, the rate limiter and the clock, and the HTTP server runs
// connections on its worker threads and passes requests to the handler. Bad options, a store that
// fails to open or an address that cannot be bound end the process with status 2. The server is
// declared after the handler, so it is destroyed first.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = lb::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "plorvane-server: %s (see --help)\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(lb::Usage(), stdout);
    return 0;
  }
  std::string where = options->store;
  if (where.empty()) {
    std::string path = lb::DefaultSqlitePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    where = "sqlite:" + path;
  }

  // Signals are taken by sigwait below; worker threads inherit the mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // This has to come before any thread is made: a thread with these signals unblocked could take
  // one, and the default action ends the process without Stop().
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  // A write to a connection the client has closed then fails with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  // Each connection is a file descriptor: allow as many as the hard limit does.
  if (rlimit nofile{}; getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur < nofile.rlim_max) {
    nofile.rlim_cur = nofile.rlim_max;
    setrlimit(RLIMIT_NOFILE, &nofile);
  }

  std::unique_ptr<lb::Store> store;
  try {
    store = lb::OpenStore(where, "plorvane", options->threads);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plorvane-server: %s\n", e.what());
    return 2;
  }
  lb::SystemClock clock;
  lb::RateLimiter limiter(options->rateLimit);
  lb::Handler handler(*store, limiter, clock);
  lb::HttpOptions http;
  http.address = options->listenAddress;
  http.port = static_cast<uint16_t>(options->port);
  http.threads = options->threads;
  std::unique_ptr<lb::HttpServer> server;
  try {
    server = std::make_unique<lb::HttpServer>(handler, http);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plorvane-server: %s\n", e.what());
    return 2;
  }
  server->Start();
  // An IPv6 address needs brackets to part it from the port: ::1 is shown as [::1].
  std::string shown = options->listenAddress.find(':') != std::string::npos
                          ? "[" + options->listenAddress + "]"
                          : options->listenAddress;
  std::fprintf(stderr, "plorvane-server: listening on http://%s:%u/ with %s, %d threads\n",
               shown.c_str(), server->Port(), where.c_str(), options->threads);
  std::fflush(stderr);
  int sig = 0;
  sigwait(&stop, &sig);
  std::fprintf(stderr, "plorvane-server: stopping\n");
  server->Stop();
  return 0;
}
