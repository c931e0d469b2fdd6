#include "platform/qt/view.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/qt/convert.h"

namespace qx::qt {

using namespace forms;

namespace {

QColor sys(int index) { return color(static_cast<Color>(0x80000000L | index)); }
enum : int {
  kScrollbar = 0,
  kWindow = 5,
  kWindowText = 8,
  kHighlight = 13,
  kHighlightText = 14,
  kButtonFace = 15,
  kButtonShadow = 16,
  kGrayText = 17,
  kButtonText = 18,
  kButtonHighlight = 20,
  kDarkShadow = 21,
  kLight = 22,
  kMenu = 4,
  kMenuText = 7
};

bool lightweight(Kind k) { return k == Kind::Label || k == Kind::Line || k == Kind::Image; }
bool container(Kind k) { return k == Kind::Frame || k == Kind::PictureBox; }
bool never_drawn(Kind k) { return k == Kind::Timer || k == Kind::Menu || k == Kind::CommonDialog; }

void place(const Form& f, const std::vector<Control*>& all, const Control* in, QPoint origin,
           const QRect& clip, std::vector<Placed>& out) {
  for (int pass = 0; pass < 2; ++pass) {
    for (Control* c : all) {
      if (c->Container() != in || !c->Visible() || never_drawn(c->kind())) continue;
      if (lightweight(c->kind()) != (pass == 0)) continue;
      QRect r;
      if (c->kind() == Kind::Line) {
        const auto& l = static_cast<const Line&>(*c);
        r = QRect(QPoint(px(std::min(l.X1, l.X2)), px(std::min(l.Y1, l.Y2))),
                  QPoint(px(std::max(l.X1, l.X2)), px(std::max(l.Y1, l.Y2))))
                .translated(origin);
      } else {
        r = QRect(origin.x() + px(c->Left()), origin.y() + px(c->Top()), px(c->Width()),
                  px(c->Height()));
      }
      out.push_back({c, r, clip});
      if (container(c->kind())) place(f, all, c, r.topLeft(), clip & r, out);
    }
  }
}

// Classic 3D edges: one pixel of `tl` on the top and left, `br` on the bottom and right.
void edge(QPainter& p, const QRect& r, const QColor& tl, const QColor& br) {
  p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), tl);
  p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), tl);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), br);
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), br);
}
void sunken(QPainter& p, const QRect& r) {
  edge(p, r, sys(kButtonShadow), sys(kButtonHighlight));
  edge(p, r.adjusted(1, 1, -1, -1), sys(kDarkShadow), sys(kLight));
}
void raised(QPainter& p, const QRect& r) {
  edge(p, r, sys(kButtonHighlight), sys(kDarkShadow));
  edge(p, r.adjusted(1, 1, -1, -1), sys(kLight), sys(kButtonShadow));
}
// A picture as a disabled graphical button shows it when it has no picture of its own for that.
QImage greyed(const QImage& image) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int g = 128 + qGray(line[x]) / 2;
      line[x] = qRgba(g, g, g, qAlpha(line[x]));
    }
  }
  return out;
}

void focus_rect(QPainter& p, const QRect& r) {
  p.save();
  QPen pen(sys(kWindowText));
  pen.setStyle(Qt::DotLine);
  pen.setCosmetic(true);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.restore();
}
void arrow(QPainter& p, const QRect& r, bool up, const QColor& c) {
  const int w = std::max(3, std::min(r.width(), r.height()) / 3);
  const QPoint m = r.center();
  QPolygon tri;
  if (up)
    tri << QPoint(m.x() - w, m.y() + w / 2) << QPoint(m.x() + w, m.y() + w / 2)
        << QPoint(m.x(), m.y() - w / 2 - 1);
  else
    tri << QPoint(m.x() - w, m.y() - w / 2) << QPoint(m.x() + w, m.y() - w / 2)
        << QPoint(m.x(), m.y() + w / 2 + 1);
  p.save();
  p.setPen(c);
  p.setBrush(c);
  p.drawPolygon(tri);
  p.restore();
}

int halign(int alignment) {
  return alignment == vbRightJustify ? Qt::AlignRight
         : alignment == vbCenter     ? Qt::AlignHCenter
                                     : Qt::AlignLeft;
}

// What of a line must show: the blanks on its open side (trailing ones when it is left-aligned)
// may run past the edge unseen.
QString inked(const QString& line, int alignment) {
  qsizetype from = 0, to = line.size();
  if (alignment != vbLeftJustify)
    while (from < to && line.at(from) == u' ') ++from;
  if (alignment != vbRightJustify)
    while (to > from && line.at(to - 1) == u' ') --to;
  return line.mid(from, to - from);
}

// The font of a caption of one line in `r`: narrowed to the width when it would be cut there.
// Captions that break into lines, or areas tall enough for more than one, keep theirs.
QFont caption_font(const QFont& f, const QRect& r, forms::ustring_view text, int alignment) {
  const QString shown = inked(qstr(strip_access_keys(text)), alignment);
  if (shown.contains(u'\r') || shown.contains(u'\n')) return f;
  if (r.height() >= 2 * QFontMetrics(f).height()) return f;
  return fitted(f, shown, r.width());
}

// The step from line to line of a caption of several lines in `r`, set apart by its own line
// breaks: the forms were laid out for Japanese faces one em high, IPAGothic's lines stand a
// little higher, so such a caption would lose its last lines. Where it overflows at our spacing and
// no line needs a wrap, its lines stand one em apart; 0 where it is drawn as it comes.
int japanese_line_step(const QFont& f, const QRect& r, const QString& text) {
  if (!text.contains(u'\n') || !f.families().value(0).startsWith(QStringLiteral("IPA"))) return 0;
  const QFontMetrics m(f);
  constexpr int flags = Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
  if (m.boundingRect(r, flags, text).height() <= r.height()) return 0;
  for (const QString& line : text.split(u'\n'))
    if (m.horizontalAdvance(QString(line).remove(u'&')) > r.width()) return 0;
  return f.pixelSize();
}

// Captions of buttons and labels: both access keys underlined; disabled ones etched.
void caption(QPainter& p, const QRect& r, int flags, const QString& text, const QColor& fore,
             bool enabled) {
  flags |= Qt::TextShowMnemonic;
  if (!enabled) {
    p.setPen(sys(kButtonHighlight));
    p.drawText(r.translated(1, 1), flags, text);
    p.setPen(sys(kGrayText));
  } else {
    p.setPen(fore);
  }
  p.drawText(r, flags, text);
}

}  // namespace

std::vector<Placed> stacking(const Form& f) {
  std::vector<Placed> out;
  const auto all = f.z_order();
  const QRect everything(-100000, -100000, 200000, 200000);
  place(f, all, nullptr, QPoint(0, 0), everything, out);
  return out;
}

const Placed* control_at(const std::vector<Placed>& placed, QPoint p) {
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    const Kind k = it->control->kind();
    if (k == Kind::Line) continue;
    if (it->rect.contains(p) && it->clip.contains(p)) return &*it;
  }
  return nullptr;
}

// ---- text boxes ---------------------------------------------------------------------------------

QRect edit_area(const QRect& box, bool border) {
  return border ? box.adjusted(3, 3, -3, -2) : box.adjusted(1, 1, -1, -1);
}

int EditLayout::line_of(int index) const {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    // A caret at a soft break belongs to the line that starts there.
    const bool last = i + 1 == lines.size();
    if (index >= l.start && (index < l.start + l.length || (index == l.start + l.length &&
                                                            (last || lines[i + 1].start != index))))
      return static_cast<int>(i);
  }
  return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
}

int EditLayout::x_of(int index) const {
  if (lines.empty()) return area.left();
  const auto& l = lines[line_of(index)];
  const int n = std::clamp(index - l.start, 0, l.length);
  return l.x + QFontMetrics(font).horizontalAdvance(text.mid(l.start, n));
}

QRect EditLayout::caret(int index) const {
  const int y = lines.empty() ? area.top() : lines[line_of(index)].y;
  return QRect(x_of(index), y, 1, line_height);
}

int EditLayout::index_at(QPoint p) const {
  if (lines.empty()) return 0;
  size_t li = 0;
  while (li + 1 < lines.size() && p.y() >= lines[li + 1].y) ++li;
  const auto& l = lines[li];
  const QFontMetrics fm(font);
  int x = l.x;
  for (int i = 0; i < l.length; ++i) {
    const int w = fm.horizontalAdvance(text.at(l.start + i));
    if (p.x() < x + w / 2) return l.start + i;
    x += w;
  }
  return l.start + l.length;
}

EditLayout edit_layout(const QString& text, const QFont& font, const QRect& box, int alignment,
                       bool multi_line, int caret, bool border) {
  EditLayout e;
  e.font = font;
  e.area = edit_area(box, border);
  e.text = text;
  const QFontMetrics fm(font);
  e.line_height = fm.height();
  auto start_x = [&](int width) {
    if (alignment == vbRightJustify)
      return e.area.right() - width;  // the caret after the text stays inside
    if (alignment == vbCenter) return e.area.left() + (e.area.width() - width) / 2;
    return e.area.left();
  };
  if (!multi_line) {
    EditLine l{0, static_cast<int>(text.size()), 0, e.area.top()};
    l.x = start_x(fm.horizontalAdvance(text));
    // Slide the line so that the caret stays inside the box.
    const int cx = l.x + fm.horizontalAdvance(text.left(caret));
    if (cx > e.area.right()) l.x -= cx - e.area.right();
    if (cx < e.area.left()) l.x += e.area.left() - cx;
    e.lines.push_back(l);
    return e;
  }
  // Hard breaks at CR LF (or a lone CR or LF); soft breaks where a line would leave the box.
  int at = 0;
  const int n = static_cast<int>(text.size());
  while (true) {
    int end = at;
    while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n') ++end;
    int s = at;
    do {
      int w = 0, k = s;
      while (k < end) {
        const int cw = fm.horizontalAdvance(text.at(k));
        if (k > s && w + cw > e.area.width()) break;
        w += cw;
        ++k;
      }
      e.lines.push_back({s, k - s, start_x(w), 0});
      s = k;
    } while (s < end);
    if (end >= n) break;
    at = end + ((text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n') ? 2 : 1);
    if (at >= n) {
      e.lines.push_back({n, 0, start_x(0), 0});
      break;
    }
  }
  const int shown = std::max(1, e.area.height() / std::max(1, e.line_height));
  const int cl = e.line_of(caret);
  const int first = std::max(0, cl - shown + 1);
  for (size_t i = 0; i < e.lines.size(); ++i)
    e.lines[i].y = e.area.top() + (static_cast<int>(i) - first) * e.line_height;
  return e;
}

BoxText box_text(const TextBox& b, const QRect& box, bool focused, const QString& preedit,
                 int preedit_cursor) {
  BoxText t;
  t.text = qstr(b.Text());
  const int n = static_cast<int>(t.text.size());
  t.sel_from = std::clamp(b.SelStart(), 0, n);
  const int sel_end = t.sel_from + std::clamp(b.SelLength(), 0, n - t.sel_from);
  t.sel_len = focused ? sel_end - t.sel_from : 0;
  t.caret = std::clamp(b.caret(), 0, n);
  if (focused && !preedit.isEmpty()) {
    // The composition stands in for the selection until it is committed.
    t.text = t.text.left(t.sel_from) + preedit + t.text.mid(sel_end);
    t.pre_from = t.sel_from;
    t.pre_len = static_cast<int>(preedit.size());
    t.caret = t.sel_from + std::clamp(preedit_cursor, 0, t.pre_len);
    t.sel_len = 0;
  }
  // A line wider than the box is narrowed while the box is not being edited; the box being edited
  // slides its line under the caret instead.
  const bool border = b.BorderStyle() != 0;
  QFont f = font(b.font());
  if (!focused && !b.MultiLine())
    f = fitted(f, inked(t.text, b.Alignment()), edit_area(box, border).width());
  t.layout = edit_layout(t.text, f, box, b.Alignment(), b.MultiLine(), t.caret, border);
  return t;
}

// ---- list boxes ---------------------------------------------------------------------------------

namespace {

constexpr int kBarWidth = 16;

// A list's face with its strokes on whole pixels: a thin underscore smoothed over two lines all
// but vanishes on a highlighted row, and "FR_Shukko" reads as "FR Shukko".
QFont list_font(const ListControl& l) {
  QFont f = font(l.font());
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

// A character's ink drawn alone on transparent ground, its baseline `baseline` lines down and
// its start 2 across, in an image of `height` lines.
QImage glyph_ink(const QFont& f, QChar c, int baseline, int height) {
  QImage ink(QFontMetrics(f).horizontalAdvance(c) + 4, height, QImage::Format_ARGB32_Premultiplied);
  ink.fill(Qt::transparent);
  QPainter p(&ink);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QPoint(2, baseline), QString(c));
  return ink;
}

bool any_ink(const QImage& ink) {
  for (int y = 0; y < ink.height(); ++y)
    for (int x = 0; x < ink.width(); ++x)
      if (qAlpha(ink.pixel(x, y)) != 0) return true;
  return false;
}

// Kept by font, then by character: a list's paint asks of every character of its lines.
using LostMarks = std::unordered_map<char16_t, QImage>;

LostMarks& lost_marks_of(const QString& font_key) {
  static std::unordered_map<QString, LostMarks> known;
  return known[font_key];
}

// A mark the face's whole-pixel hinting rounds away (IPAGothic's underscore, thinner than a pixel,
// at 9, 12 and 14.25 points): its outline hinted only across, every pixel it touches inked whole,
// so it stands on whole lines as its neighbours do. Its baseline lies `f`'s ascent + 2 lines
// down. Empty for a character the hinting keeps.
const QImage& lost_mark(const QFont& f, LostMarks& known, QChar c) {
  if (const auto it = known.find(c.unicode()); it != known.end()) return it->second;
  QImage mark;
  const QFontMetrics fm(f);
  const int baseline = fm.ascent() + 2, height = 2 * fm.height() + 4;
  if (!c.isSpace() && !any_ink(glyph_ink(f, c, baseline, height))) {
    QFont across = f;
    across.setHintingPreference(QFont::PreferVerticalHinting);
    mark = glyph_ink(across, c, baseline, height);
    if (!any_ink(mark)) mark = QImage();
    for (int y = 0; y < mark.height(); ++y)
      for (int x = 0; x < mark.width(); ++x)
        mark.setPixel(x, y, qAlpha(mark.pixel(x, y)) != 0 ? 0xFF000000u : 0u);
  }
  return known.emplace(c.unicode(), std::move(mark)).first->second;
}

// A list's line with its baseline at `at`, in the painter's font and pen: the marks the font's
// hinting loses drawn of their own in their places.
void draw_list_line(QPainter& p, QPoint at, const QString& line) {
  const QFont f = p.font();
  qsizetype from = 0;
  int x = at.x();
  const QFontMetrics fm(f);
  LostMarks& marks = lost_marks_of(f.key());
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QImage& mark = lost_mark(f, marks, line.at(i));
    if (mark.isNull()) continue;
    const QString run = line.mid(from, i - from);
    p.drawText(QPoint(x, at.y()), run);
    x += fm.horizontalAdvance(run);
    QImage tinted = mark;
    QPainter t(&tinted);
    t.setCompositionMode(QPainter::CompositionMode_SourceIn);
    t.fillRect(tinted.rect(), p.pen().color());
    t.end();
    p.drawImage(QPoint(x - 2, at.y() - fm.ascent() - 2), tinted);
    x += fm.horizontalAdvance(line.at(i));
    from = i + 1;
  }
  p.drawText(QPoint(x, at.y()), line.mid(from));
}

// The lines below the baseline down to the last one the face's underscore inks, as drawn: its
// outline's own box may say less, since a stroke thinner than a pixel inks the line it ends in.
int underscore_depth(const QFont& f) {
  static std::map<QString, int> known;
  if (const auto it = known.find(f.key()); it != known.end()) return it->second;
  const QFontMetrics fm(f);
  const int baseline = fm.ascent() + 2;
  QImage ink(fm.horizontalAdvance(QLatin1Char('_')) + 4, fm.height() + 8,
             QImage::Format_ARGB32_Premultiplied);
  ink.fill(Qt::transparent);
  QPainter p(&ink);
  p.setFont(f);
  p.setPen(Qt::black);
  draw_list_line(p, QPoint(2, baseline), QStringLiteral("_"));
  p.end();
  int depth = 0;
  for (int y = 0; y < ink.height(); ++y)
    for (int x = 0; x < ink.width(); ++x)
      if (qAlpha(ink.pixel(x, y)) != 0) depth = std::max(depth, y - baseline);
  return known.emplace(f.key(), depth).first->second;
}

}  // namespace

int list_row_height(const ListControl& l) {
  const QFont f = list_font(l);
  const QFontMetrics fm(f);
  // Some faces put the underscore on the last line of their height, where the focus rectangle
  // and the next row's highlight go: the row keeps a line free below it.
  return std::max(fm.height(), fm.ascent() + underscore_depth(f) + 2);
}

QRect list_area(const ListControl&, const QRect& box, bool with_bar) {
  QRect r = box.adjusted(2, 2, -2, -2);
  if (with_bar) r.setRight(r.right() - kBarWidth);
  return r;
}

int list_rows(const ListControl& l, const QRect& box) {
  return std::max(1, box.adjusted(2, 2, -2, -2).height() / std::max(1, list_row_height(l)));
}

bool list_needs_bar(const ListControl& l, const QRect& box) {
  return l.ListCount() > list_rows(l, box);
}

int list_top(const ListControl& l, const QRect& box, ListView& view) {
  const int rows = list_rows(l, box);
  int top = view.top;
  const int sel = l.ListIndex();
  if (sel >= 0 && sel != view.seen) {
    if (sel < top) top = sel;
    if (sel >= top + rows) top = sel - rows + 1;
  }
  view.seen = sel;
  view.top = std::clamp(top, 0, std::max(0, l.ListCount() - rows));
  return view.top;
}

// ---- scroll bars --------------------------------------------------------------------------------

ScrollPart ScrollGeometry::part_at(QPoint p) const {
  if (up.contains(p)) return ScrollPart::UpArrow;
  if (down.contains(p)) return ScrollPart::DownArrow;
  if (thumb.contains(p)) return ScrollPart::Thumb;
  if (track.contains(p)) return p.y() < thumb.top() ? ScrollPart::PageUp : ScrollPart::PageDown;
  return ScrollPart::None;
}

ScrollGeometry scroll_geometry(const QRect& box, int min, int max, int value) {
  ScrollGeometry g;
  const int w = box.width();
  const int a = std::min(w, box.height() / 2);
  g.up = QRect(box.left(), box.top(), w, a);
  g.down = QRect(box.left(), box.bottom() - a + 1, w, a);
  g.track = QRect(box.left(), g.up.bottom() + 1, w, std::max(0, g.down.top() - g.up.bottom() - 1));
  const int t = std::min(w, g.track.height());
  const int room = g.track.height() - t;
  const int range = max - min;
  const int pos = range == 0 ? 0 : static_cast<int>((long long)(value - min) * room / range);
  g.thumb = QRect(box.left(), g.track.top() + std::clamp(pos, 0, room), w, t);
  return g;
}

int scroll_value_at(const ScrollGeometry& g, int min, int max, int thumb_top) {
  const int room = g.track.height() - g.thumb.height();
  if (room <= 0) return min;
  const int y = std::clamp(thumb_top - g.track.top(), 0, room);
  return min + static_cast<int>(std::lround(double(y) * (max - min) / room));
}

// ---- menu bar -----------------------------------------------------------------------------------

int menu_bar_height(const Form& f) {
  for (MenuItem* t : f.menus())
    if (t->Visible()) return QFontMetrics(ui_font()).height() + 7;
  return 0;
}

std::vector<TitlePlace> menu_titles(const Form& f, int) {
  std::vector<TitlePlace> out;
  const int h = menu_bar_height(f);
  const QFontMetrics fm(ui_font());
  int x = 0;
  for (MenuItem* t : f.menus()) {
    if (!t->Visible()) continue;
    const int w = fm.horizontalAdvance(qstr(strip_access_keys(t->Caption()))) + 14;
    out.push_back({t, QRect(x, 0, w, h)});
    x += w;
  }
  return out;
}

// ---- painting -----------------------------------------------------------------------------------

namespace {

struct Painter {
  QPainter& p;
  const PaintState& st;
  int bar = 0;  // the menu bar's height: the painter draws below it, the area counts from above

  // Whether any of `r` (client pixels) is to be drawn.
  bool wanted(const QRect& r) const {
    return !st.area || st.area->intersects(r.translated(0, bar));
  }

  bool focused(const Control& c) const { return st.focus == &c; }

  void text_box(const TextBox& b, const QRect& r) {
    p.fillRect(r, color(b.BackColor()));
    if (b.BorderStyle() != 0) sunken(p, r);
    // A neighbour drawn again only where its border meets the box that changed keeps its text.
    if (!wanted(edit_area(r, b.BorderStyle() != 0).adjusted(-1, 0, 1, 0))) return;
    const bool has_focus = focused(b);
    const BoxText bt = box_text(b, r, has_focus, st.preedit, st.preedit_cursor);
    const EditLayout& e = bt.layout;
    const QString& text = bt.text;
    const int ss = bt.sel_from, sl = bt.sel_len, pre_from = bt.pre_from, pre_len = bt.pre_len;
    p.save();
    p.setClipRect(e.area.adjusted(-1, 0, 1, 0), Qt::IntersectClip);
    p.setFont(e.font);
    const QFontMetrics fm(e.font);
    const QColor fore = b.Enabled() ? color(b.ForeColor()) : sys(kGrayText);
    for (const auto& l : e.lines) {
      if (l.y + e.line_height < e.area.top() || l.y > e.area.bottom()) continue;
      p.setPen(fore);
      p.drawText(QPoint(l.x, l.y + fm.ascent()), text.mid(l.start, l.length));
      if (has_focus && sl > 0) {
        const int a = std::max(ss, l.start), z = std::min(ss + sl, l.start + l.length);
        if (a < z) {
          const int xa = l.x + fm.horizontalAdvance(text.mid(l.start, a - l.start));
          const int xz = l.x + fm.horizontalAdvance(text.mid(l.start, z - l.start));
          // Typing over one character keeps it selected: it shows as a block caret, in the box's
          // own colours swapped, rather than as a highlighted selection.
          const bool block = sl == 1;
          p.fillRect(QRect(xa, l.y, xz - xa, e.line_height), block ? fore : sys(kHighlight));
          p.setPen(block ? color(b.BackColor()) : sys(kHighlightText));
          p.drawText(QPoint(xa, l.y + fm.ascent()), text.mid(a, z - a));
        }
      }
      if (pre_len > 0) {
        // Where the input method gives no formats the whole composition is underlined dashed.
        const std::vector<PreeditSpan> whole{{0, pre_len, {}, {}, true}};
        const auto& spans = st.preedit_spans.empty() ? whole : st.preedit_spans;
        for (const PreeditSpan& span : spans) {
          const int from = pre_from + std::clamp(span.start, 0, pre_len);
          const int to = pre_from + std::clamp(span.start + span.length, 0, pre_len);
          const int a = std::max(from, l.start), z = std::min(to, l.start + l.length);
          if (a >= z) continue;
          const int xa = l.x + fm.horizontalAdvance(text.mid(l.start, a - l.start));
          const int xz = l.x + fm.horizontalAdvance(text.mid(l.start, z - l.start));
          if (span.back.isValid()) p.fillRect(QRect(xa, l.y, xz - xa, e.line_height), span.back);
          if (span.back.isValid() || span.fore.isValid()) {
            p.setPen(span.fore.isValid() ? span.fore : fore);
            p.drawText(QPoint(xa, l.y + fm.ascent()), text.mid(a, z - a));
          }
          if (span.underline) {
            QPen pen(span.fore.isValid() ? span.fore : fore);
            if (st.preedit_spans.empty()) pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.drawLine(xa, l.y + e.line_height - 1, xz - 1, l.y + e.line_height - 1);
          }
        }
      }
    }
    // A thin caret, at the end of a selection that Shift moves; the block stands in for it.
    if (has_focus && sl != 1) p.fillRect(e.caret(bt.caret), fore);
    p.restore();
  }

  void label(const Label& l, const QRect& r) {
    if (!l.transparent()) p.fillRect(r, color(l.BackColor()));
    QRect inner = r;
    if (l.border()) {
      sunken(p, r);
      inner = r.adjusted(2, 2, -2, -2);
    }
    const QFont f = caption_font(font(l.font()), inner, l.Caption(), l.Alignment());
    p.setFont(f);
    const QString text = plain_lines(l.Caption());
    const int flags = halign(l.Alignment()) | Qt::AlignTop | Qt::TextWordWrap;
    if (const int step = japanese_line_step(f, inner, text)) {
      const int high = QFontMetrics(f).height();
      int top = inner.top();
      for (const QString& line : text.split(u'\n')) {
        caption(p, QRect(inner.left(), top, inner.width(), high) & inner, flags, line,
                color(l.ForeColor()), l.Enabled());
        top += step;
      }
      return;
    }
    caption(p, inner, flags, text, color(l.ForeColor()), l.Enabled());
  }

  void button(const CommandButton& b, const QRect& r, bool defaulted) {
    // A standard button keeps the system's face: its BackColor only shows on graphical buttons.
    p.fillRect(r, sys(kButtonFace));
    QRect face = r;
    if (defaulted) {
      edge(p, face, sys(kDarkShadow), sys(kDarkShadow));
      face = face.adjusted(1, 1, -1, -1);
    }
    const bool down = st.pressed == b.hwnd();
    const bool graphical = b.Style() == vbButtonGraphical;
    if (graphical) p.fillRect(face, color(b.BackColor()));
    if (down) {
      edge(p, face, sys(kButtonShadow), sys(kButtonShadow));
    } else {
      raised(p, face);
    }
    p.setFont(font(b.font()));
    QRect text = face.adjusted(2, 2, -2, -2);
    if (down) text.translate(1, 1);
    if (graphical) text = button_picture(b, text, down);
    // A caption wraps to the button's width; one that would then leave the button at the top and
    // the bottom stays on one line, narrowed to the face as far as it takes.
    int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const QRect wrapped =
        p.fontMetrics().boundingRect(text, flags | Qt::TextShowMnemonic, qstr(b.Caption()));
    if (wrapped.height() > text.height()) {
      flags = Qt::AlignCenter;
      p.setFont(caption_font(p.font(), text, b.Caption(), vbCenter));
    }
    caption(p, text, flags, qstr(b.Caption()), sys(kButtonText), b.Enabled());
    if (focused(b)) focus_rect(p, face.adjusted(3, 3, -3, -3));
  }

  // The picture of a graphical button, centred on its face above the caption; answers where the
  // caption goes (under the picture, or the whole face when there is none).
  QRect button_picture(const CommandButton& b, const QRect& face, bool down) {
    const PictureStore* store = &b.session().pictures();
    QImage image;
    if (!b.Enabled())
      image = picture(store, b.DisabledPicture());
    else if (down)
      image = picture(store, b.DownPicture());
    if (image.isNull()) {
      image = picture(store, b.Picture());
      if (!b.Enabled() && !image.isNull()) image = greyed(image);
    }
    if (image.isNull()) return face;
    const QFontMetrics fm(p.font());
    const int text_height = b.Caption().empty() ? 0 : fm.height();
    const int top = face.top() + std::max(0, (face.height() - text_height - image.height()) / 2);
    p.drawImage(QPoint(face.left() + (face.width() - image.width()) / 2, top), image);
    if (text_height == 0) return face;
    return QRect(face.left(), face.bottom() - text_height, face.width(), text_height);
  }

  // A picture drawn at a control's top-left corner at its own size, clipped to the control.
  void picture_at(const PictureControl& c, const QRect& r) {
    const QImage image = picture(&c.session().pictures(), c.Picture());
    if (!image.isNull()) p.drawImage(r.topLeft(), image);
  }

  // White under the bar; where the bar covers the text the text shows white on the bar, as a
  // not-XOR pen leaves it.
  void progress(const PictureBox& b, const ProgressBar& bar, const QRect& r) {
    const QColor fore = color(b.ForeColor());
    const QString t = qstr(bar.text);
    p.fillRect(r, Qt::white);
    p.setPen(fore);
    p.drawText(r, Qt::AlignCenter, t);
    const double filled = std::clamp(bar.filled, 0.0, 1.0);
    const QRect covered(r.left(), r.top(), static_cast<int>(r.width() * filled + 0.5), r.height());
    if (covered.width() <= 0) return;
    p.save();
    p.setClipRect(covered, Qt::IntersectClip);
    p.fillRect(covered, fore);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, t);
    p.restore();
  }

  void check(const Control& c, const QRect& r, bool round, int value, bool box_right = false) {
    p.fillRect(r, color(c.BackColor()));
    const int s = 13;
    const QRect box(box_right ? r.right() + 1 - s : r.left(), r.top() + (r.height() - s) / 2, s, s);
    if (round) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(sys(kButtonShadow));
      p.setBrush(c.Enabled() ? sys(kWindow) : sys(kButtonFace));
      p.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
      if (value) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.Enabled() ? sys(kWindowText) : sys(kGrayText));
        p.drawEllipse(QRectF(box.center().x() - 1.5, box.center().y() - 1.5, 4, 4));
      }
      p.restore();
    } else {
      p.fillRect(box, (c.Enabled() && value != 2) ? sys(kWindow) : sys(kButtonFace));
      sunken(p, box);
      if (value) {
        p.save();
        QPen pen(c.Enabled() && value == 1 ? sys(kWindowText) : sys(kGrayText), 2);
        p.setPen(pen);
        const QPoint o = box.topLeft();
        p.drawPolyline(QPolygon({o + QPoint(3, 6), o + QPoint(5, 9), o + QPoint(10, 3)}));
        p.restore();
      }
    }
    QRect text = box_right ? r.adjusted(0, 0, -(s + 4), 0) : r.adjusted(s + 4, 0, 0, 0);
    p.setFont(caption_font(font(c.font()), text, c.Caption(), vbLeftJustify));
    caption(p, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, qstr(c.Caption()),
            color(c.ForeColor()), c.Enabled());
    if (focused(c)) {
      QRect used = p.fontMetrics().boundingRect(
          text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
          qstr(c.Caption()));
      focus_rect(p, used.adjusted(-1, -1, 2, 1) & r);
    }
  }

  void scroll(const QRect& r, int min, int max, int value, bool enabled, ScrollPart held) {
    const ScrollGeometry g = scroll_geometry(r, min, max, value);
    p.fillRect(g.track, sys(kScrollbar));
    if (held == ScrollPart::PageUp)
      p.fillRect(QRect(g.track.topLeft(), QPoint(g.track.right(), g.thumb.top() - 1)),
                 sys(kDarkShadow));
    if (held == ScrollPart::PageDown)
      p.fillRect(QRect(QPoint(g.track.left(), g.thumb.bottom() + 1), g.track.bottomRight()),
                 sys(kDarkShadow));
    for (auto [rect, up] : {std::pair{g.up, true}, std::pair{g.down, false}}) {
      p.fillRect(rect, sys(kButtonFace));
      const bool down = held == (up ? ScrollPart::UpArrow : ScrollPart::DownArrow);
      if (down)
        edge(p, rect, sys(kButtonShadow), sys(kButtonShadow));
      else
        raised(p, rect);
      arrow(p, down ? rect.translated(1, 1) : rect, up,
            enabled ? sys(kButtonText) : sys(kGrayText));
    }
    if (enabled && g.thumb.height() >= 6) {
      p.fillRect(g.thumb, sys(kButtonFace));
      raised(p, g.thumb);
    }
  }

  void list_box(const ListBox& l, const QRect& r) {
    p.fillRect(r, color(l.BackColor()));
    sunken(p, r);
    const bool bar = list_needs_bar(l, r);
    const QRect area = list_area(l, r, bar);
    ListView scratch;
    const int top = list_top(l, r, st.lists ? (*st.lists)[l.hwnd()] : scratch);
    const int rh = list_row_height(l);
    const QFont f = list_font(l);
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    p.setFont(f);
    const QFontMetrics fm(f);
    for (int i = top; i < l.ListCount(); ++i) {
      const QRect row(area.left(), area.top() + (i - top) * rh, area.width(), rh);
      // Whole rows only, as a list box of integral height shows them.
      if (row.bottom() > area.bottom() && i > top) break;
      // A multi-select list box marks its selected entries and draws the focus on ListIndex.
      const bool sel = l.Selected(i);
      if (sel) p.fillRect(row, sys(kHighlight));
      p.setPen(sel ? sys(kHighlightText) : (l.Enabled() ? color(l.ForeColor()) : sys(kGrayText)));
      const QString entry = qstr(l.List(i));
      p.setFont(fitted(f, inked(entry, vbLeftJustify), row.width() - 3));
      draw_list_line(p, QPoint(row.left() + 2, row.top() + fm.ascent()), entry);
      if (i == l.ListIndex() && focused(l)) focus_rect(p, row);
    }
    if (focused(l) && l.ListIndex() < 0)
      focus_rect(p, QRect(area.left(), area.top(), area.width(), rh));
    p.restore();
    if (bar) {
      const QRect br(area.right() + 1, area.top(), kBarWidth, area.height());
      scroll(br, 0, l.ListCount() - list_rows(l, r), top, l.Enabled(), ScrollPart::None);
    }
  }

  void combo(const ComboBox& c, const QRect& r) {
    p.fillRect(r, color(c.BackColor()));
    sunken(p, r);
    const QRect inner = r.adjusted(2, 2, -2, -2);
    const int bw = std::min(kBarWidth, inner.width());
    const QRect btn(inner.right() - bw + 1, inner.top(), bw, inner.height());
    p.fillRect(btn, sys(kButtonFace));
    if (c.dropped())
      edge(p, btn, sys(kButtonShadow), sys(kButtonShadow));
    else
      raised(p, btn);
    arrow(p, btn, false, c.Enabled() ? sys(kButtonText) : sys(kGrayText));
    const QRect text(inner.left() + 1, inner.top() + 1, btn.left() - inner.left() - 2,
                     inner.height() - 2);
    const QString t = qstr(c.Text());
    const bool list_only = c.Style() == vbComboDropdownList;
    // A text not being edited is narrowed to show whole.
    const QFont f = list_only || !focused(c)
                        ? fitted(font(c.font()), inked(t, vbLeftJustify), text.width() - 2)
                        : font(c.font());
    p.setFont(f);
    const QFontMetrics fm(f);
    if (focused(c) && list_only) {
      p.fillRect(text, sys(kHighlight));
      p.setPen(sys(kHighlightText));
    } else {
      p.setPen(c.Enabled() ? color(c.ForeColor()) : sys(kGrayText));
    }
    p.save();
    p.setClipRect(text, Qt::IntersectClip);
    const int baseline = text.top() + fm.ascent();
    p.drawText(QPoint(text.left() + 1, baseline), t);
    if (focused(c) && list_only) focus_rect(p, text);
    if (focused(c) && !list_only)
      p.fillRect(QRect(text.left() + 1 + fm.horizontalAdvance(t), text.top(), 1, fm.height()),
                 color(c.ForeColor()));
    p.restore();
  }

  void frame(const Frame& f, const QRect& r) {
    p.fillRect(r, color(f.BackColor()));
    const QFont font_ = font(f.font());
    p.setFont(font_);
    const QFontMetrics fm(font_);
    const QRect box = r.adjusted(0, fm.height() / 2, 0, 0);
    edge(p, box, sys(kButtonShadow), sys(kButtonHighlight));
    edge(p, box.adjusted(1, 1, -1, -1), sys(kButtonHighlight), sys(kButtonShadow));
    const QString t = qstr(f.Caption());
    if (!t.isEmpty()) {
      const QRect tr(r.left() + 8, r.top(),
                     fm.horizontalAdvance(qstr(strip_access_keys(f.Caption()))) + 4, fm.height());
      p.fillRect(tr, color(f.BackColor()));
      caption(p, tr.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, t, color(f.ForeColor()),
              f.Enabled());
    }
  }

  void control(const Placed& pl, const Control* defaulted) {
    const Control& c = *pl.control;
    const QRect& r = pl.rect;
    p.save();
    p.setClipRect(pl.clip & (c.kind() == Kind::Line ? pl.clip : r));
    switch (c.kind()) {
      case Kind::TextBox: text_box(static_cast<const TextBox&>(c), r); break;
      case Kind::Label: label(static_cast<const Label&>(c), r); break;
      case Kind::CommandButton:
        button(static_cast<const CommandButton&>(c), r, &c == defaulted);
        break;
      case Kind::CheckBox: {
        const auto& b = static_cast<const CheckBox&>(c);
        check(c, r, false, b.Value(), b.Alignment() == vbRightJustify);
        break;
      }
      case Kind::OptionButton:
        check(c, r, true, static_cast<const OptionButton&>(c).Value() ? 1 : 0);
        break;
      case Kind::ListBox: list_box(static_cast<const ListBox&>(c), r); break;
      case Kind::ComboBox: combo(static_cast<const ComboBox&>(c), r); break;
      case Kind::VScrollBar: {
        const auto& v = static_cast<const VScrollBar&>(c);
        scroll(r, v.Min(), v.Max(), v.Value(), v.Enabled(),
               st.pressed == v.hwnd() ? st.pressed_part : ScrollPart::None);
        break;
      }
      case Kind::Frame: frame(static_cast<const Frame&>(c), r); break;
      case Kind::PictureBox: {
        const auto& b = static_cast<const PictureBox&>(c);
        p.fillRect(r, color(c.BackColor()));
        if (b.Progress())
          progress(b, *b.Progress(), r.adjusted(2, 2, -2, -2));
        else
          picture_at(b, r.adjusted(2, 2, -2, -2));
        sunken(p, r);
        break;
      }
      case Kind::Line: {
        const auto& l = static_cast<const Line&>(c);
        const QPoint o = r.topLeft() - QPoint(px(std::min(l.X1, l.X2)), px(std::min(l.Y1, l.Y2)));
        p.setPen(QPen(color(l.BorderColor), 1));
        p.drawLine(o + QPoint(px(l.X1), px(l.Y1)), o + QPoint(px(l.X2), px(l.Y2)));
        break;
      }
      case Kind::Image: picture_at(static_cast<const Image&>(c), r); break;
      case Kind::Timer:
      case Kind::Menu:
      case Kind::CommonDialog: break;
    }
    p.restore();
  }
};

}  // namespace

const Control* default_button(const std::vector<Placed>& placed, const PaintState& st) {
  if (st.focus && st.focus->kind() == Kind::CommandButton) return st.focus;
  const Control* defaulted = nullptr;
  for (const auto& pl : placed)
    if (pl.control->kind() == Kind::CommandButton &&
        static_cast<CommandButton*>(pl.control)->Default())
      defaulted = pl.control;
  return defaulted;
}

void paint_form(QPainter& p, const Form& f, int width, const PaintState& st) {
  const int bar = menu_bar_height(f);
  auto wanted = [&](const QRect& r) { return !st.area || st.area->intersects(r); };
  if (bar > 0 && wanted(QRect(0, 0, width, bar))) {
    p.fillRect(QRect(0, 0, width, bar), sys(kMenu));
    p.setFont(ui_font());
    int i = 0;
    for (const auto& t : menu_titles(f, width)) {
      const bool hot = i++ == st.hot_title;
      if (hot) p.fillRect(t.rect, sys(kHighlight));
      caption(p, t.rect, Qt::AlignCenter, qstr(t.title->Caption()),
              hot ? sys(kHighlightText) : sys(kMenuText), t.title->Enabled());
    }
  }
  p.save();
  p.translate(0, bar);
  p.fillRect(QRect(0, 0, px(f.Width()), px(f.Height())), color(f.BackColor()));
  std::vector<Placed> laid_out;
  if (!st.placed) laid_out = stacking(f);
  const std::vector<Placed>& placed = st.placed ? *st.placed : laid_out;
  const Control* defaulted = default_button(placed, st);
  Painter painter{p, st, bar};
  // A control under or over the part drawn again is drawn again too, in the same order.
  for (const auto& pl : placed)
    if (painter.wanted(pl.rect & pl.clip)) painter.control(pl, defaulted);
  p.restore();
}

// ---- what is drawn ------------------------------------------------------------------------------

namespace {

bool same_font(const Font& a, const Font& b) {
  return a.name == b.name && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline;
}

}  // namespace

bool Look::operator==(const Look& o) const {
  return kind == o.kind && rect == o.rect && clip == o.clip && same_font(font, o.font) &&
         fore == o.fore && back == o.back && state == o.state && caption == o.caption &&
         text == o.text && rows == o.rows && marks == o.marks && preedit == o.preedit &&
         preedit_spans == o.preedit_spans;
}

void look_of(const Placed& pl, const PaintState& st, const Control* defaulted, Look& out) {
  const Control& c = *pl.control;
  out.kind = c.kind();
  out.rect = pl.rect;
  out.clip = pl.clip;
  out.font = c.font();
  out.fore = c.ForeColor();
  out.back = c.BackColor();
  out.caption.assign(c.Caption());
  out.text.clear();
  out.rows.resize(0);
  out.marks.clear();
  if (!out.preedit.isEmpty()) out.preedit.clear();
  out.preedit_spans.clear();
  auto& v = out.state;
  v.fill(0);
  const bool focused = st.focus == &c;
  v[0] = c.Enabled();
  v[1] = focused;
  v[2] = &c == defaulted;
  v[3] = st.pressed == c.hwnd() ? 1 + static_cast<int>(st.pressed_part) : 0;
  switch (c.kind()) {
    case Kind::TextBox: {
      const auto& b = static_cast<const TextBox&>(c);
      out.text.assign(b.Text());
      v[4] = b.caret();
      v[5] = b.SelStart();
      v[6] = b.SelLength();
      v[7] = b.Alignment();
      v[8] = b.MultiLine();
      v[9] = b.BorderStyle();
      if (focused && !st.preedit.isEmpty()) {
        out.preedit = st.preedit;
        out.preedit_spans = st.preedit_spans;
        v[10] = st.preedit_cursor;
      }
      break;
    }
    case Kind::Label: {
      const auto& l = static_cast<const Label&>(c);
      v[4] = l.Alignment();
      v[5] = l.transparent();
      v[6] = l.border();
      break;
    }
    case Kind::CheckBox:
      v[4] = static_cast<const CheckBox&>(c).Value();
      v[5] = static_cast<const CheckBox&>(c).Alignment();
      break;
    case Kind::OptionButton: v[4] = static_cast<const OptionButton&>(c).Value(); break;
    case Kind::ListBox: {
      const auto& l = static_cast<const ListBox&>(c);
      ListView scratch;
      const int top = list_top(l, pl.rect, st.lists ? (*st.lists)[l.hwnd()] : scratch);
      const int end = std::min(l.ListCount(), top + list_rows(l, pl.rect) + 1);
      v[4] = l.ListCount();
      v[5] = l.ListIndex();
      v[6] = top;
      for (int i = top; i < end; ++i) {
        out.rows.emplace_back();
        out.rows.back().assign(l.List(i));
        out.marks.push_back(l.Selected(i));
      }
      break;
    }
    case Kind::ComboBox: {
      const auto& b = static_cast<const ComboBox&>(c);
      out.text.assign(b.Text());
      v[4] = b.dropped();
      v[5] = b.Style();
      break;
    }
    case Kind::VScrollBar: {
      const auto& b = static_cast<const VScrollBar&>(c);
      v[4] = b.Min();
      v[5] = b.Max();
      v[6] = b.Value();
      break;
    }
    case Kind::Line: {
      const auto& l = static_cast<const Line&>(c);
      v[4] = l.X1;
      v[5] = l.Y1;
      v[6] = l.X2;
      v[7] = l.Y2;
      v[8] = static_cast<int>(l.BorderColor);
      break;
    }
    case Kind::CommandButton: {
      const auto& b = static_cast<const CommandButton&>(c);
      v[4] = b.Style();
      if (b.Style() == vbButtonGraphical) {
        for (const ustring* name : {&b.Picture(), &b.DownPicture(), &b.DisabledPicture()})
          out.text.append(*name).push_back(u'\n');
        v[5] = static_cast<int>(c.session().pictures().version());
      }
      break;
    }
    case Kind::PictureBox:
    case Kind::Image:
      out.text.assign(static_cast<const PictureControl&>(c).Picture());
      v[4] = static_cast<int>(c.session().pictures().version());
      if (c.kind() == Kind::PictureBox) {
        if (const auto& bar = static_cast<const PictureBox&>(c).Progress()) {
          v[5] = 1;
          v[6] = static_cast<int>(std::clamp(bar->filled, 0.0, 1.0) * 1'000'000);
          out.text.append(u"\n").append(bar->text);
        }
      }
      break;
    case Kind::Frame:
    case Kind::Timer:
    case Kind::Menu:
    case Kind::CommonDialog: break;
  }
}

void look_of(const Form& f, int hot_title, FormLook& out) {
  out.back = f.BackColor();
  out.width = px(f.Width());
  out.height = px(f.Height());
  out.hot_title = hot_title;
  out.titles.clear();
  for (MenuItem* t : f.menus())
    if (t->Visible()) out.titles.emplace_back(t->Caption(), t->Enabled());
  out.stacking.clear();
  for (const Control* c : f.z_order()) out.stacking.push_back(c->hwnd());
}

}  // namespace qx::qt
