// The personnel program's four code lists, the branch map and the appointment sheet over fixture
// files: their lines, when a choice counts, and what each hands back.
#include "apps/personnel/picklists.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "apps/common/tests/form_checks.h"
#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

using qx::apps::PickList;

Lines Entries(const fm::ListBox& list) {
  Lines out;
  for (int i = 0; i < list.ListCount(); ++i) out.push_back(u8(list.List(i)));
  return out;
}

class ListTest : public DervaltOnFiles {
 protected:
  ListTest() : DervaltOnFiles("dervalt-lists") {}

  // The program's window shown, its code files open and the cursor on control `ctl`. The start-up
  // tick never comes, so that only the lists run.
  void StartOn(int ctl) {
    dervalt = std::make_unique<Dervalt>(session, folder);
    driver.run([&] { dervalt->Show(); });
    for (Group g : {kBranch, kQualification, kGrade, kPost}) {
      qx::apps::MasterFile& f = dervalt->CodeFile(g);
      if (!f.is_open()) f.OpenFile(dervalt->PathOf(FileOf(g)));
    }
    cursor_ = ctl;
  }
  static std::u16string_view FileOf(Group g) {
    switch (g) {
      case kBranch: return BranchRecord::kFile;
      case kQualification: return QualificationRecord::kFile;
      case kGrade: return GradeRecord::kFile;
      case kPost: break;
    }
    return PostRecord::kFile;
  }

  // Shows a modal form as the SLIST hook does; `script` is what the clerk does while it waits.
  void ShowModal(fm::Form& form, const std::function<void()>& show,
                 std::function<void(qx::testing::Driver&)> script) {
    pp().SlistResult = rt::ItemValue::null();
    driver.clear_log();
    driver.in_modal(std::move(script));
    driver.run(show);
    EXPECT_FALSE(form.Visible());
  }
  // The screen's cursor is where the test put it while the list is open: the entry window's
  // focus steps, which would move it, are not the lists' concern.
  void ShowList(PickList& list, std::function<void(qx::testing::Driver&)> script) {
    ShowModal(
        list.form(), [&] { list.ShowModal(); },
        [this, script = std::move(script)](qx::testing::Driver& d) {
          pp().CurCtl = cursor_;
          script(d);
        });
  }
  int cursor_ = 0;
  std::string Result() {
    return pp().SlistResult.is_null() ? "(Null)" : u8(pp().SlistResult.as_string());
  }
};

struct ListCase {
  const char* name;
  Group group;
  Lines records;  // unsorted, a deleted one among them
  int ctl;        // the after code's tab position
  const char* caption;
  int height;
  Lines lines;
  const char* first_code;  // Enter: the first line is selected
  const char* second_code;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

const ListCase kLists[] = {
    {"Branches",
     kBranch,
     {"1101岡山  ", "0205新宿  ", "1001本店  ", "1002大津  "},
     15,
     "部店一覧",
     2664,
     {"001   本店  ", "002   大津  ", "101   岡山  "},
     "001",
     "002"},
    {"Qualifications",
     kQualification,
     {"120参事    ", "110主事    ", "005見習    "},
     17,
     "資格一覧",
     1944,
     {"10  主事    ", "20  参事    "},
     "10",
     "20"},
    {"Grades",
     kGrade,
     {"145役員", "110総合", "019一般", "120専門"},
     19,
     "職級職種一覧",
     1944,
     {"10    総合", "20    専門", "45    役員"},
     "10",
     "20"},
    {"Posts",
     kPost,
     {"1650役員  ", "1100主任  ", "0300課長  ", "1400部長  "},
     21,
     "役職一覧",
     2184,
     {"100   主任  ", "400   部長  ", "650   役員  "},
     "100",
     "400"},
};

class EachCodeList : public ListTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(EachCodeList, ListsLiveCodesInCodeOrderAndHandsBackTheChosenCode) {
  const ListCase& c = GetParam();
  WriteRaw(folder / FileOf(c.group), c.records);
  StartOn(c.ctl);
  PickList& list = dervalt->CodeList(c.group);
  ShowList(list, [](qx::testing::Driver& d) { d.key(fm::VK_RETURN); });
  EXPECT_EQ(u8(list.form().Caption()), c.caption);
  EXPECT_EQ(Entries(list.list()), c.lines);
  EXPECT_EQ(list.list().Height(), c.height);
  EXPECT_EQ(Result(), c.first_code);

  ShowList(list, [&](qx::testing::Driver& d) { d.dbl_pick(list.list(), 1); });
  EXPECT_EQ(Result(), c.second_code);
  EXPECT_EQ(driver.beeps(), 0);
  EXPECT_EQ(&dervalt->CodeList(c.group), &list);  // hidden, not unloaded
}

INSTANTIATE_TEST_SUITE_P(Personnel, EachCodeList, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, AChoiceWhileTheCursorIsOnAnotherItemOnlyBeeps) {
  StartOn(17);  // the qualification, not the branch
  PickList& list = dervalt->CodeList(kBranch);
  ShowList(list, [&](qx::testing::Driver& d) {
    d.dbl_pick(list.list(), 1);
    EXPECT_EQ(d.beeps(), 1);
    EXPECT_TRUE(list.form().Visible());
    d.key(fm::VK_ESCAPE);
  });
  EXPECT_EQ(Result(), "(Null)");
  // The select button closes the list all the same, with nothing chosen.
  ShowList(list, [&](qx::testing::Driver& d) {
    d.click(list.form().get<fm::CommandButton>(u"CM_SelectCm"));
  });
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_EQ(Result(), "(Null)");
}

TEST_F(ListTest, TheBranchMapHandsBackItsOwnCodeEvenOneTheBranchFileLacks) {
  StartOn(15);
  PickList& list = dervalt->CodeList(kBranch);
  ShowList(list, [&](qx::testing::Driver& d) { d.click(list.form().get<fm::Label>(u"Label11")); });
  EXPECT_EQ(u8(list.form().get<fm::Label>(u"Label11").Caption()), "高知");
  EXPECT_EQ(Result(), "201");
  int lines = 0;
  for (fm::Control* c : list.form().controls()) {
    if (c->kind() != fm::Kind::Line) continue;
    ++lines;
    const auto& l = static_cast<const fm::Line&>(*c);
    for (int x : {l.X1, l.X2}) EXPECT_TRUE(0 <= x && x <= 7800) << c->label();
    for (int y : {l.Y1, l.Y2}) EXPECT_TRUE(0 <= y && y <= 4035) << c->label();
  }
  EXPECT_EQ(lines, 37);
  EXPECT_EQ(u8(list.form().get<fm::Label>(u"Label12").Caption()), "ｺｰﾄﾞ");
}

TEST_F(ListTest, AMissingCodeFileGivesAnEmptyListWhoseChoiceIsAnEmptyText) {
  std::filesystem::remove(folder / "Yaku.Fil");
  StartOn(21);
  PickList& list = dervalt->CodeList(kPost);
  ShowList(list, [](qx::testing::Driver& d) { d.key(fm::VK_RETURN); });
  EXPECT_EQ(list.list().ListCount(), 0);
  EXPECT_EQ(Result(), "");
}

// The code files are only read: a list is filled at its first show and kept.
// A later show is the file as another program left it, not the lines of the first: a file it
// shortened shows what it still holds, with the one box that says so.
TEST_F(ListTest, ALaterShowIsTheFileAsItIsThen) {
  StartOn(19);
  PickList& list = dervalt->CodeList(kGrade);
  ShowList(list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  ASSERT_EQ(list.list().ListCount(), 5);
  WriteRaw(folder / "Syoku.Fil", {"199新規"});
  const size_t boxes = driver.boxes().size();
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  ShowList(list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(list.list().ListCount(), 1);
  ASSERT_EQ(driver.boxes().size(), boxes + 1);
  EXPECT_NE(u8(driver.boxes().back().box.prompt).find("ファイルを短くしました"), std::string::npos);
}

TEST_F(ListTest, TheSheetHandsBackTheAskingLinesReasonAndKeepsWhatWasTyped) {
  StartOn(24);
  AppointmentSheet& sheet = dervalt->Sheet();
  fm::Form& f = sheet.form();
  const auto show = [&] { sheet.ShowModal(); };
  const auto select = [&](qx::testing::Driver& d) {
    d.click(f.get<fm::CommandButton>(u"CM_SelectCm"));
  };

  dervalt->asking_line = u"A";
  ShowModal(f, show, select);
  EXPECT_EQ(Result(), "事由上４５６７８９０１２３４５６７８９０");
  EXPECT_EQ(u8(f.get<fm::TextBox>(u"Syoubday").Text()), "2026-12-14");
  EXPECT_EQ(u8(f.Caption()), "賞罰情報 (VAMRUE)");

  // The date is the first show's; a typed reason stays for the next use.
  qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 15, 9, 0, 0));
  dervalt->asking_line = u"B";
  ShowModal(f, show, [&](qx::testing::Driver& d) {
    fm::TextBox& b = f.get<fm::TextBox>(u"JiyuuB");
    d.click(b);
    b.SelStart(0);
    b.SelLength(static_cast<int>(b.Text().size()));
    d.type(u"遅刻");
    select(d);
  });
  EXPECT_EQ(Result(), "遅刻");
  ShowModal(f, show, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(Result(), "(Null)");
  EXPECT_EQ(u8(f.get<fm::TextBox>(u"JiyuuB").Text()), "遅刻");
  EXPECT_EQ(u8(f.get<fm::TextBox>(u"Syoubday").Text()), "2026-12-14");
}

// Each list (the branch list with its map) and the sheet, as the clerk meets them once filled,
// hold every control wholly inside their windows.
TEST_P(EachCodeList, EveryControlTheClerkSeesLiesInsideTheWindow) {
  const ListCase& c = GetParam();
  WriteRaw(folder / FileOf(c.group), c.records);
  StartOn(c.ctl);
  PickList& list = dervalt->CodeList(c.group);
  ShowList(list, [&](qx::testing::Driver& d) {
    qx::apps::test::ExpectEveryControlInsideTheWindow(list.form(), {});
    d.key(fm::VK_ESCAPE);
  });
}

TEST_F(ListTest, EveryControlOfTheSheetTheClerkSeesLiesInsideTheWindow) {
  StartOn(24);
  fm::Form& f = dervalt->Sheet().form();
  ShowModal(
      f, [&] { dervalt->Sheet().ShowModal(); },
      [&](qx::testing::Driver& d) {
        qx::apps::test::ExpectEveryControlInsideTheWindow(f, {});
        d.key(fm::VK_ESCAPE);
      });
}

}  // namespace
}  // namespace qx::personnel::test
