// The session: one program's toolkit. Its forms, services (message boxes, beeps, the clipboard,
// key filters) and the Basic globals that act on the current session.
#include <algorithm>
#include <stdexcept>

#include "platform/forms/session.h"

namespace qx::forms {

namespace {

// Keeps a per-thread pointer to the innermost session and answers the program's toolkit calls
// through it; Basic globals such as Beep look that session up and forward to it. Sessions nest
// like a stack: the constructor saves the previous pointer and the destructor puts it back, so
// they must be destroyed in reverse order of creation. Forms, window lookups, key filters and the
// owed focus event live in Impl, while message boxes, sound and screen data go through the host,
// which may be null.
thread_local Session* g_current = nullptr;

// Keeps a log entry on one line: a CR LF pair becomes the two characters \n. A backslash already
// in the text is not doubled, so the result cannot be turned back.
std::string one_line(ustring_view s) {
  std::string out;
  for (char c : utf8(s)) {
    if (c == '\r') continue;
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

}  // namespace

Session::Session(UiHost* host) : impl_(std::make_unique<Impl>(*this)), host_(host) {
  previous_ = g_current;
  g_current = this;
}

Session::~Session() {
  // Cleared while impl_ is still whole, so controls and forms being destroyed can still reach the
  // session's tables.
  impl_->graveyard.clear();
  impl_->owned.clear();
  if (g_current == this) g_current = previous_;
}

Session& Session::current() {
  if (!g_current) throw std::logic_error("no toolkit session");
  return *g_current;
}

bool Session::has_current() { return g_current != nullptr; }

Form& Session::create_form(ustring name) {
  impl_->owned.push_back(std::make_unique<Form>(*this, std::move(name)));
  return *impl_->owned.back();
}

Form* Session::form(ustring_view name) const {
  for (Form* f : impl_->forms)
    if (f->Name() == name) return f;
  return nullptr;
}

std::vector<Form*> Session::forms() const { return impl_->forms; }

Control* Session::ActiveControl() const {
  Form* f = active_form_;
  // A hidden or unloaded form keeps its own active control, but the session then reports none.
  return (f && f->loaded_ && f->visible_) ? f->active_ : nullptr;
}

Control* Session::from_hwnd(long hwnd) const {
  auto it = impl_->by_hwnd.find(hwnd);
  return it == impl_->by_hwnd.end() ? nullptr : it->second;
}

Form* Session::form_from_hwnd(long hwnd) const {
  auto it = impl_->forms_by_hwnd.find(hwnd);
  return it == impl_->forms_by_hwnd.end() ? nullptr : it->second;
}

void Session::note(std::string text) {
  if (logging_) log_.push_back(std::move(text));
}

// ---- services ----

int Session::MsgBox(ustring_view prompt, int style, ustring_view title) {
  if (!host_) throw std::logic_error("no front end to show a message box: " + one_line(prompt));
  // A name's bytes that are no character (a folder "d\xFF") as their escapes ("d<FF>"): the box is
  // read by a person, never read back.
  MsgBoxRequest box{text::escaped(prompt), style,
                    text::escaped(title.empty() ? app_.Title : ustring(title))};
  int answer;
  {
    // The count drops again even when the host throws.
    ScopedCount open(box_depth_);
    answer = host_->message_box(box);
  }
  note("MsgBox " + std::to_string(style) + " " + one_line(box.title) + ": " + one_line(box.prompt) +
       " = " + std::to_string(answer));
  // Showing the box owes this control a GotFocus, which comes after the handler unless the handler
  // moves the focus.
  impl_->owed = ActiveControl();
  return answer;
}

std::vector<ustring> Session::screen_fonts() const {
  return host_ ? host_->screen_fonts() : std::vector<ustring>{};
}

int Session::ScreenWidth() const { return (host_ ? host_->screen_size() : ScreenSize{}).width; }
int Session::ScreenHeight() const { return (host_ ? host_->screen_size() : ScreenSize{}).height; }

void Session::Beep() {
  note("Beep");
  if (host_) host_->beep();
}

int Session::add_key_filter(KeyFilter f) {
  // Ids count up from 1 and are not handed out again, so removing a stale id cannot hit a later
  // filter.
  int id = impl_->next_filter++;
  impl_->filters[id] = std::move(f);
  return id;
}

void Session::remove_key_filter(int id) { impl_->filters.erase(id); }

bool Session::send_click(Control& c) {
  if (!impl_->alive(&c)) return false;
  switch (c.kind()) {
    case Kind::CommandButton:
      if (!c.Enabled()) return false;
      impl_->click(c);
      return true;
    case Kind::CheckBox: {
      if (!c.Enabled()) return false;
      auto& b = static_cast<CheckBox&>(c);
      // Any value but 1 becomes 1, so a box at 2 goes to 1 and then to 0.
      b.Value(b.Value() == 1 ? 0 : 1);
      return true;
    }
    case Kind::OptionButton:
      if (!c.Enabled()) return false;
      // An option already chosen has no value to change, so its Click is raised directly.
      if (static_cast<OptionButton&>(c).Value())
        impl_->click(c);
      else
        static_cast<OptionButton&>(c).Value(true);
      return true;
    default: return false;
  }
}

// ---- the Basic globals --------------------------------------------------------------------------

int MsgBox(ustring_view prompt, int style, ustring_view title) {
  return Session::current().MsgBox(prompt, style, title);
}
void Beep() { Session::current().Beep(); }
void DoEvents() { Session::current().DoEvents(); }
// Thrown, so nothing after the call runs; Impl::raise passes it on without recording a failed
// event.
void End() { throw ProgramEnd{}; }
Clipboard& clipboard() { return Session::current().clipboard(); }
AppInfo& App() { return Session::current().app(); }
int ScreenWidthTwips() { return Session::current().ScreenWidth(); }
int ScreenHeightTwips() { return Session::current().ScreenHeight(); }
PictureStore& Pictures() { return Session::current().pictures(); }

std::vector<ustring> HostArguments(int argc, const char* const* argv) {
  std::vector<ustring> args;
  // Starts at 1 because argv[0] is the program itself.
  for (int i = 1; i < argc; ++i) args.push_back(text::from_host(argv[i]));
  return args;
}

ustring JoinCommand(const std::vector<ustring>& args) {
  ustring out;
  for (const ustring& a : args) {
    if (!out.empty()) out += u' ';
    // The tool strips quotes round its argument, so a path with blanks stays one piece.
    if (a.find(u' ') != ustring::npos)
      out += u'"' + a + u'"';
    else
      out += a;
  }
  return out;
}
void SendKeys(ustring_view keys) { Session::current().SendKeys(keys); }

}  // namespace qx::forms
