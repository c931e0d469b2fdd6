// Controls and forms: properties and the events their writes raise.
#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>

#include "platform/forms/session.h"
#include "platform/forms/text_edit.h"

namespace qx::forms {

namespace {

// Folds a to z only. Full-width and accented letters pass unchanged, so names and picture keys
// that differ in the case of such letters stay different.
char16_t ascii_upper(char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; }

// The length check comes first, so the loop can index both names with one counter.
bool same_name(ustring_view a, ustring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// Asked by Form::adopt. A kind left out here has no place in tab_order_, so its TabIndex reads 0
// and writing it does nothing. Labels and frames do hold a place, although focusable_kind refuses
// them the focus.
bool in_tab_order(Kind k) {
  return k != Kind::Timer && k != Kind::Line && k != Kind::Image && k != Kind::Menu &&
         k != Kind::CommonDialog;
}

// Labels, lines and images are drawn on the form itself, under every windowed control.
bool graphical(Kind k) { return k == Kind::Label || k == Kind::Line || k == Kind::Image; }

}  // namespace

std::string utf8(ustring_view s) { return text::to_utf8(s); }

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// newly added kind. A value outside the enumeration falls through to "?".
const char* kind_name(Kind k) {
  switch (k) {
    case Kind::TextBox: return "TextBox";
    case Kind::Label: return "Label";
    case Kind::CommandButton: return "CommandButton";
    case Kind::CheckBox: return "CheckBox";
    case Kind::OptionButton: return "OptionButton";
    case Kind::ListBox: return "ListBox";
    case Kind::ComboBox: return "ComboBox";
    case Kind::VScrollBar: return "VScrollBar";
    case Kind::Timer: return "Timer";
    case Kind::Image: return "Image";
    case Kind::PictureBox: return "PictureBox";
    case Kind::Frame: return "Frame";
    case Kind::Line: return "Line";
    case Kind::Menu: return "Menu";
    case Kind::CommonDialog: return "CommonDialog";
  }
  return "?";
}

// Only the low three bits of the style choose the buttons: 36 & 7 is 4, so the higher bits of 36
// play no part. A value with no case of its own gets a lone OK.
std::vector<int> box_buttons(int style) {
  switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

// Masks the style as box_buttons does, and each answer is one of the buttons that function lists
// for the same style. A change to one switch needs the same change in the other.
int box_cancel_answer(int style) {
  switch (style & 7) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel: return vbCancel;
    case vbYesNo: return vbNo;
    case vbAbortRetryIgnore: return vbAbort;
    default: return vbOK;
  }
}

// Collects the character after each single "&"; a doubled "&&" stands for a literal ampersand and
// is stepped over as a pair. "&Save && E&xit" gives "Sx". An "&" at the very end has nothing to
// mark and is ignored.
ustring access_keys(ustring_view caption) {
  ustring keys;
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    keys += caption[++i];
  }
  return keys;
}

// Drops each marking "&" and keeps the character after it, so "&&" leaves one ampersand: "&Save &&
// E&xit" becomes "Save & Exit". An "&" that ends the caption is kept as text.
ustring strip_access_keys(ustring_view caption) {
  ustring out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

// ---- Control ------------------------------------------------------------------------------------

Control::Control(Form& form, Kind kind, ustring name, int index)
    : form_(&form), kind_(kind), name_(std::move(name)), index_(index) {}

// Takes the control out of the session's handle table and its other references. The session is
// reached through form_, so the form must still be alive here; ~Form therefore destroys its
// controls in its own body.
Control::~Control() {
  auto& im = *session().impl_;
  im.by_hwnd.erase(hwnd_);
  im.scrub(this);
}

Session& Control::session() const { return form_->session(); }

// The name as messages show it. A negative index marks a control outside an array and adds
// nothing; element 3 of an array reads as the name followed by "(3)".
std::string Control::label() const {
  std::string s = utf8(name_);
  if (index_ >= 0) {
    s += '(';
    s += std::to_string(index_);
    s += ')';
  }
  return s;
}

void Control::changed(bool layout) {
  // A menu entry shows on the form's menu bar, which is the form's own.
  form_->changed(layout || kind_ == Kind::Menu);
  // Copied after the form's changed() has run, so the control carries the form's count as this
  // change left it.
  changes_ = form_->changes_;
}

// A negative width or height means "leave as it is". Left and top have no such value, since a
// negative position is a real one.
void Control::Move(int left, int top, int width, int height) {
  place(left_, left);
  place(top_, top);
  if (width >= 0) place(width_, width);
  if (height >= 0) place(height_, height);
}

void Control::Visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  changed(true);
}

void Control::Container(Control* c) {
  if (c == container_) return;
  container_ = c;
  changed(true);
}

// Has no early return for an unchanged value, unlike Visible. A menu entry written while a menu
// opens must be stamped with that opening's serial even when its state stays the same.
void Control::Enabled(bool v) {
  enabled_ = v;
  changed();
  auto& im = *session().impl_;
  // What a menu title's Click writes as its menu opens is that menu's rule of the moment.
  if (kind_ == Kind::Menu && im.opening > 0)
    static_cast<MenuItem*>(this)->opening_ = im.opening_serial;
}

// A control without a place in the tab order reads 0, the same as the first control in it.
int Control::TabIndex() const {
  const auto& order = form_->tab_order_;
  auto it = std::find(order.begin(), order.end(), this);
  return it == order.end() ? 0 : static_cast<int>(it - order.begin());
}

// The control is taken out before the new place is clamped, so the limit is the length of the list
// without it. With A, B, C, moving A to 9 leaves B, C, clamps 9 to 2 and gives B, C, A. The others
// close up by themselves, so the indexes stay without gaps or duplicates.
void Control::TabIndex(int v) {
  auto& order = form_->tab_order_;
  auto it = std::find(order.begin(), order.end(), this);
  if (it == order.end()) return;
  order.erase(it);
  v = std::clamp(v, 0, static_cast<int>(order.size()));
  order.insert(order.begin() + v, this);
}

bool Control::focusable_kind() const {
  switch (kind_) {
    case Kind::TextBox:
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::ListBox:
    case Kind::ComboBox:
    case Kind::VScrollBar: return true;
    default: return false;
  }
}

// The control's own flags are not enough: a hidden or disabled container anywhere up the chain
// also refuses the focus, though the flags of the controls inside it stay as they were. The
// session then decides whether the form itself can be used.
bool Control::can_focus() const {
  if (!focusable_kind() || !visible_ || !enabled_) return false;
  for (Control* c = container_; c; c = c->container_)
    if (!c->visible_ || !c->enabled_) return false;
  return session().impl_->usable(*form_);
}

// A refusal is reported by the result and not by an exception, so callers that depend on the focus
// must look at it.
bool Control::SetFocus() {
  if (!can_focus()) return false;
  session().impl_->focus(*this);
  return true;
}

// Position 1 sends the control to the back; every other value brings it to the front. With
// z_front_ at 5 the control gets 6, from the same counter that adopt uses for new controls.
void Control::ZOrder(int position) {
  // Places only grow outward, so a control moved keeps its place against every other.
  z_ = position == 1 ? --form_->z_back_ : ++form_->z_front_;
  changed(true);
}

// Writes the fields directly, so copying raises no events. Name, index, handle, z place and
// visibility are left out: they belong to the new element, and load_element makes it hidden. The
// handlers are copied, so the new element answers events as its model does. A property added to
// Control must be added here too, or loaded elements start without it.
void Control::copy_from(const Control& m) {
  left_ = m.left_;
  top_ = m.top_;
  width_ = m.width_;
  height_ = m.height_;
  enabled_ = m.enabled_;
  tab_stop_ = m.tab_stop_;
  fore_ = m.fore_;
  back_ = m.back_;
  font_ = m.font_;
  tag_ = m.tag_;
  caption_ = m.caption_;
  tool_tip_ = m.tool_tip_;
  // The pointer is shared, so the new element sits in the same container as its model.
  container_ = m.container_;
  on_click = m.on_click;
  on_dbl_click = m.on_dbl_click;
  on_got_focus = m.on_got_focus;
  on_lost_focus = m.on_lost_focus;
  on_change = m.on_change;
  on_key_down = m.on_key_down;
  on_key_up = m.on_key_up;
  on_key_press = m.on_key_press;
  on_mouse_down = m.on_mouse_down;
  on_mouse_up = m.on_mouse_up;
  on_mouse_move = m.on_mouse_move;
  on_drag_over = m.on_drag_over;
  on_drag_drop = m.on_drag_drop;
  drag_mode_ = m.drag_mode_;
}

// ---- TextBox ------------------------------------------------------------------------------------

void TextBox::Text(ustring_view v) { TextEditor(*this).set_text(v); }

// Passes a length of 0, so writing the start collapses the selection. Code that sets both must
// write SelStart first and SelLength after it.
void TextBox::SelStart(int v) { TextEditor(*this).select(v, 0); }

void TextBox::SelLength(int v) { TextEditor(*this).select(SelStart(), v); }

// substr throws std::out_of_range for a start beyond the text, so this relies on the selection
// start staying within text_.
ustring TextBox::SelText() const { return text_.substr(SelStart(), SelLength()); }

void TextBox::SelText(ustring_view v) { TextEditor(*this).replace_selection(v); }

void TextBox::copy_from(const Control& model) {
  Control::copy_from(model);
  // The cast needs a model of the same class. load_element ensures that by creating the new
  // control from the model's kind(). The text goes straight into the field, without passing
  // through TextEditor.
  const auto& m = static_cast<const TextBox&>(model);
  text_ = m.text_;
  max_length_ = m.max_length_;
  alignment_ = m.alignment_;
  multi_line_ = m.multi_line_;
  locked_ = m.locked_;
  ime_mode_ = m.ime_mode_;
  border_style_ = m.border_style_;
}

void Label::copy_from(const Control& model) {
  Control::copy_from(model);
  const auto& m = static_cast<const Label&>(model);
  alignment_ = m.alignment_;
  transparent_ = m.transparent_;
  border_ = m.border_;
}

CommandButton::CommandButton(Form& f, ustring name, int index)
    : ControlOf(f, std::move(name), index) {
  BackColor(0x8000000F);
}

// Keeps at most one default button on the form. Setting it clears the flag on whichever button
// holds it and marks that button changed as well; setting False touches this button alone.
void CommandButton::Default(bool v) {
  if (v)
    for (Control* c : form().controls())
      if (c->kind() == Kind::CommandButton && static_cast<CommandButton*>(c)->default_) {
        static_cast<CommandButton*>(c)->default_ = false;
        static_cast<CommandButton*>(c)->changed();
      }
  default_ = v;
  changed();
}

// Keeps at most one cancel button on the form, by the same sweep that Default makes.
void CommandButton::Cancel(bool v) {
  if (v)
    for (Control* c : form().controls())
      if (c->kind() == Kind::CommandButton) static_cast<CommandButton*>(c)->cancel_ = false;
  cancel_ = v;
}

// default_ and cancel_ are not copied. Each may be held by one button of a form, and a copy would
// make a second.
void CommandButton::copy_from(const Control& model) {
  Control::copy_from(model);
  const auto& m = static_cast<const CommandButton&>(model);
  style_ = m.style_;
  picture_ = m.picture_;
  down_picture_ = m.down_picture_;
  disabled_picture_ = m.disabled_picture_;
}

// A write from code raises Click just as the session's click does for any other cause. An equal
// value returns first, so a handler that writes the value already held does not start itself
// again.
void CheckBox::Value(int v) {
  if (v == value_) return;
  value_ = v;
  changed();
  session().impl_->click(*this);
}

// Sets value_ directly and not through Value, so loading an element raises no Click.
void CheckBox::copy_from(const Control& model) {
  Control::copy_from(model);
  value_ = static_cast<const CheckBox&>(model).value_;
  alignment_ = static_cast<const CheckBox&>(model).alignment_;
}

void OptionButton::Value(bool v) {
  if (v == value_) return;
  value_ = v;
  changed();
  // Clearing a button ends here: no Click is raised and no other button of the group is chosen in
  // its place.
  if (!v) return;
  // The group is made up of the option buttons that share a container, with those placed directly
  // on the form sharing a null one. Their fields are cleared before the Click below, so the
  // handler already sees this button as the only one chosen.
  for (Control* c : form().controls())
    if (c != this && c->kind() == Kind::OptionButton && c->Container() == Container() &&
        static_cast<OptionButton*>(c)->value_) {
      static_cast<OptionButton*>(c)->value_ = false;
      static_cast<OptionButton*>(c)->changed();
    }
  session().impl_->click(*this);
}

// ---- lists --------------------------------------------------------------------------------------

void AppendListKey(std::string& key, ustring_view item) {
  // The key is appended, because ListKeys packs many keys into one buffer. Only the bytes added
  // from here on are folded to upper case.
  const size_t from = key.size();
  text::append_cp932_lossy(key, item);
  for (size_t i = from; i < key.size(); ++i)
    if (key[i] >= 'a' && key[i] <= 'z') key[i] = static_cast<char>(key[i] - 32);
}

namespace {

// An item's order key, made in a buffer kept from one item to the next.
std::string_view list_key(std::string& buffer, ustring_view item) {
  // The returned view points into the buffer and holds until the next call with the same buffer.
  // Comparing two items therefore takes two buffers, as the callers have.
  buffer.clear();
  AppendListKey(buffer, item);
  return buffer;
}

}  // namespace

// Does not put the present items in order; it only decides where later ones go. AddItems checks
// for a list left out of order this way.
void ListControl::Sorted(bool v) {
  sorted_ = v;
  changed();
}

void ListControl::AddItem(ustring_view item, int index) {
  if (source_) throw std::logic_error("AddItem: the list's lines are its source's");
  changed();
  int n = ListCount();
  int at;
  if (sorted_) {
    // The keys are made as the search reads them: a list of a million items keeps no second copy.
    std::string key, probe;
    list_key(key, item);
    // An upper bound search: an item with an equal key lands after those already there. Adding "b"
    // to "a", "B", "b" passes both equal keys and gives place 3. The index argument is not looked
    // at in a sorted list.
    size_t lo = 0, hi = items_.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (key < list_key(probe, items_[mid]))
        hi = mid;
      else
        lo = mid + 1;
    }
    at = static_cast<int>(lo);
  } else {
    // A negative index appends, and an index equal to the count does the same.
    if (index > n) throw std::out_of_range("AddItem: index beyond the list");
    at = index < 0 ? n : index;
  }
  items_.insert(static_cast<size_t>(at), item);
  // Follows the insertion into items_, so that selected_, the chosen entry and the anchor are
  // moved to match.
  inserted(at);
}

namespace {

// Each item's list key, made in parts side by side, each part's keys in one buffer of `bytes`.
std::vector<std::string_view> ListKeys(const text::Lines& items,
                                       std::vector<std::string>& bytes_of_parts) {
  // The returned views point into bytes_of_parts, so the caller must keep that vector alive and
  // unchanged for as long as it uses the keys.
  const size_t parts = text::LinePartsFor(items.size());
  // Every slot exists before the parts start, so each part writes its own slot and its own range
  // of keys and no lock is needed.
  bytes_of_parts.assign(parts, {});
  std::vector<std::string_view> keys;
  keys.reserve(items.size());
  text::PreferHugePages(keys.data(), items.size() * sizeof(std::string_view));
  keys.resize(items.size());
  text::SideBySide(items.size(), parts, [&](size_t part, size_t from, size_t to) {
    // Filled here and handed over at the end (the parts' strings side by side share cache lines,
    // which each key's write would pull between processors); never short enough to be kept
    // inside the string, so the keys' bytes stay where they were written.
    std::string bytes;
    size_t most_bytes = 0;  // a character takes at most two; the buffer is never moved
    for (size_t k = from; k < to; ++k) most_bytes += 2 * items[k].size();
    bytes.reserve(std::max<size_t>(most_bytes, 64));
    text::PreferHugePages(bytes.data(), most_bytes);
    for (size_t k = from; k < to; ++k) {
      const size_t at = bytes.size();
      AppendListKey(bytes, items[k]);
      keys[k] = std::string_view(bytes.data() + at, bytes.size() - at);
    }
    // Moving a string that holds its bytes on the heap hands over the block itself, so the views
    // made above stay valid.
    bytes_of_parts[part] = std::move(bytes);
  });
  return keys;
}

// Each of `few` (in order) put among `many` (in order) into `merged`; among equal keys `few` first
// when `few_first`. Each one's place is searched in steps growing from the last one's: a run that
// goes in as a block takes a few looks, one that interleaves a look an item.
template <class Before>
void MergeInto(const std::vector<size_t>& few, const std::vector<size_t>& many, bool few_first,
               const Before& goes_before, std::vector<size_t>& merged) {
  // Decides ties. With few_first an item goes ahead unless the other is strictly smaller;
  // otherwise it must itself be strictly smaller. The order stays stable only if the caller picks
  // the flag by which list holds the earlier items.
  const auto ahead_of = [&](size_t item, size_t there) {
    return few_first ? !goes_before(there, item) : goes_before(item, there);
  };
  merged.clear();
  merged.reserve(few.size() + many.size());
  size_t at = 0;
  for (const size_t item : few) {
    // Looks at places at, at+1, at+2, at+4, at+8 and so on. Everything before lo is known to stay
    // ahead of the item, and hi is the first place seen that comes after it, or lies past the end.
    // With 10 to 70 in tens and item 55, the looks at 10, 20, 30 and 50 leave lo at 5 and hi at 8,
    // cut to 7; the search between them stops at 60.
    size_t lo = at, hi = at, step = 1;
    while (hi < many.size() && !ahead_of(item, many[hi])) {
      lo = hi + 1;
      hi = at + step;
      step *= 2;
    }
    hi = std::min(hi, many.size());
    const auto stop =
        std::upper_bound(many.begin() + static_cast<std::ptrdiff_t>(lo),
                         many.begin() + static_cast<std::ptrdiff_t>(hi), item, ahead_of);
    merged.insert(merged.end(), many.begin() + static_cast<std::ptrdiff_t>(at), stop);
    merged.push_back(item);
    // `few` is in order too, so the next item cannot belong before this place and the search need
    // not go back.
    at = static_cast<size_t>(stop - many.begin());
  }
  merged.insert(merged.end(), many.begin() + static_cast<std::ptrdiff_t>(at), many.end());
}

// The stable order of items given in a few sorted runs, each in list order or in its reverse with
// no two alike, as the lines of a file written in code order are, read either way, a code or two
// wrapped round to the front: neighbours compared as their keys compare, without the keys made.
// None when the runs are more than a few; each part of the items looking at its neighbours stops
// as soon as it sees that many.
constexpr size_t kMostRuns = 16;

// Needs at least one item, because runs[0] is read below; InListOrder calls it with two or more.
// Both the split into runs and the merging depend on text::compare_cp932_upper, which must agree
// with the bytes AppendListKey makes, or this path and the one through keys would give different
// orders.
std::optional<std::vector<size_t>> OrderOfRuns(const text::Lines& items) {
  const size_t n = items.size();
  // after[k]: whether item k goes after item k - 1 (its key is smaller).
  std::vector<unsigned char> after(n, 0);
  const size_t parts = text::LinePartsFor(n);
  std::vector<unsigned char> too_many(parts, 0);
  text::SideBySide(n, parts, [&](size_t part, size_t from, size_t to) {
    size_t turns = 0;
    for (size_t k = std::max<size_t>(from, 1); k < to; ++k) {
      // Each part writes only its own entries, though it reads the last item of the part before.
      // The entries are bytes and not vector<bool> bits, since neighbouring bits written by two
      // parts at once would share a word.
      after[k] = text::compare_cp932_upper(items[k - 1], items[k]) > 0;
      // The border between two runs makes at most two turns: two rising runs read 0 0 1 0 0. More
      // than 32 turns therefore mean more than 16 runs. Starting at from + 2 keeps the comparison
      // within entries this part has written itself.
      if (k >= from + 2 && after[k] != after[k - 1] && ++turns > 2 * kMostRuns) {
        too_many[part] = 1;
        return;
      }
    }
  });
  if (std::find(too_many.begin(), too_many.end(), 1) != too_many.end()) return std::nullopt;
  // The runs, each [from, to), `down` when reversed.
  struct Run {
    size_t from, to;
    bool down;
  };
  std::vector<Run> runs;
  for (size_t from = 0; from < n;) {
    // The second item of a run sets its direction. Keys A C E B D give 0 0 0 1 0 and so the runs
    // [0, 3) and [3, 5). Equal neighbours count as rising, so a falling run holds no equal keys
    // and reading it backwards cannot swap two of them.
    const bool down = from + 1 < n && after[from + 1];
    size_t to = from + 1;
    while (to < n && static_cast<bool>(after[to]) == down) ++to;
    if (runs.size() == kMostRuns) return std::nullopt;
    runs.push_back({from, to, down});
    from = to;
  }
  const auto goes_before = [&](size_t a, size_t b) {
    return text::compare_cp932_upper(items[a], items[b]) < 0;
  };
  std::vector<size_t> order;
  order.reserve(n);
  // A falling run is read from its end: for [3, 7) the indexes come out as 6, 5, 4, 3.
  for (size_t k = runs[0].from; k < runs[0].to; ++k)
    order.push_back(runs[0].down ? runs[0].to - 1 - (k - runs[0].from) : k);
  std::vector<size_t> merged;
  for (size_t r = 1; r < runs.size(); ++r) {
    const Run& run = runs[r];
    std::vector<size_t> next;
    next.reserve(run.to - run.from);
    for (size_t k = run.from; k < run.to; ++k)
      next.push_back(run.down ? run.to - 1 - (k - run.from) : k);
    // Stable: among equal keys those of earlier runs first. The shorter goes into the longer.
    if (next.size() <= order.size())
      MergeInto(next, order, false, goes_before, merged);
    else
      MergeInto(order, next, true, goes_before, merged);
    // `order` now covers all runs up to r, and the old vector becomes the buffer for the next
    // merge.
    order.swap(merged);
  }
  return order;
}

// Equal neighbours are in order; an empty list and a single key are too.
bool InOrder(const std::vector<std::string_view>& keys) {
  for (size_t k = 1; k < keys.size(); ++k)
    if (keys[k] < keys[k - 1]) return false;
  return true;
}

}  // namespace

void ListControl::AddItems(const std::vector<ustring>& items) {
  text::Lines lines;
  // Counts the text first so that the lines can be reserved once before they are copied.
  size_t units = 0;
  for (const ustring& item : items) units += item.size();
  lines.reserve(items.size(), units);
  for (const ustring& item : items) lines.push_back(item);
  AddItems(lines);
}

// When `order` is given, (*order)[p] receives the index in `items` of the added item that stands
// p-th among the added ones in the list. An unsorted list, or items already in order, give 0, 1, 2
// and so on. A null pointer means the caller does not want it.
void ListControl::AddItems(const text::Lines& items, std::vector<size_t>* order) {
  const auto in_turn = [&] {
    if (!order) return;
    order->resize(items.size());
    for (size_t k = 0; k < items.size(); ++k) (*order)[k] = k;
  };
  if (source_) throw std::logic_error("AddItems: the list's lines are its source's");
  // Nothing to add is not a change, so this returns before changed(), but `order` is still
  // emptied.
  if (items.empty()) return in_turn();
  changed();
  const size_t old_count = items_.size();
  // An unsorted list takes them at its end as they come.
  if (!sorted_) {
    in_turn();
    items_.append(items);
    // selected_ must stay as long as the list, so every path that adds items extends it as well.
    selected_.resize(items_.size(), false);
    new_index_ = static_cast<int>(items_.size() - 1);
    return;
  }
  std::string old_key, probe;
  // Items added while the list was unsorted leave it out of order; only inserting one by one
  // reproduces where those land.
  bool in_order = true;
  for (size_t i = 1; in_order && i < old_count; ++i)
    in_order = !(list_key(probe, items_[i]) < list_key(old_key, items_[i - 1]));
  if (!in_order) {
    // Where each lands, moved on by every later item put before it.
    std::vector<int> at;
    for (size_t k = 0; k < items.size(); ++k) {
      AddItem(items[k]);
      if (!order) continue;
      // An earlier item at or after the new place has moved down by one. If the first lands at 2
      // and the next also at 2, the first is now at 3. At the end the places are final and all
      // different, so sorting by them needs no stable sort.
      for (int& a : at)
        if (a >= new_index_) ++a;
      at.push_back(new_index_);
    }
    if (order) {
      in_turn();
      std::sort(order->begin(), order->end(), [&](size_t a, size_t b) { return at[a] < at[b]; });
    }
    return;
  }
  std::vector<std::string> key_bytes;
  // The keys are views into key_bytes, which therefore has to live to the end of the method.
  const std::vector<std::string_view> added_keys = ListKeys(items, key_bytes);

  // Items given in order after those there land at the end as they are: nothing to merge.
  bool given_in_order = old_count == 0 || !(added_keys[0] < list_key(old_key, items_.back()));
  // Looks through all the new keys only when the first one does not go before the last item
  // present.
  if (given_in_order) given_in_order = InOrder(added_keys);
  if (given_in_order) {
    in_turn();
    new_index_ = static_cast<int>(old_count + items.size() - 1);
    items_.append(items);
    selected_.resize(items_.size(), false);
    return;
  }
  std::vector<size_t> sorted = text::StableByteOrder(added_keys);
  const size_t last_added = items.size() - 1;

  // Into an empty list the items are laid out in order in parts side by side.
  if (old_count == 0) {
    // NewIndex tells where the item given last ended up, as it would after adding them one by one.
    new_index_ =
        static_cast<int>(std::find(sorted.begin(), sorted.end(), last_added) - sorted.begin());
    items_ = items.reordered(sorted);
    selected_.assign(items_.size(), false);
    if (order) *order = std::move(sorted);
    return;
  }

  // Merge: among equal keys the items already there come first, then the new ones in the order
  // given, as one insertion after another at the upper bound leaves them.
  text::Lines merged_items;
  std::vector<bool> merged_selected;
  merged_items.reserve(old_count + items.size(), 0);
  merged_selected.reserve(old_count + items.size());
  // The old places are kept apart because take_old overwrites the members. Comparing against the
  // members would match a second time once an already moved index came up again.
  const int focused = list_index_, anchor = anchor_;
  size_t i = 0;
  // old_key holds the key of items_[i] whenever i is within the list, so each old item's key is
  // made once, however many new items are compared with it.
  list_key(old_key, items_[0]);
  auto take_old = [&] {
    const int to = static_cast<int>(merged_items.size());
    if (static_cast<int>(i) == focused) list_index_ = to;
    if (static_cast<int>(i) == anchor) anchor_ = to;
    merged_items.push_back(items_[i]);
    merged_selected.push_back(selected_[i]);
    if (++i < old_count) list_key(old_key, items_[i]);
  };
  for (size_t j = 0; j < sorted.size(); ++j) {
    const size_t k = sorted[j];
    while (i < old_count && !(added_keys[k] < std::string_view(old_key))) take_old();
    // Read before the push, when the size of the merged list is the place the item is about to
    // take.
    if (k == last_added) new_index_ = static_cast<int>(merged_items.size());
    merged_items.push_back(items[k]);
    merged_selected.push_back(false);
  }
  while (i < old_count) take_old();
  items_ = std::move(merged_items);
  selected_ = std::move(merged_selected);
  if (order) *order = std::move(sorted);
}

// Lays lines out as AddItems would in an empty list, without touching a control. `order` receives
// the original index for each place. The result and `order` go together to TakeInListOrder.
// Unsorted lines, and fewer than two, come back as they are.
text::Lines ListControl::InListOrder(text::Lines items, bool sorted, std::vector<size_t>& order) {
  const size_t n = items.size();
  const auto in_turn = [&] {
    order.resize(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
  };
  if (!sorted || n < 2) {
    in_turn();
    return items;
  }
  // Tries the cheaper way first, which makes no keys, and skips the reordering when every line
  // already stands in its place.
  if (std::optional<std::vector<size_t>> runs = OrderOfRuns(items)) {
    order = std::move(*runs);
    for (size_t k = 0; k < n; ++k)
      if (order[k] != k) {
        items.reorder(order);
        break;
      }
    return items;
  }
  // Too many runs: make all the keys and sort those. They hold bytes of their own, so reordering
  // the items afterwards does not disturb them.
  std::vector<std::string> key_bytes;
  const std::vector<std::string_view> keys = ListKeys(items, key_bytes);
  order = text::StableByteOrder(keys);
  items.reorder(order);
  return items;
}

// Takes over lines already laid out, without checking their order. `order` must be the one
// InListOrder gave for these lines, since NewIndex is found by looking up the last original index
// in it.
void ListControl::TakeInListOrder(text::Lines&& laid_out, const std::vector<size_t>& order) {
  if (source_) throw std::logic_error("TakeInListOrder: the list's lines are its source's");
  if (!items_.empty()) throw std::logic_error("TakeInListOrder: the list is not empty");
  if (laid_out.empty()) return;
  changed();
  // Read before the lines are moved away below.
  const size_t last_added = laid_out.size() - 1;
  new_index_ = static_cast<int>(std::find(order.begin(), order.end(), last_added) - order.begin());
  items_ = std::move(laid_out);
  selected_.assign(items_.size(), false);
}

void ListControl::RemoveItem(int index) {
  if (source_) throw std::logic_error("RemoveItem: the list's lines are its source's");
  if (index < 0 || index >= ListCount()) throw std::out_of_range("RemoveItem: no such entry");
  // The entry goes first and removed() then brings the selection and the indexes into step with
  // the shorter list.
  items_.erase(static_cast<size_t>(index));
  removed(index);
}

void ListControl::inserted(int at) {
  changed();
  selected_.insert(selected_.begin() + at, false);
  // Keeps the same entry chosen, not the same number: with entry 2 chosen, an insertion at 1 makes
  // it 3. No entry chosen is -1, which is below every place and so stays.
  if (list_index_ >= at) ++list_index_;
  if (anchor_ >= at) ++anchor_;
  new_index_ = at;
}

void ListControl::removed(int index) {
  changed();
  selected_.erase(selected_.begin() + index);
  // Removing the chosen entry leaves none chosen, and no other takes its place. With entry 4
  // chosen, removing 2 makes it 3. The anchor follows the same rule.
  if (list_index_ == index)
    list_index_ = -1;
  else if (list_index_ > index)
    --list_index_;
  if (anchor_ == index)
    anchor_ = -1;
  else if (anchor_ > index)
    --anchor_;
}

// Drops the choice by writing the indexes directly, so clearing a list does not go through
// list_step.
void ListControl::Clear() {
  if (source_) throw std::logic_error("Clear: the list's lines are its source's");
  changed();
  items_.clear();
  selected_.clear();
  list_index_ = -1;
  new_index_ = -1;
  anchor_ = -1;
}

// An index out of range reads as an empty text. The result is a view of the list's or the source's
// own text, so a caller that changes the list must copy it first.
ustring_view ListControl::List(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  return source_ ? source_->line(index) : items_[index];
}

// Here -1 is valid and means no entry. The step itself is the session's, shared with
// ListBox::Selected in single selection.
void ListControl::ListIndex(int v) {
  if (v < -1 || v >= ListCount()) throw std::out_of_range("ListIndex: no such entry");
  session().impl_->list_step(*this, v, false);
}

ustring ListControl::Text() const {
  return list_index_ >= 0 ? ustring(List(list_index_)) : ustring();
}

void ListControl::copy_from(const Control& model) {
  Control::copy_from(model);
  const auto& m = static_cast<const ListControl&>(model);
  items_ = m.items_;
  source_ = m.source_;
  // Comes after items_ and source_ are set, because the length is that of the list just copied.
  // The choice is not copied: no entry is marked selected.
  selected_.assign(static_cast<size_t>(ListCount()), false);
  sorted_ = m.sorted_;
}

void ListBox::MultiSelect(int v) {
  if (v < vbMultiSelectNone || v > vbMultiSelectExtended)
    throw std::out_of_range("MultiSelect: not 0, 1 or 2");
  multi_select_ = v;
  changed();
  selected_.assign(items_.size(), false);
  if (list_index_ >= 0) selected_[list_index_] = true;
  anchor_ = list_index_;
}

bool ListBox::Selected(int i) const {
  if (i < 0 || i >= ListCount()) return false;
  // With single selection the chosen entry alone counts and selected_ is not consulted.
  return multi_select_ == vbMultiSelectNone ? i == list_index_ : selected_[i];
}

void ListBox::Selected(int i, bool v) {
  if (i < 0 || i >= ListCount()) throw std::out_of_range("Selected: no such entry");
  auto& im = *session().impl_;
  // In single selection True moves the choice to the entry and False takes it away only from the
  // entry that has it. In multiple selection the flag of that entry changes, list_index_ stays,
  // and Click is raised when the flag really changed.
  if (multi_select_ == vbMultiSelectNone) {
    if (v)
      im.list_step(*this, i, false);
    else if (i == list_index_)
      im.list_step(*this, -1, false);
    return;
  }
  if (selected_[i] == v) return;
  selected_[i] = v;
  changed();
  im.click(*this);
}

// Swaps the list's own items for lines asked of the source; null goes back to an empty list of its
// own. The pointer is stored as it is, so the source must live as long as the list uses it. The
// length is taken after source_ is set.
void ListBox::Source(const ListSource* source) {
  changed();
  items_.clear();
  source_ = source;
  selected_.assign(static_cast<size_t>(ListCount()), false);
  list_index_ = -1;
  new_index_ = -1;
  anchor_ = -1;
}

// To be called once the source already holds the new line, since the index is checked against the
// count that includes it.
void ListBox::SourceInserted(int index) {
  if (!source_ || index < 0 || index >= ListCount())
    throw std::out_of_range("SourceInserted: no such entry");
  inserted(index);
}

// To be called once the line is gone from the source, so an index equal to the count is valid:
// after the last of five lines goes, the index is 4 and the count 4.
void ListBox::SourceRemoved(int index) {
  if (!source_ || index < 0 || index > ListCount())
    throw std::out_of_range("SourceRemoved: no such entry");
  removed(index);
}

void ListBox::SourceChanged() { changed(); }

// Single selection counts from list_index_, as Selected does; the flags count in the multiple
// modes.
int ListBox::SelCount() const {
  if (multi_select_ == vbMultiSelectNone) return list_index_ >= 0 ? 1 : 0;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void ListBox::copy_from(const Control& model) {
  ListControl::copy_from(model);
  multi_select_ = static_cast<const ListBox&>(model).multi_select_;
}

ustring ComboBox::Text() const {
  return style_ == vbComboDropdownList ? ListControl::Text() : edit_;
}

void ComboBox::Text(ustring_view v) {
  if (style_ == vbComboDropdownList) {
    // A drop-down list takes only one of its entries.
    for (int i = 0; i < ListCount(); ++i)
      if (List(i) == v) {
        // The first entry equal to the text is chosen, compared exactly and with regard to case. A
        // text that matches no entry is ignored without an error.
        ListIndex(i);
        return;
      }
    return;
  }
  if (v == edit_) return;
  edit_ = ustring(v);
  changed();
  session().impl_->change(*this);
}

void ComboBox::copy_from(const Control& model) {
  ListControl::copy_from(model);
  style_ = static_cast<const ComboBox&>(model).style_;
}

// ---- scroll bar, timer, pictures ----------------------------------------------------------------

void VScrollBar::Min(int v) {
  // The bound is stored first and the value is then written again through Value, which pulls it
  // into the new range and raises Change if it moved: value 0 with Min set to 5 and Max 10 becomes
  // 5.
  min_ = v;
  changed();
  Value(value_);
}

void VScrollBar::Max(int v) {
  max_ = v;
  changed();
  Value(value_);
}

void VScrollBar::Value(int v) {
  // Min may be larger than Max. std::clamp needs its lower bound first, so the two are put in
  // order here.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (v == value_) return;
  value_ = v;
  changed();
  session().impl_->change(*this);
}

// Copies the value and both bounds directly, so no Change is raised and no half-copied range
// clamps the value.
void VScrollBar::copy_from(const Control& model) {
  Control::copy_from(model);
  const auto& m = static_cast<const VScrollBar&>(model);
  min_ = m.min_;
  max_ = m.max_;
  value_ = m.value_;
  small_ = m.small_;
  large_ = m.large_;
}

Timer::Timer(Form& f, ustring name, int index) : ControlOf(f, std::move(name), index) {
  Control::Enabled(true);
}

void Timer::Interval(int ms) {
  interval_ = ms;
  rearm();
}

void Timer::Enabled(bool v) {
  Control::Enabled(v);
  rearm();
}

void Timer::rearm() {
  // The due time is absolute: at 1000 with an interval of 250 it is 1250, and -1 means not
  // running. Each write of Interval or Enabled comes here, so even an unchanged value starts the
  // wait anew.
  due_ = (Control::Enabled() && interval_ > 0) ? session().now() + interval_ : -1;
}

void Timer::copy_from(const Control& model) {
  Control::copy_from(model);
  const auto& m = static_cast<const Timer&>(model);
  interval_ = m.interval_;
  on_timer = m.on_timer;
  // Comes last because it needs both the enabled state and the interval. The new timer starts a
  // wait of its own and does not take over the model's due time.
  rearm();
}

void PictureControl::copy_from(const Control& model) {
  Control::copy_from(model);
  picture_ = static_cast<const PictureControl&>(model).picture_;
}

void CommonDialog::ShowOpen() {
  Session& s = session();
  if (!s.host_) throw std::logic_error("no front end to show a file dialog");
  FileDialogRequest r{DialogTitle, Filter, DefaultExt, FileName, Flags, InitDir};
  std::optional<ustring> chosen;
  {
    // The inner block limits the count to the time the dialog is open; it is over before the note
    // is written or DialogCancelled is thrown.
    ScopedCount open(s.box_depth_);
    chosen = s.host_->file_dialog(r);
  }
  s.note("FileDialog " + utf8(r.title) + " = " + (chosen ? utf8(*chosen) : std::string("cancel")));
  s.impl_->owed = s.ActiveControl();
  // A cancelled dialog leaves FileName as it was. Unless CancelError is set, the caller gets no
  // other sign of it from this method.
  if (!chosen) {
    if (CancelError) throw DialogCancelled{};
    return;
  }
  FileName = *chosen;
}

// ---- pictures ----------------------------------------------------------------------------------

namespace {
ustring picture_key(ustring_view name) {
  ustring k(name);
  for (char16_t& c : k) c = ascii_upper(c);
  return k;
}

// One counter serves all stores in the process, so a copied or changed store gets a number
// different from the one it came from, and equal versions mean unchanged pictures. It is atomic
// because stores may be made on several threads. The first number given is 1.
unsigned next_picture_version() {
  static std::atomic<unsigned> last{0};
  return ++last;
}
}  // namespace

PictureStore::PictureStore() : version_(next_picture_version()) {}

PictureStore::PictureStore(const PictureStore& other)
    : entries_(other.entries_), version_(next_picture_version()) {}

PictureStore& PictureStore::operator=(const PictureStore& other) {
  entries_ = other.entries_;
  version_ = next_picture_version();
  return *this;
}

void PictureStore::Add(ustring_view name, std::string data) {
  // A picture already stored under the name, in any ASCII case, is replaced as a whole, including
  // a path that AddFile gave it.
  entries_[picture_key(name)] = Entry{std::move(data), {}};
  version_ = next_picture_version();
}

void PictureStore::AddFile(ustring_view name, std::string path) {
  // Stores the path alone; the file is not opened here.
  entries_[picture_key(name)] = Entry{{}, std::move(path)};
  version_ = next_picture_version();
}

void PictureStore::Remove(ustring_view name) {
  // The version moves only when an entry was really removed.
  if (entries_.erase(picture_key(name))) version_ = next_picture_version();
}

// Null for an empty or unknown name. The result points into the store, so it must not be kept
// across a change of the store.
const PictureStore::Entry* PictureStore::Find(ustring_view name) const {
  if (name.empty()) return nullptr;
  auto it = entries_.find(picture_key(name));
  return it == entries_.end() ? nullptr : &it->second;
}

// ---- Form ---------------------------------------------------------------------------------------

Form::Form(Session& s, ustring name) : session_(&s), name_(std::move(name)) {
  auto& im = *s.impl_;
  // Forms and controls draw their handles from the same counter, so a handle belongs to one or the
  // other.
  hwnd_ = im.next_hwnd++;
  im.forms.push_back(this);
  im.forms_by_hwnd[hwnd_] = this;
  caption_ = name_;
}

// The controls go first, while the form and its session can still be reached, since ~Control needs
// both. The form then leaves each session list that points to it. No QueryUnload or Unload event
// is raised here.
Form::~Form() {
  auto& im = *session_->impl_;
  for (auto& c : controls_) im.scrub(c.get());
  controls_.clear();
  im.forms_by_hwnd.erase(hwnd_);
  std::erase(im.forms, this);
  std::erase(im.modal_stack, this);
  std::erase(im.activation, this);
  if (im.activated == this) im.activated = nullptr;
  if (session_->active_form_ == this) session_->active_form_ = nullptr;
}

void Form::adopt(std::unique_ptr<Control> c) {
  // Checked before anything is registered, so a refused control leaves no trace in the form or the
  // session.
  if (control(c->Name(), c->Index()))
    throw std::invalid_argument("control " + c->label() + " exists already");
  auto& im = *session_->impl_;
  c->hwnd_ = im.next_hwnd++;
  im.by_hwnd[c->hwnd_] = c.get();
  if (in_tab_order(c->kind())) tab_order_.push_back(c.get());
  // A new control starts in front of those already there.
  c->z_ = ++z_front_;
  controls_.push_back(std::move(c));
  changed(true);
}

// Makes a new element of a control array from an existing one. The model must belong to this form
// and have an index, and the new index must be free.
Control& Form::load_element(Control& model, int index) {
  if (&model.form() != this || model.Index() < 0)
    throw std::invalid_argument("Load: " + model.label() + " is not an element of an array");
  if (index < 0 || control(model.Name(), index))
    throw std::invalid_argument("Load: element " + std::to_string(index) + " of " +
                                utf8(model.Name()) + " is loaded already");
  std::unique_ptr<Control> c;
  ustring n = model.Name();
  switch (model.kind()) {
    case Kind::TextBox: c = std::make_unique<TextBox>(*this, n, index); break;
    case Kind::Label: c = std::make_unique<Label>(*this, n, index); break;
    case Kind::CommandButton: c = std::make_unique<CommandButton>(*this, n, index); break;
    case Kind::CheckBox: c = std::make_unique<CheckBox>(*this, n, index); break;
    case Kind::OptionButton: c = std::make_unique<OptionButton>(*this, n, index); break;
    case Kind::ListBox: c = std::make_unique<ListBox>(*this, n, index); break;
    case Kind::ComboBox: c = std::make_unique<ComboBox>(*this, n, index); break;
    case Kind::VScrollBar: c = std::make_unique<VScrollBar>(*this, n, index); break;
    case Kind::Timer: c = std::make_unique<Timer>(*this, n, index); break;
    case Kind::Image: c = std::make_unique<Image>(*this, n, index); break;
    case Kind::PictureBox: c = std::make_unique<PictureBox>(*this, n, index); break;
    case Kind::Frame: c = std::make_unique<Frame>(*this, n, index); break;
    case Kind::Line: c = std::make_unique<Line>(*this, n, index); break;
    case Kind::Menu:
    case Kind::CommonDialog:
      throw std::invalid_argument("Load: " + model.label() + " makes no array");
  }
  // Copied before adopt, so the element has its properties by the time the form knows it. It stays
  // hidden until the program shows it, and the flag is what later allows Unload to remove it.
  c->copy_from(model);
  c->visible_ = false;
  c->loaded_at_run_time_ = true;
  // Taken before the pointer is moved away; the object itself does not move.
  Control& r = *c;
  adopt(std::move(c));
  return r;
}

void Form::Unload(Control& element) {
  if (&element.form() != this || !element.loaded_at_run_time_)
    throw std::invalid_argument("Unload: " + element.label() + " was not loaded at run time");
  remove(&element);
}

// The control must belong to this form. It leaves the session's references, the handle table and
// the tab order at once, while the object lives on in the graveyard, so its address stays valid
// for a handler still on the stack.
void Form::remove(Control* c) {
  auto& im = *session_->impl_;
  im.scrub(c);
  im.by_hwnd.erase(c->hwnd_);
  std::erase(tab_order_, c);
  auto it =
      std::find_if(controls_.begin(), controls_.end(), [c](const auto& p) { return p.get() == c; });
  // Its handler may be running: free it when the outermost event is over.
  im.graveyard.push_back(std::move(*it));
  controls_.erase(it);
  changed(true);
}

MenuItem& Form::add_menu(ustring name, ustring caption, MenuItem* parent, Shortcut shortcut) {
  MenuItem& m = add<MenuItem>(std::move(name));
  m.Caption(caption);
  m.shortcut_ = shortcut;
  m.parent_ = parent;
  // An entry goes into its parent's list, or onto the menu bar when it has none. These lists only
  // point to the entries and do not own them.
  if (parent)
    parent->items_.push_back(&m);
  else
    menus_.push_back(&m);
  return m;
}

// The index has to match as well as the name, so asking for a name without the right index does
// not find an array's element.
Control* Form::control(ustring_view name, int index) const {
  for (const auto& c : controls_)
    if (c->Index() == index && same_name(c->Name(), name)) return c.get();
  return nullptr;
}

// Separates a missing control (out_of_range) from one of another kind (invalid_argument). When it
// returns, the control exists and has kind k.
void Form::check_kind(const Control* c, Kind k, ustring_view name, int index) {
  if (!c)
    throw std::out_of_range("no control " + utf8(name) +
                            (index >= 0 ? "(" + std::to_string(index) + ")" : ""));
  if (c->kind() != k)
    throw std::invalid_argument(c->label() + " is a " + kind_name(c->kind()) + ", not a " +
                                kind_name(k));
}

// A copy in the order of adding, so a caller can go through it while controls_ itself changes.
std::vector<Control*> Form::controls() const {
  std::vector<Control*> v;
  for (const auto& c : controls_) v.push_back(c.get());
  return v;
}

const std::vector<Control*>& Form::z_order() const {
  // The sorted list is kept between calls, and an empty one means it must be made again. It runs
  // from back to front, graphical kinds first: a label with z 9 still lies under a button with z
  // 2.
  if (!z_order_.empty() || controls_.empty()) return z_order_;
  z_order_ = controls();
  std::stable_sort(z_order_.begin(), z_order_.end(), [](const Control* a, const Control* b) {
    const bool ga = graphical(a->kind()), gb = graphical(b->kind());
    if (ga != gb) return ga;
    return a->z_ < b->z_;
  });
  return z_order_;
}

// The elements in order of index. Indexes may have gaps, so the position in the result is not the
// element's index.
std::vector<Control*> Form::array(ustring_view name) const {
  std::vector<Control*> v;
  for (const auto& c : controls_)
    if (c->Index() >= 0 && same_name(c->Name(), name)) v.push_back(c.get());
  std::sort(v.begin(), v.end(), [](Control* a, Control* b) { return a->Index() < b->Index(); });
  return v;
}

std::vector<Control*> Form::tab_order() const { return tab_order_; }

void Form::Width(int v) {
  if (v == width_) return;
  width_ = v;
  changed(true);
  // Resize is raised only for a loaded form whose size really changed.
  if (loaded_) session_->impl_->raise_form("Resize", *this, on_resize);
}

void Form::Height(int v) {
  if (v == height_) return;
  height_ = v;
  changed(true);
  if (loaded_) session_->impl_->raise_form("Resize", *this, on_resize);
}

void Form::Move(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  // Width and Height each raise their own Resize, so a move that changes both raises two, and the
  // first handler still sees the old height.
  if (width >= 0) Width(width);
  if (height >= 0) Height(height);
}

void Form::WindowState(int v) {
  if (v == window_state_) return;
  window_state_ = v;
  if (loaded_) session_->impl_->raise_form("Resize", *this, on_resize);
}

void Form::Load() {
  if (loaded_) return;
  // Set before the event, so a Load handler that shows the form or touches Load again does not
  // start a second one.
  loaded_ = true;
  auto& im = *session_->impl_;
  im.had_form = true;
  im.raise_form("Load", *this, on_load);
}

void Form::Show(int modal) {
  auto& im = *session_->impl_;
  Load();
  if (!loaded_ || session_->ended_) return;  // Load may have ended the program
  if (!visible_) {
    // The start-up place and the first Resize come once per load: a form hidden and shown again
    // keeps its place, while finish_unload resets the flag.
    if (!shown_once_) place_at_start_up();
    visible_ = true;
    if (session_->host_) session_->host_->form_shown(*this);
    if (!shown_once_) {
      shown_once_ = true;
      im.raise_form("Resize", *this, on_resize);
    }
  }
  // A modeless Show returns at once; a modal one stays in the loop below until the form is hidden
  // or unloaded or the program ends.
  if (modal != vbModal) {
    im.activate(*this);
    return;
  }
  // On the modal stack before its first control is chosen: forms behind it refuse the focus.
  modal_ = true;
  im.modal_stack.push_back(this);
  // Takes the form off the stack on every way out, an exception included. It erases by value, so
  // it does not depend on this form being on top.
  struct Pop {
    Session::Impl& im;
    Form* f;
    ~Pop() {
      std::erase(im.modal_stack, f);
      f->modal_ = false;
    }
  } pop{im, this};
  im.activate(*this);
  // Delivers waiting events one at a time and asks the host for input only when there are none.
  // Without a host, or when the host reports no more input, it throws, since the loop could
  // otherwise not end.
  while (visible_ && loaded_ && !session_->ended_) {
    if (session_->pump_one()) continue;
    // What the pump delivered (an activation's handler) may have hidden the form.
    if (!visible_ || !loaded_ || session_->ended_) break;
    if (!session_->host_ || !session_->host_->wait_for_input(this))
      throw std::runtime_error("modal form " + utf8(name_) + " waits for input that never comes");
  }
}

// Centres the form on the active form when that is wanted and possible, else on the screen. On a
// screen 12000 wide a form of 4000 gets 6000 - 2000 = 4000. The inner max keeps the upper limit
// from falling below 0 for a form larger than the screen, which then starts at 0.
void Form::place_at_start_up() {
  if (start_up_position_ == vbStartUpManual) return;
  const Form* owner = session_->active_form_;
  const bool over =
      start_up_position_ == vbStartUpOwner && owner && owner != this && owner->visible_;
  const int sw = session_->ScreenWidth(), sh = session_->ScreenHeight();
  const int cx = over ? owner->left_ + owner->width_ / 2 : sw / 2;
  const int cy = over ? owner->top_ + owner->height_ / 2 : sh / 2;
  left_ = std::clamp(cx - width_ / 2, 0, std::max(0, sw - width_));
  top_ = std::clamp(cy - height_ / 2, 0, std::max(0, sh - height_));
}

// The form stays loaded and its controls keep their values. Clearing visible_ also ends the loop
// of a modal Show.
void Form::Hide() {
  if (!visible_) return;
  visible_ = false;
  if (session_->host_) session_->host_->form_hidden(*this);
  session_->impl_->form_gone(*this);
}

// Asks first and unloads only when QueryUnload did not refuse. True means the form is not loaded
// afterwards, also when it was not loaded to begin with.
bool Form::unload_with(int mode) {
  if (!loaded_) return true;
  return query_unload(mode) && finish_unload();
}

bool Form::query_unload(int mode) {
  if (!loaded_) return true;
  int cancel = 0;
  session_->impl_->raise("QueryUnload " + utf8(name_) + " " + std::to_string(mode), -1,
                         on_query_unload, cancel, mode);
  // The handler gets `cancel` by reference, and any value but 0 refuses. A handler that unloaded
  // the form itself counts as consent, whatever it put there.
  return !cancel || !loaded_;
}

bool Form::finish_unload() {
  if (!loaded_) return true;
  auto& im = *session_->impl_;
  int cancel = 0;
  im.raise("Unload " + utf8(name_), -1, on_unload, cancel);
  // A refusal gives False while the form is still loaded. If the handler has already unloaded it,
  // the work is done and the answer is True.
  if (cancel || !loaded_) return !loaded_;
  if (visible_) {
    visible_ = false;
    if (session_->host_) session_->host_->form_hidden(*this);
  }
  loaded_ = false;
  shown_once_ = false;
  // Collected first because remove() takes entries out of controls_, which would upset a loop
  // running over it. Controls that were not loaded at run time stay with the form, ready for the
  // next Load.
  std::vector<Control*> dropped;
  for (auto& c : controls_)
    if (c->loaded_at_run_time_) dropped.push_back(c.get());
  for (Control* c : dropped) remove(c);
  for (auto& c : controls_) im.scrub(c.get());
  active_ = nullptr;
  im.form_gone(*this);
  return true;
}

bool Form::Unload() { return unload_with(vbFormCode); }

PrintResult Form::PrintForm() {
  session_->note("PrintForm " + utf8(name_));
  // Without a host the result says there is no printer; nothing is thrown.
  if (!session_->host_) return {ustring(UiHost::kNoPrinter), {}};
  return session_->host_->print_form(*this);
}

// Refused with False when the session finds the form not usable, the same test that can_focus
// makes for its controls.
bool Form::SetFocus() {
  auto& im = *session_->impl_;
  if (!im.usable(*this)) return false;
  im.to_front(*this);
  return true;
}

}  // namespace qx::forms
