/*
 * Takes a program copy from its lock to a dressed main window. TakeToolLock comes first and also
 * reads the settings; QXVB_BeginPrg then relies on them for the captions, the edition and the
 * start-up panel. The edition code decides in several places what is shown, with hhh going without
 * the panel and the select command.
 */
#include "generator/screens/startup.h"

#include <cmath>

#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/run/run_make.h"
#include "generator/analysis/run/start_up.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
using basic::ItemValue;
using text::ustring;

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// An exact comparison: case matters.
bool Edition(const analysis::Tool& tool, std::u16string_view code) { return tool.Edition == code; }

// Half-way between the two sizes, rounded to whole twips as the Basic assignment rounds.
int Centred(int screen, int form) {
  // Dividing by 2.0 keeps the half, and nearbyint in its default mode rounds it to the even
  // neighbour, as Basic does: a difference of 3015 gives 1507.5 and so 1508, while 1505 gives
  // 752.5 and so 752. A form larger than the screen gets a negative position.
  return static_cast<int>(std::nearbyint((screen - form) / 2.0));
}

}  // namespace

ustring SecondCopyText(const analysis::Tool& tool) {
  return tool.ProductName + u" は、既に起動されています。" + ustring(kLineBreak) +
         u"重複して起動することはできません。";
}

bool TakeToolLock(analysis::Tool& tool, winapi::InstanceLock& lock,
                  const std::filesystem::path& program_folder) {
  // The lock comes before anything that writes: the log of a running copy must stay as it is.
  ustring no_lock;
  const bool first = lock.Take(program_folder, analysis::kToolLockName, &no_lock);
  // Must come before the message box, which takes its text and title from the tool.
  analysis::ReadToolSettings(tool, program_folder);
  if (!first)
    runtime::QX_MsgBox(no_lock.empty() ? SecondCopyText(tool) : no_lock, fm::vbCritical,
                       tool.ProductTitle);
  return first;
}

ItemValue QXVB_BeginPrg(analysis::Tool& tool, MainForm& main) {
  // Lines count from 0, so -1 stands for no line.
  tool.DragLine = -1;
  fm::Form& form = main.form;
  form.Caption(tool.WindowCaption);

  if (Edition(tool, u"vvv")) {
    main.BodyC->Caption(u"    明細");
    main.HD_DenbunC->Visible(true);
  } else {
    main.BodyC->Caption(u"明細行数");
    main.HD_DenbunC->Visible(false);
  }
  const bool hhh = Edition(tool, u"hhh");
  if (hhh) {
    main.Prefix->Caption(u"PF");
    main.CS_TypeNm->Caption(u"項目型");
  }

  form.Top(Centred(fm::ScreenHeightTwips(), form.Height()));
  form.Left(Centred(fm::ScreenWidthTwips(), form.Width()));

  StartMsgShow(tool, main);

  // StartMsgShow has filled and sized the panel without showing it in this edition; here it is
  // hidden outright and the labels are raised.
  if (hhh) {
    main.TX_StartMsg->Visible(false);
    for (fm::Control* c : form.controls()) {
      if (c->kind() != fm::Kind::Label) continue;
      c->Visible(true);
      c->ZOrder(0);
    }
    main.CM_SelectCm->Visible(false);
    main.Bar33->Visible(false);
    main.MN_SelectCm->Visible(false);
  }

  analysis::OtrListDialog(tool);
  return ItemValue::empty();
}

void StartMsgShow(const analysis::Tool& tool, MainForm& main) {
  fm::TextBox& panel = *main.TX_StartMsg;
  panel.Text(ustring(kLineBreak) + u"  " + tool.VersionLine);
  panel.Top(0);
  // With its top at 0, the panel ends exactly where FM_Panel3D1 begins.
  panel.Height(main.FM_Panel3D1->Top());
  // Basic colours keep blue in the high byte and red in the low one, so this is half blue and half
  // green: teal.
  panel.BackColor(0x808000);
  // Returns only after text and size are set, and leaves the panel's visibility as it was.
  if (Edition(tool, u"hhh")) return;
  panel.ZOrder(0);
  panel.Visible(true);
}

ItemValue VerInf_GetEvent(const analysis::Tool& tool) {
  runtime::QX_MsgBox(tool.VersionLine + u"   ﾗｲﾌﾞﾗﾘ: " + text::UCase(tool.LibVariant),
                     fm::vbInformation, tool.ProductTitle);
  return ItemValue::empty();
}

}  // namespace qx::tool_screens
