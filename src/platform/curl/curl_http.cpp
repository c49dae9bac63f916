// libcurl multi: Get adds an easy handle, Poll runs curl_multi_perform and reads what ended.
#include "platform/curl/curl_http.h"

#include <curl/curl.h>

#include <chrono>
#include <utility>
#include <vector>

namespace plat::curl {

namespace {

// A reply body larger than this is cut off and the request fails: the game's replies are small.
constexpr size_t kMaxBody = 4u << 20;

CURLM* M(void* p) { return static_cast<CURLM*>(p); }

// The function-local static runs curl_global_init once for the whole process, however many clients
// are made. Its result is kept, so a failed setup is not tried again.
bool GlobalInit() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

}  // namespace

// One request from Get until Finish, Cancel or the destructor drops it. curl holds raw pointers to
// the object and to its errorBuffer, so it must not move while easy is attached; the map therefore
// owns it through a unique_ptr.
struct CurlHttp::Transfer {
  CURL* easy = nullptr;
  Done done;
  std::string url;
  std::string body;
  bool tooLarge = false;
  bool failedEarly = false;  // could not be started: reported at the next Poll
  std::string earlyError;
  std::chrono::steady_clock::time_point start;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Called by curl from within curl_multi_perform, once per piece of the body. A piece that would
  // pass the limit is refused whole: with 4194300 bytes held, 4 more fit exactly and 5 more end
  // the transfer.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > kMaxBody) {
      t->tooLarge = true;
      return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
  }
};

// multi_ is set last, so a failure on the way leaves it null, which is what Ready and Get test.
CurlHttp::CurlHttp() {
  if (!GlobalInit()) return;
  CURLM* m = curl_multi_init();
  if (!m) return;
  curl_multi_setopt(m, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxHostConnections);
  curl_multi_setopt(m, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxHostConnections * 2);
  multi_ = m;
}

CurlHttp::~CurlHttp() {
  for (auto& [id, t] : transfers_) {
    if (!t->easy) continue;
    // An easy handle has to leave the multi handle before it is cleaned up, and the multi handle
    // goes last, once none is attached.
    if (multi_) curl_multi_remove_handle(M(multi_), t->easy);
    curl_easy_cleanup(t->easy);
  }
  transfers_.clear();
  if (multi_) curl_multi_cleanup(M(multi_));
}

// Never calls done itself: even a request that cannot start is stored and reported by Poll, so the
// caller holds the id before done runs.
uint64_t CurlHttp::Get(const std::string& url, double timeoutSeconds, Done done) {
  const uint64_t id = nextId_++;
  auto t = std::make_unique<Transfer>();
  t->done = std::move(done);
  t->url = url;
  t->start = std::chrono::steady_clock::now();
  CURL* e = multi_ ? curl_easy_init() : nullptr;
  if (!e) {
    t->failedEarly = true;
    t->earlyError = "the HTTP client could not be set up";
    transfers_.emplace(id, std::move(t));
    return id;
  }
  curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a 302 ends the transfer as it is, and Poll reports it as a Status
  // failure.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
#if LIBCURL_VERSION_NUM >= 0x075700
  // Abandoning a request must not wait for a name lookup still running in curl's resolver.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
  // Zero or less sets no limit on the whole request, leaving only the connect limit above; 2.5
  // becomes 2500 ms.
  if (timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0));
  // The id itself travels in the pointer value, so Poll can get from curl's message back to the
  // map entry.
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  t->easy = e;
  if (curl_multi_add_handle(M(multi_), e) != CURLM_OK) {
    curl_easy_cleanup(e);
    // Cancel, Finish and the destructor take a null easy to mean there is no handle to release.
    t->easy = nullptr;
    t->failedEarly = true;
    t->earlyError = "the request could not be started";
  }
  transfers_.emplace(id, std::move(t));
  return id;
}

// Drops the request without calling its done. An id that is unknown or already finished is
// ignored.
void CurlHttp::Cancel(uint64_t id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  if (it->second->easy) {
    curl_multi_remove_handle(M(multi_), it->second->easy);
    curl_easy_cleanup(it->second->easy);
  }
  transfers_.erase(it);
}

// The entry is erased before done runs, so done may call Get or Cancel freely and InFlight no
// longer counts this request.
void CurlHttp::Finish(uint64_t id, HttpReply reply) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  Done done = std::move(it->second->done);
  if (it->second->easy) {
    curl_multi_remove_handle(M(multi_), it->second->easy);
    curl_easy_cleanup(it->second->easy);
  }
  transfers_.erase(it);
  if (done) done(reply);
}

void CurlHttp::Poll() {
  if (transfers_.empty()) return;
  // The ones that never started are reported first, in the order they were asked for.
  std::vector<std::pair<uint64_t, HttpReply>> ended;
  // The map is sorted by id and ids only rise, so this walk follows the order of the Get calls.
  for (auto& [id, t] : transfers_) {
    if (!t->failedEarly) continue;
    HttpReply r;
    r.failure = HttpFailure::Other;
    r.error = t->earlyError;
    ended.emplace_back(id, std::move(r));
  }
  if (multi_) {
    int running = 0;
    curl_multi_perform(M(multi_), &running);
    int left = 0;
    // Handles stay attached while messages are read, because removing one would invalidate its
    // message; Finish removes them after the loop.
    while (CURLMsg* msg = curl_multi_info_read(M(multi_), &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      const uint64_t id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(priv));
      auto it = transfers_.find(id);
      if (it == transfers_.end()) continue;
      Transfer& t = *it->second;
      HttpReply r;
      r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t.start).count();
      const CURLcode code = msg->data.result;
      long status = 0;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
      r.status = static_cast<int>(status);
      // CURLE_OK means that a reply arrived, whatever its status: a 404 still proves the network
      // reachable and keeps its body, but is marked as a Status failure.
      if (code == CURLE_OK) {
        reachable_ = true;
        if (status < 200 || status > 299) {
          r.failure = HttpFailure::Status;
          r.error = "HTTP status " + std::to_string(status);
        }
        r.body = std::move(t.body);
      } else {
        switch (code) {
          case CURLE_COULDNT_RESOLVE_HOST:
          case CURLE_COULDNT_RESOLVE_PROXY:
          case CURLE_COULDNT_CONNECT:
            r.failure = HttpFailure::Unreachable;
            break;
          case CURLE_OPERATION_TIMEDOUT:
            r.failure = HttpFailure::TimedOut;
            break;
          default:
            r.failure = HttpFailure::Other;
            break;
        }
        // Only a failure to resolve or connect clears the flag. A time-out or an oversized reply
        // sets it to true, and the last message read decides.
        reachable_ = r.failure != HttpFailure::Unreachable;
        r.error = t.tooLarge ? std::string("the reply was over ") + std::to_string(kMaxBody) + " bytes"
                             : std::string(curl_easy_strerror(code));
        if (!t.tooLarge && t.errorBuffer[0]) r.error += std::string(": ") + t.errorBuffer;
      }
      ended.emplace_back(id, std::move(r));
    }
  }
  // Done may start or cancel requests: each is looked up again as it is reported.
  for (auto& [id, r] : ended) Finish(id, std::move(r));
}

}  // namespace plat::curl
