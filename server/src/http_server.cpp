// The only file that includes the HTTP library: one session object per connection.
#include "http_server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <ctime>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lb {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// "2026-01-02T03:04:05.678Z"
std::string UtcStamp() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Whole seconds go to the calendar conversion and the remainder becomes the fraction: 1500 ms is
  // second 1 and ".500".
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // gmtime_r fills the caller's struct; gmtime would share one static result between the server's
  // threads.
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms % 1000));
  return buf;
}

// One per server, referred to by every session, so it must outlive them all.
struct Shared {
  Handler& handler;
  HttpOptions options;
  std::atomic<size_t> connections{0};
  std::mutex logMu;

  void Log(std::string_view client, std::string_view method, std::string_view path, int status,
           double ms) {
    if (!options.log) return;
    // The query carries device ids and names: the log keeps the path only.
    std::string line = UtcStamp() + " " + std::string(client) + " " + std::string(method) + " " +
                       std::string(path.substr(0, 200)) + " " + std::to_string(status) + " ";
    char t[32];
    std::snprintf(t, sizeof t, "%.3fms\n", ms);
    line += t;
    // The line is built before the lock is taken; the lock covers just the write and flush, which
    // keeps lines from different threads whole.
    std::lock_guard lock(logMu);
    std::fwrite(line.data(), 1, line.size(), options.log);
    std::fflush(options.log);
  }
};

// Nothing but its own pending handlers owns a session: each captures `self`, and when one finishes
// without starting another operation, the session is destroyed. Its handlers run on the socket's
// strand, so its fields need no lock.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Shared& shared) : stream_(std::move(socket)), shared_(shared) {
    beast::error_code ec;
    // The peer may already be gone, so the error is taken as a value and the client becomes "-"
    // instead of the constructor throwing.
    auto ep = stream_.socket().remote_endpoint(ec);
    client_ = ec ? "-" : ep.address().to_string();
  }
  // Pairs with the increment in Accept, made just before the session is created.
  ~Session() { --shared_.connections; }

  // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
  // object.
  void Run() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
  }

 private:
  void Read() {
    // A Beast parser reads one message, so each request on a kept-alive connection gets a new one.
    // buffer_ is kept, as it may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(shared_.options.maxHeaderBytes));
    parser_->body_limit(1024);
    // The deadline covers the wait for a next request too, so an idle connection ends in a timeout
    // and is closed.
    stream_.expires_after(shared_.options.timeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       self->OnRead(ec);
                     });
  }

  void OnRead(beast::error_code ec) {
    // Taken when the read completes, so the logged time holds the handler and the write but not
    // the wait for the client.
    start_ = std::chrono::steady_clock::now();
    // The peer has left, gone silent or been cut off: there is nobody to answer, so the connection
    // closes without a log line.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof) {
      return Close();
    }
    if (ec) {
      // A request the parser refuses: say why, then close (the stream is out of step).
      int status = ec == http::error::header_limit ? 431
                   : ec == http::error::body_limit ? 413
                                                   : 400;
      const char* why = status == 431   ? "request line and headers are too large"
                        : status == 413 ? "request body is too large"
                                        : "malformed HTTP request";
      // No request was parsed, and on a kept-alive connection these still hold the previous one's
      // values.
      method_ = "-";
      path_ = "-";
      // 11 is how Beast writes HTTP/1.1; the version asked for is not known here.
      return Send(ErrorReply(status, why), false, 11);
    }
    const auto& req = parser_->get();
    method_ = std::string(req.method_string());
    std::string_view target(req.target().data(), req.target().size());
    path_ = std::string(target.substr(0, target.find('?')));
    auto acrh = req[http::field::access_control_request_headers];
    // The fields are views into method_, client_ and the parser. They hold because Handle returns
    // its reply before the next Read replaces the parser.
    HttpRequest in{method_, target, client_, std::string_view(acrh.data(), acrh.size())};
    HttpReply out = shared_.handler.Handle(in);
    Send(std::move(out), req.keep_alive(), req.version());
  }

  void Send(HttpReply reply, bool keepAlive, unsigned version) {
    // async_write only refers to the message, so it lives on the heap and the completion handler's
    // copy of `res` keeps it until the write is done.
    auto res = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(reply.status), version);
    res->set(http::field::server, "plorvane-server");
    if (!reply.body.empty()) res->set(http::field::content_type, "application/json; charset=utf-8");
    for (auto& [name, value] : reply.headers) res->set(name, value);
    res->keep_alive(keepAlive);
    res->body() = std::move(reply.body);
    // Sets the length header from the body, so it must follow the body's assignment.
    res->prepare_payload();
    status_ = reply.status;
    stream_.expires_after(shared_.options.timeout);
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                        self->OnWrite(ec, res->keep_alive());
                      });
  }

  void OnWrite(beast::error_code ec, bool keepAlive) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    // Failed writes are logged as well, with the status that was meant to be sent.
    shared_.Log(client_, method_, path_, status_, ms);
    if (ec || !keepAlive) return Close();
    // The next read starts only after the write has finished, so replies leave in the order of
    // their requests.
    Read();
  }

  void Close() {
    // Errors are ignored, since the peer may have closed first. No new operation follows, so the
    // session ends with the current handler.
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  Shared& shared_;
  beast::flat_buffer buffer_{16384};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string client_, method_, path_;
  int status_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

struct HttpServer::Impl {
  Impl(Handler& h, HttpOptions o)
      : shared{h, std::move(o)},
        ioc(shared.options.threads < 1 ? 1 : shared.options.threads),
        acceptor(asio::make_strand(ioc)) {}

  void Accept() {
    // Each connection gets a strand of its own: sessions run in parallel on the pool, while the
    // handlers of one session do not overlap.
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket s) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        // Out of file descriptors or the like: try again shortly rather than spin.
        retry.expires_after(std::chrono::milliseconds(50));
        // A cancelled timer reports an error and does not restart the accept loop.
        retry.async_wait([this](beast::error_code wec) {
          if (!wec) Accept();
        });
        return;
      }
      // Only one accept is pending at a time and only this handler raises the count, so the limit
      // cannot be passed between test and increment. A connection over the limit is closed without
      // a reply.
      if (shared.connections.load() >= shared.options.maxConnections) {
        beast::error_code ignored;
        s.close(ignored);
      } else {
        ++shared.connections;
        std::make_shared<Session>(std::move(s), shared)->Run();
      }
      Accept();
    });
  }

  // Declared first for two reasons: ioc's initialiser reads the thread count from it, and it is
  // destroyed after ioc, whose leftover handlers may still hold sessions that lower the connection
  // count.
  Shared shared;
  asio::io_context ioc;
  tcp::acceptor acceptor;
  // Uses the acceptor's strand, so a retry does not run beside an accept handler.
  asio::steady_timer retry{acceptor.get_executor()};
  std::vector<std::thread> threads;
  std::mutex mu;
  bool isStopped = false;
};

HttpServer::HttpServer(Handler& handler, HttpOptions options)
    : impl_(std::make_unique<Impl>(handler, std::move(options))) {
  beast::error_code ec;
  auto address = asio::ip::make_address(impl_->shared.options.address, ec);
  if (ec) throw std::runtime_error("bad listen address " + impl_->shared.options.address);
  tcp::endpoint ep(address, impl_->shared.options.port);
  auto& a = impl_->acceptor;
  // Each step runs only if the ones before succeeded, so `ec` keeps the first failure for the
  // message. The address must be marked reusable before bind to have an effect.
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    throw std::runtime_error("cannot listen on " + impl_->shared.options.address + ":" +
                             std::to_string(impl_->shared.options.port) + ": " + ec.message());
  }
}

HttpServer::~HttpServer() { Stop(); }

// Asks the socket, not the options, so a configured port of 0 gives the port the system chose.
uint16_t HttpServer::Port() const {
  beast::error_code ec;
  return impl_->acceptor.local_endpoint(ec).port();
}

void HttpServer::Start() {
  // The first accept is queued before the threads start; with no work pending, run() would return
  // at once.
  impl_->Accept();
  int n = impl_->shared.options.threads < 1 ? 1 : impl_->shared.options.threads;
  for (int i = 0; i < n; ++i) impl_->threads.emplace_back([this] { impl_->ioc.run(); });
}

void HttpServer::Stop() {
  {
    // The flag lets the destructor follow an explicit Stop. The lock is released before the joins,
    // and Stop must not be called from a pool thread, which would then join itself.
    std::lock_guard lock(impl_->mu);
    if (impl_->isStopped) return;
    impl_->isStopped = true;
  }
  asio::post(impl_->acceptor.get_executor(), [this] {
    beast::error_code ec;
    impl_->acceptor.close(ec);
  });
  // Makes run() return without waiting for open connections, so the joins below do not hang on an
  // idle client.
  impl_->ioc.stop();
  for (auto& t : impl_->threads) {
    if (t.joinable()) t.join();
  }
}

}  // namespace lb
