// The help engine's own window. No engine for compiled Windows help files exists here, so a help
// context is kept as a text file beside the help file and shown in a form of the toolkit model,
// which every front end draws: the text, a scroll bar and a close button.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/winapi/help.h"

namespace qx::winapi {

using namespace qx::forms;
namespace fs = std::filesystem;

namespace {

// Twips. A line of the text box holds some 76 half-width cells of its font.
constexpr int kMargin = 120, kTextWidth = 8100, kTextHeight = 5700, kBarWidth = 255,
              kButtonWidth = 1215, kButtonHeight = 390;
constexpr double kTextPoints = 10.5;
constexpr int kTabCells = 8;
constexpr size_t kMaxHelpBytes = size_t{kMaxHelpKilobytes} * 1024;

// Lines the text box shows at a time, counted low: a front end may draw lines a little taller
// than the font's size, and the last lines must still scroll into view.
int shown_lines() {
  const double line_px = kTextPoints * 96.0 / 72.0 * 1.25;
  return std::max(1, static_cast<int>(kTextHeight / 15 / line_px));
}

// One window a session, made at the first help shown.
struct HelpWindow {
  Form* form = nullptr;
  TextBox* text = nullptr;
  VScrollBar* bar = nullptr;
  std::vector<ustring> lines;

  void show_from(int top) {
    ustring shown;
    const size_t first = static_cast<size_t>(std::max(top, 0));
    for (size_t i = first; i < lines.size(); ++i) {
      if (i > first) shown += u"\r\n";
      shown += lines[i];
    }
    text->Text(shown);
  }

  void scroll_key(int& key, int shift) {
    if (shift != 0) return;
    const int at = bar->Value(), page = bar->LargeChange();
    switch (key) {
      case VK_UP: bar->Value(at - 1); break;
      case VK_DOWN: bar->Value(at + 1); break;
      case VK_PRIOR: bar->Value(at - page); break;
      case VK_NEXT: bar->Value(at + page); break;
      case VK_HOME: bar->Value(bar->Min()); break;
      case VK_END: bar->Value(bar->Max()); break;
      default: return;
    }
    key = 0;  // the text box's own caret stays where it is
  }
};

HelpWindow& window_of(Session& s) {
  HelpWindow& w = s.extension<HelpWindow>();
  if (w.form) return w;
  Form& f = s.create_form(std::u16string(kHelpFormName));
  f.sizable = f.min_button = f.max_button = false;
  f.foreign = true;  // the help engine is a program of its own: the slip keeps its focus
  f.KeyPreview(true);
  const int width = kMargin + kTextWidth + kBarWidth + kMargin;
  f.Move(1200, 1200, width, kMargin + kTextHeight + kMargin + kButtonHeight + kMargin);
  f.font() = Font{u"ＭＳ ゴシック", 9};

  auto& text = f.add<TextBox>(u"TX_Help");
  text.Move(kMargin, kMargin, kTextWidth, kTextHeight);
  text.MultiLine(true);
  text.Locked(true);
  text.TabStop(false);
  text.font() = Font{u"ＭＳ ゴシック", kTextPoints};

  auto& bar = f.add<VScrollBar>(u"VS_Help");
  bar.Move(kMargin + kTextWidth, kMargin, kBarWidth, kTextHeight);
  bar.TabStop(false);
  bar.Min(0);
  bar.SmallChange(1);

  auto& close = f.add<CommandButton>(u"CM_Close");
  close.Caption(u"閉じる(&C)");
  close.Move((width - kButtonWidth) / 2, kMargin + kTextHeight + kMargin, kButtonWidth,
             kButtonHeight);
  close.Default(true);
  close.Cancel(true);

  w = HelpWindow{&f, &text, &bar, {}};
  bar.on_change = [&w] { w.show_from(w.bar->Value()); };
  f.on_key_down = [&w](int& key, int shift) { w.scroll_key(key, shift); };
  // Unloaded rather than hidden, so that a program whose own forms are gone is not kept running.
  close.on_click = [&f] { f.Unload(); };
  return w;
}

// The text's lines, tabs spread to the next of every eighth half-width cell.
std::vector<ustring> split_lines(ustring_view text) {
  std::vector<ustring> out(1);
  long cells = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out.emplace_back();
      cells = 0;
    } else if (c == u'\t') {
      const long to = (cells / kTabCells + 1) * kTabCells;
      out.back().append(static_cast<size_t>(to - cells), u' ');
      cells = to;
    } else {
      out.back() += c;
      cells += text::char_bytes(c);
    }
  }
  if (out.size() > 1 && out.back().empty()) out.pop_back();  // the final line break
  return out;
}

}  // namespace

ustring help_text_file(ustring_view help_file, long context) {
  const size_t slash = help_file.find_last_of(u"\\/");
  const size_t name_at = slash == ustring_view::npos ? 0 : slash + 1;
  ustring_view name = help_file.substr(name_at);
  if (const size_t dot = name.rfind(u'.'); dot != ustring_view::npos) name = name.substr(0, dot);
  return ustring(help_file.substr(0, name_at)) + ustring(name) + u"-" +
         text::from_utf8(std::to_string(context)) + u".txt";
}

fs::path help_text_path(const fs::path& help_file, long context) {
  return help_file.parent_path() /
         (help_file.stem().native() + "-" + std::to_string(context) + ".txt");
}

HelpText read_help_text(const std::filesystem::path& file) {
  using Fault = HelpText::Fault;
  HelpText out;
  // Without waiting: a FIFO in the text's place must not hold the program.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    out.error = errno;
    out.fault = out.error == ENOENT || out.error == ENOTDIR ? Fault::Missing : Fault::Unreadable;
    return out;
  }
  struct stat st {};
  std::string bytes;
  if (::fstat(fd, &st) != 0) {
    out.fault = Fault::Unreadable;
    out.error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    out.fault = Fault::NotAFile;
  } else if (static_cast<unsigned long long>(st.st_size) > kMaxHelpBytes) {
    out.fault = Fault::TooLarge;
  }
  // A file of the kernel's (/proc) says size 0 and may never end: the read stops past the limit.
  for (char block[65536]; out.fault == Fault::None;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.fault = Fault::Unreadable;
      out.error = errno;
    }
    if (n <= 0) break;
    bytes.append(block, static_cast<size_t>(n));
    if (bytes.size() > kMaxHelpBytes) out.fault = Fault::TooLarge;
  }
  ::close(fd);
  if (out.fault != Fault::None) return out;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  out.text = text::from_utf8(bytes);
  return out;
}

void show_help_window(Session& s, ustring_view caption, ustring_view text) {
  HelpWindow& w = window_of(s);
  w.lines = split_lines(text);
  w.form->Caption(caption);
  const int page = shown_lines();
  w.bar->Max(std::max(0, static_cast<int>(w.lines.size()) - page));
  w.bar->LargeChange(page);
  w.bar->Visible(w.bar->Max() > 0);
  // A help shown again starts at its top.
  w.bar->Value(0);
  w.show_from(0);
  w.form->Show();
}

void close_help_window(Session& s) {
  HelpWindow& w = s.extension<HelpWindow>();
  if (w.form && w.form->loaded()) w.form->Unload();
}

}  // namespace qx::winapi
