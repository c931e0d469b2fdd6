// The per-screen options dialog frmOptionF: the options the summary table keeps for the form being
// edited, shown from the stored values at every opening, checked and stored back by OK. The main
// screen opens it modally with F7 (OptForm_GetEvent); F11 opens the auxiliary dialog frmOptionD.
//
//   OptionForm options(session, tool, notes, detail, [&] { return screen.get(); });
//   hooks.on_command(u"OptForm", [&](screen::FormCall& c) {
//     return OptForm_GetEvent(c.screen, main, options);
//   });
//
// The seven text boxes edit in overtype mode by default (Insert toggles it for all of them): the
// selection at the caret is one character long, so a typed character replaces the one there. The
// arrows, Enter and Backspace move the caret within a box and between the boxes in a fixed chain.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "generator/screens/messages.h"
#include "generator/screens/option_detail.h"
#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "screen/screen.h"

namespace qx::tool_screens {

inline constexpr text::ustring_view kOptionForm = u"frmOptionF";
inline constexpr int kOptionBoxes = 21;

// "1" for a checked box (any value but 0), "0" otherwise.
text::ustring FlagText(int value);
// The check-box value of a stored flag: 1 for "1", 0 for anything else.
int IsFlagOn(text::ustring_view flag);

// What the dialog keeps between its events.
struct OptionFormState {
  int overtype = 1;                      // selection length at the caret: 1 replace, 0 insert
  forms::Control* remembered = nullptr;  // text or combo box that last had the focus
  bool guard = false;                    // the dialog is writing a text box itself
  bool loading = false;                  // the activation is filling the boxes
  bool detail_return = false;            // the auxiliary dialog is open from here
  bool fromOptionD = false;              // the auxiliary dialog closed since the last opening
};

class OptionForm {
 public:
  // `screen` answers the main screen (null before it exists).
  OptionForm(forms::Session& s, analysis::Tool& tool, ScreenNotes& notes, OptionDetail& detail,
             std::function<screen::Screen*()> screen);
  ~OptionForm();
  OptionForm(const OptionForm&) = delete;
  OptionForm& operator=(const OptionForm&) = delete;

  forms::Form& form() const { return *form_; }
  const OptionFormState& state() const { return state_; }

  // ---- the controls ----
  forms::TextBox* SpecID = nullptr;
  forms::TextBox* TitleStr = nullptr;
  forms::ComboBox* HeightV = nullptr;
  forms::ComboBox* FontN = nullptr;
  forms::ComboBox* FontSz = nullptr;
  std::array<forms::CheckBox*, 3> MsObj{};
  forms::Label* lblModelNo = nullptr;
  forms::TextBox* txtModelNo = nullptr;
  forms::Label* lblFileSys = nullptr;
  forms::ComboBox* FileSys = nullptr;
  forms::Frame* fraEBody = nullptr;
  forms::Label* lblEDataC = nullptr;
  forms::TextBox* EDataC = nullptr;
  forms::TextBox* EDenbunC = nullptr;
  forms::Label* lblEBodyC = nullptr;
  forms::TextBox* EBodyC = nullptr;
  forms::TextBox* BodyWid = nullptr;
  std::array<forms::CheckBox*, kOptionBoxes> options{};  // in the order of the stored options
  forms::CheckBox* VirCtrl = nullptr;
  forms::CheckBox* LongItemN = nullptr;
  forms::CheckBox* NotYetInput = nullptr;
  forms::CheckBox* SprsHdClr = nullptr;
  forms::CheckBox* InitValOpt = nullptr;
  forms::CheckBox* UniScrl = nullptr;
  forms::CommandButton* cmdDetail = nullptr;
  forms::CommandButton* cmdSelect = nullptr;
  forms::CommandButton* cmdNoSelect = nullptr;

  // The option box named `name` (the names of the stored options' controls).
  forms::CheckBox& option(text::ustring_view name) const;

 private:
  enum class Box { SpecID, TitleStr, ModelNo, BodyWid, EDataC, EDenbunC, EBodyC };

  void Build();
  void WireText(forms::TextBox& box, Box role);
  void WireCheck(forms::CheckBox& box);

  void Load();
  void Activate();
  void EBodyFieldsFill();
  void Ok();
  bool Checked();
  void Store();
  void StoreWidth();
  void Detail();
  void FocusBack();
  void Refuse(text::ustring_view prompt, forms::Control* focus);
  void BoxClicked(forms::CheckBox& box);
  void VirCtrlClicked();
  void Colour(forms::CheckBox& box);

  // the overtype editing family
  void Select(forms::TextBox& box, Box role);
  void Caret(forms::TextBox& box, Box role, int at);
  void PlaceCaret(forms::TextBox& box, Box role);
  void KeyDown(forms::TextBox& box, Box role, int& key, int shift);
  void KeyPress(forms::TextBox& box, Box role, char16_t& ch);
  void KeyUp(forms::TextBox& box, Box role, int key);
  void Change(forms::TextBox& box, Box role);
  void Forward(Box role);
  void Back(Box role);
  void Rewrite(forms::TextBox& box, Box role, text::ustring_view text);
  void ClearEqualDenbun();

  bool HasEBody() const { return tool_.FormEBodyCount > 0; }
  bool HasBody() const { return tool_.FormBodyCount > 0; }

  forms::Session& s_;
  analysis::Tool& tool_;
  ScreenNotes& notes_;
  OptionDetail& detail_;
  std::function<screen::Screen*()> screen_;
  std::unique_ptr<forms::Form> form_;
  OptionFormState state_;
};

// F7 of the main screen: re-checks an item keyed and not yet checked, then shows the dialog
// modally with the hourglass and CM_OptForm disabled meanwhile. Answers Empty.
basic::ItemValue OptForm_GetEvent(screen::Screen& s, MainForm& main, OptionForm& dialog);

}  // namespace qx::tool_screens
