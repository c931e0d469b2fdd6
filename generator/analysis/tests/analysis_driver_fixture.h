// The analysis driver's tests' fixture: a tool over the order project as a developer left it, its
// settings, the reports the form reader passes through, and what the log and the main screen got.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/analyse/analysis_driver.h"
#include "generator/analysis/tests/project_tool.h"
#include "platform/basic/date.h"

namespace qx::analysis::driver_test {

using qx::testing::Driver;
using testing::ProjectTool;
using testing::WriteProject;
using text::to_utf8;
using Lines = std::vector<std::string>;

inline constexpr ustring_view kOrder = u"C:\\main\\order\\ORDER.VBP";
inline const ustring kRule(80, u'-');
inline const ustring kStamp = u"2026年12月15日05:30";

inline ustring StartLine(ustring_view project) {
  return u"◎ " + ustring(project) + u" の構成要素の解析処理を開始します。" + kStamp;
}
inline ustring AbortLine(ustring_view project) {
  return u"● " + ustring(project) + u" に関する処理が中断されました。";
}
inline ustring Advice(ustring_view module, ustring_view middle) {
  return u"!0 総括表が表示されたら、今回は生成の指示をせずに終了させて、モジュール \r\n\"" +
         ustring(module) + u"\"" + ustring(middle) +
         u"\r\nこうしないと、ひな形生成されたモジュールへの手修正が消されてしまいます。";
}
inline ustring MissingTableQuestion(ustring_view table) {
  return u"総括表(SMR) " + ustring(table) +
         u" が、まだ作成されていないので、これから作成します。\r\n\r\n"
         u"「OK」をクリックすると、表示例を参考にご意向を推測の上、総括表に仮の値を設定いたします。"
         u"ただし、的外れの場合もありますから、仮の設定値のチェックをお願いいたします。\r\n\r\n"
         u"情報源となる表示例をまだ設定なさっていないときには､「ｷｬﾝｾﾙ」をクリックしてください。"
         u"そして、一つ前の開発段階に戻って、表示例の設定をなさるようにお願いいたします。";
}

// The form reader's own reports about the order form (its tests pin them); the analysis passes
// them through unchanged.
inline const ustring kOrderFormReports =
    u"X0 オブジェクト HD_Pay がフレームに含まれていません。\r\n"
    u"X0 オブジェクト HD_Pay がフレームに含まれていません。\r\n"
    u"!0 コントロール BD_List に関する CP.LineCount の拡張複数選択サポートはありません。\r\n"
    u"!0 データ項目 ab のコントロール略称の長さを３文字以上にしてください。\r\n"
    u"このデータ項目は存在しないものとして以下の処理を続けます。\r\n"
    u"!0 コントロール LB_Wrong は、ラベルでないので LB_ "
    u"というプレフィックスをつけることができません。\r\n"
    u"!0 コントロール SM_Wrong は、メニューでないので SM_ "
    u"というプレフィックスをつけることができません。\r\n"
    u"*0 コントロール HV_Virtual には、HV_ という ZORNIKA "
    u"のプレフィックスをつけることができません。\r\n"
    u"*0 コントロール FM_Pic のプロパティ TabStop を False にすることをお勧めいたします。\r\n"
    u"*0 コントロール PICTUREBOX の名前 Picture1 には、FM_ "
    u"というプレフィックスをつけることをお勧めいたします。\r\n";
// Boxed of those (information is only logged).
inline constexpr int kOrderFormBoxes = 6;
// The order form's summary table lists one item of the form's 29.
inline const ustring kOrderTableReport =
    u"!0 ﾌｫｰﾑ系ﾓｼﾞｭｰﾙの中のオブジェクトと総括表(Smr)のオブジェクトの個数が不一致です。\r\n\r\n"
    u"オブジェクトが追加されている場合には、追加分に対して表示例を参考にご意向を推測の上、総括表に"
    u"仮の値を設定いたします。"
    u"ただし、的外れの場合もありますから、総括表の仮の設定値のチェックをお願いいたします。\r\n";
inline const ustring kModelNotice =
    u"*0 Kv_Model.bas はモデルモジュールですので、モジュール名を変更してください。\r\n";

struct AnalysisDriverTest : ::testing::Test, ProjectTool {
  std::optional<std::filesystem::path> shown_log;

  AnalysisDriverTest() {
    tool.ProgramFolder = u"C:\\prog";
    WriteSettings("");
    basic::SetClockForTest(basic::make_date(2026, 12, 15, 5, 30, 41));
    screen.ready = true;
    tool.ShowLog = [this](const std::filesystem::path& log) { shown_log = log; };
  }
  ~AnalysisDriverTest() override { basic::SetClockForTest(std::nullopt); }

  void WriteSettings(const std::string& keys) {
    WriteProject(dir / "prog", {{"ZORNIKA.INI", "[ZORNIKA]\n" + keys}});
  }
  // The order project as a developer left it one morning: its first module lacks Option
  // Explicit, its model module has a routine of its own.
  void WriteOrderProject() {
    Write("main");
    WriteProject(
        dir / "main",
        {{"common/QXCOMMON.BAS", "Attribute VB_Name = \"QXCOMMON\"\nPublic Sub Beep2()\nEnd Sub\n"},
         {"order/Kv_Model.bas",
          "Attribute VB_Name = \"Kv_Model\"\nOption Explicit\n"
          "Public Function TaxOf(ByVal v As Long) As Long\nEnd Function\n"}});
  }
  void Command(const ustring& command) {
    driver.run([&] { forms::App().Command = command; });
  }
  // The select command's analysis of a newly chosen project.
  void Analyse(ustring_view project) {
    driver.run([&] {
      ProjectAnalyze(tool, u"0", ustring(project));
      FormAnalyze(tool, u"Msg");
    });
  }
  // OK to the next `count` boxes.
  void AnswerBoxes(int count) {
    for (int i = 0; i < count; ++i) driver.answer_box(forms::vbOK);
  }
  // The message-area texts in the order shown.
  Lines Messages() const {
    Lines out;
    for (const std::string& c : screen.calls)
      if (c.starts_with("Message ") && c != "Message cleared") out.push_back(c.substr(8));
    return out;
  }
  std::string LastReady() const {
    for (auto it = screen.calls.rbegin(); it != screen.calls.rend(); ++it)
      if (it->starts_with("Ready ")) return *it;
    return "";
  }
  int FileDialogs() const {
    int n = 0;
    for (const std::string& c : screen.calls) n += c.starts_with("ChooseFile ");
    return n;
  }
};

}  // namespace qx::analysis::driver_test
