// emscripten_fetch ends a request from the browser's event loop, between frames; the reply
// is kept and handed to the game at the next Poll, as on the desktop.
#include "platform/web/web_http.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <utility>

namespace {

EM_JS(int, plorvane_online, (), { return (typeof navigator == 'undefined' || navigator.onLine !== false) ? 1 : 0; });

// The fetch's userData holds the owner and the id; the owner may be gone when it ends.
struct Tag {
  plat::web::WebHttp* owner;
  uint64_t id;
};

}  // namespace

namespace plat::web {

WebHttp::~WebHttp() {
  for (auto& [id, r] : requests_) {
    if (!r.fetch) continue;
    delete static_cast<Tag*>(r.fetch->userData);
    r.fetch->userData = nullptr;
    emscripten_fetch_close(r.fetch);
  }
}

bool WebHttp::InternetReachable() const { return plorvane_online() != 0; }

uint64_t WebHttp::Get(const std::string& url, double timeoutSeconds, Done done) {
  const uint64_t id = nextId_++;
  Request& r = requests_[id];
  r.done = std::move(done);
  r.start = emscripten_get_now();
  // An offline page sends nothing: the request ends unreachable at the next Poll.
  if (!plorvane_online()) {
    r.ended = true;
    r.reply.failure = HttpFailure::Unreachable;
    r.reply.error = "the page is offline";
    return id;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = timeoutSeconds > 0 ? static_cast<unsigned long>(timeoutSeconds * 1000.0) : 0;
  attr.onsuccess = &WebHttp::OnEnd;
  attr.onerror = &WebHttp::OnEnd;
  attr.userData = new Tag{this, id};
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
  // A fetch that fails at once may have ended (and been closed by OnEnd) before it returns.
  if (r.ended) return id;
  r.fetch = fetch;
  if (!r.fetch) {
    delete static_cast<Tag*>(attr.userData);
    r.ended = true;
    r.reply.failure = HttpFailure::Other;
    r.reply.error = "the request could not be started";
  }
  return id;
}

void WebHttp::OnEnd(emscripten_fetch_t* fetch) {
  auto* tag = static_cast<Tag*>(fetch->userData);
  // No tag: the fetch is being closed by Cancel or the destructor, which frees it.
  if (!tag) return;
  WebHttp* self = tag->owner;
  auto it = self->requests_.find(tag->id);
  delete tag;
  fetch->userData = nullptr;
  if (it == self->requests_.end()) {
    emscripten_fetch_close(fetch);
    return;
  }
  Request& r = it->second;
  HttpReply& reply = r.reply;
  reply.seconds = (emscripten_get_now() - r.start) / 1000.0;
  reply.status = fetch->status;
  if (fetch->data && fetch->numBytes > 0) reply.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
  if (fetch->status >= 200 && fetch->status <= 299) {
    reply.failure = HttpFailure::None;
  } else if (fetch->status == 0) {
    // No reply: a refused or failed connection, a blocked request, or the time-out.
    const bool timedOut = fetch->readyState == 4 && std::strstr(fetch->statusText, "imeout") != nullptr;
    reply.failure = plorvane_online() ? (timedOut ? HttpFailure::TimedOut : HttpFailure::Other) : HttpFailure::Unreachable;
    reply.error = fetch->statusText[0] ? fetch->statusText : "no reply";
  } else {
    reply.failure = HttpFailure::Status;
    reply.error = "HTTP status " + std::to_string(fetch->status);
  }
  r.ended = true;
  r.fetch = nullptr;
  emscripten_fetch_close(fetch);
}

void WebHttp::Cancel(uint64_t id) {
  auto it = requests_.find(id);
  if (it == requests_.end()) return;
  if (it->second.fetch) {
    delete static_cast<Tag*>(it->second.fetch->userData);
    it->second.fetch->userData = nullptr;
    emscripten_fetch_close(it->second.fetch);
  }
  requests_.erase(it);
}

void WebHttp::Poll() {
  std::vector<uint64_t> ended;
  for (auto& [id, r] : requests_)
    if (r.ended) ended.push_back(id);
  for (uint64_t id : ended) {
    auto it = requests_.find(id);
    if (it == requests_.end()) continue;
    Done done = std::move(it->second.done);
    HttpReply reply = std::move(it->second.reply);
    requests_.erase(it);
    if (done) done(reply);
  }
}

}  // namespace plat::web
