// Links, share and clipboard through the page's own APIs.
#include "platform/web/web_services.h"

#include <emscripten.h>

#include <string>

#include "platform/files.h"

namespace {

// Each page-side helper here turns C strings into JavaScript text, tries one browser API and
// catches what it throws, so a refusing browser becomes a 0 instead of an exception unwinding into
// C++.
EM_JS(int, plorvane_open_url, (const char* url), {
  try {
    return window.open(UTF8ToString(url), '_blank', 'noopener') ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, plorvane_copy_text, (const char* text), {
  try {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
    // The write is asynchronous. The 1 returned below means only that it was requested; a later
    // rejection reaches the console, not the caller.
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function(e) { console.log('clipboard: ' + e); });
    return 1;
  } catch (e) {
    return 0;
  }
});

// 1: the share sheet was asked for; 0: the browser has none. name: the picture's file name,
// its PNG bytes size at png ("" and 0 when there is none).
EM_JS(int, plorvane_share, (const char* subject, const char* text, const char* name, const char* png, int size), {
  if (!navigator.share) return 0;
  var data = { title: UTF8ToString(subject), text: UTF8ToString(text) };
  var file = UTF8ToString(name);
  try {
    if (file && navigator.canShare && typeof File != 'undefined') {
      // slice copies the bytes out of the WebAssembly heap, so the File stays valid after the C++
      // string behind png is destroyed.
      var f = new File([HEAPU8.slice(png, png + size)], file, { type: 'image/png' });
      if (navigator.canShare({ files: [f] })) data.files = [f];
    }
  } catch (e) {
    console.log('share: picture left out: ' + e);
  }
  try {
    navigator.share(data).catch(function(e) { console.log('share: ' + e); });
    return 1;
  } catch (e) {
    return 0;
  }
});

}  // namespace

namespace plat::web {

void InstallServices(Services& services) {
  services.openUrl = [](const std::string& url) { return plorvane_open_url(url.c_str()) != 0; };
  services.setClipboardText = [](const std::string& text) { return plorvane_copy_text(text.c_str()) != 0; };
  services.share = [](const std::string& subject, const std::string& text, const std::string& filePath) {
    std::string png, name;
    // name is set only when the file was read, so an unreadable picture still shares the text.
    // "/data/pic.png" gives "pic.png"; without a slash npos + 1 wraps to 0 and the whole path is
    // kept.
    if (!filePath.empty() && files::ReadFile(filePath, png)) name = filePath.substr(filePath.find_last_of('/') + 1);
    if (plorvane_share(subject.c_str(), text.c_str(), name.c_str(), png.data(), static_cast<int>(png.size())))
      return ShareOutcome::Sheet;
    // Reached only when no sheet could be requested; a sheet the player dismisses still counts as
    // Sheet.
    return plorvane_copy_text((subject + "\n" + text).c_str()) ? ShareOutcome::Clipboard : ShareOutcome::Failed;
  };
}

}  // namespace plat::web
