// Text-box editing: caret, anchor, selection and the Change every edit raises.
#include "platform/forms/text_edit.h"

#include <algorithm>

#include "platform/forms/session.h"

namespace qx::forms {

// Writing the same text leaves the caret and selection alone as well as raising no Change.
// Otherwise the caret is reset first, so that a Change handler never meets a position beyond the
// new text.
void TextEditor::set_text(ustring_view v) {
  if (v == b_.text_) return;
  b_.text_ = ustring(v);
  b_.caret_ = b_.anchor_ = 0;
  b_.session().impl_->change(b_);
}

// The anchor takes the start and the caret the end. In a text of 5, select(3, 10) gives anchor 3
// and caret 5; a negative length selects nothing.
void TextEditor::select(int start, int length) {
  b_.anchor_ = std::clamp(start, 0, this->length());
  b_.caret_ = b_.anchor_ + std::clamp(length, 0, this->length() - b_.anchor_);
}

void TextEditor::replace_selection(ustring_view v) {
  replace(b_.SelStart(), b_.SelLength(), v, By::Program);
}

void TextEditor::place_caret(int at) { b_.caret_ = b_.anchor_ = std::clamp(at, 0, length()); }

void TextEditor::move_caret(int to, bool extend) {
  b_.caret_ = std::clamp(to, 0, length());
  if (!extend) b_.anchor_ = b_.caret_;
}

void TextEditor::key(int key, int shift) {
  const bool extend = shift & ShiftMask;
  const int from = b_.SelStart(), to = from + b_.SelLength();
  switch (key) {
    // Without Shift, an arrow key drops a selection at the end it points to and goes no further:
    // with 1 to 4 selected, Left puts the caret at 1 and Right at 4.
    case VK_LEFT: return move_caret(extend || !has_selection() ? b_.caret_ - 1 : from, extend);
    case VK_RIGHT: return move_caret(extend || !has_selection() ? b_.caret_ + 1 : to, extend);
    case VK_HOME: return move_caret(0, extend);
    case VK_END: return move_caret(length(), extend);
    case VK_DELETE:
      if (b_.locked_ || shift != 0) return;
      return remove_selection_or(from, 1);
    default: return;
  }
}

// Copying works in a locked box because it leaves the text alone; each branch that edits tests
// locked_ first.
void TextEditor::character(char16_t ch) {
  switch (ch) {
    case 3:  // Ctrl+C
      if (has_selection()) b_.session().clipboard().SetText(b_.SelText());
      return;
    case 24:  // Ctrl+X
      if (!b_.locked_) cut();
      return;
    case 22:  // Ctrl+V
      if (!b_.locked_) paste();
      return;
    case 8:
      if (!b_.locked_) remove_selection_or(b_.caret_ - 1, 1);
      return;
    case 13:
      // Leaves the switch to be inserted below as a line break of two characters.
      if (b_.multi_line_) break;
      b_.session().Beep();
      return;
    default:
      if (ch < 32 || ch == 127) return;
  }
  if (b_.locked_) return;
  const ustring ins = ch == 13 ? ustring(u"\r\n") : ustring(1, ch);
  const int from = b_.SelStart(), len = b_.SelLength();
  // The limit is in bytes and is measured on the text as it would become, so a character typed
  // over a selection can still fit in a full box. One that does not fit is dropped without a
  // Change.
  if (b_.max_length_ > 0) {
    const ustring after = b_.text_.substr(0, from) + ins + b_.text_.substr(from + len);
    if (text::byte_width(after) > b_.max_length_) return;
  }
  replace(from, len, ins, By::Typing);
}

// Backspace and Delete: the selection when there is one, else the one character beside the caret.
void TextEditor::remove_selection_or(int start, int length) {
  if (has_selection()) return replace(b_.SelStart(), b_.SelLength(), u"", By::User);
  // Backspace at the start arrives as -1 and Delete at the end as length(); neither edits or
  // raises Change.
  if (start < 0 || start >= this->length()) return;
  replace(start, length, u"", By::User);
}

void TextEditor::cut() {
  if (!has_selection()) return;
  // Must come before the replace, which removes the selected text.
  b_.session().clipboard().SetText(b_.SelText());
  replace(b_.SelStart(), b_.SelLength(), u"", By::User);
}

void TextEditor::paste() {
  Clipboard& clip = b_.session().clipboard();
  if (!clip.GetFormat(vbCFText)) return;
  ustring in = text::normalize_input(clip.GetText());
  if (!b_.multi_line_) {
    // A single-line box takes only the first line, so the code page test below never sees the
    // later ones.
    const size_t eol = in.find_first_of(u"\r\n");
    if (eol != ustring::npos) in.resize(eol);
  }
  if (!text::is_cp932(in)) {
    b_.session().Beep();
    return;
  }
  if (b_.max_length_ > 0) {
    // Selected text is about to go, so its bytes count as free: with a limit of 10 and 8 bytes of
    // which 3 are selected, 5 remain. Text already over the limit gives a negative rest, which is
    // raised to 0.
    const long rest =
        b_.max_length_ - (text::byte_width(b_.text_) - text::byte_width(b_.SelText()));
    in.resize(static_cast<size_t>(text::chars_in_bytes(in, std::max(0L, rest))));
  }
  if (in.empty() && !has_selection()) return;
  replace(b_.SelStart(), b_.SelLength(), in, By::User);
}

void TextEditor::make_way(int start, int length, ustring_view ins) {
  start = std::clamp(start, 0, this->length());
  length = std::clamp(length, 0, this->length() - start);
  b_.text_.replace(static_cast<size_t>(start), static_cast<size_t>(length), ins);
  b_.caret_ = b_.anchor_ = start + static_cast<int>(ins.size());
}

void TextEditor::replace(int start, int length, ustring_view ins, By by) {
  ustring& t = b_.text_;
  Session::Impl& im = *b_.session().impl_;
  start = std::clamp(start, 0, this->length());
  length = std::clamp(length, 0, this->length() - start);
  if (by == By::Typing && b_.multi_line_ && length > 0 && !ins.empty()) {
    // A multi-line box removes the selection and inserts the character as two edits.
    t.erase(start, length);
    b_.caret_ = b_.anchor_ = start;
    im.change(b_);
    // The Change handler can destroy the box, and t refers into it, so nothing of it may be
    // touched before this test.
    if (!im.alive(&b_)) return;
    // The handler may also have changed the text or moved the caret, so the place is read afresh.
    const int at = std::clamp(b_.caret_, 0, this->length());
    t.insert(at, ins);
    b_.caret_ = b_.anchor_ = at + static_cast<int>(ins.size());
    im.change(b_);
    return;
  }
  ustring n = t.substr(0, start);
  n += ins;
  n += t.substr(start + length);
  // The user's own edit always raises its Change, even when it gives the same text (a character
  // typed or pasted over itself): the runtime handles every key in Change.
  const bool changed = n != t || (by != By::Program && (length > 0 || !ins.empty()));
  t = std::move(n);
  b_.caret_ = b_.anchor_ = start + static_cast<int>(ins.size());
  // Comes last, because the box may be gone when the handler returns.
  if (changed) im.change(b_);
}

}  // namespace qx::forms
