// A small form with every kind of control the programs use, for showing the front end to a person
// (qx_demo) and for its tests.
#pragma once

#include "platform/forms/forms.h"

namespace qx::qt::demo {

struct DemoForm {
  forms::Form* form = nullptr;
  forms::TextBox *code = nullptr, *amount = nullptr, *name = nullptr, *memo = nullptr;
  forms::TextBox *mode = nullptr, *message = nullptr;
  forms::Label *heading = nullptr, *clock = nullptr, *position = nullptr;
  forms::CheckBox* member = nullptr;
  forms::ComboBox* kind = nullptr;
  forms::ListBox* list = nullptr;
  forms::VScrollBar* scroll = nullptr;
  forms::Frame* sex = nullptr;
  forms::OptionButton *male = nullptr, *female = nullptr;
  forms::CommandButton *execute = nullptr, *cancel = nullptr;
  forms::Timer* timer = nullptr;
  forms::MenuItem *end_title = nullptr, *end = nullptr, *edit_title = nullptr, *clear = nullptr,
                  *paste = nullptr, *operate_title = nullptr, *run = nullptr, *confirm = nullptr,
                  *disabled = nullptr;
  int ticks = 0;
  int answer = 0;  // the last answer of the confirmation box
};

// Builds the form, its controls, menus and handlers in the session (not shown yet). The state
// lives as long as the session.
DemoForm& build(forms::Session& s);

}  // namespace qx::qt::demo
