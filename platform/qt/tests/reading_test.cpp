// The reading of committed text: the input method gives none, so the front end passes the last
// composition made only of kana, as the half-width katakana a reading holds, and the program asks
// for it as it would on Windows (ImmGetCompositionStringA with GCS_RESULTREADSTR).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/demo/demo_form.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"

namespace qx::qt {
namespace {

using namespace forms;

// One input-method event: a composition (pre-edit) or a commit.
struct Step {
  bool commit;
  const char16_t* text;
};
Step Compose(const char16_t* t) { return {false, t}; }
Step Commit(const char16_t* t) { return {true, t}; }

struct ReadingCase {
  const char* name;
  std::vector<Step> steps;
  const char16_t* reading;  // what the program reads at the last commit's Change
};
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

// The demo form with the focus in its name box, the reading asked for at every Change there.
class ReadingWindow : public ::testing::Test {
 protected:
  Session s;
  FrontEnd fe{s};
  demo::DemoForm& d = demo::build(s);
  QWidget* w = nullptr;
  std::optional<text::ustring> seen;  // the reading asked for at the name's last Change

  void SetUp() override {
    fe.clock([] { return std::int64_t{0}; });
    // The program's side, as a name item asks on Windows: the byte count, then the bytes.
    d.name->on_change = [this] {
      const long himc = winapi::ImmGetContext(d.name->hwnd());
      std::string bytes;
      const long n = winapi::ImmGetCompositionStringA(himc, winapi::GCS_RESULTREADSTR, bytes, 0);
      bytes.assign(static_cast<size_t>(n > 0 ? n : 0), ' ');
      if (n > 0) winapi::ImmGetCompositionStringA(himc, winapi::GCS_RESULTREADSTR, bytes, n);
      seen = text::from_cp932(bytes);
    };
    s.call([&] { d.form->Show(); });
    settle();
    w = fe.window(*d.form);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(
        w, Qt::LeftButton, Qt::NoModifier,
        QPoint(px(d.name->Left()) + 4, px(d.name->Top()) + menu_bar_height(*d.form) + 4));
    settle();
    ASSERT_EQ(s.ActiveControl(), d.name);
  }
  void settle() { test::settle(s, fe); }
  void Send(const Step& step) {
    const QString t = QString::fromUtf16(step.text);
    if (step.commit) {
      QInputMethodEvent e;
      e.setCommitString(t);
      QCoreApplication::sendEvent(w, &e);
    } else {
      QInputMethodEvent e(t, {{QInputMethodEvent::Cursor, static_cast<int>(t.size()), 1, {}}});
      QCoreApplication::sendEvent(w, &e);
    }
    settle();
  }
};

class CommitReading : public ReadingWindow, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(CommitReading, TheProgramReadsTheKanaTypedBeforeConversion) {
  for (const Step& step : GetParam().steps) Send(step);
  ASSERT_TRUE(seen.has_value()) << "the name saw no Change";
  EXPECT_EQ(text::to_utf8(*seen), text::to_utf8(GetParam().reading));
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, CommitReading,
    ::testing::Values(
        ReadingCase{"KanaThenKanjiThenCommit",
                    {Compose(u"やまだ"), Compose(u"山田"), Commit(u"山田")},
                    u"ﾔﾏﾀﾞ"},
        ReadingCase{"RomajiBeingTypedIsNotAReading",
                    {Compose(u"やまd"), Compose(u"やまだ"), Compose(u"山田"), Commit(u"山田")},
                    u"ﾔﾏﾀﾞ"},
        ReadingCase{"KatakanaTyped", {Compose(u"パーティー"), Commit(u"パーティー")}, u"ﾊﾟｰﾃｨｰ"},
        ReadingCase{"KanaCommittedAsTyped", {Compose(u"がっこう"), Commit(u"がっこう")}, u"ｶﾞｯｺｳ"},
        ReadingCase{
            "ACommitWithoutAKanaCompositionPassesNone", {Compose(u"山田"), Commit(u"山田")}, u""},
        ReadingCase{"AReadingServesOneCommitOnly",
                    {Compose(u"やまだ"), Commit(u"山田"), Commit(u"様")},
                    u""},
        ReadingCase{"ACompositionGivenUpLeavesNoReading",
                    {Compose(u"やまだ"), Compose(u""), Commit(u"山田")},
                    u""},
        ReadingCase{"DigitsAndLettersTypedAreSingleByteInTheReading",
                    {Compose(u"１"), Compose(u"１b"), Compose(u"１ば"), Compose(u"１ばん"),
                     Compose(u"１番"), Commit(u"１番")},
                    u"1ﾊﾞﾝ"},
        ReadingCase{"AnNWaitingForItsVowelIsConvertedAsN",
                    {Compose(u"１ば"), Compose(u"１ばｎ"), Compose(u"１番"), Commit(u"１番")},
                    u"1ﾊﾞﾝ"},
        ReadingCase{"KanaAndAnNConvertedReadTheNAsN",
                    {Compose(u"か"), Compose(u"かn"), Compose(u"感"), Commit(u"感")},
                    u"ｶﾝ"},
        ReadingCase{"KanaAndAnNCommittedAsTypedReadTheNAsN",
                    {Compose(u"みかn"), Commit(u"みかん")},
                    u"ﾐｶﾝ"},
        ReadingCase{"KanaTurnedIntoLatinKeepTheKanasReading",
                    {Compose(u"とよた"), Compose(u"toyota"), Commit(u"toyota")},
                    u"ﾄﾖﾀ"},
        ReadingCase{"KanaTurnedIntoFullWidthLatinKeepTheKanasReading",
                    {Compose(u"とよた"), Compose(u"ｔｏｙｏｔａ"), Commit(u"ｔｏｙｏｔａ")},
                    u"ﾄﾖﾀ"},
        ReadingCase{
            "LatinTypedAndKanaAfterItAreOneReading",
            {Compose(u"ABC"), Compose(u"ABCしょうじ"), Compose(u"ABC商事"), Commit(u"ABC商事")},
            u"ABCｼｮｳｼﾞ"},
        ReadingCase{"TextCommittedWithoutACompositionIsItsOwnReading", {Commit(u"かな")}, u"ｶﾅ"},
        ReadingCase{"AKanaWithoutACodeOfItsOwnIsReadAsItsTwin",
                    {Compose(u"ゔぁ"), Commit(u"ゔぁ")},
                    u"ｳﾞｧ"},
        ReadingCase{"AnNAfterALetterStaysALetter", {Compose(u"ｉｏｎ"), Commit(u"ｉｏｎ")}, u"ion"},
        ReadingCase{
            "LatinLettersCommittedAsTyped", {Compose(u"ＡＢＣ"), Commit(u"ＡＢＣ")}, u"ABC"},
        ReadingCase{"TheInputMethodsOwnRewriteStaysInTheReading",
                    {Compose(u"やま"), Compose(u"やま・"), Compose(u"やま・だ"), Compose(u"山田"),
                     Commit(u"山田")},
                    u"ﾔﾏ･ﾀﾞ"}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

// A half-width katakana box (IMEMode 6) takes the kana as typed, half-width, as the input method
// in that mode gives them, whatever it was left converting to.
TEST_F(ReadingWindow, AHalfWidthKatakanaBoxTakesTheKanaAsTyped) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char16_t* text;
  };
  const Case cases[] = {
      {"kana committed", {Compose(u"がっこう"), Commit(u"がっこう")}, u"ｶﾞｯｺｳ"},
      {"converted to kanji", {Compose(u"やまだ"), Compose(u"山田"), Commit(u"山田")}, u"ﾔﾏﾀﾞ"},
      {"with digits", {Compose(u"１ばん"), Compose(u"１番"), Commit(u"１番")}, u"1ﾊﾞﾝ"},
  };
  d.name->IMEMode(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.call([&] { d.name->Text(u""); });
    settle();
    for (const Step& step : c.steps) Send(step);
    EXPECT_EQ(text::to_utf8(d.name->Text()), text::to_utf8(c.text));
  }
}

}  // namespace
}  // namespace qx::qt
