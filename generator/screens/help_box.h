// The help-message box frmMsgBox2: the tool's modeless text window beside the main screen, and its
// work timer, which shows and activates the box, hands the focus back to the main screen and
// times the pauses of the closing steps.
//
// A pause keeps its own deadline apart from the work timer's step: a step 98 or 99 set while it
// waits is carried out at its own tick and neither ends the pause early nor is lost.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "generator/analysis/tool/screen_state.h"
#include "platform/forms/forms.h"

namespace qx::tool_screens {

inline constexpr text::ustring_view kHelpBoxForm = u"frmMsgBox2";

class HelpBox {
 public:
  // `main_form` answers the main screen's form (null while there is none); the step that hands
  // the focus back asks it at the tick.
  HelpBox(forms::Session& s, analysis::ScreenState& state, std::function<forms::Form*()> main_form);
  ~HelpBox();
  HelpBox(const HelpBox&) = delete;
  HelpBox& operator=(const HelpBox&) = delete;

  forms::Form& form() const { return *form_; }
  forms::Label& Label1() const { return *label_; }
  forms::Timer& TimerWork() const { return *work_; }

  // Loads the box without showing it.
  void Load();
  bool Visible() const { return form_->Visible(); }
  void Show();  // modeless
  void Hide();
  void Look(forms::Color back, text::ustring_view caption);
  void Move(int left, int top);
  // The text as Label1 shows it; heights in twips.
  void Text(text::ustring_view text, int box_height, int label_height);
  // Arms the work timer for HelpBoxStep; a new use before the tick replaces the interval.
  void WorkTimer(int interval_ms);
  // Waits `ms` milliseconds, serving the event loop meanwhile; returns early only when the
  // program ends. The host must let time pass in DoEvents (the test driver: advance_in_do_events).
  void Pause(int ms);

 private:
  void Tick();
  void KeyDown(int& key, int shift);
  void PauseTick();
  void ArmPauseTimer();

  forms::Session& s_;
  analysis::ScreenState& state_;
  std::function<forms::Form*()> main_form_;
  std::unique_ptr<forms::Form> form_;
  forms::Label* label_ = nullptr;
  forms::Timer* work_ = nullptr;
  // Times the pauses alone, so that the work timer stays free for the other steps.
  forms::Timer* pause_ = nullptr;
  std::vector<std::int64_t> deadlines_;  // of the pauses waiting now, innermost last
  bool placed_ = false;                  // the program has put the box somewhere
};

}  // namespace qx::tool_screens
