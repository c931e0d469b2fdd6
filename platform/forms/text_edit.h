// Text-box editing, private to platform/forms: the one owner of a box's text, caret and selection
// anchor, and the one place its Change is raised. The program's property writes and the user's
// editing keys both come through here.
#pragma once

#include "platform/forms/forms.h"

namespace qx::forms {

class TextEditor {
 public:
  // Whatever it does may change what the box shows.
  explicit TextEditor(TextBox& box) : b_(box) { box.changed(); }

  // ---- the program's writes: Change only when the text differs ----
  void set_text(ustring_view v);  // caret to 0, nothing selected
  void select(int start, int length);
  void replace_selection(ustring_view v);

  // ---- the user's editing: every edit raises its Change, even one giving the same text ----
  // Arrows, Home, End and Delete after KeyDown let them through. Shift moves the caret alone, so
  // a selection shrinks as well as grows.
  void key(int key, int shift);
  // A character after KeyPress: inserted over the selection, or Backspace, Enter, Ctrl+C/X/V.
  void character(char16_t ch);
  // A click puts the caret, nothing selected.
  void place_caret(int at);
  // The layer's own step before a key that joins a voicing mark to its kana: `ins` in place of
  // `length` characters from `start`, the caret after it. No Change: that key's own edit, or its
  // refusal's undoing of this step, follows at once.
  void make_way(int start, int length, ustring_view ins);

 private:
  enum class By { Program, User, Typing };
  void move_caret(int to, bool extend);
  void replace(int start, int length, ustring_view ins, By by);
  void remove_selection_or(int start, int length);
  void cut();
  void paste();
  int length() const { return static_cast<int>(b_.text_.size()); }
  bool has_selection() const { return b_.caret_ != b_.anchor_; }

  TextBox& b_;
};

}  // namespace qx::forms
