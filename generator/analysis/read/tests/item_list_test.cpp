// The item list: its reconciliation with the form's controls and the routines that test and mark
// it.
#include "generator/analysis/read/item_list.h"

#include <gtest/gtest.h>

#include "generator/analysis/tests/smr_reading.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"

namespace qx::analysis {
namespace {

// Parentheses select the fill constructor: kItemEventCodes blanks, one column per event code,
// meaning that no event is marked.
const ustring kNoFlags(kItemEventCodes, u' ');

// An entry as its columns: section index, event flags, tag, full name.
ustring Entry(ustring_view index, ustring_view tag, ustring_view name) {
  // The fields have fixed widths and no separators, so an index must be passed as three digits and
  // a tag as four characters. A shorter one would shift the columns behind it.
  return ustring(index) + kNoFlags + ustring(tag) + ustring(name);
}

// Names come in table order, each followed by a blank, so a comparison checks both the order of
// the records and the case of each prefix, which tells a taken control from an untaken one.
ustring Names(const Tool& t) {
  ustring names;
  for (const CtlRecord& c : t.CtlTable) names += c.Name + u" ";
  return names;
}

// The leading blank belongs to the message, because the name from the statement is put directly in
// front of it.
const ustring kDeletedTail = u" はﾌｫｰﾑ系ﾓｼﾞｭｰﾙから削除されています。";
const ustring kMismatch =
    u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙの中のオブジェクトと総括表(Smr)のオブジェクトの個数が不一致です。\r\n\r\n"
    u"オブジェクトが追加されている場合には、追加分に対して表示例を参考にご意向を推測の上、総括表に"
    u"仮の値を設定いたします。"
    u"ただし、的外れの場合もありますから、総括表の仮の設定値のチェックをお願いいたします。";

// ---- reconciliation with the control table ----

TEST(MakeErDi, TheCanonicalTableGivesOneEntryPerItemAndElement) {
  SmrReading r;
  r.CanonicalForm();
  // The argument is the number of controls on the form. Six is the seven entries below less the
  // virtual one, with the three elements of HD_Kind counted singly.
  ASSERT_EQ(r.Read(6), 0);
  const Tool& t = r.tool;
  // The index restarts in each section: 000 to 003 in the header, 000 and 001 in the body, 000 in
  // the tail. The virtual BV_Amount takes its index in the body along with BD_Qty.
  EXPECT_EQ(t.ItemList, (std::vector<ustring>{
                            Entry(u"000", u"(0) ", u"HD_Code"),
                            Entry(u"001", u"(0) ", u"HD_Kind"),
                            Entry(u"002", u"(1) ", u"HD_Kind"),
                            Entry(u"003", u"(2) ", u"HD_Kind"),
                            Entry(u"000", u"    ", u"BD_Qty"),
                            Entry(u"001", u"    ", u"BV_Amount"),
                            Entry(u"000", u"(0) ", u"TL_Note"),
                        }));
  // This list runs parallel to ItemList, so the one statement of HD_Kind is repeated for each of
  // its three elements. The first column is V for a virtual item and - for a control.
  EXPECT_EQ(t.ItemRestList, (std::vector<ustring>{
                                u"- 3101 code 6 6 A L N A - - - - ",
                                u"- 3101 code 1 - M L N 9 - - X - ",
                                u"- 3101 code 1 - M L N 9 - - X - ",
                                u"- 3101 code 1 - M L N 9 - - X - ",
                                u"- 3333 numb 5 4 M R N 0 #,##0 - - 1 ",
                                u"V 0222 numb 10 8 M R Y 0 #,##0\"円\" - - 1 ",
                                u"- 3333 memo 40 - M L N K - A - - ",
                            }));
  const ItemCounts& c = t.Items;
  // The total is the sum of the sections, 4 + 2 + 0 + 1 = 7. Virtual is a count across them and is
  // not added again: BV_Amount is already one of the two body items.
  EXPECT_EQ((std::vector<int>{c.Head, c.Body, c.EBody, c.Tail, c.Total, c.Virtual}),
            (std::vector<int>{4, 2, 0, 1, 7, 1}));
  // Taken controls carry their prefix in lower case; the virtual one is a control now.
  EXPECT_EQ(Names(t), u"bd_Qty BV_Amount hd_Code hd_Kind tl_Note ");
  const CtlRecord& v = t.CtlTable[1];
  EXPECT_EQ(v.Class, u"VirtualCtrl");
  EXPECT_EQ(v.Module, u"");
  EXPECT_EQ(v.Container, u"FR_受注");
  EXPECT_EQ(v.DispLen, 0);
  // The virtual record has no place in a control array, so its index is -1, as for a control
  // without one.
  EXPECT_EQ(v.Index, -1);
  EXPECT_EQ(v.AutoEnter, -1);
  EXPECT_EQ(v.ClassLetter, u"A");
  EXPECT_EQ(v.Kind, 1);
}

TEST(MakeErDi, ASingleOptionButtonWithoutIndexGivesNoEntry) {
  SmrReading r;
  r.Control(u"HD_Flag", u"OPTIONBUTTON", -1, u"FM_Flag");
  r.Table("Obj = HD_Flag 3101 code 1 - M L N 9 - - - -\n");
  r.Read(0);
  EXPECT_TRUE(r.tool.ItemList.empty());
  // The lower-case prefix shows that the statement did take the button, even though no entry came
  // of it.
  EXPECT_EQ(Names(r.tool), u"hd_Flag ");
}

TEST(MakeErDi, ASecondStatementOfOneControlIsReportedAsDeleted) {
  SmrReading r;
  r.Control(u"HD_Code", u"TEXTBOX");
  r.Table(
      "Obj = HD_Code 3101 code 6 6 A L N A - - - -\nObject = hd_code 3101 code 6 6 A L N A - - - "
      "-\n");
  r.Read(1);
  EXPECT_EQ(r.tool.ItemList, (std::vector<ustring>{Entry(u"000", u"(0) ", u"HD_Code")}));
  // The report quotes the name as the statement spells it, hd_code, not as the control does. Only
  // statements that take a control count, so one taken against one expected gives no mismatch, and
  // the deletion report alone leaves the project unchanged.
  EXPECT_EQ(r.Reports(), Reported(u"Smr ファイルの中のオブジェクト hd_code" + kDeletedTail, 64));
  EXPECT_FALSE(r.tool.ProjectChanged);
}

TEST(MakeErDi, AStatementOfAControlTheFormLacksIsDroppedAndChangesTheProject) {
  SmrReading r;
  r.Control(u"HD_Code", u"TEXTBOX");
  r.Control(u"ED_Memo", u"TEXTBOX");
  r.Table(
      "Obj = BD_Code 3333 code 6 6 A L N A - - - 1\nObj = ED_Memo 3333 memo 20 - M L N K - - - "
      "2\n");
  r.Read(2);
  EXPECT_EQ(r.tool.ItemList, (std::vector<ustring>{Entry(u"000", u"    ", u"ED_Memo")}));
  // The deletion is reported at its statement. The mismatch follows because only ED_Memo was
  // taken, one control against the two expected.
  EXPECT_EQ(r.Reports(), Reported(u"Smr ファイルの中のオブジェクト BD_Code" + kDeletedTail, 64) +
                             Reported(kMismatch, 48));
  EXPECT_TRUE(r.tool.ProjectChanged);
}

TEST(MakeErDi, AVirtualItemNamedLikeAControlIsRefused) {
  SmrReading r;
  r.Control(u"BV_Sum", u"TEXTBOX");  // a control of the form that carries a virtual prefix
  r.Table(
      "VObj = BV_Sum 0222 numb 6 6 A L N A - - - 1\nVObj = TV_Total 0222 numb 8 8 A L N A - - - "
      "-\n");
  // Virtual items are not held against the control count: with 0 passed, TV_Total is still listed
  // and no mismatch is reported.
  r.Read(0);
  EXPECT_EQ(r.tool.ItemList, (std::vector<ustring>{Entry(u"000", u"    ", u"TV_Total")}));
  EXPECT_EQ(r.tool.Items.Virtual, 1);
  EXPECT_EQ(r.Reports(),
            Reported(u"Smr ファイルの中のオブジェクト BV_Sum は名前が重複しています。", 48));
  ASSERT_EQ(r.tool.CtlTable.size(), 2u);
  EXPECT_EQ(r.tool.CtlTable[1].Name, u"TV_Total");
  EXPECT_EQ(r.tool.CtlTable[1].Class, u"VirtualCtrl");
}

TEST(MakeErDi, ATableNamingTooFewControlsMarksTheProjectChanged) {
  SmrReading r;
  r.Control(u"HD_Code", u"TEXTBOX");
  r.Control(u"HD_Name", u"TEXTBOX");
  r.Control(u"TL_Note", u"TEXTBOX");
  r.Table("Obj = HD_Code 3101 code 6 6 A L N A - - - -\n");
  r.Read(3);
  EXPECT_EQ(r.Reports(), Reported(kMismatch, 48));
  EXPECT_TRUE(r.tool.ProjectChanged);
  // Only the stated control gets the lower-case prefix. The two left over stay in the table as
  // they were.
  EXPECT_EQ(Names(r.tool), u"hd_Code HD_Name TL_Note ");
}

TEST(MakeErDi, MoreStatementsThanControlsAreReportedAtEachFurtherStatement) {
  SmrReading r;
  r.Control(u"HD_A", u"TEXTBOX");
  r.Control(u"HD_B", u"TEXTBOX");
  r.Table(
      "Obj = HD_A 0222 code 1 - M L N A - - - -\nObj = HD_B 0222 code 1 - M L N A - - - -\n"
      "Obj = HD_C 0222 code 1 - M L N A - - - -\n");
  r.Read(1);  // the form reader counted one control
  // HD_B is the second control taken against a count of one, which gives the first mismatch. HD_C
  // takes nothing and is reported as deleted, but the count is still exceeded, so the mismatch is
  // reported again.
  EXPECT_EQ(r.Reports(), Reported(kMismatch, 48) +
                             Reported(u"Smr ファイルの中のオブジェクト HD_C" + kDeletedTail, 64) +
                             Reported(kMismatch, 48));
  EXPECT_TRUE(r.tool.ProjectChanged);
}

TEST(MakeErDi, ReadingAgainMarksEveryControlUntakenFirst) {
  SmrReading r;
  r.Control(u"HD_Code", u"TEXTBOX");
  r.Table("Obj = HD_Code 3101 code 6 6 A L N A - - - -\n");
  r.Read(1);
  // A taken control cannot be taken twice, so without the reset this second pass would report
  // HD_Code as deleted. The list is also rebuilt rather than appended to, hence one entry.
  r.Read(1);
  EXPECT_EQ(r.tool.ItemList.size(), 1u);
  EXPECT_EQ(r.Reports(), u"");
}

// A key that contradicts its item's prefix says nothing sure about the item: the run ends with the
// system error of that prefix, rather than the item dropping out of the rewritten files.
TEST(MakeErDi, AKeyContradictingItsItemsPrefixEndsTheRunWithItsSystemError) {
  // Even numbers are a VObj key on a control prefix, odd ones an Obj key on a virtual prefix (V as
  // second letter). The numbers rise with the prefixes in the order HD, HV, BD, BV, ED, EV, TL,
  // TV.
  const struct {
    std::string line;
    int number;
  } cases[] = {
      {"VObj = HD_Name 0222 name 20 - M L N K - - - -", 400},
      {"Obj = HV_Sum 0222 numb 6 6 A L N A - - - 1", 401},
      {"VObj = BD_Qty 3333 numb 5 - M R N 0 - - - 1", 402},
      {"Obj = BV_Sum 0222 numb 6 6 A L N A - - - 1", 403},
      {"VObj = ED_Qty 3333 numb 5 - M R N 0 - - - 1", 404},
      {"Obj = EV_Sum 0222 numb 6 6 A L N A - - - 1", 405},
      {"VObj = TL_Sum 3333 numb 5 - M R N 0 - - - 1", 406},
      {"Obj = TV_Sum 0222 numb 6 6 A L N A - - - 1", 407},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    SmrReading r;
    // Each case needs its own session and driver, since the run ends inside it and its boxes are
    // counted.
    forms::Session session;
    qx::testing::Driver d{session};
    r.Control(u"HD_Code", u"TEXTBOX");
    r.Control(u"HD_Name", u"TEXTBOX");
    r.Table("Obj = HD_Code 3101 code 6 6 A L N A - - - -\n" + c.line + "\n");
    bool after = false;
    // The answer is queued before the run starts, because the box comes up while Read is still
    // working.
    d.answer_box(forms::vbOK);
    d.run([&] {
      r.Read(2);
      after = true;
    });
    // The flag stays false only if Read never returned, so nothing after it could work on a
    // half-built list.
    EXPECT_FALSE(after);
    EXPECT_TRUE(d.ended());
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_EQ(d.boxes()[0].box.prompt,
              u"MakeErDi でバーチャルオブジェクトに関するエラーがあります (System Error" +
                  text::from_utf8(std::to_string(c.number)) + u")。ご連絡をお願いいたします。");
  }
}

// ---- routines over the list ----

struct ItemListTest : ::testing::Test, SmrReading {
  ItemListTest() {
    // HD_Kind appears twice as two elements of one group. BD_Qty has index 12 but stands at
    // position 3, so a routine that confused index and position would be caught.
    tool.ItemList = {ItemEntry(0, u"(0) ", u"HD_Code"), ItemEntry(1, u"(0) ", u"HD_Kind"),
                     ItemEntry(2, u"(1) ", u"HD_Kind"), ItemEntry(12, u"    ", u"BD_Qty")};
  }
};

TEST_F(ItemListTest, ItemNameCheckReportsClashesButNotTheElementsOfAGroup) {
  EXPECT_FALSE(ItemNameCheck(tool, tool));
  EXPECT_EQ(Reports(), u"");
  tool.ItemList.push_back(ItemEntry(0, u"(0) ", u"TL_code"));
  tool.ItemList.push_back(ItemEntry(1, u"    ", u"BV_受注"));
  EXPECT_TRUE(ItemNameCheck(tool, tool));
  const ustring note = u"\r\n★このために、文法エラーが含まれたプログラムを生成する場合があります。";
  // Names are compared without their prefix and without regard to case, so HD_Code meets TL_code.
  // The clash with a screen object is reported first, although its entry was appended last.
  EXPECT_EQ(Reports(),
            Reported(u"項目名が画面オブジェクトの略称と重なっています。(BV_受注)" + note, 48) +
                Reported(u"項目名（略称）が重なっています。(HD_Code, TL_code)" + note, 48));
}

TEST_F(ItemListTest, ItemEventSetMarksColumnCodePlusThreeOfEveryEntryOfTheName) {
  ItemEventSet(tool, u"kind", 1);
  ItemEventSet(tool, u"KIND", 22);
  // Columns count from 1: code 1 marks column 4, right after the index 001, and code 22 marks
  // column 25, the last one before the tag.
  EXPECT_EQ(tool.ItemList[1], u"0011" + ustring(20, u' ') + u"1(0) HD_Kind");
  EXPECT_EQ(tool.ItemList[2], u"0021" + ustring(20, u' ') + u"1(1) HD_Kind");
  EXPECT_EQ(tool.ItemList[0], ItemEntry(0, u"(0) ", u"HD_Code"));
  EXPECT_TRUE(ItemEventTest(tool, u"Kind", 1));
  EXPECT_TRUE(ItemEventTest(tool, u"Kind", 22));
  EXPECT_FALSE(ItemEventTest(tool, u"Kind", 2));
  EXPECT_FALSE(ItemEventTest(tool, u"Code", 1));
  EXPECT_FALSE(ItemEventTest(tool, u"None", 1));
  // Codes outside the flags would overwrite the index or the tag.
  ItemEventSet(tool, u"Code", 0);
  // Code 0 would fall on column 3, the last digit of the index, and code 23 on column 26, the
  // first character of the tag.
  ItemEventSet(tool, u"Code", 23);
  EXPECT_EQ(tool.ItemList[0], ItemEntry(0, u"(0) ", u"HD_Code"));
  tool.ItemList.clear();
  EXPECT_FALSE(ItemEventTest(tool, u"Kind", 1));
}

TEST_F(ItemListTest, ItemListIndexAnswersTheSectionIndexOfTheFirstEntry) {
  EXPECT_EQ(ItemListIndex(tool, u"hd_kind"), 1);
  EXPECT_EQ(ItemListIndex(tool, u"BD_Qty"), 12);
  // The full name with its prefix is needed here, unlike in ItemEventSet. Not found is -1 because
  // 0 is a valid index.
  EXPECT_EQ(ItemListIndex(tool, u"Kind"), -1);
}

TEST(FuncKeyIndex, FindsTheFirstKeyOfTheNameAsTheEntryStands) {
  Tool t;
  t.FuncKeyTable[4] = u"MenuRepl";
  t.FuncKeyTable[13] = u"Help";
  t.FuncKeyTable[20] = u"MenuRepl";
  t.FuncKeyTable[21] = u"Exit    ";
  // The answer is the key number counted from 1, so slot 4 gives 5. The same name in slot 20 is
  // not reached.
  EXPECT_EQ(FuncKeyIndex(t, u"menurepl"), 5);
  EXPECT_EQ(FuncKeyIndex(t, u"HELP"), 14);
  // Case is ignored but trailing blanks count, so the padded entry is found only by the equally
  // padded name.
  EXPECT_EQ(FuncKeyIndex(t, u"Exit"), -1);
  EXPECT_EQ(FuncKeyIndex(t, u"Exit    "), 22);
  t.FuncKeyTable[4] = u"MenuRepl  ";
  // With slot 4 now padded it no longer matches, and the search goes on to slot 20, which is key
  // 21.
  EXPECT_EQ(FuncKeyIndex(t, u"MenuRepl"), 21);
  t.FuncKeyTable[3] = u"-";
  EXPECT_EQ(FuncKeyIndex(t, u""), -1);  // an unbound key carries no event
  EXPECT_EQ(FuncKeyIndex(t, u"-"), -1);
}

}  // namespace
}  // namespace qx::analysis
