// The browser back end: WebGL drawing of the draw list, the texture cache, input and page events.
#include "platform/web/web_host.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/ui.h"

namespace {

plat::web::WebHost* g_host = nullptr;

// The page's own events that html5.h does not cover. Hidden and shown are deduplicated on the
// C++ side, since visibilitychange and pagehide/pageshow both fire on most browsers.
EM_JS(void, plorvane_install_page_events, (), {
  var send = function(kind) { _plorvane_web_page_event(kind); };
  document.addEventListener('visibilitychange', function() { send(document.hidden ? 1 : 2); });
  window.addEventListener('pagehide', function() { send(1); });
  window.addEventListener('pageshow', function(e) { if (e.persisted) send(2); });
  // The browser's back navigation: an entry of our own to go back from, put back each time.
  try {
    history.pushState({ plorvane: 1 }, "");
    window.addEventListener('popstate', function() {
      send(3);
      try { history.pushState({ plorvane: 1 }, ""); } catch (e) {}
    });
  } catch (e) {}
});

// The canvas' top-left corner and size in CSS pixels of the viewport, from one layout query
// (the frame loop asks every frame).
EM_JS(void, plorvane_canvas_rect, (const char* selector, double* left, double* top, double* width, double* height), {
  var el = (typeof Module != 'undefined' && Module.canvas) || document.querySelector(UTF8ToString(selector));
  var r = el ? el.getBoundingClientRect() : { left: 0, top: 0, width: 0, height: 0 };
  HEAPF64[left >> 3] = r.left;
  HEAPF64[top >> 3] = r.top;
  HEAPF64[width >> 3] = r.width;
  HEAPF64[height >> 3] = r.height;
});

// The page's safe-area insets (notch, rounded corners, home indicator) in CSS pixels, read from
// a hidden probe padded with env(safe-area-inset-*); the page's viewport has viewport-fit=cover.
EM_JS(void, plorvane_safe_insets, (double* top, double* right, double* bottom, double* left), {
  var d = document.getElementById('plorvane-safe-probe');
  if (!d) {
    d = document.createElement('div');
    d.id = 'plorvane-safe-probe';
    d.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
        'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
    document.body.appendChild(d);
  }
  var s = getComputedStyle(d);
  HEAPF64[top >> 3] = parseFloat(s.paddingTop) || 0;
  HEAPF64[right >> 3] = parseFloat(s.paddingRight) || 0;
  HEAPF64[bottom >> 3] = parseFloat(s.paddingBottom) || 0;
  HEAPF64[left >> 3] = parseFloat(s.paddingLeft) || 0;
});

// The phone's keyboard opens only for a focused text element of the page: a hidden input
// takes the focus while a text field of the game has it. What is typed into it reaches the
// game through the exported functions below; it always holds one blank (a sentinel) so that a
// backspace on an empty field still changes it. The focus is taken at the end of a tap, inside
// the browser's gesture, as phones require.
EM_JS(void, plorvane_install_text_input, (), {
  if (document.getElementById('plorvane-text-input')) return;
  var el = document.createElement('input');
  el.id = 'plorvane-text-input';
  el.type = 'text';
  el.setAttribute('autocomplete', 'off');
  el.setAttribute('autocapitalize', 'off');
  el.setAttribute('autocorrect', 'off');
  el.setAttribute('spellcheck', 'false');
  el.setAttribute('enterkeyhint', 'done');
  el.setAttribute('aria-label', 'Player name');
  // 16px: a smaller font makes some phones zoom the page on focus.
  el.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
      'margin:0;font-size:16px;pointer-events:none;caret-color:transparent;';
  document.body.appendChild(el);
  var reset = function() {
    el.value = ' ';
    try { el.setSelectionRange(1, 1); } catch (e) {}
  };
  reset();
  var composing = false;
  var flush = function() {
    var v = el.value;
    if (v.length === 0) {
      _plorvane_web_text_key(1);
    } else if (v.length > 1) {
      var typed = v.charAt(0) === ' ' ? v.slice(1) : v;
      var buf = _plorvane_web_text_buffer();
      stringToUTF8(typed, buf, 1024);
      _plorvane_web_text_typed();
    }
    reset();
  };
  el.addEventListener('compositionstart', function() { composing = true; });
  el.addEventListener('compositionend', function() { composing = false; flush(); });
  el.addEventListener('input', function(e) { if (!composing && !e.isComposing) flush(); });
  el.addEventListener('keydown', function(e) {
    if (e.key === 'Enter') { e.preventDefault(); _plorvane_web_text_key(2); }
    else if (e.key === 'Escape') { e.preventDefault(); _plorvane_web_text_key(3); }
  });
  // Closing the phone's keyboard ends the typing, as Enter does.
  el.addEventListener('blur', function() { if (_plorvane_web_text_wanted()) _plorvane_web_text_key(2); });
  var want = function() {
    if (_plorvane_web_text_wanted() && document.activeElement !== el) { reset(); el.focus(); }
  };
  var canvas = Module.canvas || document.querySelector('canvas');
  if (canvas) {
    canvas.addEventListener('touchend', want);
    canvas.addEventListener('mouseup', want);
  }
});

// True while the hidden input has the page's focus (its keys are its own, not the game's).
EM_JS(int, plorvane_text_input_focused, (), {
  var el = document.getElementById('plorvane-text-input');
  return el && document.activeElement === el ? 1 : 0;
});

// Follows the game: focus the hidden input (where the browser allows it outside a gesture) or
// let it go, which closes the phone's keyboard.
EM_JS(void, plorvane_text_input_sync, (int wanted), {
  var el = document.getElementById('plorvane-text-input');
  if (!el) return;
  if (wanted && document.activeElement !== el) { el.value = ' '; el.focus(); }
  if (!wanted && document.activeElement === el) el.blur();
});

GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
  }
  return s;
}

// Pixels of the drawing buffer per CSS pixel, at most (see Resize).
constexpr double kMaxPixelsPerCssPixel = 2.0;

// Positions arrive in screen pixels (origin top-left) and become clip space here.
constexpr const char* kVertexShader =
    "attribute vec2 aPos; attribute vec2 aUV; attribute vec4 aCol;\n"
    "uniform vec2 uScreen; varying vec2 vUV; varying vec4 vCol;\n"
    "void main() {\n"
    "  vUV = aUV; vCol = aCol;\n"
    "  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);\n"
    "}\n";
constexpr const char* kFragmentShader =
    "precision mediump float;\n"
    "uniform sampler2D uTex; varying vec2 vUV; varying vec4 vCol;\n"
    "void main() { gl_FragColor = texture2D(uTex, vUV) * vCol; }\n";

enum PointerKind { kDown = 0, kMove = 1, kUp = 2, kCancel = 3 };

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* host = static_cast<plat::web::WebHost*>(user);
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (host->activeTouch >= 0) continue;  // a second finger is ignored
      host->activeTouch = t.identifier;
      host->OnPointer(kDown, t.clientX, t.clientY);
    } else if (t.identifier == host->activeTouch) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        host->OnPointer(kMove, t.clientX, t.clientY);
      } else {
        host->OnPointer(type == EMSCRIPTEN_EVENT_TOUCHEND ? kUp : kCancel, t.clientX, t.clientY);
        host->activeTouch = -1;
      }
    }
  }
  // Consumed: no emulated mouse events, no scrolling or zooming of the page.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* host = static_cast<plat::web::WebHost*>(user);
  if (host->activeTouch >= 0) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    if (e->button != 0 || host->mouseDown) return EM_FALSE;
    host->mouseDown = true;
    host->OnPointer(kDown, e->clientX, e->clientY);
    return EM_TRUE;  // no text selection or drag of the canvas
  }
  if (!host->mouseDown) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    host->OnPointer(kMove, e->clientX, e->clientY);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
    host->mouseDown = false;
    host->OnPointer(kUp, e->clientX, e->clientY);
  }
  return EM_FALSE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  auto* host = static_cast<plat::web::WebHost*>(user);
  // The hidden text input types for itself (its events pass the window first).
  if (plorvane_text_input_focused()) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    if (std::strcmp(e->key, "Enter") == 0) {
      host->OnSubmit();
      return EM_TRUE;
    }
    if (std::strcmp(e->key, "Escape") == 0) {
      host->OnBackKey();
      return EM_TRUE;
    }
    if (std::strcmp(e->key, "Backspace") == 0) {
      host->OnBackspace();
      return EM_TRUE;  // some browsers navigate back on it
    }
    // Anything else must reach keypress, which a consumed keydown would suppress.
    return EM_FALSE;
  }
  // keypress: printable characters only; key holds the character itself as UTF-8.
  if (e->charCode < 32 || e->ctrlKey || e->metaKey || e->key[0] == '\0') return EM_FALSE;
  host->OnText(e->key);
  return EM_TRUE;
}

// The wheel over the canvas scrolls the game's lists, never the page.
EM_BOOL OnWheelEvent(int /*type*/, const EmscriptenWheelEvent* e, void* user) {
  auto* host = static_cast<plat::web::WebHost*>(user);
  // Pixels (about 100 a notch), lines (3 a notch) or pages.
  const double k = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
  host->OnWheel(static_cast<float>(-e->deltaY / k));
  return EM_TRUE;
}

char g_textBuffer[1024];

}  // namespace

// The hidden text input's way into C++: a buffer it writes typed text to (UTF-8, ending in
// 0), the call that takes that text, a key (1 backspace, 2 Enter, 3 Escape), and whether the
// game wants typing now.
extern "C" EMSCRIPTEN_KEEPALIVE char* plorvane_web_text_buffer() { return g_textBuffer; }
extern "C" EMSCRIPTEN_KEEPALIVE void plorvane_web_text_typed() {
  g_textBuffer[sizeof g_textBuffer - 1] = '\0';
  if (g_host) g_host->OnText(g_textBuffer);
}
extern "C" EMSCRIPTEN_KEEPALIVE void plorvane_web_text_key(int key) {
  if (!g_host) return;
  if (key == 1) g_host->OnBackspace();
  if (key == 2) g_host->OnSubmit();
  if (key == 3) g_host->OnBackKey();
}
extern "C" EMSCRIPTEN_KEEPALIVE int plorvane_web_text_wanted() { return eng::ui::TextFieldFocused() ? 1 : 0; }

// The page glue's way into C++: one of plat::web::PageEvent.
extern "C" EMSCRIPTEN_KEEPALIVE void plorvane_web_page_event(int kind) {
  if (g_host) g_host->OnPageEvent(static_cast<plat::web::PageEvent>(kind));
}

namespace plat::web {

WebHost::~WebHost() {
  if (g_host == this) g_host = nullptr;
  if (context_ <= 0) return;
  const char* c = canvas_.c_str();
  emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_wheel_callback(c, nullptr, EM_TRUE, nullptr);
  for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
  glDeleteBuffers(1, &buffer_);
  glDeleteProgram(program_);
  emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

bool WebHost::Open(const std::string& canvasSelector, std::string& error) {
  canvas_ = canvasSelector;
  EmscriptenWebGLContextAttributes attr;
  emscripten_webgl_init_context_attributes(&attr);
  attr.alpha = EM_FALSE;
  attr.depth = EM_FALSE;
  attr.stencil = EM_FALSE;
  attr.antialias = EM_FALSE;
  attr.majorVersion = 1;
  attr.minorVersion = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas_.c_str(), &attr);
  if (ctx <= 0) {
    error = "WebGL is not available (" + std::to_string(static_cast<int>(ctx)) + ")";
    return false;
  }
  context_ = ctx;
  emscripten_webgl_make_context_current(ctx);

  program_ = glCreateProgram();
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glBindAttribLocation(program_, 0, "aPos");
  glBindAttribLocation(program_, 1, "aUV");
  glBindAttribLocation(program_, 2, "aCol");
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    if (error.empty()) error = "shader program did not link";
    return false;
  }
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uTex_ = glGetUniformLocation(program_, "uTex");
  glGenBuffers(1, &buffer_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Straight alpha for colour; the canvas is opaque, so alpha only needs to stay sane.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

  g_host = this;
  const char* c = canvas_.c_str();
  emscripten_set_touchstart_callback(c, this, EM_TRUE, OnTouch);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, OnTouch);
  emscripten_set_touchend_callback(c, this, EM_TRUE, OnTouch);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, OnTouch);
  emscripten_set_mousedown_callback(c, this, EM_TRUE, OnMouse);
  // Moves and the release are followed outside the canvas too, so a drag cannot get stuck.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_keypress_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_wheel_callback(c, this, EM_TRUE, OnWheelEvent);
  plorvane_install_page_events();
  plorvane_install_text_input();
  Resize();
  return true;
}

void WebHost::Resize() {
  double cssW = 0, cssH = 0, x = 0, y = 0;
  plorvane_canvas_rect(canvas_.c_str(), &x, &y, &cssW, &cssH);
  if (cssW < 1) cssW = 1;
  if (cssH < 1) cssH = 1;
  // The drawing buffer has at most two pixels per CSS pixel: a 3x phone's full resolution
  // fills 2.25 times the pixels every frame, which a software or weak renderer cannot do at
  // 60 frames a second, for a difference at the edges of text and shapes only.
  const double dpr = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelsPerCssPixel);
  const int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
  const int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
  cssW_ = cssW;
  cssH_ = cssH;
  rectLeft_ = x;
  rectTop_ = y;
  if (w != bufferW_ || h != bufferH_) {
    // The insets change with the page's size and orientation only: read them then.
    double top = 0, right = 0, bottom = 0, left = 0;
    plorvane_safe_insets(&top, &right, &bottom, &left);
    insets_ = {static_cast<float>(top * dpr), static_cast<float>(right * dpr), static_cast<float>(bottom * dpr),
               static_cast<float>(left * dpr)};
    bufferW_ = w;
    bufferH_ = h;
    emscripten_set_canvas_element_size(canvas_.c_str(), w, h);
  }
}

void WebHost::OnPointer(int kind, double clientX, double clientY) {
  // Audio may only start inside a gesture, and a pointer event is one.
  if (kind == kDown || kind == kUp) audio_.Unlock();
  const eng::Vec2 p{static_cast<float>((clientX - rectLeft_) * bufferW_ / cssW_),
                    static_cast<float>((clientY - rectTop_) * bufferH_ / cssH_)};
  pointers_.push_back({kind, p});
  Woken();
}

void WebHost::OnPageEvent(PageEvent e) {
  Woken();
  switch (e) {
    case PageEvent::Hidden:
      if (hidden_) return;
      hidden_ = true;
      paused_ = true;
      audio_.Suspend();
      // Let go of a finger or button the page will not hear released.
      if (activeTouch >= 0 || mouseDown) pointers_.push_back({kCancel, {}});
      activeTouch = -1;
      mouseDown = false;
      if (onHidden) onHidden();
      return;
    case PageEvent::Shown:
      if (!hidden_) return;
      hidden_ = false;
      resumed_ = true;
      audio_.Resume();
      return;
    case PageEvent::Back:
      back_ = true;
      return;
  }
}

void WebHost::Poll(eng::Input& input, HostEvents& events) {
  Resize();
  for (const Pointer& p : pointers_) {
    switch (p.kind) {
      case kDown: input.PointerDown(p.pos); break;
      case kMove: input.PointerMove(p.pos); break;
      case kUp: input.PointerUp(p.pos); break;
      default: input.PointerCancel(); break;
    }
  }
  pointers_.clear();
  // Text and backspaces ('\b') in the order they were typed.
  for (size_t i = 0; i < text_.size();) {
    const size_t b = std::min(text_.find('\b', i), text_.size());
    if (b > i) input.TypeText(text_.substr(i, b - i));
    if (b < text_.size()) input.Backspace();
    i = b + 1;
  }
  text_.clear();
  if (wheel_ != 0) input.Wheel(wheel_);
  wheel_ = 0;
  if (submit_) input.Submit();
  submit_ = false;
  // The phone's keyboard follows the game's text fields.
  const bool wanted = eng::ui::TextFieldFocused();
  if (wanted != textWanted_) plorvane_text_input_sync(wanted ? 1 : 0);
  textWanted_ = wanted;
  if (back_) input.BackKey();
  back_ = false;
  events.paused = events.paused || paused_;
  events.resumed = events.resumed || resumed_;
  paused_ = resumed_ = false;
}

WebHost::GpuTexture& WebHost::TextureFor(const eng::TexturePtr& t) {
  GpuTexture& g = textures_[t->id];
  const bool fresh = g.tex == 0;
  if (fresh) {
    glGenTextures(1, &g.tex);
    g.source = t;
  }
  glBindTexture(GL_TEXTURE_2D, g.tex);
  if (fresh || g.version != t->version) {
    // WebGL 1 takes any size when there are no mipmaps and edges clamp.
    // A one-channel picture goes up as RGBA too (the copy lives only for the upload).
    const std::vector<uint8_t> expanded = t->channels == 4 ? std::vector<uint8_t>() : t->ToRgba();
    const std::vector<uint8_t>& pixels = t->channels == 4 ? t->rgba : expanded;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.empty() ? nullptr : pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.version = t->version;
    g.opaque = !pixels.empty();
    for (size_t i = 3; g.opaque && i < pixels.size(); i += 4) g.opaque = pixels[i] == 255;
  }
  if (fresh || g.smooth != t->smooth) {
    const GLint f = t->smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    g.smooth = t->smooth;
  }
  return g;
}

void WebHost::DropDeadTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.tex);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void WebHost::Present(const eng::DrawList& list) {
  glViewport(0, 0, bufferW_, bufferH_);
  glClearColor(list.clear.r, list.clear.g, list.clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!list.vertices.empty() && !list.batches.empty()) {
    glUseProgram(program_);
    // The list is laid out for its own size; a resize since it was built stretches one frame.
    const float w = list.width > 0 ? static_cast<float>(list.width) : static_cast<float>(bufferW_);
    const float h = list.height > 0 ? static_cast<float>(list.height) : static_cast<float>(bufferH_);
    glUniform2f(uScreen_, w, h);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(eng::Vertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    constexpr GLsizei stride = sizeof(eng::Vertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(eng::Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(eng::Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(eng::Vertex, r)));
    const size_t total = list.vertices.size();
    bool blending = true;
    for (const eng::DrawBatch& b : list.batches) {
      if (b.count == 0 || b.first >= total) continue;
      const uint32_t count = static_cast<uint32_t>(std::min<size_t>(b.count, total - b.first));
      // An opaque picture drawn at full alpha covers what is below it: the same pixels come
      // out without blending, which costs a read of every pixel it covers.
      bool opaque = TextureFor(b.texture ? b.texture : eng::WhiteTexture()).opaque;
      for (uint32_t i = b.first; opaque && i < b.first + count; ++i) opaque = list.vertices[i].a == 255;
      if (opaque == blending) {
        blending = !opaque;
        if (blending)
          glEnable(GL_BLEND);
        else
          glDisable(GL_BLEND);
      }
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(count));
    }
    if (!blending) glEnable(GL_BLEND);
  }
  // Textures nobody holds any more are freed once a second.
  if (++presents_ % 60 == 0) DropDeadTextures();
}

void WebHost::FeedAudio(eng::Mixer& mixer) { audio_.Feed(mixer); }

}  // namespace plat::web
