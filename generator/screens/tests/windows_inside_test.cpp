// Every window of the tool holds what the developer is meant to see: each control wholly inside
// its window as laid out when the window is in use (the body rows loaded, the lists placed by the
// edition), whatever the edition.
#include <gtest/gtest.h>

#include <string>

#include "apps/common/tests/form_checks.h"
#include "generator/screens/help_box.h"
#include "generator/screens/option_detail.h"
#include "generator/screens/option_form.h"
#include "generator/screens/tests/tool_screen.h"
#include "generator/screens/type_list.h"

namespace qx::tool_screens::test {
namespace {

namespace fm = qx::forms;
using qx::apps::test::ExpectEveryControlInsideTheWindow;

class EachEdition : public ToolScreen, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    const std::string edition = GetParam();
    if (!edition.empty()) folder.write("ZORNIKA.INI", "[ZORNIKA]\r\nSpec=" + edition + "\r\n");
    Start(RulesProject());
  }
};

TEST_P(EachEdition, EveryControlTheDeveloperSeesLiesInsideItsWindow) {
  {
    SCOPED_TRACE("main window");
    // The picture stores, the cursor rest and the mode box lie out of sight by design.
    ExpectEveryControlInsideTheWindow(main().form, {u"TX_CursorRest", u"TX_Mode"});
  }
  {
    SCOPED_TRACE("help box");
    ExpectEveryControlInsideTheWindow(program->help_box.form(), {});
  }

  bool options_seen = false, detail_seen = false;
  d.in_modal([&](qx::testing::Driver& in) {
    options_seen = true;
    SCOPED_TRACE("options dialog");
    ExpectEveryControlInsideTheWindow(program->option_form->form(), {});
    if (program->option_form->cmdDetail->Enabled()) {
      in.in_modal([&](qx::testing::Driver& aux) {
        detail_seen = true;
        SCOPED_TRACE("options detail");
        ExpectEveryControlInsideTheWindow(program->option_detail->form(), {});
        aux.key(fm::VK_ESCAPE);
      });
      in.key(fm::VK_F11);
    }
    in.key(fm::VK_ESCAPE);
  });
  d.key(fm::VK_F7);
  EXPECT_TRUE(options_seen);
  // The detail opens only where the edition has it.
  EXPECT_EQ(detail_seen, std::string(GetParam()) == "vvv");
  EXPECT_FALSE(program->option_form->form().Visible());

  // The type list is placed by the row it serves: an upper row and a low one.
  for (const char16_t* abbr : {u"Code", u"Unit"}) {
    const int line = LineOf(abbr);
    ASSERT_GE(line, 0);
    ShowLine(line);
    fm::TextBox* cell = Cell(u"BD_TypeNm", line);
    ASSERT_NE(cell, nullptr);
    d.click(*cell);
    bool seen = false;
    d.in_modal([&](qx::testing::Driver& in) {
      seen = true;
      SCOPED_TRACE("type list");
      ExpectEveryControlInsideTheWindow(program->type_list->form(), {});
      in.key(fm::VK_ESCAPE);
    });
    d.key(fm::VK_F4);
    EXPECT_TRUE(seen) << text::to_utf8(abbr);
  }
}

INSTANTIATE_TEST_SUITE_P(, EachEdition, ::testing::Values("", "vvv", "hhh"), [](const auto& info) {
  return *info.param ? std::string(info.param) : std::string("Plain");
});

}  // namespace
}  // namespace qx::tool_screens::test
