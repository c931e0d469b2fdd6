#include "generator/analysis/write/generation.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "generator/analysis/analyse/analysis_driver.h"
#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "generator/analysis/write/smr_writer.h"
#include "platform/forms/forms.h"
#include "platform/winapi/shell.h"
#include "platform/winapi/winapi.h"

namespace qx::analysis {

using text::UCase;

namespace {

constexpr int kCritical = 16, kExclamation = 48;

using column_values::Text;

}  // namespace

ItemValue QXVB_Update(Tool& tool) {
  LetEventsRun();
  MainScreenPort& screen = tool.screen();
  // The screen's handlers do nothing from here on, also while the waits below serve events.
  screen.Ready(false);
  screen.DimToolButtons();
  // A refusal asks the developer to correct a row, a full disk to make room: the screen goes on as
  // it was, every edit kept.
  if (!RelationsHold(tool, tool) || !HeadTailArrayCheck(tool) || !SmrWrite(tool, tool)) {
    screen.ReleaseToolButtons();
    screen.Ready(true);
    return ItemValue(std::int16_t{0});
  }
  if (screen.CleanMode() == 0 || tool.MenuReplaced || tool.ProjectChanged)
    FormAnalyze(tool, u"MsgLess");
  FinishRun(tool, false);
  forms::End();
}

bool RelationsHold(RunLog& log, const FormInHand& form) {
  const std::vector<Row> rows = log.screen().Rows();
  // Set in the options dialog, the extended rows have no cell of the main screen to go to.
  if (const auto extended = ExtendedRowsRefusal(form, static_cast<int>(rows.size()))) {
    MsgReport(log, RefusalText(*extended, rows), kExclamation);
    return false;
  }
  const std::vector<Refusal> refusals = RelationRefusals(form, rows);
  if (refusals.empty()) return true;
  ustring text;
  for (const Refusal& r : refusals) text += RefusalText(r, rows) + u"\r\n";
  text += kCorrectTheRowsNote;
  MsgReport(log, text, kExclamation);
  log.screen().RefuseCell(refusals.front().line, static_cast<Column>(refusals.front().field));
  return false;
}

bool HeadTailArrayCheck(RunLog& log) {
  const std::vector<Row> rows = log.screen().Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ustring abbreviation = Text(rows[i][kObjAbbr]);
    if (abbreviation.empty()) continue;
    for (size_t j = i + 1; j < rows.size(); ++j) {
      const ustring other = Text(rows[j][kObjAbbr]);
      // Names differing only in case still give the same hook names.
      if (UCase(other) != UCase(abbreviation)) continue;
      const ustring prefix = Text(rows[i][kPrefix]), other_prefix = Text(rows[j][kPrefix]);
      const ustring report = UCase(prefix) == UCase(other_prefix)
                                 ? u"ヘッドまたはテールの項目をコントロール配列にすることは禁止です"
                                   u"ので、修正してください。\r\n(項目 " +
                                       other_prefix + u"_" + other + u" の名前)"
                                 : u"項目名（略称）が重なっています。(" + prefix + u"_" +
                                       abbreviation + u", " + other_prefix + u"_" + other + u")" +
                                       ustring(kMayNotCompileNote);
      MsgReport(log, report, kCritical);
      log.screen().RefuseCell(static_cast<int>(j), kObjAbbr);
      return false;
    }
  }
  return true;
}

bool QXVB_Close(RunLog& log) {
  // Each step is tried whatever the one before did; only the program's end goes on through.
  try {
    winapi::WinHelpA(log.Screen ? log.Screen->FormHwnd() : 0, u"Dummy", winapi::HELP_QUIT, 0);
  } catch (const std::exception&) {
  }
  try {
    LogWrite(log, AbortLine(log));
  } catch (const std::exception&) {
  }
  try {
    FinishRun(log, true);
  } catch (const std::exception&) {
  }
  return true;
}

}  // namespace qx::analysis
