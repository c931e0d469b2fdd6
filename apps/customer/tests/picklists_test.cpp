// The customer list over fixture files: its lines and their order, when it is filled again, and
// the code it hands back.
#include "apps/customer/picklists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "apps/common/tests/held_steps.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/customer/data_files.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::customer {
namespace {

namespace fm = qx::forms;
using qx::apps::PickList;
using qx::apps::test::Lines;
using qx::apps::test::Pad;
using qx::apps::test::u16;
using qx::apps::test::u8;
using qx::apps::test::WriteRaw;
using qx::testing::Driver;
using R = CustomerRecord;

// A customer record as stored, without its CR LF; the fields the list does not read are filled
// all the same.
struct Customer {
  std::string code, name, reading;
  bool deleted = false;
};
std::string Stored(const Customer& c) {
  return std::string(c.deleted ? "0" : "1") + Pad(c.code, 4) + Pad(c.name, 32) +
         Pad(c.reading, 24) + Pad("03-1234-5678", 13) + Pad("", 13) + Pad("担当", 20) + "123-4567" +
         Pad("東京都", 32) + Pad("", 16);
}
// A line as the list shows it: the name at its width, a blank, the code.
std::string Shown(const std::string& name, const std::string& code) {
  return Pad(name, 32) + " " + Pad(code, 4);
}

class CustomerList : public ::testing::Test {
 protected:
  CustomerList() {
    driver.run([&] { entry.Show(); });
  }

  void Write(const std::vector<Customer>& customers) {
    Lines records;
    for (const Customer& c : customers) records.push_back(Stored(c));
    WriteRaw(temp / "WalnuCd.Fil", records);
    file.OpenFile(u16((temp / "WalnuCd.Fil").string()));
    qx::apps::test::PassTickOf(temp / "WalnuCd.Fil");
  }
  PickList& List() {
    if (!list) list = MakeCustomerList(session, pp, entry, file);
    return *list;
  }
  // Shows the list modally as the select command does; `script` is what the clerk does meanwhile.
  void Show(std::function<void(Driver&)> script) {
    pp.SlistResult = qx::runtime::ItemValue::null();
    driver.in_modal(std::move(script));
    driver.run([&] { List().ShowModal(); });
    EXPECT_FALSE(List().form().Visible());
  }
  Lines Entries() {
    Lines out;
    for (int i = 0; i < List().list().ListCount(); ++i) out.push_back(u8(List().list().List(i)));
    return out;
  }
  std::string Result() const {
    return pp.SlistResult.is_null() ? "(Null)" : u8(pp.SlistResult.as_string());
  }

  qx::testing::TempFolder temp{"walnu-list"};
  fm::Session session;
  Driver driver{session};
  fm::Form& entry = session.create_form(u"FR_Walnu");
  qx::runtime::ScreenBlock pp;
  qx::apps::RecordFile file{R::kLayout};
  std::unique_ptr<PickList> list;
};

struct OrderCase {
  const char* name;
  std::vector<Customer> file;
  Lines lines;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

const OrderCase kOrders[] = {
    {"ReadingsOrderTheListWhateverTheCodesAndTheFileOrder",
     {{"0001", "加藤電機", "ｶﾄｳﾃﾞﾝｷ"}, {"0002", "青木工務店", "ｱｵｷｺｳﾑﾃﾝ"}},
     {Shown("青木工務店", "0002"), Shown("加藤電機", "0001")}},
    {"NeighboursOfOneCodeAreListedOnceAcrossDeletedRecords",
     {{"0007", "山田商店", "ﾔﾏﾀﾞ"},
      {"0003", "消えた店", "ｱ", true},
      {"0007", "山田商店本店", "ﾔﾏﾀﾞ"},
      {"0005", "佐藤精機", "ｻﾄｳ"}},
     {Shown("佐藤精機", "0005"), Shown("山田商店", "0007")}},
    {"OneCodeWithAnotherCustomerBetweenIsListedTwice",
     {{"0007", "山田商店", "ﾔﾏﾀﾞ"}, {"0005", "佐藤精機", "ｻﾄｳ"}, {"0007", "山田商店本店", "ﾔﾏﾀﾞ"}},
     {Shown("佐藤精機", "0005"), Shown("山田商店", "0007"), Shown("山田商店本店", "0007")}},
    {"DeletedCustomersAreNeverListed",
     {{"0001", "青木工務店", "ｱｵｷ", true},
      {"0002", "加藤電機", "ｶﾄｳ"},
      {"0003", "伊藤建設", "ｲﾄｳ", true}},
     {Shown("加藤電機", "0002")}},
    // Upper-cased: "abc" before "ABD"; by bytes a name with the long-vowel mark (0x815B) comes
    // before one with イ (0x8343), though its character code is the higher.
    {"LinesCompareUpperCasedByTheirCp932Bytes",
     {{"0002", "ABD商会", "ABD"},
      {"0001", "abc商会", "abc"},
      {"0003", "サイトウ商店", "ｻｲﾄｳ"},
      {"0004", "サーモン商店", "ｻｲﾄｳ"}},
     {Shown("abc商会", "0001"), Shown("ABD商会", "0002"), Shown("サーモン商店", "0004"),
      Shown("サイトウ商店", "0003")}},
    {"ARecordWithoutReadingComesFirstAndTiesGoByNameThenCode",
     {{"0009", "渡辺食品", "ﾜﾀﾅﾍﾞ"},
      {"0003", "林", "ﾊﾔｼ"},
      {"0002", "林", "ﾊﾔｼ"},
      {"0004", "無名", ""}},
     {Shown("無名", "0004"), Shown("林", "0002"), Shown("林", "0003"), Shown("渡辺食品", "0009")}},
};

class CustomerListOrder : public CustomerList, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CustomerListOrder, ListsLiveCustomersByReadingWithoutShowingIt) {
  Write(GetParam().file);
  Show([](Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(Entries(), GetParam().lines);
  EXPECT_EQ(List().list().ListIndex(), 0);
  EXPECT_EQ(Result(), "(Null)");
}

INSTANTIATE_TEST_SUITE_P(, CustomerListOrder, ::testing::ValuesIn(kOrders), qx::testing::ByName());

// Names whose bytes read as other bytes (a code the page writes otherwise, a lead byte with no
// character after it), full-width letters and double-byte characters whose second byte is a
// letter's: each line goes where the bytes of its name as read, upper-cased, put it.
TEST_F(CustomerList, NamesOrderByTheBytesTheyReadAsUpperCased) {
  struct Odd {
    const char* code;
    std::string name;  // stored bytes
  };
  const std::vector<Odd> odd = {
      {"0001", "\x83\x62"},                        // its second byte is "b": not a letter
      {"0002", "\x83\x42"}, {"0003", "\x87\x9A"},  // the NEC duplicate of 0x81E6
      {"0004", "\x81\xE7"}, {"0005", "\x85\x40"},  // no character: read as "・" (0x8145)
      {"0006", "\x81\x46"}, {"0007", "\x82\x81"},  // full-width a, read as A (0x8260)
      {"0008", "\x82\x61"},
  };
  std::string bytes;
  for (const Odd& o : odd) {
    std::string record = qx::text::to_cp932(u16(Stored({o.code, "XX", ""}))).value();
    record.replace(R::kName.offset, 2, o.name);
    bytes += record + "\r\n";
  }
  std::ofstream(temp / "WalnuCd.Fil", std::ios::binary) << bytes;
  file.OpenFile(u16((temp / "WalnuCd.Fil").string()));
  qx::apps::test::PassTickOf(temp / "WalnuCd.Fil");
  Show([](Driver& d) { d.key(fm::VK_ESCAPE); });
  Lines shown;
  for (int at : {4, 5, 2, 3, 6, 7, 1, 0})
    shown.push_back(Shown(u8(qx::text::from_cp932(odd[at].name)), odd[at].code));
  EXPECT_EQ(Entries(), shown);
}

// A list longer than one part of a list made side by side (65,536 lines) comes whole and in
// order, a customer written twice in a row listed once even where the two records fall into two
// parts (140,002 records cut in eight: the fourth cut falls between the two of customer 35,000),
// and where a deleted record lies between the two, wherever the cuts fall.
TEST_F(CustomerList, AListOfSeveralPartsComesWholeAndInOrder) {
  constexpr int kMany = 70001;
  for (const bool deleted_between : {false, true}) {
    SCOPED_TRACE(deleted_between ? "a deleted record between" : "side by side");
    std::vector<Customer> customers;
    Lines shown;
    for (int i = 0; i < kMany; ++i) {
      char code[8], name[16], reading[16];
      std::snprintf(code, sizeof code, "%04d", i % 10000);
      std::snprintf(name, sizeof name, "客%05d", i);
      std::snprintf(reading, sizeof reading, "R%05d", kMany - i);
      customers.push_back({code, name, reading});
      if (deleted_between) customers.push_back({"9999", "消えた店", "ｱ", true});
      customers.push_back({code, std::string(name) + "再", reading});
      shown.push_back(Shown(name, code));
    }
    Write(customers);
    Show([](Driver& d) { d.key(fm::VK_ESCAPE); });
    EXPECT_EQ(Entries(), Lines(shown.rbegin(), shown.rend()));
  }
}

// The first open's steps outside its pass over the records (room for the lines, the sort by
// readings, the lines laid out) each let the windows repaint while they run: held until a
// repaint, each is let go by one, and the list comes whole and in order.
TEST_F(CustomerList, EveryStepOfTheFirstOpenLetsTheWindowsRepaintWhileItRuns) {
  Write({{"0001", "加藤電機", "ｶﾄｳﾃﾞﾝｷ"}, {"0002", "青木工務店", "ｱｵｷｺｳﾑﾃﾝ"}});
  qx::apps::test::StepsHeldUntilARepaint held(driver);
  Show([](Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_GE(held.repaints, 3);
  EXPECT_EQ(Entries(), (Lines{Shown("青木工務店", "0002"), Shown("加藤電機", "0001")}));
}

TEST_F(CustomerList, TheChosenLineHandsBackItsCodeAsFourBytes) {
  Write({{"12", "加藤電機", "ｶﾄｳ"}, {"0001", "青木工務店", "ｱｵｷ"}, {"0300", "伊藤建設", "ｲﾄｳ"}});
  // Enter takes the first line, which is selected at the fill.
  Show([](Driver& d) { d.key(fm::VK_RETURN); });
  EXPECT_EQ(Result(), "0001");
  // A double click takes its line and the release closes the list.
  Show([&](Driver& d) { d.dbl_pick(List().list(), 2); });
  EXPECT_EQ(Result(), "12  ");
  // The select button takes the selected line, whatever item the entry screen's cursor is on.
  pp.CurCtl = 5;
  Show([&](Driver& d) {
    d.pick(List().list(), 1);
    d.click(List().form().get<fm::CommandButton>(u"CM_SelectCm"));
  });
  EXPECT_EQ(Result(), "0300");
  Show([&](Driver& d) { d.click(List().form().get<fm::CommandButton>(u"CM_NoSelect")); });
  EXPECT_EQ(Result(), "(Null)");
  EXPECT_EQ(driver.beeps(), 0);
}

TEST_F(CustomerList, AnEmptyFileGivesAnEmptyListWhoseChoiceNamesNoCustomer) {
  Write({{"0001", "青木工務店", "ｱｵｷ", true}});
  Show([](Driver& d) { d.key(fm::VK_RETURN); });
  EXPECT_EQ(List().list().ListCount(), 0);
  EXPECT_EQ(Result(), "");
}

// A write fills the list again, this program's through the module or another program's behind
// its back (the list is the file as it is); a show without one keeps the lines and the selection.
TEST_F(CustomerList, IsFilledAgainAfterAWriteOfAnyProgram) {
  Write({{"0002", "加藤電機", "ｶﾄｳ"}, {"0001", "青木工務店", "ｱｵｷ"}});
  Show([&](Driver& d) {
    d.pick(List().list(), 1);
    d.key(fm::VK_ESCAPE);
  });
  Show([&](Driver& d) {
    EXPECT_EQ(List().list().ListIndex(), 1);
    d.key(fm::VK_ESCAPE);
  });
  EXPECT_EQ(Entries(), (Lines{Shown("青木工務店", "0001"), Shown("加藤電機", "0002")}));
  // Another program appends one customer and renames another, in place.
  WriteRaw(temp / "WalnuCd.Fil",
           {Stored({"0002", "加藤電機", "ｶﾄｳ"}), Stored({"0001", "青木建設", "ｱｵｷ"}),
            Stored({"0009", "阿部建材", "ｱﾍﾞ"})});
  Show([&](Driver& d) { d.key(fm::VK_RETURN); });
  EXPECT_EQ(Entries(), (Lines{Shown("青木建設", "0001"), Shown("阿部建材", "0009"),
                              Shown("加藤電機", "0002")}));
  EXPECT_EQ(Result(), "0001");

  file.set_field(R::kCode.offset, R::kCode.width, u"0010");
  file.set_field(R::kName.offset, R::kName.width, u"井上電設");
  file.set_field(R::kReading.offset, R::kReading.width, u"ｲﾉｳｴ");
  ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
  Show([](Driver& d) { d.key(fm::VK_RETURN); });
  EXPECT_EQ(Entries(), (Lines{Shown("青木建設", "0001"), Shown("阿部建材", "0009"),
                              Shown("井上電設", "0010"), Shown("加藤電機", "0002")}));
  EXPECT_EQ(Result(), "0001");
  EXPECT_EQ(List().list().Height(), 2184);
}

TEST_F(CustomerList, LooksAsDesignedWithTheCodeUnderItsHeading) {
  Write({{"0001", "青木工務店", "ｱｵｷ"}});
  fm::Form& f = List().form();
  EXPECT_EQ(u8(f.Name()), "frmWalnuCd");
  EXPECT_EQ(u8(f.Caption()), "得意先の一覧");
  EXPECT_EQ(f.BackColor(), 0x00E0FFFF);
  EXPECT_EQ(u8(f.get<fm::Label>(u"Label2").Caption()), "得意先名");
  EXPECT_EQ(u8(f.get<fm::Label>(u"Label1").Caption()), "ｺｰﾄﾞ");
  EXPECT_EQ(f.get<fm::Label>(u"Label1").Left(), 4320);
  EXPECT_EQ(f.get<fm::Label>(u"Label1").Width(), 492);
  EXPECT_EQ(u8(f.get<fm::CommandButton>(u"CM_SelectCm").Caption()), "選択");
  EXPECT_EQ(u8(f.get<fm::CommandButton>(u"CM_NoSelect").Caption()), "ｷｬﾝｾﾙ");
  EXPECT_EQ(List().list().Width(), 4812);
}

// The list, as the clerk meets it once filled (its list resized to its rows), holds every control
// wholly inside its window.
TEST_F(CustomerList, EveryControlTheClerkSeesLiesInsideTheWindow) {
  Write({{"0001", "青木工務店", "ｱｵｷ"}});
  Show([&](Driver& d) {
    qx::apps::test::ExpectEveryControlInsideTheWindow(List().form(), {});
    d.key(fm::VK_ESCAPE);
  });
}

}  // namespace
}  // namespace qx::customer
