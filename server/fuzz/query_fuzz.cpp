// libFuzzer entry for the query parser: any bytes must parse or be refused, never crash,
// and a query that parses must hold only fields within their bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  lb::ParseResult r = lb::ParseQuery(raw);
  if (r.ok()) {
    const lb::Query& q = r.query;
    if (q.score && (*q.score < 0 || *q.score > lb::Limits::kMaxScore)) std::abort();
    if (q.take && (*q.take < 1 || *q.take > lb::Limits::kMaxTake)) std::abort();
    if (q.page && (*q.page < 0 || *q.page > lb::Limits::kMaxPage)) std::abort();
    if (q.type && (*q.type < 0 || *q.type > 2)) std::abort();
    if (q.playerName && (!lb::IsUtf8(*q.playerName) || lb::HasControl(*q.playerName))) std::abort();
    if (q.ime && (!lb::IsUtf8(*q.ime) || lb::HasControl(*q.ime))) std::abort();
    if (q.nameGame && !lb::IsKnownBoard(*q.nameGame)) std::abort();
  }
  return 0;
}
