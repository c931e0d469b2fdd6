// The drag of a detail line by its name box onto another line of the main screen, with the
// automatic scrolling while the pointer is held above or below the rows.
#pragma once

#include <cstdint>

#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "screen/screen.h"

namespace qx::tool_screens {

class LineDrag {
 public:
  LineDrag(analysis::Tool& tool, MainForm& main, screen::Screen& screen);

  // The name boxes drag; the form, the name heading and every other control take the drop.
  void Wire();

  // RowDragOver and RowDragDrop: `index` the name box's row, -1 the form or the name heading.
  void Over(int index, forms::Control& source, int x, int y, int state);
  void Drop(int index, forms::Control& source, int x, int y);
  // Ends the drag and returns the cursor to its item.
  void End();
  // The tick of the start-up timer: one more line while the pointer is held beyond the rows.
  basic::ItemValue Timer();

  int direction() const { return direction_; }

 private:
  void Mark(forms::Control* box);
  void Unmark(forms::Control* box);
  forms::Control* RowBox(int line) const;  // the name box showing `line`; null off the rows
  void ShowDragMessage();
  bool Scroll(int step);  // false when the rows could not move
  void ArmTimer(int ms);
  bool Confirm(const text::ustring& question);
  void Refuse(const text::ustring& text);
  std::int64_t Now() const;

  analysis::Tool& tool_;
  MainForm& main_;
  screen::Screen& screen_;
  forms::Control* marked_ = nullptr;
  int direction_ = 0;  // 0 none, 1 up, 2 down
  text::ustring name_;
  std::int64_t last_scroll_ = 0;
};

}  // namespace qx::tool_screens
