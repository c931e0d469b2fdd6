/*
 * Drives the runtime's message routines on a small screen and checks what reaches the user: box
 * text, style and title, beeps, and the text and colour of the message line. Each call runs inside
 * the test driver, which is handed the answer to a box beforehand and records the boxes that came.
 * Tables of keys feed the parameterised tests, while single tests cover texts built from screen
 * state, a program's own message module, clearing by colour, and the system error that ends the
 * program. Global tables such as ScreenObjects connect a screen to its message line through the
 * screen's slot number.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/tests/fixture.h"

namespace qx::runtime::test {
namespace {

using qx::forms::vbCancel;
using qx::forms::vbOK;

// A screen with its message line registered in both message slots, as every screen does.
class Messages : public RuntimeTest {
 protected:
  // The body runs after form and line below are built, so it can use both. Registration comes
  // before the two table writes because they are indexed by the slot number held in the screen
  // block.
  Messages() {
    form.Show();
    QX_Register(screen, 1, u"KOBIX.FRM", u"FR_ビデオ貸出業務");
    ScreenObjects.Message[static_cast<size_t>(screen.ScreenSlot)] = &line;
    ScreenObjects.Message2[static_cast<size_t>(screen.ScreenSlot)] = &line;
  }
  // Asks the message, answering its box with `answer`; no answer: no box may come.
  bool Ask(std::u16string_view key, std::optional<int> answer = vbOK) {
    // The answer has to be queued before the run, since the box is answered while QX_Message is
    // still executing. Comparing the box count before and after catches both a missing box and an
    // unexpected one, so callers passing nullopt need no check of their own.
    bool result = false;
    const size_t boxes = driver.boxes().size();
    if (answer) driver.answer_box(*answer);
    driver.run([&] { result = QX_Message(screen, key); });
    EXPECT_EQ(driver.boxes().size(), boxes + (answer ? 1 : 0));
    return result;
  }

  // Must stay declared before line, whose initialiser adds the label to this form; members are
  // built in declaration order.
  qx::forms::Form& form = session.create_form(u"FR_ビデオ貸出業務");
  qx::forms::Label& line = form.add<qx::forms::Label>(u"TX_Message");
  ScreenBlock screen;
};

// One standard message and what it must do. With confirm set, Cancel makes QX_Message return true,
// which tells the caller to stop; without it the result is false whatever the answer.
struct Row {
  const char16_t* key;  // as the caller writes it
  int style;            // 0: shown in the message area
  const char* text;
  bool confirm;
  bool beep = false;
};
// GoogleTest finds this by argument lookup and prints the key in failure output instead of the raw
// bytes of the row.
void PrintTo(const Row& r, std::ostream* os) { *os << u8(r.key); }

// Keys double as test names below, so each must be unique and made of letters, digits or
// underscores. Rows that ask for confirmation have an odd style, while plain notices have 48, or 0
// when no box comes. A beep is independent of the box: CompleteC beeps with one, HeadCompleteC
// without.
const Row kRows[] = {
    {u"Append", 65, "伝票を発行します。", true},
    {u"AppendC", 65, "データエントリに移行します。", true},
    {u"Cancel", 65, "開始画面の復元をすると、インプット途中のデータが捨てられます。", true},
    {u"ClearDe", 48,
     "ボディ部に挿入されている初期化された明細行を削除してから、この操作を行ってください。", false},
    {u"CompleteC", 48,
     "インプットの必要な項目が残っています。\r\nまたは、エラーの項目かインプット途中の項目が残って"
     "います。"
     "\r\nインプットを完結させてください。",
     false, true},
    {u"CopyDe", 48, "コピーすべき前行のデータが存在しません。", false},
    {u"CopyItem", 48, "コピーすべき前行のデータが存在しません。", false},
    {u"Current", 48, "データが存在しません。", false},
    {u"Cursor", 48,
     "この上に空白の明細行があるので、ここにデータをインプットすることはできません。\r\n"
     "カーソルを元の位置に戻します。",
     false},
    {u"DeleteCm", 65, "伝票を削除します。", true},
    {u"EndCk", 17, "終了すると、インプット途中のデータが有効になりません。", true},
    {u"EndCm", 49, "終了します。", true},
    {u"FirstC", 65, "先頭のレコードに移ります。", true},
    {u"FirstCm", 48, "データが存在しません。", false},
    {u"Hardcopy", 65, "画面のハードコピーを印刷します。", true},
    {u"HeadCompleteC", 0, "ヘッド部のインプットを完結させてください。", false, true},
    {u"InActiveDe", 48,
     "ここにデータをインプットすることはできません。\r\n"
     "矢印キー、またはマウス、シフト + Tab キーでカーソルを上に移動してください。",
     false},
    {u"Indicate", 65,
     "表示モードに変更してよいですか？ "
     "(インプット途中のデータがあればそれは捨てられてしまいます。)",
     true},
    {u"InsertDe", 48, "ボディ部に余裕がないために、この操作はできません。", false},
    {u"LastC", 65, "最終のレコードに移ります。", true},
    {u"LastCm", 48, "データが存在しません。", false},
    {u"NextC", 65, "次のレコードに移ります。", true},
    {u"NextCm", 48, "この後ろにデータはありません。", false},
    {u"OutputOnly", 48,
     "この項目は出力専用ですから、データをインプットすることはできません。\r\n"
     "矢印キー、またはマウス、Tab キーでカーソルを移動してください。",
     false},
    {u"PreCheck1", 0, "この項目にはインプットが必要です。", false},
    {u"PreCheck2", 0, "この項目には左端から右端まで文字をインプットしてください。", false},
    {u"PrevC", 65, "一つ前のレコードに移ります。", true},
    {u"PrevCm", 48, "この前にデータはありません。", false},
    {u"RelCheck", 48, "この項目より先にデータエラーの項目を修正してください。", false},
    {u"selectcm", 65,
     "選択モードに変更してよいですか？ "
     "(インプット途中のデータがあればそれは捨てられてしまいます。)",
     true},
    {u"Update", 65, "伝票を更新します。", true},
    {u"Update2", 33, "何もインプットされていませんが、伝票を更新しますか？", true},
    {u"UpdateC", 65,
     "更新モードに変更してよいですか？ "
     "(インプット途中のデータがあればそれは捨てられてしまいます。)",
     true},
};

class StdMessageKeys : public Messages, public ::testing::WithParamInterface<Row> {};

TEST_P(StdMessageKeys, ShowTheirTextAndAnswer) {
  const Row& r = GetParam();
  // Both answers are tried on each key, so a notice is also shown to ignore Cancel. A row with
  // style 0 gets no answer and simply runs the same way twice.
  for (int answer : {vbOK, vbCancel}) {
    SCOPED_TRACE(answer);
    const size_t boxes = driver.boxes().size();
    // Resets the beep count for this pass but not the recorded boxes: on the second pass the count
    // starts at 1 and must reach 2.
    driver.clear_log();
    // Set to the opposite of what is expected, so the check below proves that the message itself
    // reset the flag.
    screen.SlistBack = true;
    line.Caption(u"");
    const bool result = Ask(r.key, r.style ? std::optional<int>(answer) : std::nullopt);

    EXPECT_FALSE(screen.SlistBack);
    EXPECT_EQ(driver.beeps(), r.beep ? 1 : 0);
    if (r.style == 0) {
      EXPECT_EQ(u8(line.Caption()), std::string(" ") + r.text);
      EXPECT_EQ(line.ForeColor(), 255);
      EXPECT_FALSE(result);
      // No box came on this pass, so the box checks below would have nothing to look at.
      continue;
    }
    // ASSERT leaves the test here on a mismatch, which keeps back() from being called on an empty
    // list.
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    const auto& box = driver.boxes().back().box;
    EXPECT_EQ(u8(box.prompt), r.text);
    EXPECT_EQ(box.style, r.style);
    EXPECT_EQ(u8(box.title), "レンタルビデオ");
    // For Append, OK gives false and Cancel gives true; for Current, both give false.
    EXPECT_EQ(result, r.confirm && answer != vbOK);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, StdMessageKeys, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return u8(info.param.key); });

TEST_F(Messages, CancelSendsTheFocusOnABounce) {
  // The key is written in capitals although the table has Cancel: keys match without regard to
  // case.
  Ask(u"CANCEL");
  EXPECT_EQ(screen.FocusBounce, 1);
}

TEST_F(Messages, TextsWithTheScreensState) {
  // The count is set into the middle of the text, so 3 must appear there as a plain digit.
  screen.ErrorCount = 3;
  Ask(u"Recalc");
  EXPECT_EQ(u8(driver.boxes().back().box.prompt),
            "ヘッド部分またはテール部分の項目が変更されました。\r\n"
            "これに伴い、ボディ部分の項目を調べたところ 3 個のエラー (または未完) "
            "の項目が検出されました。\r\n"
            "カーソルをエラー (または未完) の項目に移動してインプットを完結させてください。");
  EXPECT_EQ(driver.boxes().back().box.style, 48);

  screen.Caption = u"レンタルビデオ";
  Ask(u"QueryUnload");
  EXPECT_EQ(
      u8(driver.boxes().back().box.prompt),
      "レンタルビデオが起動されています。\r\nこれを終了してから Windows を終了してください。");
  EXPECT_EQ(driver.boxes().back().box.style, 48);

  // The error text is a global, not part of the screen, and appears in parentheses at the end of
  // the message.
  QX_ErrText = u"プリンタが見つかりません";
  EXPECT_FALSE(Ask(u"HardcopyError", vbOK));
  EXPECT_EQ(u8(driver.boxes().back().box.prompt),
            "印刷の準備がなされていません。(プリンタが見つかりません)");
  EXPECT_EQ(driver.boxes().back().box.style, 16);
}

// A key together with the screen state that suppresses its question. The setters capture nothing,
// which is what lets the lambdas below convert to plain function pointers.
struct Silenced {
  const char16_t* key;
  void (*set)(ScreenBlock&);
};
void PrintTo(const Silenced& s, std::ostream* os) { *os << u8(s.key); }

class SilencedKeys : public Messages, public ::testing::WithParamInterface<Silenced> {};

TEST_P(SilencedKeys, AnswerGoOnWithoutABox) {
  GetParam().set(screen);
  // False is the same result as pressing OK, so the caller carries on as if the user had agreed.
  EXPECT_FALSE(Ask(GetParam().key, std::nullopt));
}

const Silenced kSilenced[] = {
    {u"Append", [](ScreenBlock& s) { s.NoExecQuery = true; }},
    {u"UPDATE", [](ScreenBlock& s) { s.NoExecQuery = true; }},
    {u"EndCk", [](ScreenBlock& s) { s.EndReason = 11; }},
    {u"EndCm", [](ScreenBlock& s) { s.EndReason = 11; }},
    {u"SelectE", [](ScreenBlock&) {}},
};

INSTANTIATE_TEST_SUITE_P(Keys, SilencedKeys, ::testing::ValuesIn(kSilenced),
                         [](const auto& info) { return u8(info.param.key); });

TEST_F(Messages, TheShortcutsHoldOnlyForTheirOwnKeys) {
  // Each shortcut is tried on a key it must not affect. NoExecQuery leaves Update2 and EndCm
  // asking, and EndReason silences EndCk at 11 but not at 1. Cancel returning true proves that the
  // question was really put.
  screen.NoExecQuery = true;
  EXPECT_TRUE(Ask(u"Update2", vbCancel));
  EXPECT_TRUE(Ask(u"EndCm", vbCancel));
  screen.NoExecQuery = false;
  screen.EndReason = 1;
  EXPECT_TRUE(Ask(u"EndCk", vbCancel));
  EXPECT_TRUE(Ask(u"Append", vbCancel));
}

TEST_F(Messages, AnUnknownKeyNamesItAsTheCallerWroteIt) {
  // Cancel still gives false, because this box is a notice to the developer and not a question.
  EXPECT_FALSE(Ask(u"NoSuchKey", vbCancel));
  EXPECT_EQ(u8(driver.boxes().back().box.prompt),
            "アプリケーション開発時に実施したメッセージの変更に問題があります。\r\n"
            "メッセージコード（NoSuchKey）の受け口のプログラムがありません。");
  EXPECT_EQ(driver.boxes().back().box.style, 48);
}

TEST_F(Messages, AProgramsOwnModuleAnswersFirst) {
  std::vector<std::u16string> asked;
  // The module sees the key first and decides the result: true for Current without a box, anything
  // else handed on to the standard list. Two entries in asked show that handing on does not call
  // the module again.
  QX_SetMessageModule({.Message = [&](ScreenBlock& s, std::u16string_view key) {
    asked.emplace_back(key);
    if (key == u"Current") return true;
    return QX_StdMessage(s, key);
  }});
  EXPECT_TRUE(Ask(u"Current", std::nullopt));
  EXPECT_FALSE(Ask(u"CurrentC"));  // falls back to the standard list's developer message
  EXPECT_EQ(asked.size(), 2u);
}

// ---- message area ----

TEST_F(Messages, ShowMsgPutsABlankBeforeTheText) {
  driver.run([&] { QX_ShowMsg(screen, u"伝票番号 12 を発行しました。", 0xFF0000); });
  EXPECT_EQ(u8(line.Caption()), " 伝票番号 12 を発行しました。");
  EXPECT_EQ(line.ForeColor(), 0xFF0000);
}

TEST_F(Messages, ASeparateSecondLineTakesTheSecondValue) {
  auto& second = form.add<qx::forms::TextBox>(u"TX_Message2");
  // Replaces the label that the fixture put in the second slot, so the two lines can now differ.
  ScreenObjects.Message2[static_cast<size_t>(screen.ScreenSlot)] = &second;
  driver.run([&] { QX_ShowMsg(screen, u"誤り", 255, ItemValue(std::int16_t{42})); });
  EXPECT_EQ(u8(second.Text()), "42");
  EXPECT_EQ(second.ForeColor(), 255);
  EXPECT_EQ(u8(line.Caption()), " 誤り");

  // Leaving out the value empties the second line, so the 42 from the previous message does not
  // linger.
  driver.run([&] { QX_ShowMsg(screen, u"次", 0); });
  EXPECT_EQ(u8(second.Text()), "");

  driver.run([&] { QX_ShowMsg(screen, u"次", 0, ItemValue::null()); });
  EXPECT_EQ(u8(second.Text()), "");
}

// A message is cleared when the given colour equals the one it was shown in; -1 clears it whatever
// its colour. Thus 255 leaves a message shown in 0 standing.
struct Clear {
  Color shown, clear_with;
  bool cleared;
};
void PrintTo(const Clear& c, std::ostream* os) {
  *os << "shown " << c.shown << ", cleared with " << c.clear_with;
}

class ClearMsg : public Messages, public ::testing::WithParamInterface<Clear> {};

TEST_P(ClearMsg, ClearsOnlyItsOwnColour) {
  driver.run([&] {
    QX_ShowMsg(screen, u"表示", GetParam().shown);
    QX_ClearMsg(screen, GetParam().clear_with);
  });
  EXPECT_EQ(u8(line.Caption()), GetParam().cleared ? "" : " 表示");
}

INSTANTIATE_TEST_SUITE_P(Colours, ClearMsg,
                         ::testing::Values(Clear{255, 255, true}, Clear{0, 255, false},
                                           Clear{0, -1, true}, Clear{0xFF0000, 0xFF0000, true}),
                         [](const auto& info) {
                           // Test names cannot contain a minus sign, so -1 is spelled out, as in
                           // Shown0ClearedWithMinus1.
                           const auto colour = [](Color c) {
                             return c < 0 ? "Minus" + std::to_string(-c) : std::to_string(c);
                           };
                           return "Shown" + colour(info.param.shown) + "ClearedWith" +
                                  colour(info.param.clear_with);
                         });

TEST_F(Messages, MessagesOfAScreenWithoutAMessageLineGoNowhere) {
  driver.run([&] { QX_ShowMsg(screen, u"前", 0); });
  // A second screen, registered but given no message line, while the first screen's line still
  // shows text that must survive.
  ScreenBlock s;
  QX_Register(s, 0, u"X.FRM", u"FR_X");
  driver.clear_log();
  driver.run([&] {
    QX_ShowMsg(s, u"誤り", 255);
    QX_ClearMsg(s, -1);
  });
  // Not another screen's line, no box, and the program goes on.
  EXPECT_EQ(u8(line.Caption()), " 前");
  EXPECT_EQ(line.ForeColor(), 0);
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_TRUE(driver.log().empty());
  EXPECT_FALSE(driver.ended());
}

TEST_F(RuntimeTest, ASystemErrorEndsTheProgramEvenWhenTheModulesStopReturns) {
  int stops = 0;
  QX_SetMessageModule({.Stop = [&] { ++stops; }});
  bool went_on = false;
  Run(
      [&] {
        // The module's Stop is called once and returns, yet control must not come back to the line
        // after this call.
        QX_SysError(u"QX_Px のパラメタに", 170);
        went_on = true;
      },
      {vbCancel});
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(driver.ended());
}

TEST_F(RuntimeTest, MsgBoxWithoutATitleCarriesTheProgramsTitle) {
  int answer = 0;
  Run([&] { answer = QX_MsgBox(u"再生成が必要です。", 16); }, {vbOK});
  EXPECT_EQ(answer, vbOK);
  EXPECT_EQ(u8(driver.boxes()[0].box.title), "KOBIX");
  // A title given by the caller wins over the program's own. Boxes accumulate over both runs,
  // hence index 1 below.
  Run([&] { answer = QX_MsgBox(u"再生成が必要です。", 16, u"ZORNIKA"); }, {vbOK});
  EXPECT_EQ(u8(driver.boxes()[1].box.title), "ZORNIKA");
}

}  // namespace
}  // namespace qx::runtime::test
