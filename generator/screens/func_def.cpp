/*
 * Runs the modal dialog that assigns an event name to each function key. Opening it fills the
 * lines from tool_.FuncKeyTable; typing, a pick from the list and the import from the key file
 * then change only the lines on the screen. OkBtn_GetEvent carries them back to the table once the
 * checks are passed, while OnExit leaves the table as it was. The main screen enters through
 * FuncDef_GetEvent, which waits in Show until one of those two hides the form, then unloads it.
 */
#include "generator/screens/func_def.h"

#include <cstdint>
#include <string>

#include "generator/analysis/tool/helpers.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/values.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/execute.h"
#include "screen/handlers.h"
#include "screen/routing.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;
using std::u16string;

namespace {

constexpr int kWarnStyle = fm::vbOKOnly + fm::vbExclamation;  // 48
// The width of an event name on a row: the table keeps each entry blank-padded to it.
constexpr size_t kEventNameWidth = 8;

struct ListName {
  std::u16string_view name;
  std::u16string_view edition;  // empty: every edition
};

// EventNameList keeps this order. No name may exceed kEventNameWidth, because OkBtn_GetEvent pads
// short names but never cuts long ones.
constexpr ListName kEventNames[] = {
    {u"AppendC", u""},     {u"Cancel", u""},     {u"ClearDe", u""},     {u"ClearItm", u""},
    {u"Copy", u""},        {u"CopyDe", u""},     {u"CopyItem", u"dwf"}, {u"Cut", u""},
    {u"DeleteCm", u""},    {u"DeleteDe", u""},   {u"DeleteDR", u"hhh"}, {u"EndCm", u""},
    {u"EndEof", u"dwf"},   {u"Execute", u""},    {u"Exit", u"hhh"},     {u"First", u""},
    {u"Hardcopy", u""},    {u"Help", u""},       {u"Indicate", u""},    {u"InsertDe", u""},
    {u"Last", u""},        {u"Master", u""},     {u"NextCm", u""},      {u"NextItem", u""},
    {u"NextLine", u"dwf"}, {u"Paste", u""},      {u"Prev", u""},        {u"PrevItem", u""},
    {u"PrevLine", u"dwf"}, {u"PullMn-", u"hhh"}, {u"RelInf", u""},      {u"SearchCm", u""},
    {u"SelectCm", u""},    {u"SList", u""},      {u"UndoDe", u""},      {u"UndoItem", u""},
    {u"UpdateC", u""},
};

u16string Decimal(long n) { return text::from_utf8(std::to_string(n)); }

// The text an item value stands for, without its trailing blanks.
u16string Bare(const ItemValue& v) {
  // Null and empty both become empty text, which OkBtn_GetEvent then stores as "-".
  if (v.is_null() || v.is_empty()) return u"";
  return text::RTrim(basic::CStr(v));
}

}  // namespace

// The edition is compared exactly, case included: "dwf" adds CopyItem, EndEof, NextLine and
// PrevLine to the common names, and an unknown edition gets the common names alone.
std::vector<u16string> EventNameList(std::u16string_view edition) {
  std::vector<u16string> names;
  for (const ListName& n : kEventNames)
    if (n.edition.empty() || n.edition == edition) names.emplace_back(n.name);
  return names;
}

u16string FuncKeyName(int line) {
  return line < 12 ? u"F" + Decimal(line + 1) : u"SF" + Decimal(line - 11);
}

// Answers 0 for an accepted name and 1 for a refused one. A missing name is accepted and rewritten
// in place to "-", the mark for a key without an event, so callers must go on with the changed
// value. Otherwise a name needs at least three characters, an ASCII letter first and no hyphen:
// "Cut" passes, "Go" and "1st" do not.
int EventNameCheck(ItemValue& value) {
  if (value.is_null() || value.is_empty() || basic::CStr(value).empty()) {
    value = ItemValue(u16string(u"-"));
    return 0;
  }
  const u16string v = basic::CStr(value);
  if (v == u"-") return 0;
  const char16_t first = v[0];
  // Only a to z are folded ('e', 101, becomes 'E', 69). Kana and full-width letters stay as they
  // are, lie above 'Z' and are refused below.
  const char16_t upper = first >= u'a' && first <= u'z' ? static_cast<char16_t>(first - 32) : first;
  if ((first >= u'0' && first <= u'9') || v.find(u'-') != u16string::npos || upper < u'A' ||
      upper > u'Z' || v.size() < 3)
    return 1;
  return 0;
}

// ---- the screen ---------------------------------------------------------------------------------

FuncDefScreen::FuncDefScreen(fm::Session& session, analysis::Tool& tool, ScreenNotes& notes)
    : ui(session),
      screen(FuncDefScreenDef(), hooks, FuncDefBinding(ui)),
      tool_(tool),
      notes_(notes) {
  AddHooks();
  // WireHandlers has to follow WireForm, so that its own assignments are the ones left standing on
  // the controls both may set.
  sc::WireForm(screen);
  WireHandlers();
}

FuncDefScreen::~FuncDefScreen() {
  if (ui.form.loaded()) {
    // The program is ending with the screen open: no question, no hooks on the way out.
    ui.form.on_query_unload = nullptr;
    ui.form.on_unload = nullptr;
  }
}

void FuncDefScreen::Warn(std::u16string_view text) {
  rt::QX_MsgBox(text, kWarnStyle, kFuncDefTitle);
}

// Puts the item under the cursor through its check if its Status is still 1, since a command can
// arrive before the cursor has left the item. The outcome is not returned. With `rechecking` false
// the Rechecking flag is left as found, not cleared, and either way it is restored afterwards.
void FuncDefScreen::CheckTyped(bool rechecking) {
  rt::ScreenBlock& pp = screen.pp;
  if (pp.CurPos < 0 || pp.CurPos >= pp.ItemCount) return;
  rt::ItemDef& item = screen.items.at(static_cast<size_t>(pp.CurPos));
  if (item.Status != 1) return;
  const bool was = pp.Rechecking;
  if (rechecking) pp.Rechecking = true;
  sc::QX_CheckItem(screen, rt::QX_ItemValue(item), 6, -1);
  pp.Rechecking = was;
}

// ---- hooks ------------------------------------------------------------------------------------

void FuncDefScreen::AddHooks() {
  using sc::FormEvent;
  using sc::ItemEvent;
  hooks.on(FormEvent::BeginPrg, [this](sc::FormCall&) {
    ui.EventNam->Height(3660);
    ui.EventNam->Clear();
    for (const u16string& name : EventNameList(tool_.Edition)) ui.EventNam->AddItem(name);
    // The F8 command put up the hourglass.
    ui.form.session().MousePointer(fm::vbDefault);
    return ItemValue(true);
  });
  // Ready opens the dialog to input: the menu handlers, OnExit and OnListPick do nothing before it
  // is set. The answer is false whatever tool_.BatchMode says.
  hooks.on(FormEvent::Batch, [](sc::FormCall& call) {
    call.pp.Ready = true;
    return ItemValue(false);
  });
  hooks.on(FormEvent::Current, [this](sc::FormCall& call) {
    for (int n = 0; n < kFuncKeyLines; ++n)
      sc::Set_(screen, kEventNmItem, n, tool_.FuncKeyTable[static_cast<size_t>(n)]);
    // Each line is its key's: a name cleared leaves no blank line to be removed, which would
    // move every key's name below it up by one key.
    call.pp.LineFloor = kFuncKeyLines;
    return ItemValue(static_cast<std::int16_t>(kFuncKeyLines));
  });
  // Current has already supplied all kFuncKeyLines lines, so Last and Next have no rows to add.
  hooks.on(FormEvent::Last, [](sc::FormCall&) { return ItemValue(); });
  hooks.on(FormEvent::Next, [](sc::FormCall&) { return ItemValue(); });
  hooks.on(FormEvent::Close, [](sc::FormCall&) { return ItemValue(std::int16_t{1}); });
  hooks.on(FormEvent::ErrorMsg, [this](sc::FormCall& call) {
    const long code = basic::CLng(call.code);
    fm::Beep();
    Warn(code == 1 ? u16string(kEventNameError)
                   : u"システムエラー。登録されていないメッセージ " + Decimal(code));
    return ItemValue(true);
  });
  hooks.on(kEventNmItem, ItemEvent::InitVal, [](sc::ItemCall&) { return ItemValue(u16string()); });
  hooks.on(kFuncNumItem, ItemEvent::InitVal,
           [](sc::ItemCall& call) { return ItemValue(FuncKeyName(call.line)); });
  // EventNameCheck gets call.value itself, not a copy, so the "-" it puts in for a missing name
  // lands in the call.
  hooks.on(kEventNmItem, ItemEvent::Check, [](sc::ItemCall& call) {
    return ItemValue(static_cast<std::int16_t>(EventNameCheck(call.value)));
  });
  hooks.on_command(u"OkBtn", [this](sc::FormCall&) { return OkBtn_GetEvent(); });
  hooks.on_command(u"SetVal", [this](sc::FormCall&) { return SetVal_GetEvent(); });
  hooks.on_command(u"DeFTitle", [this](sc::FormCall&) { return DeFTitle_GetEvent(); });
  // The reset asks as the main screen's does: the next cursor run there passes the head counts.
  hooks.on_command(u"Cancel", [this](sc::FormCall&) {
    tool_.SelectionFlag = true;
    return ItemValue(true);
  });
}

void FuncDefScreen::WireHandlers() {
  ui.CM_OkBtn->on_click = [this] { sc::OnHookButton(screen, u"OkBtn"); };
  ui.CM_Exit->on_click = [this] { OnExit(); };
  ui.MN_DeFTitle->on_click = [this] {
    if (screen.pp.Ready) DeFTitle_GetEvent();
  };
  ui.MN_SetVal->on_click = [this] {
    if (screen.pp.Ready) SetVal_GetEvent();
  };
  ui.EventNam->on_click = [this] { OnListPick(); };
  // A double click raises Click first, which has taken the name already.
  ui.EventNam->on_dbl_click = nullptr;
}

// ---- commands ---------------------------------------------------------------------------------

ItemValue FuncDefScreen::OkBtn_GetEvent() {
  // The table is written only after all checks, so a refusal leaves every old entry in place and
  // the dialog open.
  rt::ScreenBlock& pp = screen.pp;
  CheckTyped(false);
  // Names the program put on the lines (the table's, セット's) have not been through the rule
  // yet: each line settled so far is checked now, so that no refused name reaches the table.
  for (int n = 0; n < kFuncKeyLines; ++n) {
    rt::ItemDef& item = sc::ItemOf(screen, kEventNmItem, n);
    // Typed, refused or cleared names are left to the completion check.
    if (item.Status != 6 && item.Status != 7) continue;
    const bool was = pp.Rechecking;
    pp.Rechecking = true;
    const bool accepted =
        sc::PreCheck(screen, item.Pos, rt::QX_ItemValue(item), item.SetStatus, false);
    pp.Rechecking = was;
    // The first refusal ends the loop; whether the dialog may close is decided by QX_CompleteC
    // below.
    if (!accepted) break;
  }
  if (sc::QX_CompleteC(screen, false) > 0) {
    sc::QX_CmdResult(screen, -2);
    pp.FocusMoved = true;
    return ItemValue();
  }
  // Each entry is its row's 8-character text, as the summary table then keeps it.
  for (int n = 0; n < kFuncKeyLines; ++n) {
    // Trailing blanks are dropped first so that a blank line is recognised and becomes "-". The
    // text is then padded: "Exit" gets four blanks to reach 8 characters.
    u16string name = Bare(sc::Get_(screen, kEventNmItem, n));
    if (name.empty()) name = u"-";
    if (name.size() < kEventNameWidth) name.resize(kEventNameWidth, u' ');
    tool_.FuncKeyTable[static_cast<size_t>(n)] = name;
  }
  // The main screen's unload query adds this note to its warning that the changes will be lost,
  // until the next switch to update mode clears it.
  notes_.FuncKeyNote = std::u16string(kFuncKeyNote);
  tool_.ProjectChanged = true;
  ui.form.Hide();
  return ItemValue(true);
}

ItemValue FuncDefScreen::SetVal_GetEvent() {
  rt::ScreenBlock& pp = screen.pp;
  // The names read here go only to the screen lines; the table changes when OK is pressed.
  CheckTyped(true);
  const u16string folder = tool_.ProgramFolder + u"\\";
  const u16string file = analysis::ShownPath(tool_, folder + u16string(kFuncKeyFileName));
  // The file is opened by its host path, while `file` is the form of the path shown in the
  // messages.
  if (db.FuncKeyOpen(tool_.ProgramHost / text::to_host(kFuncKeyFileName)) != kFuncKeyDone) {
    Warn(u"ファイル " + file + u" がオープンできません。");
    sc::QX_CursorBack(pp);
    return ItemValue();
  }
  for (int n = 0; n < kFuncKeyLines; ++n) {
    const int r = db.FuncKeyRead();
    // A file with fewer entries than lines is no error: the remaining lines keep the names they
    // had.
    if (r == kFuncKeyNoMore) break;
    if (r != kFuncKeyDone) {
      Warn(u"ファイル " + file + u" が読めません。");
      // Lines read before the failure keep their new names; only the file is closed.
      db.FuncKeyClose();
      sc::QX_CursorBack(pp);
      return ItemValue(true);
    }
    sc::Set_(screen, kEventNmItem, n, db.EventName());
    // Marks the screen as changed. DeFTitle_GetEvent compares CleanMode with OperationMode to
    // decide whether the reset is offered.
    pp.CleanMode = 0;
  }
  db.FuncKeyClose();
  sc::QX_CursorBack(pp);
  return ItemValue();
}

ItemValue FuncDefScreen::DeFTitle_GetEvent() {
  const rt::ScreenBlock& pp = screen.pp;
  ui.MN_Cancel->Enabled(pp.CleanMode != pp.OperationMode);
  return ItemValue(true);
}

void FuncDefScreen::OnExit() {
  rt::ScreenBlock& pp = screen.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  // Hiding ends the modal Show in FuncDef_GetEvent. The table and the notes are not touched, so
  // edits made since the last OK are lost.
  ui.form.Hide();
  pp.CmdPressed = false;
}

void FuncDefScreen::OnListPick() {
  rt::ScreenBlock& pp = screen.pp;
  if (!pp.Ready) return;
  const int index = ui.EventNam->ListIndex();
  const int name_index =
      pp.CurPos >= 0 && pp.CurPos < pp.ItemCount ? sc::NameIndexAt(screen, pp.CurPos) : -1;
  fm::Control* box = pp.CurCtl >= 0 ? rt::ControlAt(pp, pp.CurCtl) : nullptr;
  // A pick counts only while the cursor stands in a text box of the event name column. The kind
  // test also guards the cast to TextBox below.
  if (index < 0 || name_index != sc::NameIndex(screen, kEventNmItem) || !box ||
      box->kind() != fm::Kind::TextBox) {
    fm::Beep();
    sc::QX_CursorBack(pp);
    return;
  }
  // The picked name as if typed over the whole text and confirmed.
  const u16string name(ui.EventNam->List(index));
  rt::ItemDef& item = screen.items.at(static_cast<size_t>(pp.CurPos));
  {
    // The inner block limits the guard to the write into the control; the item's own text and
    // change state are then set by hand.
    rt::WriteGuardOn guard(pp);
    static_cast<fm::TextBox*>(box)->Text(name);
  }
  item.Text = name;
  item.ChangeState = 2;
  pp.CleanMode = 0;
  pp.MoveDir = rt::kMoveForward;
  pp.MoveKind = rt::kStepKeyed;
  // A refused name brings the cursor back to the item.
  if (!sc::PreCheck(screen, pp.CurPos, rt::QX_TextValue(item, name), 6, true))
    sc::QX_CursorReturn(screen);
}

basic::ItemValue FuncDefScreen::FuncDef_GetEvent(sc::Screen& main) {
  rt::ScreenBlock& mp = main.pp;
  if (mp.CurPos >= 0 && mp.CurPos < mp.ItemCount) {
    // An entry still unchecked on the main screen is settled before the dialog covers it.
    rt::ItemDef& item = main.items.at(static_cast<size_t>(mp.CurPos));
    if (item.Status == 1) {
      mp.Rechecking = true;
      sc::QX_CheckItem(main, rt::QX_ItemValue(item), 6, -1);
      mp.Rechecking = false;
    }
  }
  fm::Session& session = ui.form.session();
  notes_.FuncKeyDialog = true;
  session.MousePointer(fm::vbHourglass);
  // Show returns only once the form is hidden, so FuncKeyDialog stays true for as long as the
  // dialog is up. The hourglass set above is taken down by the BeginPrg hook.
  ui.form.Show(fm::vbModal);
  ui.form.Unload();
  session.MousePointer(fm::vbDefault);
  notes_.FuncKeyDialog = false;
  return ItemValue();
}

void AddFuncDefScreen(sc::Hooks& main_hooks, fm::Session& session, analysis::Tool& tool,
                      ScreenNotes& notes) {
  // One dialog object serves every FuncDef command. The handler's shared pointer keeps it alive as
  // long as the main screen's hooks hold the handler.
  auto screen = std::make_shared<FuncDefScreen>(session, tool, notes);
  main_hooks.on_command(
      u"FuncDef", [screen](sc::FormCall& call) { return screen->FuncDef_GetEvent(call.screen); });
}

}  // namespace qx::tool_screens
