// The auxiliary options dialog frmOptionD: the ten Auxili flags of the Kadeon ID, opened
// modally from the per-screen options dialog (F11). Its OK only closes it with the boxes as marked;
// the per-screen dialog's own OK stores them, so a Cancel there leaves the stored flags alone.
//
//   OptionDetail detail(session);
//   detail.Load(tool.Smr.Auxili);          // the boxes from the stored flags
//   detail.closed = [&] { ... };           // OK or Cancel hid it
//   detail.form().Show(forms::vbModal);
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::tool_screens {

inline constexpr text::ustring_view kOptionDetailForm = u"frmOptionD";
inline constexpr int kAuxFlags = 10;

class OptionDetail {
 public:
  explicit OptionDetail(forms::Session& s);
  ~OptionDetail();
  OptionDetail(const OptionDetail&) = delete;
  OptionDetail& operator=(const OptionDetail&) = delete;

  forms::Form& form() const { return *form_; }
  forms::CheckBox& Auxili(int index) const { return *auxili_.at(static_cast<size_t>(index)); }
  forms::CommandButton& cmbSelect() const { return *select_; }
  forms::CommandButton& cmbNoSelect() const { return *no_select_; }

  // Box i checked when character i + 1 of `flags` is "1".
  void Load(text::ustring_view flags);
  // The ten boxes as flag characters, the first first.
  text::ustring Flags() const;
  // Every box enabled but Aux2, or all ten disabled.
  void EnableAll(bool on);

  // Run when OK or Cancel has hidden the dialog.
  std::function<void()> closed;

 private:
  void FollowAux1();
  void FocusOk();
  void Ok();
  void Cancel();

  std::unique_ptr<forms::Form> form_;
  std::array<forms::CheckBox*, kAuxFlags> auxili_{};
  forms::CommandButton* select_ = nullptr;
  forms::CommandButton* no_select_ = nullptr;
  text::ustring opened_with_;  // the marks when it was shown, for Cancel
};

}  // namespace qx::tool_screens
