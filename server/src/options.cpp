// Command-line parsing: --name VALUE or --name=VALUE.
#include "options.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace lb {

namespace {

// Turns the argument list into Options and works out where the default SQLite file lives.
// ParseOptions starts from the defaults and walks the arguments once, stopping at the first bad
// one; numbers go through ParseInt and the listen address through ParseListen. Both helpers return
// false on bad input, and ParseOptions then words the error. ParseInt takes at most 10 digits, so
// the value fits a long long before the range check, and it writes its result only on success.
bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  long long v = std::atoll(s.c_str());
  if (v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// "HOST:PORT" or "[V6]:PORT".
bool ParseListen(const std::string& s, std::string& host, int& port) {
  // The last colon parts host and port: [::1]:8080 gives [::1] and 8080, and the brackets are then
  // dropped. A bare ::1:8080 is refused, since its host part still holds a colon.
  size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string h = s.substr(0, colon);
  if (h.front() == '[') {
    if (h.size() < 3 || h.back() != ']') return false;
    h = h.substr(1, h.size() - 2);
  } else if (h.find(':') != std::string::npos) {
    return false;
  }
  if (!ParseInt(s.substr(colon + 1), 0, 65535, port)) return false;
  host = h;
  return true;
}

}  // namespace

const char* Usage() {
  return "usage: plorvane-server [--listen ADDR:PORT] [--store sqlite:PATH | redis://HOST:PORT]\n"
         "                       [--threads N] [--rate-limit N]\n"
         "  --listen      address and port to serve (default 127.0.0.1:8080)\n"
         "  --store       where the tables live (default sqlite:" 
         "$XDG_DATA_HOME/plorvane/leaderboard.sqlite)\n"
         "  --threads     worker threads, 1 to 256 (default 4)\n"
         "  --rate-limit  requests a minute per device and per client address (default 120;\n"
         "                0 switches the limit off)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // The first '=' ends the name, so --store=sqlite:/a=b keeps /a=b whole in the value.
    if (size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    if (name == "--help" || name == "-h") {
      // Parsing goes on after this, so a bad option further along still gives an error.
      o.help = true;
      continue;
    }
    if (name != "--listen" && name != "--store" && name != "--threads" && name != "--rate-limit") {
      error = "unknown option " + args[i];
      return std::nullopt;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return std::nullopt;
      }
      // Moves the index past the value so that the loop does not read it as an option.
      value = args[++i];
    }
    if (name == "--listen") {
      if (!ParseListen(value, o.listenAddress, o.port)) {
        error = "--listen wants ADDR:PORT, got '" + value + "'";
        return std::nullopt;
      }
    } else if (name == "--store") {
      // Only the scheme is checked here; the rest of the value is passed on as given.
      if (value.rfind("sqlite:", 0) != 0 && value.rfind("redis://", 0) != 0 &&
          value.rfind("redis+unix:", 0) != 0) {
        error = "--store wants sqlite:PATH or redis://HOST:PORT, got '" + value + "'";
        return std::nullopt;
      }
      o.store = value;
    } else if (name == "--threads") {
      if (!ParseInt(value, 1, 256, o.threads)) {
        error = "--threads wants a number from 1 to 256, got '" + value + "'";
        return std::nullopt;
      }
    } else if (name == "--rate-limit") {
      if (!ParseInt(value, 0, 1'000'000'000, o.rateLimit)) {
        error = "--rate-limit wants a number of requests a minute, got '" + value + "'";
        return std::nullopt;
      }
    }
  }
  return o;
}

std::string DefaultSqlitePath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  // A relative path counts as unset, and the search falls back to $HOME, then the user's passwd
  // entry, then /tmp.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] ? home : "";
    if (h.empty()) {
      if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) h = pw->pw_dir;
    }
    if (h.empty()) h = "/tmp";
    base = h + "/.local/share";
  }
  return base + "/plorvane/leaderboard.sqlite";
}

}  // namespace lb
