// The frame every entry screen shares: the form's load, the start-up timer, Activate, Resize and
// Unload, and the screen clear.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/checks.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/init.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/screen.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using std::u16string;

namespace {

// CLng: rounds half to even.
long CLng(double v) { return static_cast<long>(std::nearbyint(v)); }

// Looks the control up on the form rather than in s.controls, because the load needs row 0 before
// that list is filled. A missing control is a wiring mistake and throws at once, with the name in
// the text.
fm::Control* Row0(const Screen& s, int column) {
  const u16string& name = s.form.body.at(At(column));
  fm::Control* c = s.form.form->control(name, 0);
  if (!c) throw std::logic_error("the form has no " + qx::text::to_utf8(name) + "(0)");
  return c;
}

// Valid once SetUpControls has filled s.controls: head first, then row after row. With 2 head
// controls and 3 columns, row 1 column 2 is index 2 + 1 * 3 + 2 = 7.
fm::Control* Ctl(const Screen& s, int row, int column) {
  return s.controls.at(At(s.pp.HeadCtls + row * s.pp.RowCtls1 + column));
}

// Load step 1: the constants the runtime completes.
void WriteConstants(Screen& s) {
  const ScreenDef& d = s.def;
  ScreenBlock& pp = s.pp;
  pp.HeadCtls = static_cast<int>(s.form.head.size());
  pp.RowCtls1 = static_cast<int>(s.form.body.size());
  pp.LineItems1 = s.line_items;
  pp.RowCtls2 = pp.LineItems2 = 0;
  pp.TailCtls = static_cast<int>(s.form.tail.size());
  pp.LastLine1 = d.LastLine1;
  pp.LastRow1 = d.LastRow1;
  pp.LastLine2 = pp.LastRow2 = -1;
  // Positions count every line, shown or not, whereas control indexes count rows only. With 2 head
  // items, 3 line items, LastLine1 = 9 and 1 tail item, Body1Pos is 2, TailPos 2 + 3 * 10 = 32 and
  // ItemCount 33.
  pp.Body1Pos = s.head_items;
  pp.Body2Pos = pp.TailPos = pp.Body1Pos + pp.LineItems1 * (pp.LastLine1 + 1);
  pp.ItemCount = pp.TailPos + s.tail_items;
  pp.FocusBackColor = d.FocusBackColor;
  pp.RightCaretEnd = d.RightCaretEnd;
  pp.ScrollToUsed = d.ScrollToUsed;
  pp.ActiveBlock = -1;
  pp.Ready = false;
  pp.UndoKind = 0;
}

// Needs WriteConstants to have run. LastRow1 is an index, so -1 (no lines) contributes no body
// controls.
int ControlCount(const Screen& s) {
  const ScreenBlock& pp = s.pp;
  return pp.HeadCtls + pp.RowCtls1 * (pp.LastRow1 + 1) + pp.TailCtls;
}

// Load step 4: the statements into the item table; line 0 is copied over the further lines when
// the tail begins (or after the last statement).
void ParseStatements(Screen& s) {
  ScreenBlock& pp = s.pp;
  rt::QX_PSI = s.def.statements;
  rt::QX_PSIC = static_cast<int>(rt::QX_PSI.size());
  // The extra records past ItemCount are the spare and one save row: 33 items with 3 per line make
  // 33 + 1 + 3 = 37 records.
  s.items.assign(At(pp.ItemCount + 1 + pp.LineItems1), ItemDef{});
  for (size_t p = 0; p < s.items.size(); ++p) s.items[p].Pos = static_cast<int>(p);
  s.names.assign(At(s.head_items + s.line_items + s.tail_items), u16string());
  s.ColorCodes.assign(s.items.size(), 0);

  int h = 0, k = 0, t = 0;
  bool copied = false;
  const auto copy_lines = [&] {
    copied = true;
    for (int n = 1; n <= pp.LastLine1; ++n)
      for (int c = 0; c < pp.LineItems1; ++c)
        QX_CopyItemDef(s, pp.Body1Pos + n * pp.LineItems1 + c, pp.Body1Pos + c);
  };
  for (int i = 0; i < rt::QX_PSIC; ++i) {
    u16string statement = qx::text::Trim(rt::QX_PSI[At(i)]) + u" ";
    // The prefix is compared without regard to case. A statement with any other prefix is passed
    // over and takes neither a position nor a name.
    const u16string prefix = qx::text::UCase(qx::text::Left(statement, 3));
    if (prefix == u"HD_" || prefix == u"HV_") {
      rt::QX_ObjParse(s.items[At(h)], h, statement, s.names[At(h)]);
      ++h;
    } else if (prefix == u"BD_" || prefix == u"BV_") {
      const int p = pp.Body1Pos + k;
      rt::QX_ObjParse(s.items[At(p)], p, statement, s.names[At(p)]);
      ++k;
    } else if (prefix == u"TL_" || prefix == u"TV_") {
      if (!copied) copy_lines();
      const int p = pp.TailPos + t;
      rt::QX_ObjParse(s.items[At(p)], p, statement, s.names[At(h + k + t)]);
      ++t;
    }
  }
  // Without a tail statement nothing in the loop has triggered the copy, so it is made here.
  if (!copied) copy_lines();
  if (s.def.policy.whole_text)
    for (ItemDef& item : s.items) item.WholeText = true;
}

void Blank(fm::Control* c) {
  if (c) ShowText(*c, u"");
}

// Load steps 5 to 7: blank the texts, make the further rows, number and register the controls.
void SetUpControls(Screen& s) {
  ScreenBlock& pp = s.pp;
  fm::Form& form = *s.form.form;
  // Only row 0 of the lines can be blanked here; the further rows do not exist until form.Load
  // makes them from it below.
  for (fm::Control* c : s.form.head) Blank(c);
  for (int c = 0; c < pp.RowCtls1; ++c) Blank(Row0(s, c));
  for (fm::Control* c : s.form.tail) Blank(c);

  for (int c = 0; c < pp.RowCtls1; ++c) {
    fm::Control& model = *Row0(s, c);
    for (int r = 1; r <= pp.LastRow1; ++r) form.Load(model, r);
  }

  // This order is the control index that Ctl, the tab order and the runtime's table all use, so
  // the three must change together.
  s.controls = s.form.head;
  for (int r = 0; r <= pp.LastRow1; ++r)
    for (int c = 0; c < pp.RowCtls1; ++c) s.controls.push_back(form.control(s.form.body[At(c)], r));
  s.controls.insert(s.controls.end(), s.form.tail.begin(), s.form.tail.end());
  for (int i = 0; i < pp.CtlCount; ++i) {
    fm::Control* c = s.controls[At(i)];
    c->TabIndex(i);
    // The runtime's table is one for all screens; this screen's controls stand in it from CtlBase
    // on.
    rt::ControlArray[At(pp.CtlBase + i)] = c;
  }
  if (s.form.TX_CursorRest) s.form.TX_CursorRest->TabIndex(pp.CtlCount);
}

// Load step 9: snap row 0 to the shown pitch and fit the rows above the tail.
void LayOutRows(Screen& s) {
  ScreenBlock& pp = s.pp;
  fm::Form& form = *s.form.form;
  const auto slot = At(pp.ScreenSlot);
  pp.LastShown2 = 0;
  // A screen without lines gets values that keep later arithmetic valid: the shown range ends
  // after the last control, and the page step is 1 rather than 0.
  if (pp.LastRow1 < 0 || pp.RowCtls1 == 0) {
    pp.Body1Top = static_cast<float>(form.Height());
    pp.LastShown1 = 0;
    pp.ShownEndCtl = pp.CtlCount;
    pp.PageStep = 1;
    if (s.form.VS_Scrl) s.form.VS_Scrl->Visible(false);
    return;
  }
  const RowSnap snap = s.def.snap.value_or(RowSnap{});

  float top = static_cast<float>(form.Height());
  s.row0_top.assign(At(pp.RowCtls1), 0);
  for (int c = 0; c < pp.RowCtls1; ++c) {
    s.row0_top[At(c)] = static_cast<float>(Row0(s, c)->Top());
    top = std::min(top, s.row0_top[At(c)]);
  }
  pp.Body1Top = top;
  // Option buttons do not count towards the tail's upper edge. With no other tail control the rows
  // may reach down to the form's height.
  float tail_top = static_cast<float>(form.Height());
  for (fm::Control* c : s.form.tail)
    if (c->kind() != fm::Kind::OptionButton)
      tail_top = std::min(tail_top, static_cast<float>(c->Top()));

  float bottom = 0;
  for (int c = 0; c < pp.RowCtls1; ++c) {
    fm::Control& ctl = *Row0(s, c);
    // Rounds the column's offset to a whole number of design pitches, then places it at that many
    // shown pitches. With half 150, design_pitch 300 and shown_pitch 285, an offset of 310 gives k
    // = 460 / 300 = 1 and becomes 285.
    const long k = CLng(s.row0_top[At(c)] - pp.Body1Top + snap.half) / snap.design_pitch;
    const float snapped = pp.Body1Top + static_cast<float>(snap.shown_pitch * k);
    if (snapped != s.row0_top[At(c)]) {
      s.row0_top[At(c)] = snapped;
      ctl.Top(static_cast<int>(snapped));
    }
    bottom = std::max(bottom, snapped + static_cast<float>(ctl.Height()));
  }
  // Each row starts RowHeight below the one before, so neighbouring rows overlap by 15; the scroll
  // bar's height adds the 15 back once for the last row. A height of zero is replaced because the
  // next step divides by it.
  pp.RowHeight = bottom - pp.Body1Top - 15;
  if (pp.RowHeight == 0) pp.RowHeight = 15;
  // The result is the index of the last row that fits, not a count. With tail_top 5000, Body1Top
  // 1000 and RowHeight 300, 3880 / 300 = 12, less 1 is 11: twelve rows, if LastRow1 allows them.
  const long shown = CLng(tail_top - 120 - pp.Body1Top) / CLng(pp.RowHeight) - 1;
  pp.LastShown1 = static_cast<int>(std::clamp<long>(shown, 0, pp.LastRow1));
  pp.ShownEndCtl = pp.HeadCtls + (pp.LastShown1 + 1) * pp.RowCtls1;
  // One less than the number of rows shown, so paging keeps one row in view; with a single row
  // shown it is still 1.
  pp.PageStep = std::max(pp.LastShown1, 1);

  if (fm::VScrollBar* bar = s.form.VS_Scrl) {
    rt::ScreenObjects.Scrl1[slot] = bar;
    bar->Top(static_cast<int>(pp.Body1Top));
    bar->Height(static_cast<int>(pp.RowHeight * static_cast<float>(pp.LastShown1 + 1) + 15));
    bar->TabStop(false);
    bar->Min(0);
    bar->Max(0);
    bar->LargeChange(pp.PageStep);
    // The bar is hidden when every line already has a shown row.
    bar->Visible(pp.LastShown1 != pp.LastLine1);
  }
}

// Rows 1 .. LastShown1 take row 0's visibility.
void ShowRows(Screen& s, bool let_events_run) {
  // Row 0 is the pattern and is not touched, so a column hidden there stays hidden in every row.
  for (int r = 1; r <= s.pp.LastShown1; ++r) {
    for (int c = 0; c < s.pp.RowCtls1; ++c) Ctl(s, r, c)->Visible(Ctl(s, 0, c)->Visible());
    if (let_events_run) fm::DoEvents();  // the screen paints while its rows appear
  }
}

void StartCommand(Screen& s) {
  ScreenBlock& pp = s.pp;
  // Either start can fail: a select answering 0, or an append answering anything but 1, goes to
  // the end command with EndReason 0.
  if (s.def.policy.start == StartCommand::Select) {
    const int r = QX_SelectCm(s, pp.OperationMode);
    if (r == 0) {
      pp.EndReason = 0;
      QX_EndCm(s);
    }
    QX_CmdResult(s, r);
  } else if (QX_AppendC(s, rt::kAppend) == 1) {
    QX_AfterCommand(s);
  } else {
    pp.EndReason = 0;
    QX_EndCm(s);
  }
}

// How often the start-up timer asks an open going on aside whether it is done: soon at first,
// for an open that is quick, then every 10 ms.
constexpr int kOpenPollMs = 10;

void WaitForOpen(Screen& s) {
  // Successive waits are 1, 2, 4, 8 and then 10 ms. The inner minimum also keeps the shift from
  // growing with the number of polls.
  const int ms = std::min(1 << std::min(s.open_polls++, 4), kOpenPollMs);
  if (fm::Timer* timer = s.form.TM_StartUp) {
    timer->Interval(ms);
    timer->Enabled(true);
  }
}

// The first tick after the form's OPEN hooks have opened what it shows.
void AfterOpen(Screen& s) {
  ScreenBlock& pp = s.pp;
  CallEachItem(s, ItemEvent::Open, s.def.open_at_load);
  if (s.def.policy.ready == ReadyBy::FirstTick) pp.Ready = true;
  StartCommand(s);
  if (s.hooks.find(FormEvent::Batch))
    while (HookTrue(CallForm(s, FormEvent::Batch).value_or(ItemValue()))) QX_ExecuteSafe(s);
  // Cleared before the command runs, so one request to close is carried out once.
  if (s.close_asked) {
    s.close_asked = false;
    s.form.form->on_close_command(-1);
  }
}

// False while the form's open goes on aside: the timer then asks again.
bool FirstTick(Screen& s) {
  ScreenBlock& pp = s.pp;
  // Cleared before ShowRows lets events run: a tick arriving in there must not begin the start
  // again.
  pp.FirstTick = false;
  ShowRows(s, true);
  pp.WriteGuard = false;
  CallForm(s, FormEvent::Open);
  s.open_polls = 0;
  // The OPEN hook sets open_done when its work goes on; otherwise the open is complete and the
  // start finishes in this same tick.
  if (s.open_done) {
    WaitForOpen(s);
    return false;
  }
  AfterOpen(s);
  return true;
}

// False while the open still goes on.
bool OpenDone(Screen& s) {
  if (!s.open_done()) {
    WaitForOpen(s);
    return false;
  }
  // Dropped before AfterOpen, whose hooks and commands may let another tick in; that tick would
  // otherwise ask again and run the start twice.
  s.open_done = nullptr;
  AfterOpen(s);
  return true;
}

}  // namespace

void OnLoad(Screen& s) {
  const ScreenDef& d = s.def;
  ScreenBlock& pp = s.pp;
  s.resized = false;
  rt::QX_Title = d.title;
  // The program's own boxes (a hook's MsgBox without a title) carry the screen's title too.
  if (!d.title.empty()) s.form.form->session().app().Title = d.title;
  WriteConstants(s);
  // An empty ScreenName marks the first load in the process. Registration and parsing happen only
  // then; a later load keeps the slot and the item table but makes its rows and controls anew.
  const bool first = pp.ScreenName.empty();
  if (first) rt::QX_Register(pp, ControlCount(s), d.form_file, d.form_name);

  if (rt::QX_Init(pp, d.title, 0x808000, 0xFF, 0xFF00FF, 0) != d.version) {
    rt::QX_MsgBox(u"再生成が必要です。", fm::vbCritical, u"ZORNIKA");
    fm::End();
  }
  if (first) {
    pp.ScreenName = d.screen_name;
    ParseStatements(s);
  }
  SetUpControls(s);

  const auto slot = At(pp.ScreenSlot);
  auto& o = rt::ScreenObjects;
  o.StartUp[slot] = s.form.TM_StartUp;
  o.CursorRest[slot] = s.form.TX_CursorRest;
  o.Mode[slot] = s.form.TX_Mode;
  o.Message[slot] = s.form.TX_Message;
  o.Message2[slot] = s.form.TX_Message;
  pp.OperationMode = rt::kAppend;
  pp.CleanMode = rt::kAppend;
  if (s.form.TX_Mode) ShowText(*s.form.TX_Mode, ModeText(rt::kAppend));

  LayOutRows(s);
  QX_InOutAll(s, 0, pp.CtlCount - 1, true);

  if (s.form.TX_CursorRest) s.form.TX_CursorRest->TabStop(false);
  if (s.form.TX_Mode) s.form.TX_Mode->TabStop(false);
  if (fm::Control* message = s.form.TX_Message) {
    ShowText(*message, u"");
    if (message->kind() == fm::Kind::TextBox) message->TabStop(false);
  }
  for (int r = 1; r <= pp.LastShown1; ++r)
    for (int c = 0; c < pp.RowCtls1; ++c)
      Ctl(s, r, c)->Top(static_cast<int>(s.row0_top[At(c)] + pp.RowHeight * static_cast<float>(r)));

  // Purged first so that a reload does not register the same keys twice.
  PurgeKeyFilter(s);
  RegisterAltKeys(s);

  s.loaded = true;
  Enlist(s);
  CallForm(s, FormEvent::BeginPrg);
  for (const u16string& name : d.open_at_load) {
    const int i = NameIndex(s, name);
    if (i < 0) continue;
    ItemValue value = s.items[At(PositionOf(s, i, 0))].Value;
    CallItem(s, i, ItemEvent::Open, value);
  }

  fm::Form& form = *s.form.form;
  // The size at load becomes the upper limit that OnResize enforces.
  pp.FormWidth = static_cast<float>(form.Width());
  pp.FormHeight = form.Height();
  pp.FirstTick = true;
  if (fm::Timer* timer = s.form.TM_StartUp) {
    timer->Interval(d.timer_ms);
    timer->Enabled(true);
  }
}

void OnTimer(Screen& s) {
  ScreenBlock& pp = s.pp;
  // Every tick stops the timer: a step that needs another tick arms it again.
  if (s.form.TM_StartUp) s.form.TM_StartUp->Enabled(false);
  if (!s.loaded) return;
  // Ends the tick while the open is still going on. Once it is done, the same tick carries on with
  // the pending step and the TIMER hook.
  if (pp.FirstTick ? !FirstTick(s) : s.open_done && !OpenDone(s)) return;

  // Kept in a local because TimerStep is cleared before its command runs, which leaves the command
  // free to ask for a further step.
  const int step = pp.TimerStep;
  switch (step) {
    case rt::kTimerExecute:
      pp.TimerStep = rt::kTimerNone;
      QX_CmdResult(s, QX_ExecuteSafe(s));
      break;
    case rt::kTimerRefocus:
      pp.TimerStep = rt::kTimerNone;
      if (fm::Control* c = rt::ControlAt(pp, pp.RestCtl)) c->SetFocus();
      break;
    case rt::kTimerReselect:
      pp.TimerStep = rt::kTimerNone;
      QX_CmdResult(s, QX_SelectCm(s, pp.OperationMode));
      break;
    default: break;
  }
  if (step == rt::kTimerRefocus) {
    // The deferred focus ignores errors, and so does what follows it in the tick.
    try {
      CallForm(s, FormEvent::Timer);
    } catch (const qx::basic::BasicError&) {
    }
  } else {
    CallForm(s, FormEvent::Timer);
  }
}

void OnActivate(Screen& s) {
  if (!s.loaded || s.pp.Activated) return;
  s.pp.Activated = true;
  ShowRows(s, false);
}

void OnResize(Screen& s) {
  if (!s.resized) {
    s.resized = true;
    return;
  }
  const ScreenBlock& pp = s.pp;
  fm::Form& form = *s.form.form;
  // Growth is undone only in a normal window of a ready screen; shrinking is allowed.
  if (!pp.Ready || form.WindowState() != fm::vbNormal) return;
  if (form.Height() > pp.FormHeight) form.Height(pp.FormHeight);
  if (form.Width() > static_cast<int>(pp.FormWidth)) form.Width(static_cast<int>(pp.FormWidth));
}

void OnUnload(Screen& s, int& cancel) {
  ScreenBlock& pp = s.pp;
  pp.EndReason = 11;
  // A nonzero answer keeps the form open. CleanMode equals OperationMode after a clear, and that
  // selects the first message.
  if (rt::QX_Message(pp, pp.CleanMode == pp.OperationMode ? u"EndCm" : u"EndCk")) {
    cancel = 1;
    return;
  }
  // -1 ends the whole program, 0 refuses the unload, 1 releases the screen and lets it unload; any
  // other answer unloads without the release.
  switch (CloseHooks(s)) {
    case -1: ReleaseScreen(s); fm::End();
    case 0: cancel = 1; break;
    case 1: ReleaseScreen(s); break;
    default: break;
  }
  pp.EndReason = -1;
  if (cancel) return;
  // The form's controls go (its rows with them): nothing may reach them until the next load.
  if (s.form.TM_StartUp) s.form.TM_StartUp->Enabled(false);
  DetachControls(s);
  s.open_done = nullptr;
  s.close_asked = false;
  s.loaded = false;
}

void QX_ClearScreen(Screen& s) {
  ScreenBlock& pp = s.pp;
  for (int p = 0; p < pp.ItemCount; ++p) {
    ItemDef& item = s.items[At(p)];
    // Puts the second byte, the setting to return to, back into the low byte, which holds the
    // current one: 0x0201 becomes 0x0202.
    item.InOut = (item.InOut & ~0xFF) | (item.InOut >> 8 & 0xFF);
  }
  {
    rt::WriteGuardOn guard(pp);
    QX_HeadInit(s, -2, false, 0);
  }
  {
    rt::WriteGuardOn guard(pp);
    QX_TailInit(s, -2, false, 0);
  }
  QX_VScroll(s, 0, false);
  {
    rt::WriteGuardOn guard(pp);
    int last = pp.LastLine1;
    if (s.def.policy.clear_lines == ClearLines::UsedPlusOne &&
        (pp.UsedLines1 > 0 || pp.ClearedOnce))
      last = std::min(pp.UsedLines1 + 1, pp.LastLine1);
    for (int line = 0; line <= last; ++line) {
      // QX_LineInit is given no line, so the current line is moved along for it; both fields are
      // reset after the loop.
      pp.CurLine = pp.EntryLine = line;
      QX_LineInit(s, -2, false, 0);
    }
  }
  pp.ClearedOnce = true;
  pp.CurLine = 0;
  pp.EntryLine = -1;
  pp.UsedLines1 = 0;
  rt::QX_ScrlMax1(pp);
  pp.LineFloor = 0;
  pp.TopLine1 = 0;
  if (fm::VScrollBar* bar = rt::ScreenObjects.Scrl1[At(pp.ScreenSlot)]) bar->Value(0);
  pp.WriteGuard = false;
  pp.UndoKind = 0;
  pp.BlankLine1 = -1;
  pp.CleanMode = pp.OperationMode;
  rt::QX_ClearMsg(pp, 0xFF);
  CallEachItem(s, ItemEvent::Init);
  CallForm(s, FormEvent::Init);
  // Taken after the INIT hooks, so texts they fill in belong to the cleared state.
  for (int p = 0; p < pp.ItemCount; ++p) s.items[At(p)].ClearText = s.items[At(p)].Text;
}

// Value and Text are not copied: the target keeps its own, while its statuses and previous value
// are reset. A position outside the table throws.
void QX_CopyItemDef(Screen& s, int target, int source) {
  const ItemDef& from = s.items.at(At(source));
  ItemDef& to = s.items.at(At(target));
  to.InOut = from.InOut;
  to.DispLen = from.DispLen;
  to.Format = from.Format;
  to.AutoEnter = from.AutoEnter;
  to.Align = from.Align;
  to.Class = from.Class;
  to.Fixed = from.Fixed;
  to.Block = from.Block;
  to.DispType = from.DispType;
  to.ChangeState = from.ChangeState;
  to.TabNo = from.TabNo;
  to.ObjType = from.ObjType;
  to.WholeText = from.WholeText;
  to.Pos = target;
  to.Status = to.SetStatus = to.PrevStatus = 0;
  to.PrevValue = ItemValue::null();
}

}  // namespace qx::screen
