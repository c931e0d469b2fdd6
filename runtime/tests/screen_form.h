// An entry screen on the toolkit model, registered with the runtime as a screen's load event
// registers it: head controls of any kind, body rows of text boxes, tail text boxes, the
// cursor-rest box, the start-up timer and the body scroll bar. Free of the test framework, so that
// the benchmarks build it too.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"

namespace qx::runtime::test {

struct HeadCtl {
  std::u16string name;
  qx::forms::Kind kind = qx::forms::Kind::TextBox;
  int index = -1;  // element of a control array (option groups)
};

struct ScreenLayout {
  std::vector<HeadCtl> head;  // in tab order
  int head_positions = 0;
  int row_ctls = 0, line_items = 0, last_line = -1, last_row = -1;
  int tail_ctls = 0, tail_positions = 0;
  // A second body below the first, its rows of text boxes named B2_A, B2_B and so on; none when
  // it has no line.
  int row_ctls2 = 0, line_items2 = 0, last_line2 = -1, last_row2 = -1;
};

// 4 head controls and 6 head positions, 10 controls and 13 positions a line, 25 lines in 10 rows,
// 2 tail controls and 4 tail positions.
inline ScreenLayout VideoRentalLayout() {
  return {{{u"HD_伝票番号"}, {u"HD_貸出日"}, {u"HD_顧客コード"}, {u"HD_顧客名"}},
          6,
          10,
          13,
          24,
          9,
          2,
          4};
}

// One head control of each kind an item can have, a control of another name after the option
// group, and a small body.
inline ScreenLayout KindsLayout() {
  namespace fm = qx::forms;
  return {{{u"HD_Text"},
           {u"HD_Label", fm::Kind::Label},
           {u"HD_OutBox"},
           {u"HD_Check", fm::Kind::CheckBox},
           {u"OP_Kind", fm::Kind::OptionButton, 0},
           {u"OP_Kind", fm::Kind::OptionButton, 1},
           {u"OP_Kind", fm::Kind::OptionButton, 2},
           {u"OP_Next", fm::Kind::OptionButton, 0},
           {u"HD_Combo", fm::Kind::ComboBox},
           {u"HD_List", fm::Kind::ListBox}},
          10,
          2,
          3,
          5,
          2,
          1,
          1};
}
// Its head controls and positions.
enum { kText, kLabelCtl, kOutBox, kCheck, kOp0, kOp1, kOp2, kOpNext, kCombo, kList };

class EntryForm {
 public:
  EntryForm(qx::testing::Driver& driver, const ScreenLayout& layout)
      : form(driver.session().create_form(u"FR_Entry")) {
    namespace fm = qx::forms;
    for (const auto& h : layout.head) {
      switch (h.kind) {
        case fm::Kind::Label: ctls.push_back(&form.add<fm::Label>(h.name, h.index)); break;
        case fm::Kind::CheckBox: ctls.push_back(&form.add<fm::CheckBox>(h.name, h.index)); break;
        case fm::Kind::OptionButton:
          ctls.push_back(&form.add<fm::OptionButton>(h.name, h.index));
          break;
        case fm::Kind::ComboBox: ctls.push_back(&form.add<fm::ComboBox>(h.name, h.index)); break;
        case fm::Kind::ListBox: ctls.push_back(&form.add<fm::ListBox>(h.name, h.index)); break;
        default: ctls.push_back(&form.add<fm::TextBox>(h.name, h.index)); break;
      }
    }
    for (int row = 0; row <= layout.last_row; ++row)
      for (int col = 0; col < layout.row_ctls; ++col)
        ctls.push_back(&form.add<fm::TextBox>(u"BD_" + std::u16string(1, u'A' + col), row));
    for (int row = 0; row <= layout.last_row2; ++row)
      for (int col = 0; col < layout.row_ctls2; ++col)
        ctls.push_back(&form.add<fm::TextBox>(u"B2_" + std::u16string(1, u'A' + col), row));
    for (int t = 0; t < layout.tail_ctls; ++t)
      ctls.push_back(&form.add<fm::TextBox>(u"TL_" + std::u16string(1, u'A' + t)));
    rest = &form.add<fm::TextBox>(u"TX_CursorRest");
    startup = &form.add<fm::Timer>(u"TM_StartUp");
    scroll = &form.add<fm::VScrollBar>(u"VS_Scrl");

    // What the screen module's handlers do on arrival: take the control as the current one, and
    // let the cursor-rest box pass the focus on to its target.
    for (size_t i = 0; i < ctls.size(); ++i)
      ctls[i]->on_got_focus = [this, i] {
        screen.CurCtl = static_cast<int>(i);
        screen.FocusMoved = false;
      };
    rest->on_got_focus = [this] {
      screen.CurCtl = -1;
      if (screen.RestTarget >= 0 && screen.RestTarget < screen.CtlCount) {
        rest->TabStop(false);
        ControlAt(screen, screen.RestTarget)->SetFocus();
      }
    };

    const int head_ctls = static_cast<int>(layout.head.size());
    const int ctl_count = static_cast<int>(ctls.size());
    QX_Register(screen, ctl_count, u"ENTRY.FRM", u"FR_Entry");
    screen.HeadCtls = head_ctls;
    screen.RowCtls1 = layout.row_ctls;
    screen.LineItems1 = layout.line_items;
    screen.TailCtls = layout.tail_ctls;
    screen.Body1Pos = layout.head_positions;
    screen.Body2Pos = layout.head_positions + layout.line_items * (layout.last_line + 1);
    screen.LastLine1 = layout.last_line;
    screen.RowCtls2 = layout.row_ctls2;
    screen.LineItems2 = layout.line_items2;
    screen.LastLine2 = layout.last_line2;
    screen.LastRow1 = layout.last_row;
    screen.LastRow2 = layout.last_row2;
    screen.ItemCount =
        screen.Body2Pos + layout.line_items2 * (layout.last_line2 + 1) + layout.tail_positions;
    driver.run([&] {
      QX_Init(screen, u"", 0x808000, 255, 0xFF00FF, 0);
      screen.OperationMode = kAppend;
      for (int i = 0; i < ctl_count; ++i)
        ControlArray[static_cast<size_t>(screen.CtlBase + i)] = ctls[static_cast<size_t>(i)];
      const auto slot = static_cast<size_t>(screen.ScreenSlot);
      ScreenObjects.CursorRest[slot] = rest;
      ScreenObjects.StartUp[slot] = startup;
      ScreenObjects.Scrl1[slot] = scroll;
      form.Show();
    });
    items.resize(static_cast<size_t>(screen.ItemCount + 1 + screen.LineItems1));
    for (size_t p = 0; p < items.size(); ++p) items[p].Pos = static_cast<int>(p);
  }
  ~EntryForm() {
    // The tables outlive the form: leave nothing that points into it.
    for (int i = 0; i < screen.CtlCount; ++i)
      ControlArray[static_cast<size_t>(screen.CtlBase + i)] = nullptr;
    const auto slot = static_cast<size_t>(screen.ScreenSlot);
    ScreenObjects.CursorRest[slot] = nullptr;
    ScreenObjects.StartUp[slot] = nullptr;
    ScreenObjects.Scrl1[slot] = nullptr;
  }
  EntryForm(const EntryForm&) = delete;
  EntryForm& operator=(const EntryForm&) = delete;

  template <class T = qx::forms::TextBox>
  T& ctl(int i) const {
    return static_cast<T&>(*ctls.at(static_cast<size_t>(i)));
  }
  ItemDef& item(int pos) { return items.at(static_cast<size_t>(pos)); }

  qx::forms::Form& form;
  std::vector<qx::forms::Control*> ctls;
  qx::forms::TextBox* rest = nullptr;
  qx::forms::Timer* startup = nullptr;
  qx::forms::VScrollBar* scroll = nullptr;
  ScreenBlock screen;
  std::vector<ItemDef> items;
};

}  // namespace qx::runtime::test
