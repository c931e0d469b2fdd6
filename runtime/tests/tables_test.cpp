#include <gtest/gtest.h>

#include "runtime/tests/fixture.h"

namespace qx::runtime::test {
namespace {

// What a load event writes before QX_Init, and what QX_Init derives from it.
struct Layout {
  const char* name;
  int head_ctls, row_ctls1, row_ctls2, line_items1, line_items2, tail_ctls;
  int body1_pos, body2_pos, tail_pos_written, item_count;
  int last_line1, last_line2, last_row1, last_row2;
  // derived
  int body1_ctl, body2_ctl, tail_ctl, tail_pos, ctl_count;
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

void WriteLayout(ScreenBlock& s, const Layout& l) {
  s.HeadCtls = l.head_ctls;
  s.RowCtls1 = l.row_ctls1;
  s.RowCtls2 = l.row_ctls2;
  s.LineItems1 = l.line_items1;
  s.LineItems2 = l.line_items2;
  s.TailCtls = l.tail_ctls;
  s.Body1Pos = l.body1_pos;
  s.Body2Pos = l.body2_pos;
  s.TailPos = l.tail_pos_written;
  s.ItemCount = l.item_count;
  s.LastLine1 = l.last_line1;
  s.LastLine2 = l.last_line2;
  s.LastRow1 = l.last_row1;
  s.LastRow2 = l.last_row2;
}

constexpr Layout kLayouts[] = {
    // 4 head controls, 6 head positions, 10 controls and 13 positions a line, 25 lines, 10 rows.
    {"video rental", 4, 10, 0, 13, 0, 2, 6, 331, 331, 335, 24, -1, 9, -1, 4, 104, 104, 331, 106},
    {"head only", 28, 0, 0, 0, 0, 0, 28, 28, 28, 28, -1, -1, -1, -1, 28, 28, 28, 28, 28},
    {"tool main screen",
     7,
     15,
     0,
     15,
     0,
     1,
     7,
     4507,
     4507,
     4509,
     299,
     -1,
     9,
     -1,
     7,
     157,
     157,
     4507,
     158},
    {"function keys", 0, 2, 0, 2, 0, 0, 0, 48, 48, 48, 23, -1, 11, -1, 0, 24, 24, 48, 24},
    // No screen has a body 2; its arithmetic still has to hold. The load's tail position is stale.
    {"second body", 2, 3, 2, 5, 4, 1, 2, 50, 0, 94, 9, 9, 4, 2, 2, 17, 23, 90, 24},
};

class InitLayout : public RuntimeTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(InitLayout, DerivesTheLayoutFromTheLoadConstants) {
  const Layout& l = GetParam();
  ScreenBlock s;
  WriteLayout(s, l);
  std::u16string version;
  Run([&] { version = QX_Init(s, u"ignored", 0x808000, 255, 0xFF00FF, 0); });

  EXPECT_EQ(u8(version), "V5.49");
  EXPECT_EQ(s.Body1Ctl, l.body1_ctl);
  EXPECT_EQ(s.Body2Ctl, l.body2_ctl);
  EXPECT_EQ(s.TailCtl, l.tail_ctl);
  EXPECT_EQ(s.TailPos, l.tail_pos);
  EXPECT_EQ(s.CtlCount, l.ctl_count);
  EXPECT_EQ(s.LastShown1, l.last_row1);
  EXPECT_EQ(s.LastShown2, l.last_row2);
  // The layout constants themselves stay as the load wrote them.
  EXPECT_EQ(s.HeadCtls, l.head_ctls);
  EXPECT_EQ(s.Body1Pos, l.body1_pos);
  EXPECT_EQ(s.ItemCount, l.item_count);
  EXPECT_EQ(s.LastLine1, l.last_line1);
  EXPECT_EQ(s.LastRow1, l.last_row1);
}

INSTANTIATE_TEST_SUITE_P(Screens, InitLayout, ::testing::ValuesIn(kLayouts), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

// What the fresh start values do is shown by the screen's own tests (where the cursor lands,
// what a key does); here: a screen initialised again keeps nothing of its earlier life.
TEST_F(RuntimeTest, InitStartsTheRunTimeFields) {
  ScreenBlock fresh, used;
  WriteLayout(fresh, kLayouts[0]);
  WriteLayout(used, kLayouts[0]);
  // an earlier life: scrolled, lines in use, a pick list and a focus on their way, guards down
  used.TopLine1 = 3;
  used.UsedLines1 = 5;
  used.LineFloor = 2;
  used.BlankLine1 = used.BlankLine2 = 4;
  used.GrowLines1 = used.GrowLines2 = false;
  used.WriteGuard = false;
  used.Rechecking = true;
  used.MoveDir = 2;
  used.MoveKind = 9;
  used.SlistResult = ItemValue(u"x");
  used.CurCtl = 7;
  used.PendingFocus = 5;
  used.SelLen = 0;
  used.EndReason = 11;
  used.DateFormat = u"YY.MM.DD";
  used.SlistPos = 2;
  used.ClickedCtl = 3;
  used.KeyFlags = 0;
  used.Ready = true;
  used.NoExecQuery = true;
  used.FocusBounce = 2;
  Run([&] {
    QX_Init(fresh, u"", 0x808000, 255, 0xFF00FF, 0);
    QX_Init(used, u"", 0x808000, 255, 0xFF00FF, 0);
  });

  EXPECT_TRUE(used == fresh);
  // No routine reads the date format yet; its start value is the one dates are written in.
  EXPECT_EQ(u8(fresh.DateFormat), "YYYY/MM/DD");
  // the application's directory, as file names are built from it
  EXPECT_EQ(u8(QX_AppDir), "C:\\KOBIX\\");
}

TEST_F(RuntimeTest, InitFillsTheStatusColours) {
  StatusColors.Back[1] = 0xFFFFC0;  // an application's own entry stays
  Run([&] {
    ScreenBlock s;
    QX_Init(s, u"", 0x808000, 255, 0xFF00FF, 0);
  });
  const Color expected[9] = {0, 0x808000, 255, 0xFF00FF, 0xFF00FF, 0xFF00FF, 0, 0, 0};
  for (int status = 1; status <= 8; ++status)
    EXPECT_EQ(StatusColors.Status[status], expected[status]) << "status " << status;
  EXPECT_EQ(StatusColors.Fore[0], 0);
  EXPECT_EQ(StatusColors.Back[0], 0xFFFFFF);
  EXPECT_EQ(StatusColors.Back[1], 0xFFFFC0);
}

TEST_F(RuntimeTest, RegisterTakesSlotAndControlBaseFromTheCounters) {
  const int slot = QX_ScreenCount, base = QX_CtlCount;
  ScreenBlock a, b;
  QX_Register(a, 106, u"KOBIX.FRM", u"FR_ビデオ貸出業務");
  QX_Register(b, 24, u"FUNCDEF.FRM", u"FR_FUNCDEF");

  EXPECT_EQ(a.ScreenSlot, slot);
  EXPECT_EQ(b.ScreenSlot, slot + 1);
  EXPECT_EQ(a.CtlBase, base);
  EXPECT_EQ(b.CtlBase, base + 106);
  EXPECT_EQ(QX_ScreenCount, slot + 2);
  EXPECT_EQ(QX_CtlCount, base + 130);
  EXPECT_EQ(ControlArray.size(), static_cast<size_t>(base + 130));
  for (auto* table : {&ScreenObjects.Mode, &ScreenObjects.Message, &ScreenObjects.Message2})
    EXPECT_EQ(table->size(), static_cast<size_t>(slot + 2));
  EXPECT_EQ(ScreenObjects.StartUp.size(), static_cast<size_t>(slot + 2));
  EXPECT_EQ(ScreenObjects.CursorRest.size(), static_cast<size_t>(slot + 2));
  EXPECT_EQ(ScreenObjects.Scrl1.size(), static_cast<size_t>(slot + 2));
  EXPECT_EQ(ScreenObjects.Scrl2.size(), static_cast<size_t>(slot + 2));
  EXPECT_EQ(u8(a.FormFile), "KOBIX.FRM");
  EXPECT_EQ(u8(b.FormName), "FR_FUNCDEF");
}

// Everything a screen's life may leave behind in its record.
void Dirty(ScreenBlock& s) {
  s.InEntry = true;
  s.PendingFocus = 7;
  s.MoveKind = 9;
  s.MoveDir = 4;
  s.FocusMoved = true;
  s.RestCtl = 12;
  s.RestTarget = 10000;
  s.FocusBounce = 2;
  s.ShownEndCtl = 55;
  s.CurCtl = -1;
  s.PrevCtl = 33;
  s.OpenPos = 40;
  s.CurPos = 41;
  s.CurLine = 5;
  s.EntryLine = 5;
  s.TopLine1 = 3;
  s.TopLine2 = 3;
  s.UsedLines1 = 6;
  s.UsedLines2 = 6;
  s.LineFloor = 2;
  s.ClearedOnce = true;
  s.BlankLine1 = 4;
  s.BlankLine2 = 4;
  s.UndoLine = 3;
  s.UndoKind = 2;
  s.GrowLines1 = false;
  s.GrowLines2 = false;
  s.PageStep = 8;
  s.SkipLostFocus = true;
  s.LineMoving = true;
  s.LastShown1 = 4;
  s.LastShown2 = 4;
  s.WriteGuard = false;
  s.CleanMode = 4;
  s.Rechecking = true;
  s.LineRecheck = true;
  s.ErrorCount = 3;
  s.ErrorText = u"誤り";
  s.FirstTick = true;
  s.TimerStep = 8;
  s.SlistBack = true;
  s.SlistResult = ItemValue(u"A001");
  s.SlistPos = 10;
  s.SlistMenu = true;
  s.OperationMode = 4;
  s.FocusMode = 4;
  s.PendingMode = 15;
  s.Ready = true;
  s.ExecBusy = true;
  s.NoExecQuery = true;
  s.Body1Top = 1200;
  s.RowHeight = 345;
  s.FormHeight = 40000;
  s.FormWidth = 12000;
  s.BtnClicked = true;
  s.SelLen = 0;
  s.KeepCode = 1000;
  s.ListKeyed = true;
  s.ChkStatus = 6;
  s.ChkPrevValue = ItemValue(std::int16_t{1});
  s.ChkValue = ItemValue(std::int16_t{2});
  s.NewValue = ItemValue(std::int16_t{3});
  s.Caption = u"レンタルビデオ";
  s.SlistArrive = true;
  s.ChangedItem = u"HD_顧客コード";
  s.DerivingItem = u"(InitVal)";
  s.DateFormat = u"YY/MM/DD";
  s.ChangeSkip = 2;
  s.EndReason = 11;
  s.CmdPressed = true;
  s.RefocusDue = true;
  s.UnloadMode = 3;
  s.ClickedCtl = 9;
  s.KeyFlags = 0;
  s.Activated = true;
  s.ImeContext = 77;
  s.ImeWindow = 78;
  s.ImeKey = true;
}

TEST_F(RuntimeTest, ASecondLoadKeepsTheRegistrationAndStartsEverythingElseAfresh) {
  ScreenBlock s;
  auto load = [&] {
    WriteLayout(s, kLayouts[0]);
    s.FocusBackColor = 0xFFFFFF;
    s.RightCaretEnd = true;
    s.ScrollToUsed = true;
    s.ActiveBlock = -1;
    s.Ready = false;
    if (s.ScreenName.empty()) QX_Register(s, 106, u"KOBIX.FRM", u"FR_ビデオ貸出業務");
    QX_Init(s, u"レンタルビデオ", 0x808000, 255, 0xFF00FF, 0);
    if (s.ScreenName.empty()) s.ScreenName = u"ビデオ貸出業務";
  };
  Run(load);
  const ScreenBlock first = s;
  const int screens = QX_ScreenCount, controls = QX_CtlCount;

  Dirty(s);
  Run(load);

  EXPECT_EQ(s.ScreenSlot, first.ScreenSlot);
  EXPECT_EQ(s.CtlBase, first.CtlBase);
  EXPECT_EQ(u8(s.ScreenName), "ビデオ貸出業務");
  EXPECT_EQ(QX_ScreenCount, screens);
  EXPECT_EQ(QX_CtlCount, controls);
  // Flags and steps that would misdirect the first events of the new window.
  EXPECT_EQ(s.ChangeSkip, 0);
  EXPECT_FALSE(s.SkipLostFocus);
  EXPECT_FALSE(s.SlistMenu);
  EXPECT_FALSE(s.ListKeyed);
  EXPECT_EQ(s.TimerStep, 0);
  EXPECT_EQ(s.RestTarget, -1);
  EXPECT_TRUE(s == first) << "a run-time field survived the second load";
}

}  // namespace
}  // namespace qx::runtime::test
