// Stand-ins for the Windows services the programs call by name: SendMessage, the input-method
// context, the key-filter support library QX_SUP32 and the help engine. They act on the toolkit
// model (platform/forms); tests may put a recording double in their place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/winapi/shell.h"
#include "platform/winapi/system.h"

namespace qx::winapi {

using text::ustring;
using text::ustring_view;

inline constexpr long BM_CLICK = 0x00F5;
inline constexpr long CB_GETDROPPEDSTATE = 0x0157;
inline constexpr long GCS_RESULTREADSTR = 0x0200;
inline constexpr long HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002;

// The services, as one interface so that a double can take their place.
class Api {
 public:
  virtual ~Api() = default;
  // BM_CLICK runs the button's Click synchronously (no mouse events, no focus delivery before
  // it); CB_GETDROPPEDSTATE answers 1 while the combo box's list is open. Others answer 0.
  virtual long SendMessageA(long hwnd, long msg, long wparam, long lparam) = 0;
  virtual long ImmGetContext(long hwnd) = 0;
  // GCS_RESULTREADSTR: the reading of the last committed text in CP932 bytes, as the front end
  // passed it in. With `buf_len` 0 the answer is the byte count; otherwise up to `buf_len` bytes
  // are put into `buf` and their count is the answer.
  virtual long ImmGetCompositionStringA(long himc, long index, std::string& buf, long buf_len) = 0;
  virtual long ImmReleaseContext(long hwnd, long himc) = 0;
  // Registers a command button of a form: Alt with one of the access keys of its caption then
  // presses it (its Click, as BM_CLICK). The mode is accepted and not used.
  virtual long CspAddAltKeyCode(long form_hwnd, long button_hwnd, long mode) = 0;
  // Drops every registration of the form.
  virtual long CspPurgeFilterReq(long form_hwnd) = 0;
  // HELP_CONTEXT opens context `data` of the help file: the front end's engine shows a help file
  // that is present; without one, the context's text file (help_text_file) is shown in the help
  // window; without either, a plain box says that no help is installed, and the answer is 0.
  // HELP_QUIT closes the help window.
  virtual long WinHelpA(long hwnd, ustring_view help_file, long command, long data) = 0;
  // The same for a help file named by its host path, as a program finds its other files beside
  // it: each name keeps its bytes, so a "\" in a folder's name separates nothing.
  virtual long WinHelpHost(long hwnd, const std::filesystem::path& help_file, long command,
                           long data) = 0;
};

// The services backed by the current toolkit session.
class ModelApi : public Api {
 public:
  long SendMessageA(long hwnd, long msg, long wparam, long lparam) override;
  long ImmGetContext(long hwnd) override;
  long ImmGetCompositionStringA(long himc, long index, std::string& buf, long buf_len) override;
  long ImmReleaseContext(long hwnd, long himc) override;
  long CspAddAltKeyCode(long form_hwnd, long button_hwnd, long mode) override;
  long CspPurgeFilterReq(long form_hwnd) override;
  long WinHelpA(long hwnd, ustring_view help_file, long command, long data) override;
  long WinHelpHost(long hwnd, const std::filesystem::path& help_file, long command,
                   long data) override;
};

// A double that notes every call ("SendMessageA 4097 245 0 0") and passes it on to `inner`
// (none: answers 0, and the composition string from `reading`).
class RecordingApi : public Api {
 public:
  explicit RecordingApi(Api* inner = nullptr) : inner(inner) {}
  Api* inner;
  std::string reading;  // CP932 bytes answered for GCS_RESULTREADSTR when there is no inner
  std::vector<std::string> calls;

  long SendMessageA(long hwnd, long msg, long wparam, long lparam) override;
  long ImmGetContext(long hwnd) override;
  long ImmGetCompositionStringA(long himc, long index, std::string& buf, long buf_len) override;
  long ImmReleaseContext(long hwnd, long himc) override;
  long CspAddAltKeyCode(long form_hwnd, long button_hwnd, long mode) override;
  long CspPurgeFilterReq(long form_hwnd) override;
  long WinHelpA(long hwnd, ustring_view help_file, long command, long data) override;
  long WinHelpHost(long hwnd, const std::filesystem::path& help_file, long command,
                   long data) override;
};

// The services in use: the model's, unless a ScopedApi put another in place.
Api& api();
class ScopedApi {
 public:
  explicit ScopedApi(Api& a);
  ~ScopedApi();
  ScopedApi(const ScopedApi&) = delete;
  ScopedApi& operator=(const ScopedApi&) = delete;

 private:
  Api* previous_;
};

// The calls as the programs write them.
inline long SendMessageA(long hwnd, long msg, long wparam, long lparam) {
  return api().SendMessageA(hwnd, msg, wparam, lparam);
}
inline long ImmGetContext(long hwnd) { return api().ImmGetContext(hwnd); }
inline long ImmGetCompositionStringA(long himc, long index, std::string& buf, long buf_len) {
  return api().ImmGetCompositionStringA(himc, index, buf, buf_len);
}
inline long ImmReleaseContext(long hwnd, long himc) { return api().ImmReleaseContext(hwnd, himc); }
inline long CspAddAltKeyCode(long form_hwnd, long button_hwnd, long mode) {
  return api().CspAddAltKeyCode(form_hwnd, button_hwnd, mode);
}
inline long CspPurgeFilterReq(long form_hwnd) { return api().CspPurgeFilterReq(form_hwnd); }
inline long WinHelpA(long hwnd, ustring_view help_file, long command, long data) {
  return api().WinHelpA(hwnd, help_file, command, data);
}
inline long WinHelpHost(long hwnd, const std::filesystem::path& help_file, long command,
                        long data) {
  return api().WinHelpHost(hwnd, help_file, command, data);
}

// The text file that stands in for a context of a help file: "folder\Name.hlp" and context 200
// give "folder\Name-200.txt" (UTF-8). Several programs share one help file, each its own context.
ustring help_text_file(ustring_view help_file, long context);
// The same beside a help file named by its host path.
std::filesystem::path help_text_path(const std::filesystem::path& help_file, long context);
// The form of the help window: the text (TX_Help), its scroll bar (VS_Help), a close button.
inline constexpr std::u16string_view kHelpFormName = u"FR_WinHelp";
// The text of the box shown when no help is installed: the context's text file the user can put
// there (help_text_file) and the folder it was looked for in.
ustring no_help_file_text(ustring_view folder, ustring_view text_file);
// The most a help text may hold. The texts shipped are a few kilobytes; anything far larger is
// not a help text: reading it whole would hold the window for minutes and could end the
// program for want of memory.
inline constexpr int kMaxHelpKilobytes = 1024;
// The text of the box shown when the context's text is there but cannot be shown: `why` (the
// system's reason, too large, not a file).
ustring unreadable_help_text(ustring_view folder, ustring_view text_file, ustring_view why);

}  // namespace qx::winapi
