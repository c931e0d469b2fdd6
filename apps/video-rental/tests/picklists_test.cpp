#include "apps/common/tests/record_bytes.h"
#include "apps/video-rental/picklists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "apps/common/tests/held_steps.h"
#include "apps/video-rental/data_files.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::video_rental {
namespace {

using namespace qx::forms;
using qx::apps::MasterFile;
using qx::apps::PickList;
using qx::apps::RecordFile;
using qx::apps::rfDone;
using qx::runtime::ItemValue;
using qx::runtime::ScreenBlock;
using qx::testing::Driver;
using qx::testing::Lines;
using qx::text::from_utf8;
using qx::text::to_utf8;

struct Put {
  Field field;
  std::u16string_view text;
};

// Appends one record through the record-file module (every field given, so nothing of the record
// before is left in the buffer); `deleted` marks it deleted at once.
void Append(RecordFile& file, std::initializer_list<Put> fields, bool deleted = false) {
  for (const Put& p : fields) file.set_field(p.field.offset, p.field.width, p.text);
  ASSERT_EQ(file.AppendRec(), rfDone);
  if (deleted) {
    ASSERT_EQ(file.DeleteRec(), rfDone);
  }
}

void AppendCustomer(RecordFile& f, std::u16string_view code, std::u16string_view name,
                    std::u16string_view kind, std::u16string_view age, bool deleted = false) {
  using R = RenterRecord;
  Append(f, {{R::kCode, code}, {R::kName, name}, {R::kKind, kind}, {R::kAge, age}}, deleted);
}

void AppendSlipLine(RecordFile& f, std::u16string_view number, std::u16string_view customer,
                    std::u16string_view date, std::u16string_view line, bool deleted = false) {
  using S = RentalSlipRecord;
  Append(f,
         {{S::kSlipNumber, number},
          {S::kCustomerCode, customer},
          {S::kCustomerKind, u"S"},
          {S::kRentalDate, date},
          {S::kLineNumber, line},
          {S::kVideoCode, u"V0000001"},
          {S::kPeriod, u"2"},
          {S::kDeposit, u"500"},
          {S::kReturnMark, u""},
          {S::kReturnDate, u""},
          {S::kSettlement, u""},
          {S::kDepositTotal, u"1500"},
          {S::kSettlementTotal, u""}},
         deleted);
}

Lines Entries(const ListBox& list) {
  Lines out;
  for (int i = 0; i < list.ListCount(); ++i) out.push_back(to_utf8(list.List(i)));
  return out;
}

class PickListTest : public ::testing::Test {
 protected:
  PickListTest() {
    {
      RecordFile f(RenterRecord::kLayout);
      f.OpenFile(path(RenterRecord::kFile));
      AppendCustomer(f, u"000001", u"山田太郎", u"S", u"25");
      AppendCustomer(f, u"000003", u"ABE KOBO", u"T", u"17");
      AppendCustomer(f, u"000004", u"遙香", u"", u"40");
      AppendCustomer(f, u"000005", u"消去済み", u"", u"33", true);
    }
    // Prepared outside the program: the name's last character runs over into the kind byte.
    std::ofstream(dir_ / "Kyaku.Fil", std::ios::binary | std::ios::app)
        << "1000002" << *qx::text::to_cp932(u"ｱｲｳｴｵ山田太郎") << "30\r\n";
    {
      using V = VideoRecord;
      RecordFile f(V::kLayout);
      f.OpenFile(path(V::kFile));
      auto video = [&](std::u16string_view code, std::u16string_view title,
                       std::u16string_view flag, bool deleted = false) {
        Append(f,
               {{V::kCode, code},
                {V::kTitle, title},
                {V::kFee1, u"300"},
                {V::kFee2, u"200"},
                {V::kRestriction, flag}},
               deleted);
      };
      video(u"V0000009", u"ローマの休日", u"");
      video(u"V0000002", u"消えたビデオ", u"", true);
      video(u"V0000003", u"ｴｲﾘｱﾝ2", u"A");
    }
    {
      RecordFile f(RentalSlipRecord::kLayout);
      f.OpenFile(path(RentalSlipRecord::kFile));
      for (auto line : {u"1", u"2", u"3"})
        AppendSlipLine(f, u"000001", u"000001", u"2024/04/01", line);
      AppendSlipLine(f, u"000002", u"000099", u"2024/04/02", u"1");
      AppendSlipLine(f, u"000003", u"000003", u"2024/04/03", u"1", true);
      AppendSlipLine(f, u"000003", u"000003", u"2024/04/03", u"2", true);
    }
    customers.OpenFile(path(RenterRecord::kFile));
    videos.OpenFile(path(VideoRecord::kFile));
    slips.OpenFile(path(RentalSlipRecord::kFile));

    // The rental screen's body: ten controls a row from control 4, the tail from 104.
    pp.Body1Ctl = 4;
    pp.RowCtls1 = 10;
    pp.TailCtl = 104;
    pp.CurCtl = 1;
    d.run([&] { entry.Show(); });
  }

  std::u16string path(std::u16string_view name) const {
    return from_utf8((dir_ / to_utf8(name)).string());
  }

  // Shows a modal list; `script` is what the user does while it waits.
  void ShowModal(PickList& list, std::function<void(Driver&)> script) {
    pp.SlistResult = ItemValue::null();  // as the screen does before it calls a list
    d.clear_log();
    d.in_modal(std::move(script));
    d.run([&] { list.ShowModal(); });
    EXPECT_FALSE(list.form().Visible());
    EXPECT_EQ(d.focus(), &box);
  }

  qx::testing::TempFolder temp_{"picklists"};
  std::filesystem::path dir_ = temp_.path();
  Session session;
  Driver d{session};
  Form& entry = session.create_form(u"FR_Entry");
  TextBox& box = entry.add<TextBox>(u"HD_顧客コード");
  ScreenBlock pp;
  MasterFile customers{RenterRecord::kLayout};
  MasterFile videos{VideoRecord::kLayout};
  RecordFile slips{RentalSlipRecord::kLayout};
  std::unique_ptr<PickList> customer_list = MakeCustomerList(session, pp, entry, customers);
  std::unique_ptr<PickList> video_list = MakeVideoList(session, pp, entry, videos);
  std::unique_ptr<PickList> slip_list = MakeSlipList(session, pp, entry, slips, customers);
};

TEST_F(PickListTest, FormsAreFixedSmallWindowsWithDefaultAndCancelButtons) {
  struct Case {
    PickList* list;
    const char* name;
    const char* caption;
    int left, top, width, height;
    Color back;
    double font;
  };
  const Case cases[] = {
      {customer_list.get(), "frm顧客コード", "顧客の一覧", 690, 3690, 4020, 2940, 0x0080FF80, 9.75},
      {video_list.get(), "frmビデオコード", "ビデオの一覧", 4410, 4230, 5040, 2490, 0x00C0C0C0, 12},
      {slip_list.get(), "frmビデオ貸出コード", "貸出し伝票の一覧", 2400, 1350, 4560, 3195,
       0x00E0FFFF, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form& f = c.list->form();
    EXPECT_EQ(to_utf8(f.Name()), c.name);
    EXPECT_EQ(to_utf8(f.Caption()), c.caption);
    EXPECT_EQ((std::vector{f.Left(), f.Top(), f.Width(), f.Height()}),
              (std::vector{c.left, c.top, c.width, c.height}));
    EXPECT_EQ(f.BackColor(), c.back);
    EXPECT_EQ(f.font().size, c.font);
    EXPECT_FALSE(f.control_box || f.min_button || f.max_button || f.sizable);
    auto& select = f.get<CommandButton>(u"CM_SelectCm");
    auto& cancel = f.get<CommandButton>(u"CM_NoSelect");
    EXPECT_EQ(to_utf8(select.Caption()), "選択完了(Enter)");
    EXPECT_EQ(to_utf8(cancel.Caption()), "ｷｬﾝｾﾙ(Esc)");
    EXPECT_TRUE(select.Default());
    EXPECT_TRUE(cancel.Cancel());
  }
}

// Each list, as the user meets it once filled (its list resized to its rows), holds every
// control wholly inside its window.
TEST_F(PickListTest, EveryControlTheUserSeesLiesInsideEachListsWindow) {
  for (PickList* list : {customer_list.get(), video_list.get(), slip_list.get()}) {
    SCOPED_TRACE(to_utf8(list->form().Name()));
    ShowModal(*list, [&](Driver& in) {
      qx::apps::test::ExpectEveryControlInsideTheWindow(list->form(), {});
      in.key(qx::forms::VK_ESCAPE);
    });
  }
}

TEST_F(PickListTest, ListsShowTheActiveRecordsInTheirLayout) {
  struct Case {
    PickList* list;
    int filled_height;
    Lines lines;
  };
  const Case cases[] = {
      // By name in code-page order (遙 sorts after the half-width kana there); a name whose last
      // character runs over its field keeps the columns after it aligned.
      {customer_list.get(),
       1944,
       {"ABE KOBO      T  17  000003", "山田太郎      S  25  000001", "ｱｲｳｴｵ山田太?  Y  30  000002",
        "遙香             40  000004"}},
      // File order.
      {video_list.get(),
       1464,
       {"ローマの休日       300 200  V0000009", "ｴｲﾘｱﾝ2          A  300 200  V0000003"}},
      // One line per slip; the deleted slip is gone; an unknown customer is named as such.
      {slip_list.get(),
       2184,
       {"000001  2024-04-01  山田太郎    ", "000002  2024-04-02  （不明）    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.list->form().Name()));
    for (const std::u16string_view file : {RenterRecord::kFile, RentalSlipRecord::kFile})
      qx::apps::test::PassTickOf(std::filesystem::path(to_utf8(path(file))));
    ListBox& list = c.list->list();
    ShowModal(*c.list, [&](Driver& u) {
      EXPECT_EQ(u.focus(), &list);
      u.key(VK_ESCAPE);
    });
    EXPECT_EQ(Entries(list), c.lines);
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(list.Height(), c.filled_height);
  }
}

// A first open's steps outside its passes over the records (room for the lines, the names'
// table, the sort) each let the windows repaint while they run: held until a repaint, each is let
// go by one, and the lists come whole.
TEST_F(PickListTest, EveryStepOfAFirstOpenLetsTheWindowsRepaintWhileItRuns) {
  struct Case {
    PickList* list;
    int steps;  // at least
    int lines;
  };
  const Case cases[] = {
      {customer_list.get(), 2, 4}, {video_list.get(), 2, 2}, {slip_list.get(), 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.list->form().Name()));
    qx::apps::test::StepsHeldUntilARepaint held(d);
    ShowModal(*c.list, [](Driver& u) { u.key(VK_ESCAPE); });
    EXPECT_GE(held.repaints, c.steps);
    EXPECT_EQ(c.list->list().ListCount(), c.lines);
  }
}

// Each slip names the customer a key search would find: the first active record with the code.
TEST_F(PickListTest, SlipListNamesTheCustomerAKeySearchFinds) {
  {
    RecordFile f(RenterRecord::kLayout);
    f.OpenFile(path(RenterRecord::kFile));
    AppendCustomer(f, u"000001", u"二人目", u"S", u"20");
    AppendCustomer(f, u"000005", u"戻った客", u"", u"33");  // after a deleted one of that code
    AppendCustomer(f, u"００７", u"全角客", u"", u"40");    // a code in double-byte digits
  }
  customers.OpenFile(path(RenterRecord::kFile));
  AppendSlipLine(slips, u"000004", u"000005", u"2024/04/04", u"1");
  AppendSlipLine(slips, u"000005", u"000002", u"2024/04/05", u"1");
  AppendSlipLine(slips, u"000006", u"00000", u"2024/04/06", u"1");
  AppendSlipLine(slips, u"000007", u"００７", u"2024/04/07", u"1");
  ShowModal(*slip_list, [](Driver& u) { u.key(VK_ESCAPE); });
  EXPECT_EQ(Entries(slip_list->list()),
            (Lines{"000001  2024-04-01  山田太郎    ", "000002  2024-04-02  （不明）    ",
                   "000004  2024-04-04  戻った客    ", "000005  2024-04-05  ｱｲｳｴｵ山田太?",
                   "000006  2024-04-06  （不明）    ", "000007  2024-04-07  全角客      "}));
}

// Both files damaged by another program after their opens (a record's line end lost): the slip
// list reads each up to its first record not whole, and each file's box comes once, on the
// window's thread, the customers' before the slips', as when the files are read one after the
// other.
TEST_F(PickListTest, SlipListOverDamagedFilesTellsEachFilesFirstRecordNotWholeInTurn) {
  const auto damage = [&](std::u16string_view file, int length, int record) {
    std::fstream f(to_utf8(path(file)), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(record) * length - 2);
    f << "XX";
  };
  damage(RenterRecord::kFile, RenterRecord::kLength, 2);
  damage(RentalSlipRecord::kFile, RentalSlipRecord::kLength, 4);
  const std::thread::id window = std::this_thread::get_id();
  std::vector<std::string> told;
  const auto tell = [&](const char* file) {
    return [&, file](const std::u16string& message) {
      told.push_back(std::string(file) + (std::this_thread::get_id() == window ? "" : " aside") +
                     (message.find(u"2 番目") != std::u16string::npos ||
                              message.find(u"4 番目") != std::u16string::npos
                          ? " first"
                          : " " + to_utf8(message)));
    };
  };
  customers.on_report = tell("customers");
  slips.on_report = tell("slips");
  ShowModal(*slip_list, [](Driver& u) { u.key(VK_ESCAPE); });
  EXPECT_EQ(told, (std::vector<std::string>{"customers first", "slips first"}));
  EXPECT_EQ(Entries(slip_list->list()), (Lines{"000001  2024-04-01  山田太郎    "}));
}

// Esc as the slip list begins to be made closes it at once: neither file is read further, the
// customers' (read beside the slips) no more than the slips', so that no box tells of a record
// the clerk did not wait for, and the entry has the cursor back.
TEST_F(PickListTest, EscAsTheSlipListBeginsReadsNeitherFileFurther) {
  const auto damage = [&](std::u16string_view file, int length) {
    std::fstream f(to_utf8(path(file)), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(length - 2);
    f << "XX";
  };
  damage(RenterRecord::kFile, RenterRecord::kLength);
  damage(RentalSlipRecord::kFile, RentalSlipRecord::kLength);
  std::vector<std::string> told;
  customers.on_report = [&](const std::u16string&) { told.push_back("customers"); };
  slips.on_report = [&](const std::u16string&) { told.push_back("slips"); };
  // The steps of the fill held until it is cancelled: the Esc comes before any of them begins.
  qx::apps::FillPauses::HoldSteps();
  int repaints = 0;
  d.on_keep_drawn([&] {
    if (++repaints == 1) session.SendKeys(u"{ESC}");
  });
  pp.SlistResult = ItemValue(u"before");
  d.run([&] { slip_list->ShowModal(); });
  d.on_keep_drawn({});
  qx::apps::FillPauses::EndHold();
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(told, std::vector<std::string>{});
  EXPECT_FALSE(slip_list->form().Visible());
  EXPECT_EQ(pp.SlistResult, ItemValue::null());
  EXPECT_EQ(d.focus(), &box);
}

// A slip list longer than one part of a list made side by side (65,536 lines) comes whole: one
// line a slip in number order, each named by its customer or unknown, deleted slips left out,
// wherever the deleted records lie; a record another program damaged after the open ends the list
// before its slip, and its box says which record it is.
TEST_F(PickListTest, SlipListOfSeveralPartsComesWhole) {
  constexpr int kMany = 70001;
  struct Shape {
    const char* what;
    std::function<bool(int slip, int line)> deleted;
    int damaged = 0;  // the slip whose first record loses its line end
  };
  const Shape shapes[] = {
      {"every eleventh slip deleted", [](int n, int) { return n % 11 == 0; }},
      {"each slip's middle line deleted", [](int, int line) { return line == 2; }},
      {"20,000 slips in a row deleted", [](int n, int) { return n >= 20000 && n < 40000; }},
      {"every slip deleted but the last", [](int n, int) { return n != kMany; }},
      {"the first 69,000 deleted but their last lines",
       [](int n, int line) { return n <= 69000 && line != 3; }},
      {"a damaged record", [](int n, int) { return n % 7 == 0; }, 50001},
  };
  constexpr int kLines = 3;
  const char* const customers_named[][2] = {
      {"000001", "山田太郎    "}, {"000003", "ABE KOBO    "}, {"000099", "（不明）    "}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    Lines rows;
    slips.CloseFile();
    using S = RentalSlipRecord;
    {
      RecordFile record(S::kLayout);
      record.set_field(S::kVideoCode.offset, S::kVideoCode.width, u"V0000001");
      std::ofstream out(to_utf8(path(S::kFile)), std::ios::binary | std::ios::trunc);
      for (int n = 1; n <= kMany; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", n);
        const auto& customer = customers_named[n % 3];
        const std::string day = std::to_string(10 + n % 19);
        const std::u16string fields[] = {from_utf8(number), from_utf8(customer[0]),
                                         from_utf8("2024/04/" + day)};
        const Put puts[] = {{S::kSlipNumber, fields[0]},
                            {S::kCustomerCode, fields[1]},
                            {S::kRentalDate, fields[2]}};
        for (const Put& p : puts) record.set_field(p.field.offset, p.field.width, p.text);
        bool listed = false;
        for (int line = 1; line <= kLines; ++line) {
          record.set_field(S::kLineNumber.offset, S::kLineNumber.width,
                           from_utf8(std::to_string(line)));
          std::string bytes(record.record());
          const bool deleted = shape.deleted(n, line);
          bytes[0] = deleted ? '0' : '1';
          listed = listed || !deleted;
          out << bytes;
        }
        if (listed && (shape.damaged == 0 || n < shape.damaged))
          rows.push_back(std::string(number) + "  2024-04-" + day + "  " + customer[1]);
      }
    }
    ASSERT_EQ(slips.OpenFile(path(S::kFile)), 0);
    ASSERT_EQ(slips.count(), kLines * kMany);
    std::vector<std::u16string> told;
    slips.on_report = [&](const std::u16string& message) { told.push_back(message); };
    if (shape.damaged) {
      std::fstream f(to_utf8(path(S::kFile)), std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(static_cast<std::streamoff>(kLines * (shape.damaged - 1) + 1) * S::kLength - 2);
      f << "XX";
    }
    ShowModal(*slip_list, [](Driver& u) { u.key(VK_ESCAPE); });
    EXPECT_EQ(Entries(slip_list->list()), rows);
    if (shape.damaged) {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find(from_utf8(std::to_string(kLines * (shape.damaged - 1) + 1) + " 番目")),
                std::u16string::npos)
          << to_utf8(told[0]);
    } else {
      EXPECT_EQ(told, std::vector<std::u16string>{});
    }
  }
}

TEST_F(PickListTest, CustomerListHandsBackTheCodeOnlyForTheCustomerItem) {
  struct Case {
    const char* what;
    int cur_ctl;
    std::function<void(Driver&, PickList&)> act;
    ItemValue result;
    int beeps;
  };
  auto dbl = [](int entry) {
    return [entry](Driver& u, PickList& l) { u.dbl_pick(l.list(), entry); };
  };
  auto key = [](int vk) { return [vk](Driver& u, PickList&) { u.key(vk); }; };
  // Selects a line, then presses the key (0: clicks the select button).
  auto pick_then = [](int entry, int vk) {
    return [entry, vk](Driver& u, PickList& l) {
      u.pick(l.list(), entry);
      if (vk)
        u.key(vk);
      else
        u.click(l.form().get<CommandButton>(u"CM_SelectCm"));
    };
  };
  auto click = [](const char16_t* button) {
    return [button](Driver& u, PickList& l) { u.click(*l.form().control(button)); };
  };
  const Case cases[] = {
      {"double click", 1, dbl(2), ItemValue(u"000002"), 0},
      {"Enter takes the selected line", 1, pick_then(3, VK_RETURN), ItemValue(u"000004"), 0},
      {"select button", 1, pick_then(0, 0), ItemValue(u"000003"), 0},
      {"Esc", 1, key(VK_ESCAPE), ItemValue::null(), 0},
      {"cancel button", 1, click(u"CM_NoSelect"), ItemValue::null(), 0},
      {"select button on another item closes without a pick", 3, click(u"CM_SelectCm"),
       ItemValue::null(), 1},
      {"double click on another item keeps the list open", 3,
       [](Driver& u, PickList& l) {
         u.dbl_pick(l.list(), 1);
         EXPECT_TRUE(l.form().Visible());
         u.key(VK_ESCAPE);
       },
       ItemValue::null(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pp.CurCtl = c.cur_ctl;
    ShowModal(*customer_list, [&](Driver& u) { c.act(u, *customer_list); });
    EXPECT_EQ(pp.SlistResult, c.result);
    EXPECT_EQ(d.beeps(), c.beeps);
  }
}

TEST_F(PickListTest, VideoListStaysOpenAndGivesTheFocusBackAfterAChoice) {
  struct Case {
    int cur_ctl;
    bool valid;
  };
  // Video codes of the first, second and last rows; their neighbours, the tail, a parked cursor.
  const Case cases[] = {{5, true},  {15, true}, {95, true},   {4, false},
                        {6, false}, {1, false}, {104, false}, {-1, false}};
  ListBox& list = video_list->list();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cur_ctl);
    pp.CurCtl = c.cur_ctl;
    pp.SlistResult = ItemValue::null();
    d.run([&] { video_list->ShowModeless(); });
    EXPECT_EQ(d.focus(), &list);
    d.clear_log();
    d.dbl_pick(list, 1);
    EXPECT_TRUE(video_list->form().Visible());
    EXPECT_EQ(pp.SlistResult, c.valid ? ItemValue(u"V0000003") : ItemValue::null());
    EXPECT_EQ(d.beeps(), c.valid ? 0 : 1);
    EXPECT_EQ(d.focus(), c.valid ? static_cast<Control*>(&box) : &list);
  }
}

TEST_F(PickListTest, SlipListHandsBackTheSlipNumber) {
  ShowModal(*slip_list, [&](Driver& u) { u.dbl_pick(slip_list->list(), 1); });
  EXPECT_EQ(pp.SlistResult, ItemValue(u"000002"));
}

// A list is filled again at its next show when its file was written, through its module or by
// another program behind its back (a master file the program never writes too); the user's
// selection shows whether it was.
TEST_F(PickListTest, ListIsFilledAgainAfterAWriteOfAnyProgram) {
  struct Case {
    PickList* list;
    std::function<void()> write;
    bool refilled;
  };
  const Case cases[] = {
      // The master file changed behind the program's back: its module never writes.
      {customer_list.get(),
       [&] {
         RecordFile other(RenterRecord::kLayout);
         other.OpenFile(path(RenterRecord::kFile));
         AppendCustomer(other, u"000006", u"ZZZ", u"S", u"50");
       },
       true},
      {slip_list.get(), [&] { AppendSlipLine(slips, u"000004", u"000001", u"2024/04/05", u"1"); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(to_utf8(c.list->form().Name()));
    for (const std::u16string_view file : {RenterRecord::kFile, RentalSlipRecord::kFile})
      qx::apps::test::PassTickOf(std::filesystem::path(to_utf8(path(file))));
    ListBox& list = c.list->list();
    ShowModal(*c.list, [&](Driver& u) {
      u.pick(list, 1);
      u.key(VK_ESCAPE);
    });
    Lines before = Entries(list);
    ShowModal(*c.list, [&](Driver& u) {
      EXPECT_EQ(list.ListIndex(), 1);
      u.key(VK_ESCAPE);
    });
    c.write();
    ShowModal(*c.list, [&](Driver& u) {
      EXPECT_EQ(list.ListIndex(), c.refilled ? 0 : 1);
      u.key(VK_ESCAPE);
    });
    EXPECT_EQ(Entries(list).size(), before.size() + (c.refilled ? 1 : 0));
  }
}

TEST_F(PickListTest, EmptyFileGivesAnEmptyListAndAChoiceHandsBackEmptyText) {
  RecordFile empty(RentalSlipRecord::kLayout);
  empty.OpenFile(path(u"Empty.Fil"));
  auto list = MakeSlipList(session, pp, entry, empty, customers);
  ShowModal(*list, [](Driver& u) { u.key(VK_RETURN); });
  EXPECT_EQ(list->list().ListCount(), 0);
  EXPECT_EQ(list->list().ListIndex(), -1);
  EXPECT_EQ(pp.SlistResult, ItemValue(u""));
}

}  // namespace
}  // namespace qx::video_rental
