// Walnu on its own customer file, driven as a clerk drives it: a customer appended, updated and
// deleted with the page label and the messages, a chosen customer, the keys of the button row.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>

#include "apps/customer/tests/program_fixture.h"

namespace qx::customer::test {
namespace {

class WalnuProgram : public WalnuOnFiles {
 protected:
  // Fills the empty screen of append mode item by item from the code on, as typed; the last
  // entry completes the customer, and the question it raises is answered OK.
  void TypeCustomer(const Customer& c) {
    EnterHere(u16(c.code));
    EnterHere(u16(c.name));
    EnterHere(u16(c.reading));
    driver.type(u16(c.postal));  // the "-" stands in its place; seven digits fill the box
    EnterHere(u16(c.address1));
    EnterHere(u16(c.address2));
    EnterHere(u16(c.tantou));
    EnterHere(u16(c.tel));
    driver.answer_box(fm::vbOK);
    EnterHere(u16(c.fax));
  }
};

TEST_F(WalnuProgram, StartsInAppendModeOnAnEmptyScreenWithTodayAndThePostalMask) {
  WriteCustomers({kAoki, kKato});
  Start();
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(focus_name(), "HD_WalnuCd");
  EXPECT_EQ(text(u"HD_ToDay"), "2026-12-14");
  EXPECT_EQ(raw(u"HD_WalnuUb"), "   -    ");
  EXPECT_EQ(label(), "");
  EXPECT_EQ(form().BackColor(), 0xC0C0C0u);
}

// The customer's name gives its reading as it is typed: its single-byte characters as they are,
// a conversion through the input method by the reading it commits, once.
TEST_F(WalnuProgram, TheNameTypedAndConvertedGivesItsReading) {
  WriteCustomers({kAoki});
  Start();
  EnterHere(u"0400");
  ASSERT_EQ(focus_name(), "HD_WalnuNm");
  driver.type(u"ABC");
  driver.ime(u"山田", u"ﾔﾏﾀﾞ");
  EXPECT_EQ(text(u"HD_WalnuNm"), "ABC山田");
  EXPECT_EQ(text(u"HD_WalnuKn"), "ABCﾔﾏﾀﾞ");
}

// Kana and their voicing marks sent as keys of their own (a typing tool's decomposed text) are
// stored as keys of the voiced kana would store them, in overwrite and, after Insert, in insert
// entry, pair after pair; a half-width kana takes its half-width mark after it.
TEST_F(WalnuProgram, VoicingMarksTypedAfterTheirKanaAreStoredAsTheVoicedKana) {
  WriteCustomers({kAoki});
  Start();
  // The name typed decomposed, the first address line (of the same class and width) composed.
  const auto type = [&](std::u16string_view keys) {
    for (const char16_t k : keys) {
      if (k == u'I')
        driver.key(fm::VK_INSERT);
      else if (k == u'<')
        driver.key(fm::VK_LEFT);
      else
        driver.type(std::u16string(1, k));
    }
    const fm::TextBox& b = static_cast<const fm::TextBox&>(*session.ActiveControl());
    return std::tuple(u8(b.Text()), b.SelStart(), b.SelLength());
  };
  EnterHere(u"0400");
  ASSERT_EQ(focus_name(), "HD_WalnuNm");
  const auto decomposed = type(u"か\u3099Iさ\u3099し\u3099<<<は\u309A");
  driver.key(fm::VK_RETURN);
  ASSERT_EQ(focus_name(), "HD_WalnuKn");
  driver.type(u"ｶ\u3099ｻ\u3099");
  EXPECT_EQ(text(u"HD_WalnuKn").substr(0, 12), "ｶﾞｻﾞ");
  driver.key(fm::VK_RETURN);
  driver.type(u"1234567");
  ASSERT_EQ(focus_name(), "HD_WalnuJu1");
  const auto composed = type(u"がIざじ<<<ぱ");
  EXPECT_EQ(decomposed, composed);
  EXPECT_EQ(text(u"HD_WalnuNm"), text(u"HD_WalnuJu1"));
  EXPECT_EQ(std::get<0>(decomposed).substr(0, 12), "ぱがざじ");
  EXPECT_EQ(driver.beeps(), 0);
}

TEST_F(WalnuProgram, TheWindowOpensInTheMiddleOfTheScreen) {
  driver.screen({12000, 9000});
  Start();
  // 7365 x 4530 twips as designed.
  EXPECT_EQ(form().Left(), (12000 - 7365) / 2);
  EXPECT_EQ(form().Top(), (9000 - 4530) / 2);
}

TEST_F(WalnuProgram, AnAppendWritesTheCustomerAndClearsTheScreenForTheNext) {
  WriteCustomers({kAoki, kKato, kSato});
  Start();
  TypeCustomer({"0400", "ABC", "ｴｰﾋﾞｰｼｰ", "1234567", "東京都港区", "", "山田", "03-1234-5678", ""});
  EXPECT_EQ(Prompts(), Lines{"伝票を発行します。"});
  const std::string golden = std::string("1") + "0400" + "ABC" + std::string(29, ' ') + "ｴｰﾋﾞｰｼｰ" +
                             std::string(17, ' ') + "03-1234-5678 " + std::string(13, ' ') +
                             "山田" + std::string(16, ' ') + "123-4567" + "東京都港区" +
                             std::string(22, ' ') + std::string(16, ' ');
  const std::string bytes = qx::testing::ReadBytes(folder / "WalnuCd.Fil");
  ASSERT_EQ(bytes.size(), 4u * CustomerRecord::kLength);
  EXPECT_EQ(bytes.substr(3 * CustomerRecord::kLength),
            qx::text::to_cp932(u16(golden)).value() + "\r\n");
  EXPECT_EQ(message(), "0400 を登録しました．");
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(text(u"HD_ToDay"), "2026-12-14");
  EXPECT_EQ(raw(u"HD_WalnuUb"), "   -    ");
  for (const char16_t* item :
       {u"HD_WalnuCd", u"HD_WalnuNm", u"HD_WalnuKn", u"HD_WalnuJu1", u"HD_Tantou", u"HD_WalnuTel"})
    EXPECT_EQ(text(item), "") << u8(item);
  EXPECT_EQ(label(), "1/4");
  EXPECT_EQ(focus_name(), "HD_WalnuCd");
}

TEST_F(WalnuProgram, AFailedAppendIsReportedAndKeepsTheCustomerOnTheScreen) {
  WriteCustomers({kAoki});
  Start();
  // Another program replaces the file meanwhile: nothing is written over it.
  std::filesystem::remove(folder / "WalnuCd.Fil");
  WriteCustomers({kKato});
  driver.answer_box(fm::vbOK);  // the file's report
  TypeCustomer({"0400", "ABC", "ｴｰﾋﾞｰｼｰ", "1234567", "東京都港区", "", "山田", "03-1234-5678", ""});
  const Lines prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "伝票を発行します。");
  EXPECT_EQ(CustomerRecords(), Lines{Stored(kKato)});
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(text(u"HD_WalnuCd"), "0400");
  EXPECT_EQ(text(u"HD_WalnuNm"), "ABC");
  EXPECT_EQ(label(), "");
}

TEST_F(WalnuProgram, ACustomerDeletedSinceTheListWasFilledIsNotShown) {
  WriteCustomers({kAoki, kKato});
  Start();
  Choose(u"none");  // fills the list
  Lines records = {Stored(kAoki), Stored(kKato, true)};
  WriteRaw(folder / "WalnuCd.Fil", records);
  Choose(u"0200");
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(text(u"HD_WalnuCd"), "");
  EXPECT_EQ(label(), "");
}

TEST_F(WalnuProgram, AnUpdateRewritesTheCustomerAndMovesOnToTheNext) {
  WriteCustomers({kAoki, kKato, kSato});
  Start();
  Choose(u"0100");
  ASSERT_EQ(mode_box(), "更新");
  EXPECT_EQ(label(), "1/3");
  EXPECT_EQ(focus_name(), "HD_WalnuNm");
  EnterHere(u"青木商事本社");
  // The mode has not changed since the choice: the update itself asks nothing.
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F12);
  EXPECT_EQ(Prompts(), Lines{"次のレコードに移ります。"});
  Customer renamed = kAoki;
  renamed.name = "青木商事本社";
  EXPECT_EQ(CustomerRecords(), (Lines{Stored(renamed), Stored(kKato), Stored(kSato)}));
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(text(u"HD_WalnuCd"), "0200");
  EXPECT_EQ(text(u"HD_WalnuNm"), "加藤物産");
  EXPECT_EQ(label(), "2/3");
  EXPECT_EQ(message(), "0100 を登録しました．");
}

TEST_F(WalnuProgram, DeletingTheLastCustomerShowsTheLastOneLeft) {
  WriteCustomers({kAoki, kKato, kSato});
  Start();
  Choose(u"0300");
  ASSERT_EQ(label(), "3/3");
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.key(u'D', fm::CtrlMask);
  EXPECT_EQ(Prompts(), (Lines{"伝票を削除します。", "この後ろにデータはありません。"}));
  EXPECT_EQ(CustomerRecords(), (Lines{Stored(kAoki), Stored(kKato), Stored(kSato, true)}));
  EXPECT_EQ(text(u"HD_WalnuCd"), "0200");
  EXPECT_EQ(label(), "2/2");
  EXPECT_EQ(message(), "伝票を削除しました。(伝票番号300)");
}

TEST_F(WalnuProgram, AChosenCustomerIsCountedAmongTheLiveOnes) {
  WriteCustomers({kAoki, kKato, kSato}, {true});
  Start();
  Choose(u"0300");
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(text(u"HD_WalnuNm"), "佐藤電機");
  EXPECT_EQ(label(), "2/2");
  EXPECT_EQ(form().BackColor(), 0xFFC0C0u);
}

TEST_F(WalnuProgram, ACancelledListLeavesTheScreenAsItWas) {
  WriteCustomers({kAoki, kKato});
  Start();
  Choose(u"none");
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(label(), "");
  EXPECT_EQ(text(u"HD_WalnuCd"), "");
}

TEST_F(WalnuProgram, TheBrowsingKeysOnlyBeepInAppendMode) {
  WriteCustomers({kAoki, kKato});
  Start();
  for (int key : {fm::VK_F5, fm::VK_F6, fm::VK_F7, fm::VK_F8}) {
    const int beeps = driver.beeps();
    driver.key(key);
    EXPECT_EQ(driver.beeps(), beeps + 1) << key;
  }
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(text(u"HD_WalnuCd"), "");
  EXPECT_TRUE(Prompts().empty());
}

struct BoxKeyCase {
  const char* name;
  int key;
  std::string box;
};
void PrintTo(const BoxKeyCase& c, std::ostream* os) { *os << c.name; }

class BoxKeys : public WalnuProgram, public ::testing::WithParamInterface<BoxKeyCase> {};

TEST_P(BoxKeys, ShowTheirBoxAndLeaveTheCursorInItsItem) {
  WriteCustomers({kAoki});
  Start();
  driver.answer_box(fm::vbOK);
  driver.key(GetParam().key);
  EXPECT_EQ(Prompts(), Lines{GetParam().box});
  EXPECT_EQ(focus_name(), "HD_WalnuCd");
  EXPECT_EQ(mode_box(), "追加");
}

INSTANTIATE_TEST_SUITE_P(
    WalnuProgram, BoxKeys,
    ::testing::Values(BoxKeyCase{"F9ShowsTheABox", fm::VK_F9, "Ａボタンが押されました。"},
                      BoxKeyCase{"F10ShowsTheBBox", fm::VK_F10, "Ｂボタンが押されました。"},
                      BoxKeyCase{"F11ShowsTheCodesHelp", fm::VK_F11,
                                 "得意先コードは４桁の数字です。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalnuProgram, HelpWithoutACurrentItemSaysThereIsNone) {
  WriteCustomers({kAoki, kKato});
  Start();
  Choose(u"0100");
  driver.key(fm::VK_F3);  // display mode parks the cursor
  ASSERT_EQ(mode_box(), "表示");
  EXPECT_EQ(form().BackColor(), 0xC0FFFFu);
  const int beeps = driver.beeps();
  driver.key(fm::VK_F11);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(message(), "この項目にヘルプはありません。");
  EXPECT_TRUE(Prompts().empty());
}

// No close button of its own: the desktop's close is the end command, and Cancel keeps the work.
TEST_F(WalnuProgram, TheDesktopsCloseIsTheEndCommandWithItsQuestion) {
  WriteCustomers({kAoki});
  Start();
  driver.answer_box(fm::vbCancel).close(form());
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_FALSE(driver.ended());
  EXPECT_TRUE(walnu->customers.is_open());
  driver.answer_box(fm::vbOK).close(form());
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(walnu->customers.is_open());
}

TEST_F(WalnuProgram, HelpOpensContext300AndTheEndClosesTheFileLeavingNoHelpToQuit) {
  WriteCustomers({kAoki});
  std::ofstream(folder / "AppOprtH.hlp") << "help";
  Start();
  driver.key(fm::VK_F1, fm::CtrlMask);
  ASSERT_EQ(driver.helps().size(), 1u);
  EXPECT_EQ(driver.helps()[0].second, 300);
  EXPECT_EQ(std::filesystem::path(u8(driver.helps()[0].first)).filename(), "AppOprtH.hlp");
  driver.answer_box(fm::vbOK);
  driver.close(form());
  for (const auto& call : api.calls) EXPECT_EQ(call.find("HELP_QUIT"), std::string::npos);
  for (const auto& call : api.calls) EXPECT_EQ(call.find("Dummy"), std::string::npos);
  EXPECT_FALSE(walnu->customers.is_open());
}

// The start counts the live customers, reading every record: thousands damaged in place (a
// status that is neither, a line end lost where it stood) were a box each. One box names the
// first, and the file is read no further.
TEST_F(WalnuProgram, ThousandsOfRecordsDamagedInPlaceAreOneBoxAtTheStart) {
  constexpr size_t L = CustomerRecord::kLength;
  std::vector<Customer> customers;
  for (int n = 1; n <= 6000; ++n) {
    Customer k = kAoki;
    k.code = std::to_string(1000 + n).substr(0, 4);
    customers.push_back(k);
  }
  WriteCustomers(customers);
  std::string bytes = qx::testing::ReadBytes(folder / "WalnuCd.Fil");
  for (size_t n = 1; n <= 5000; ++n) {
    if (n % 2)
      bytes[(n - 1) * L] = 'X';
    else
      bytes.replace(n * L - 2, 2, "  ");
  }
  qx::testing::WriteBytes(folder / "WalnuCd.Fil", bytes);
  const size_t boxes = Prompts().size();
  driver.answer_box(fm::vbOK);
  Start();
  ASSERT_EQ(Prompts().size(), boxes + 1);
  EXPECT_NE(Prompts().back().find("WalnuCd.Fil は 1 番目のレコードから正しく読めません"),
            std::string::npos)
      << Prompts().back();
  EXPECT_EQ(qx::testing::ReadBytes(folder / "WalnuCd.Fil"), bytes);
}

// A byte lost or added shifts every later customer: one box at the start says so and that none
// can be added. The screen starts in append mode, where the code of a new customer is refused
// before the rest is typed; the stored customers are still shown, and append mode is refused
// from there with a box.
TEST_F(WalnuProgram, AShiftedFileIsOneBoxAtTheStartAndTakesNoNewCustomer) {
  constexpr int L = CustomerRecord::kLength;
  const struct {
    const char* name;
    void (*edit)(std::string&);
    int from;
  } cases[] = {
      {"lost", [](std::string& b) { b.erase(2 * L + 30, 1); }, 3},
      {"added", [](std::string& b) { b.insert(2 * L + 30, "x"); }, 3},
      {"lost in the last", [](std::string& b) { b.erase(5 * L - 10, 1); }, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Customer> customers;
    for (int n = 1; n <= 5; ++n) {
      Customer k = kAoki;
      k.code = "0" + std::to_string(n) + "00";
      customers.push_back(k);
    }
    WriteCustomers(customers);
    std::string bytes = qx::testing::ReadBytes(folder / "WalnuCd.Fil");
    c.edit(bytes);
    qx::testing::WriteBytes(folder / "WalnuCd.Fil", bytes);
    const size_t boxes = Prompts().size();
    driver.answer_box(fm::vbOK);  // the shift
    Start();
    ASSERT_EQ(Prompts().size(), boxes + 1);
    EXPECT_NE(Prompts().back().find("WalnuCd.Fil は " + std::to_string(c.from) +
                                    " 番目のレコードから正しく読めません"),
              std::string::npos)
        << Prompts().back();
    EXPECT_NE(Prompts().back().find("レコードの追加も書き換えも削除もできません"),
              std::string::npos)
        << Prompts().back();

    EnterHere(u"0900");
    EXPECT_EQ(focus_name(), "HD_WalnuCd");
    EXPECT_EQ(message(), "得意先ファイルが正しく読めないため、登録できません。");
    EXPECT_EQ(Prompts().size(), boxes + 1);

    EXPECT_EQ(qx::testing::ReadBytes(folder / "WalnuCd.Fil"), bytes);
    walnu.reset();

    // Over again: a stored customer is chosen and shown; append mode is refused from there.
    driver.answer_box(fm::vbOK);  // the shift
    Start();
    Choose(u"0100");
    EXPECT_EQ(text(u"HD_WalnuCd"), "0100");
    const int mode = pp().OperationMode;
    EXPECT_NE(mode, rt::kAppend);
    driver.answer_box(fm::vbOK);  // the refusal
    driver.key(fm::VK_F1);
    ASSERT_EQ(Prompts().size(), boxes + 3);
    EXPECT_NE(Prompts().back().find("WalnuCd.Fil は " + std::to_string(c.from) +
                                    " 番目のレコードから正しく読めないため、書き込みません"),
              std::string::npos)
        << Prompts().back();
    EXPECT_EQ(pp().OperationMode, mode);
    EXPECT_EQ(text(u"HD_WalnuCd"), "0100");
    EXPECT_EQ(qx::testing::ReadBytes(folder / "WalnuCd.Fil"), bytes);
    walnu.reset();
  }
}

}  // namespace
}  // namespace qx::customer::test
