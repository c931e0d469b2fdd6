#include "generator/analysis/tool/hand_back.h"

#include <algorithm>
#include <string>
#include <vector>

#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/forms/forms.h"
#include "platform/winapi/shell.h"
#include "platform/winapi/winapi.h"

namespace qx::analysis {

namespace {

constexpr int kExclamation = 48;
// Activations and key strings the hand-back gives the open-project dialog before it gives up.
constexpr int kDialogAttempts = 12;

void Pause(const RunLog& log, int ms) {
  if (log.Screen) log.Screen->Pause(ms);
}

// The development environment's titles, the first by the version digit of the tool.
std::vector<ustring> IdeTitles(const StartSettings& settings) {
  const char16_t digit = settings.VersionText.empty() ? u'\0' : settings.VersionText.front();
  ustring first = u"@Start32 - Microsoft Visual Basic";
  if (digit == u'5') first = u"Vb5Starter - Microsoft Visual Basic";
  if (digit == u'6') first = u"Vb6Starter - Microsoft Visual Basic";
  return {first, u"@Start16 - Microsoft Visual Basic", u"@Starter - Microsoft Visual Basic"};
}

// Activates the open-project dialog by one of its titles and sends it `keys`; answers the title
// that took them, "" when neither did.
ustring OpenDialogReach(ustring_view keys) {
  for (const ustring_view title : {ustring_view(u"ﾌﾟﾛｼﾞｪｸﾄを開く"), ustring_view(u"Open Project")})
    if (winapi::AppActivate(title) && winapi::SendKeys(keys)) return ustring(title);
  return {};
}

// Keys go only to a window just activated: after a failed activation they would reach whatever
// window happens to be in front.
bool SendTo(ustring_view title, ustring_view keys, bool wait = false, ustring* reason = nullptr) {
  return winapi::AppActivate(title) && winapi::SendKeys(keys, wait, reason);
}

void ReportNotActivated(RunLog& log, const ustring& mark) {
  MsgReport(log, u"Visual Basic をアクティベートできません(" + mark + u")。", kExclamation);
}

void ReportFailure(RunLog& log, const ustring& reason) {
  MsgReport(log,
            u"以下の問題があるため、Visual Basic をアクティベートできません。\r\n(" + reason + u")",
            kExclamation);
}

// Activates `title` and sends `keys`; a failure is reported as the hand-back's one warning.
bool SendOrReport(RunLog& log, ustring_view title, ustring_view keys, bool wait,
                  const ustring& mark) {
  if (!winapi::AppActivate(title)) {
    ReportNotActivated(log, mark);
    return false;
  }
  ustring reason;
  if (!winapi::SendKeys(keys, wait, &reason)) {
    ReportFailure(log, reason);
    return false;
  }
  return true;
}

// Types the path into the dialog in pieces of at most 12 characters, each ending before a "\"
// where one comes soon enough. Failures of the pieces are not reported.
void TypeInPieces(const ustring& dialog, ustring rest, ustring& mark) {
  int step = 3;
  while (!rest.empty()) {
    mark = DecimalText(++step);
    const size_t slash = rest.find(u'\\', 1);
    const size_t cut =
        slash != ustring::npos && slash <= 12 ? slash : std::min<size_t>(12, rest.size());
    SendTo(dialog, winapi::KeysLiteral(rest.substr(0, cut)));
    rest.erase(0, cut);
    LetEventsRun();
  }
}

}  // namespace

ustring IdeWindowFind(const RunLog& log) {
  for (const ustring& title : IdeTitles(log.Settings))
    if (winapi::AppActivate(title)) return title;
  return {};
}

void HandBackProject(RunLog& log) {
  ustring mark = u"1";
  Pause(log, 800);
  const ustring ide = IdeWindowFind(log);
  if (!SendOrReport(log, ide, u"%RE", true, mark)) return;
  Pause(log, 200);
  for (int attempt = 1;; ++attempt) {
    mark = u"2";
    SendTo(ide, u"%FO");
    Pause(log, 200);
    mark = u"3";
    if (IsWin95()) {
      const ustring dialog = OpenDialogReach(u"%I%N");
      if (!dialog.empty()) {
        mark = u"4";
        if (SendOrReport(log, dialog, u"%I%N" + winapi::KeysLiteral(log.Project.ProjectPath), false,
                         mark))
          Pause(log, 100);
        return;
      }
    } else {
      const ustring dialog = OpenDialogReach(u"%N");
      if (!dialog.empty()) {
        // No key confirms the dialog: the path stands in its file-name box for the developer.
        TypeInPieces(dialog, log.Project.ProjectPath, mark);
        Pause(log, 100);
        return;
      }
    }
    if (attempt == kDialogAttempts) {
      ReportNotActivated(log, mark);
      return;
    }
    winapi::AppActivate(ide);
    Pause(log, 100);
  }
}

}  // namespace qx::analysis
