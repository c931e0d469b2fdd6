// Drawing a form of the model: where each control lies in pixels, how a text box lays out its
// text, and the painting of every control kind. Nothing here changes the model.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <map>
#include <vector>

#include "platform/forms/forms.h"

namespace qx::qt {

// A control as drawn: its rectangle on the client area and the part of it its containers show.
struct Placed {
  forms::Control* control;
  QRect rect, clip;
};
// Visible controls bottom to top: labels, lines and images under the windowed controls, and the
// contents of a frame or picture box above it, clipped to it.
std::vector<Placed> stacking(const forms::Form& f);
// The topmost control under a client-area point that can be clicked (null: the bare form).
const Placed* control_at(const std::vector<Placed>& placed, QPoint p);

// ---- text boxes ----

// Where the characters of a text box's text lie: one entry per drawn line.
struct EditLine {
  int start = 0, length = 0;  // characters of the text
  int x = 0, y = 0;           // top-left of the line's first character
};
struct EditLayout {
  QFont font;
  QRect area;  // where text may be drawn
  int line_height = 0;
  QString text;
  std::vector<EditLine> lines;
  int line_of(int index) const;
  int x_of(int index) const;
  QRect caret(int index) const;
  // The character boundary nearest a point.
  int index_at(QPoint p) const;
};
// `border`: the box's fixed single border (BorderStyle 1) takes room around the text.
QRect edit_area(const QRect& box, bool border = true);
EditLayout edit_layout(const QString& text, const QFont& font, const QRect& box, int alignment,
                       bool multi_line, int caret, bool border = true);
// A text box as drawn: its text with the input method's composition put in at the caret.
struct BoxText {
  QString text;
  int caret = 0;
  int sel_from = 0, sel_len = 0;   // selection shown (only while the box has the focus)
  int pre_from = -1, pre_len = 0;  // the composition within `text`
  EditLayout layout;
};
BoxText box_text(const forms::TextBox& b, const QRect& box, bool focused, const QString& preedit,
                 int preedit_cursor);

// ---- list boxes ----

int list_row_height(const forms::ListControl& l);
int list_rows(const forms::ListControl& l, const QRect& box);  // whole rows that fit
QRect list_area(const forms::ListControl& l, const QRect& box, bool with_bar);
bool list_needs_bar(const forms::ListControl& l, const QRect& box);
// What a list box shows: its first row, moved to bring a newly selected entry into view.
struct ListView {
  int top = 0;
  int seen = -2;  // the selection the view was last brought to
  bool operator==(const ListView&) const = default;
};
int list_top(const forms::ListControl& l, const QRect& box, ListView& view);

// ---- scroll bars ----

enum class ScrollPart { None, UpArrow, PageUp, Thumb, PageDown, DownArrow };
struct ScrollGeometry {
  QRect up, down, track, thumb;
  ScrollPart part_at(QPoint p) const;
};
ScrollGeometry scroll_geometry(const QRect& box, int min, int max, int value);
// The value whose thumb top lies at `thumb_top`.
int scroll_value_at(const ScrollGeometry& g, int min, int max, int thumb_top);

// ---- the menu bar ----

int menu_bar_height(const forms::Form& f);  // 0: the form has no visible menu title
struct TitlePlace {
  forms::MenuItem* title;
  QRect rect;
};
std::vector<TitlePlace> menu_titles(const forms::Form& f, int width);

// ---- painting ----

// A stretch of the input method's composition as it asks it drawn (the segment being converted
// highlighted, the rest underlined). Invalid colours are the box's own.
struct PreeditSpan {
  int start = 0, length = 0;
  QColor back, fore;
  bool underline = false;
  bool operator==(const PreeditSpan&) const = default;
};

struct PaintState {
  const forms::Control* focus = nullptr;  // the program's focus, when on this form
  long pressed = 0;                       // hwnd of a button held down by the mouse
  ScrollPart pressed_part = ScrollPart::None;
  QString preedit;  // the input method's text being composed, drawn at the caret
  int preedit_cursor = 0;
  std::vector<PreeditSpan> preedit_spans;  // none: the whole composition underlined
  int hot_title = -1;                      // menu title highlighted (keyboard menu mode or open)
  std::map<long, ListView>* lists = nullptr;
  // Only what meets this part of the window is drawn (null: all of it); the rest is left as it was.
  const QRegion* area = nullptr;
  // The form's stacking as laid out already (null: laid out afresh).
  const std::vector<Placed>* placed = nullptr;
};
void paint_form(QPainter& p, const forms::Form& f, int width, const PaintState& st);
// The button Enter presses, which wears the thick frame: the focused button, else the default one.
const forms::Control* default_button(const std::vector<Placed>& placed, const PaintState& st);

// ---- what is drawn ----

// Everything a control's picture depends on: two equal looks draw the same pixels in the same
// place, so a window draws again only the controls whose look changed. Filled in place, so that
// taking a look again allocates nothing while the texts stay as long.
struct Look {
  forms::Kind kind = forms::Kind::Timer;
  QRect rect, clip;
  forms::Font font;
  forms::Color fore = 0, back = 0;
  forms::ustring caption, text;
  std::vector<forms::ustring> rows;  // list entries in view
  std::vector<bool> marks;           // whether each of them is selected
  std::array<int, 12> state{};       // the numbers a kind draws by
  QString preedit;
  std::vector<PreeditSpan> preedit_spans;
  bool operator==(const Look& o) const;
};
void look_of(const Placed& pl, const PaintState& st, const forms::Control* defaulted, Look& out);
// Where a look is drawn in the client area.
inline QRect drawn_rect(const Look& l) { return l.rect & l.clip; }

// What the form itself draws: its ground, size and menu bar.
struct FormLook {
  forms::Color back = 0;
  int width = 0, height = 0, hot_title = -1;
  std::vector<std::pair<forms::ustring, int>> titles;  // caption, enabled
  // The controls' stacking order (hwnds): a control moved forward or back is drawn over or under
  // its neighbours, which no look of a control tells.
  std::vector<long> stacking;
  bool operator==(const FormLook&) const = default;
};
void look_of(const forms::Form& f, int hot_title, FormLook& out);

}  // namespace qx::qt
