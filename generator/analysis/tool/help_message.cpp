/*
 * Fits a text into the help-message box and brings the box up. The text is first cut into lines by
 * byte width, and the line count then sets the heights of box and label. Whether a title is given
 * decides the box's look and the mode flag kept in the screen state.
 */
#include "generator/analysis/tool/help_message.h"

namespace qx::analysis {

using text::byte_width;

namespace {

// The box's lines, each ending in CR LF, and their count.
std::pair<ustring, int> BreakLines(ustring_view text) {
  ustring out;
  int lines = 0;
  while (!text.empty()) {
    ++lines;
    const size_t crlf = text.find(u"\r\n");
    if (crlf != ustring_view::npos && byte_width(text.substr(0, crlf + 2)) <= 46) {
      out += text.substr(0, crlf + 2);
      text.remove_prefix(crlf + 2);
      continue;
    }
    size_t taken = 0;
    long width = 0;
    while (taken < text.size() && width < 44) width += text::char_bytes(text[taken++]);
    if (width > 44) --taken;  // a double-byte character crossed the mark
    // The character before the "。" moves down with it, so the next line opens with that character
    // instead.
    if (taken < text.size() && text[taken] == u'。') --taken;
    out += text.substr(0, taken);
    out += u"\r\n";
    text.remove_prefix(taken);
  }
  return {out, lines};
}

}  // namespace

void HelpMsgShow(const RunLog& log, ScreenState& state, ustring_view text, ustring_view title) {
  MainScreenPort& screen = log.screen();
  if (text.empty()) {
    screen.HelpBoxHide();
    return;
  }
  if (!title.empty()) {
    state.HelpBoxHelpMode = false;
    screen.HelpBoxLook(kHelpBoxWhite, title);
    screen.HelpBoxMove(screen.FormLeft() + 1700, screen.FormTop() + 2000);
  } else {
    state.HelpBoxHelpMode = true;
    const bool ukz = log.Settings.Edition == u"ukz" || log.Settings.Edition == u"hhh";
    screen.HelpBoxLook(kHelpBoxPaleYellow,
                       ukz ? u"ｕｋｚ のヘルプメッセージ" : u"ZORNIKA のヘルプメッセージ");
  }
  const auto [broken, lines] = BreakLines(text);
  // Three lines give a box of 1680 twips and a label of 735.
  const int height = lines * 240 + 960;
  screen.HelpBoxText(broken, height, height - 945);
  if (state.HelpBoxShownBefore) {
    // The step is set before the timer starts, because the tick acts on it.
    state.HelpBoxStep = 99;
    screen.WorkTimer(500);
  } else {
    state.HelpBoxShownBefore = true;
    screen.HelpBoxShow();
  }
}

}  // namespace qx::analysis
