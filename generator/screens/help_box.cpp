#include "generator/screens/help_box.h"

#include <algorithm>

namespace qx::tool_screens {

namespace fm = qx::forms;
using text::ustring;
using text::ustring_view;

HelpBox::HelpBox(fm::Session& s, analysis::ScreenState& state, std::function<fm::Form*()> main_form)
    : s_(s),
      state_(state),
      main_form_(std::move(main_form)),
      form_(std::make_unique<fm::Form>(s, ustring(kHelpBoxForm))) {
  fm::Form& f = *form_;
  f.Caption(u"ZORNIKA のヘルプメッセージ");
  f.Move(0, 0, 5760, 2835);
  f.BackColor(0x00FFFFFF);
  f.font() = fm::Font{u"ＭＳ ゴシック", 12};
  f.sizable = false;
  f.min_button = false;
  f.max_button = false;
  f.ShowInTaskbar(false);  // it stands beside the main screen, not as a program of its own

  label_ = &f.add<fm::Label>(u"Label1");
  label_->transparent(true);
  label_->Move(240, 240, 5295, 2835 - 945);
  label_->font() = f.font();

  work_ = &f.add<fm::Timer>(u"TimerWork");
  work_->Interval(50);
  work_->Enabled(false);
  work_->on_timer = [this] { Tick(); };

  pause_ = &f.add<fm::Timer>(u"TimerPause");
  pause_->Enabled(false);
  pause_->on_timer = [this] { PauseTick(); };

  // The box holds no control that takes the focus: its keys reach the form.
  f.on_key_down = [this](int& key, int shift) { KeyDown(key, shift); };
}

HelpBox::~HelpBox() = default;

void HelpBox::Load() { form_->Load(); }

void HelpBox::Show() {
  // A box the program has not placed (a help text: only progress texts are moved) stands to the
  // right of the main screen, level with its top, kept on the screen.
  fm::Form* main = main_form_ ? main_form_() : nullptr;
  if (!placed_ && main) {
    fm::Form& f = *form_;
    const int right = s_.ScreenWidth() - f.Width();
    f.Move(std::max(0, std::min(main->Left() + main->Width(), right)), std::max(0, main->Top()));
  }
  form_->Show(fm::vbModeless);
}

void HelpBox::Hide() { form_->Hide(); }

void HelpBox::Look(fm::Color back, ustring_view caption) {
  form_->BackColor(back);
  form_->Caption(caption);
}

void HelpBox::Move(int left, int top) {
  placed_ = true;
  form_->Move(left, top);
}

void HelpBox::Text(ustring_view text, int box_height, int label_height) {
  form_->Height(box_height);
  label_->Caption(text);
  label_->Height(label_height);
}

void HelpBox::WorkTimer(int interval_ms) {
  work_->Interval(interval_ms);
  work_->Enabled(true);
}

void HelpBox::Tick() {
  work_->Enabled(false);
  const int step = state_.HelpBoxStep;
  switch (step) {
    case 1: state_.HelpBoxStep = 0; break;
    case 98:
      state_.HelpBoxStep = 0;
      if (fm::Form* main = main_form_ ? main_form_() : nullptr; main && main->Visible())
        main->SetFocus();  // a refusal changes nothing
      break;
    case 99:
      state_.HelpBoxStep = 0;
      if (!form_->Visible()) Show();
      form_->SetFocus();
      break;
    default: break;
  }
}

void HelpBox::KeyDown(int& key, int shift) {
  if (!state_.HelpBoxHelpMode) return;
  const bool ctrl_alt = (shift & (fm::CtrlMask | fm::AltMask)) != 0;
  if (key == fm::VK_ESCAPE) {
    key = 0;
    Hide();
  } else if (key == fm::VK_F1 && (ctrl_alt || (shift & fm::ShiftMask))) {
    key = 0;
    state_.HelpBoxStep = 98;
    WorkTimer(30);
  } else if (ctrl_alt) {
    key = 0;
    if (fm::Form* main = main_form_ ? main_form_() : nullptr) main->SetFocus();
  }
}

void HelpBox::Pause(int ms) {
  const std::int64_t deadline = s_.now() + std::max(ms, 0);
  deadlines_.push_back(deadline);
  ArmPauseTimer();
  while (s_.now() < deadline && !s_.ended()) s_.DoEvents();
  deadlines_.erase(std::find(deadlines_.begin(), deadlines_.end(), deadline));
  ArmPauseTimer();
}

void HelpBox::PauseTick() { ArmPauseTimer(); }

// The pause timer runs to the nearest deadline still ahead; its tick only wakes the waiting loops.
void HelpBox::ArmPauseTimer() {
  pause_->Enabled(false);
  const std::int64_t now = s_.now();
  std::int64_t next = -1;
  for (std::int64_t d : deadlines_)
    if (d > now && (next < 0 || d < next)) next = d;
  if (next < 0) return;
  pause_->Interval(static_cast<int>(next - now));
  pause_->Enabled(true);
}

}  // namespace qx::tool_screens
