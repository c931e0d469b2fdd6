/*
 * Implements a small set of Windows API calls on top of the forms session, so that programs
 * written against them run on a POSIX host. Calls go through the Api in use: ModelApi acts on the
 * current session, while RecordingApi notes each call and either passes it on or gives a fixed
 * answer. ScopedApi swaps the one in use and puts the former back. Help requests first look for
 * the engine's file, then for a text file beside it, and end in a message box when neither can be
 * shown.
 */
#include "platform/winapi/winapi.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "platform/winapi/help.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/posix_io.h"

namespace qx::winapi {

using namespace qx::forms;
namespace fs = std::filesystem;

namespace {

Session& session() { return Session::current(); }

// The Alt-key registrations of the support library, per form, with the filter that acts on them.
struct AltKeys {
  std::map<long, std::vector<long>> buttons;  // form window -> button windows, in order
  // Zero means that no filter is installed yet. Once set it stays set, so a session gets one
  // filter however many buttons are registered.
  int filter = 0;
};

// Key filter for registered buttons: true means the key was used up by a click, false lets it go
// on to the focused control. Alt+C arrives as key 67 and presses the first usable button whose
// caption has C as an access key.
bool press_alt_key(Session& s, Form& form, int key, int shift) {
  // Ctrl together with Alt is a different combination and is left alone. Shift makes no
  // difference.
  if (!(shift & AltMask) || shift & CtrlMask) return false;
  // Key codes of letters and digits equal their upper-case characters, so they can be compared
  // with the caption directly. Other keys must be stopped here, as their codes can look like
  // characters: F1 is 112, which is also a lower-case p.
  if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
  auto& reg = s.extension<AltKeys>();
  auto it = reg.buttons.find(form.hwnd());
  if (it == reg.buttons.end()) return false;
  // Walks a copy, because the click can run program code that registers or purges buttons of this
  // very form.
  for (long h : std::vector<long>(it->second)) {
    Control* c = s.from_hwnd(h);
    // A button that is gone, hidden or disabled does not claim its letter: a later one with the
    // same letter may still take it. The caption is read at each press, so a changed caption
    // counts at once.
    if (!c || c->kind() != Kind::CommandButton || !c->Visible() || !c->Enabled()) continue;
    for (char16_t k : access_keys(c->Caption()))
      if (text::UCase(ustring(1, k))[0] == key) {
        s.send_click(*c);
        return true;
      }
  }
  return false;
}

// A program path as the programs build it ("folder\file"), found by the path rule.
std::optional<fs::path> find_file(ustring_view path) {
  const auto host = HostPath(path, PathRulesInUse());
  std::error_code ec;
  // With the error code, a failed check counts as not found instead of throwing. A folder of that
  // name is refused too.
  if (host && fs::is_regular_file(*host, ec)) return host;
  return std::nullopt;
}

// Puts a space before each number, so the result can be appended straight to a call's name: {5, 2}
// gives " 5 2".
std::string args(std::initializer_list<long> v) {
  std::string s;
  for (long x : v) {
    s += ' ';
    s += std::to_string(x);
  }
  return s;
}

// Returns the pointer by reference so that ScopedApi can replace it. Both statics are set up on
// the first call, with the model as the default.
Api*& current_api() {
  static ModelApi model;
  static Api* in_use = &model;
  return in_use;
}

}  // namespace

ustring no_help_file_text(ustring_view folder, ustring_view text_file) {
  return ustring(u"ヘルプがインストールされていません。（フォルダ ")
      .append(folder)
      .append(u" にヘルプの文書 ")
      .append(text_file)
      .append(u" がありません）");
}

ustring unreadable_help_text(ustring_view folder, ustring_view text_file, ustring_view why) {
  return ustring(u"ヘルプの文書を読むことができません。（フォルダ ")
      .append(folder)
      .append(u" のヘルプの文書 ")
      .append(text_file)
      .append(u": ")
      .append(why)
      .append(u"）");
}

// ---- ModelApi -----------------------------------------------------------------------------------

long ModelApi::SendMessageA(long hwnd, long msg, long, long) {
  Session& s = session();
  Control* c = s.from_hwnd(hwnd);
  if (!c) return 0;
  // The click runs to its end before this returns, so a caller sees its effects on the next line.
  // The 0 says nothing about whether a click took place.
  if (msg == BM_CLICK) {
    s.send_click(*c);
    return 0;
  }
  if (msg == CB_GETDROPPEDSTATE && c->kind() == Kind::ComboBox)
    return static_cast<ComboBox*>(c)->dropped() ? 1 : 0;
  return 0;
}

// The window's handle doubles as its input context, so there is nothing to allocate or free. A
// handle that is neither a control nor a form gives 0.
long ModelApi::ImmGetContext(long hwnd) {
  Session& s = session();
  return (s.from_hwnd(hwnd) || s.form_from_hwnd(hwnd)) ? hwnd : 0;
}

// A length of zero or less asks for the size in bytes and leaves the buffer alone; a positive one
// copies at most that many bytes. The cut is by bytes, so a length smaller than the size can split
// a two-byte character.
long ModelApi::ImmGetCompositionStringA(long himc, long index, std::string& buf, long buf_len) {
  if (himc == 0 || index != GCS_RESULTREADSTR) return 0;
  std::string bytes = text::to_cp932_lossy(session().ime_reading());
  if (buf_len <= 0) return static_cast<long>(bytes.size());
  buf = bytes.substr(0, static_cast<size_t>(buf_len));
  return static_cast<long>(buf.size());
}

long ModelApi::ImmReleaseContext(long, long himc) { return himc != 0 ? 1 : 0; }

// Installs the filter on the first registration in a session and then adds the button to its
// form's list. Order matters: among buttons sharing a letter, the earliest usable one is pressed.
long ModelApi::CspAddAltKeyCode(long form_hwnd, long button_hwnd, long) {
  Session& s = session();
  auto& reg = s.extension<AltKeys>();
  if (!reg.filter)
    reg.filter = s.add_key_filter(
        [&s](Form& f, int key, int shift) { return press_alt_key(s, f, key, shift); });
  reg.buttons[form_hwnd].push_back(button_hwnd);
  return 1;
}

// Forgets this form's buttons only. The filter stays installed, finds no entry for the form and
// lets its keys pass.
long ModelApi::CspPurgeFilterReq(long form_hwnd) {
  session().extension<AltKeys>().buttons.erase(form_hwnd);
  return 1;
}

namespace {

// A context of a help file that `file` names, when it is there; else its text file, when that is.
// `text_file` is where the text was looked for (none when the program's name of it leads nowhere
// on this machine: then `text_name`, that name).
long show_help_context(Session& s, ustring_view help_file, bool file_found,
                       const std::optional<fs::path>& text_file, ustring_view text_name,
                       long data) {
  // The engine's file wins over a text. The answer is 1 even when the session has no host to show
  // it.
  if (file_found) {
    if (s.host()) s.host()->show_help(ustring(help_file), data);
    return 1;
  }
  using Fault = HelpText::Fault;
  std::error_code ec;
  HelpText found;
  // Starts as missing, so that a name leading to no host path ends in the same message as a file
  // that is not there.
  found.fault = Fault::Missing;
  if (text_file) found = read_help_text(*text_file);
  if (found.fault == Fault::None) {
    show_help_window(s, s.app().Title + u" ヘルプ", found.text);
    return 1;
  }
  // The user is told where the text was looked for, the folder as this machine names it, and
  // what keeps it from being shown.
  const ustring where =
      text_file ? text::from_host(fs::absolute(*text_file, ec).native()) : ustring(text_name);
  // A host path is split at "/" alone, because a backslash may be part of a file name there. The
  // program's own name may use either.
  const size_t slash = where.find_last_of(text_file ? u"/" : u"\\/");
  // "/opt/kobix/AppOprtH-7.txt" gives the folder "/opt/kobix". A bare name is reported with the
  // current folder, and a file directly under the root keeps "/" instead of an empty folder.
  const ustring folder = slash == ustring::npos ? text::from_host(fs::current_path(ec).native())
                         : slash == 0           ? ustring(u"/")
                                                : where.substr(0, slash);
  const ustring name = slash == ustring::npos ? where : where.substr(slash + 1);
  // Stays empty for a missing text, and that is what picks the "not installed" message below.
  // Every other fault must set it.
  ustring why;
  switch (found.fault) {
    case Fault::None:
    case Fault::Missing: break;
    case Fault::NotAFile: why = u"通常のファイルではありません"; break;
    case Fault::Unreadable: why = system_reason(found.error); break;
    case Fault::TooLarge:
      why = system_reason(EFBIG) + u"。ヘルプの文書は " +
            text::from_utf8(std::to_string(kMaxHelpKilobytes)) + u" KB までです";
      break;
  }
  s.MsgBox(why.empty() ? no_help_file_text(folder, name) : unreadable_help_text(folder, name, why),
           vbOKOnly);
  return 0;
}

std::optional<fs::path> regular_file(const fs::path& file) {
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) return file;
  return std::nullopt;
}

}  // namespace

// HELP_QUIT closes the help window and, like any command other than HELP_CONTEXT, answers 1
// without looking at the file name.
long ModelApi::WinHelpA(long, ustring_view help_file, long command, long data) {
  Session& s = session();
  if (command == HELP_QUIT) close_help_window(s);
  if (command != HELP_CONTEXT) return 1;
  const ustring text_name = help_text_file(help_file, data);
  return show_help_context(s, help_file, find_file(help_file).has_value(),
                           HostPath(text_name, PathRulesInUse()), text_name, data);
}

// Takes a path that is already the host's, so the path rule is not applied and the name must match
// exactly as the file system sees it. Commands other than HELP_CONTEXT need no file and go to
// WinHelpA.
long ModelApi::WinHelpHost(long hwnd, const fs::path& help_file, long command, long data) {
  if (command != HELP_CONTEXT) return WinHelpA(hwnd, u"", command, data);
  const fs::path text_file = help_text_path(help_file, data);
  return show_help_context(session(), text::from_host(help_file.native()),
                           regular_file(help_file).has_value(), text_file,
                           text::from_host(text_file.native()), data);
}

// ---- RecordingApi -------------------------------------------------------------------------------

long RecordingApi::SendMessageA(long hwnd, long msg, long wparam, long lparam) {
  // Noted before it is passed on, so calls made by a handler that this message runs come after it
  // in the list.
  calls.push_back("SendMessageA" + args({hwnd, msg, wparam, lparam}));
  return inner ? inner->SendMessageA(hwnd, msg, wparam, lparam) : 0;
}

long RecordingApi::ImmGetContext(long hwnd) {
  calls.push_back("ImmGetContext" + args({hwnd}));
  // With no inner API the window handle serves as the context, which lets callers that check for 0
  // carry on.
  return inner ? inner->ImmGetContext(hwnd) : hwnd;
}

long RecordingApi::ImmGetCompositionStringA(long himc, long index, std::string& buf, long buf_len) {
  calls.push_back("ImmGetCompositionStringA" + args({himc, index, buf_len}));
  if (inner) return inner->ImmGetCompositionStringA(himc, index, buf, buf_len);
  if (buf_len <= 0) return static_cast<long>(reading.size());
  buf = reading.substr(0, static_cast<size_t>(buf_len));
  return static_cast<long>(buf.size());
}

long RecordingApi::ImmReleaseContext(long hwnd, long himc) {
  calls.push_back("ImmReleaseContext" + args({hwnd, himc}));
  return inner ? inner->ImmReleaseContext(hwnd, himc) : 1;
}

long RecordingApi::CspAddAltKeyCode(long form_hwnd, long button_hwnd, long mode) {
  calls.push_back("CspAddAltKeyCode" + args({form_hwnd, button_hwnd, mode}));
  return inner ? inner->CspAddAltKeyCode(form_hwnd, button_hwnd, mode) : 0;
}

long RecordingApi::CspPurgeFilterReq(long form_hwnd) {
  calls.push_back("CspPurgeFilterReq" + args({form_hwnd}));
  return inner ? inner->CspPurgeFilterReq(form_hwnd) : 0;
}

long RecordingApi::WinHelpA(long hwnd, ustring_view help_file, long command, long data) {
  calls.push_back("WinHelpA" + args({hwnd}) + " " + text::to_utf8(help_file) +
                  args({command, data}));
  return inner ? inner->WinHelpA(hwnd, help_file, command, data) : 0;
}

long RecordingApi::WinHelpHost(long hwnd, const fs::path& help_file, long command, long data) {
  // Noted under the name WinHelpA, so a test reads the same kind of line whichever way the help
  // was asked for.
  calls.push_back("WinHelpA" + args({hwnd}) + " " + help_file.string() + args({command, data}));
  return inner ? inner->WinHelpHost(hwnd, help_file, command, data) : 0;
}

// ---- in use -------------------------------------------------------------------------------------

Api& api() { return *current_api(); }

// Remembers the API in use before replacing it. The new one is not owned and must outlive the
// scope, and nested scopes must end in reverse order for the right one to come back.
ScopedApi::ScopedApi(Api& a) : previous_(current_api()) { current_api() = &a; }
ScopedApi::~ScopedApi() { current_api() = previous_; }

}  // namespace qx::winapi
