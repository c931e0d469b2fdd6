#include "tools/item-dictionary/hovak.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/text/text.h"
#include "screen/appform.h"
#include "screen/detail.h"
#include "screen/handlers.h"
#include "screen/navigation.h"
#include "screen/routing.h"
#include "tools/item-dictionary/form.h"
#include "tools/item-dictionary/screen_def.h"

namespace qx::item_dictionary {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;

namespace {

bool Shown(const rt::ScreenBlock& pp) {
  return pp.OperationMode == rt::kDisplay || pp.OperationMode == rt::kUpdate;
}

// List1's Click and DblClick: in display or update mode the clicked entry is shown; in append or
// select mode it only becomes the key that the next select command opens.
void OnListClick(Hovak& h) {
  sc::Screen& s = *h.screen;
  if (!s.pp.Ready || h.click_suppressed) return;
  // A line still to come: Esc meanwhile leaves the selection on the entry shown.
  if (const int at = h.list.ListIndex(); at >= 0 && !h.WaitForLine(at)) {
    h.SelectLine(h.entries().line_there(h.list_place));
    return;
  }
  h.deleted_line = -1;
  h.TakeSelected();
  if (!Shown(s.pp)) {
    sc::QX_CursorBack(s.pp);
    return;
  }
  h.ShowEntry();
  sc::QX_Current(s);
  sc::QX_CursorAfterCmd(s.pp);
}

// MnBack and MnForward: ten lines back or on. Only their enabled state governs them.
void OnTenLines(Hovak& h, bool forward) {
  sc::Screen& s = *h.screen;
  if (!s.pp.Ready) return;
  h.ten_lines = true;
  const int r = forward ? sc::QX_NextC(s, true) : sc::QX_PrevC(s, true);
  if (r > 0) sc::QX_CursorAfterCmd(s.pp);
}

// PageUp and PageDown without modifiers jump to the first and last entry, in update mode only;
// every other key reaches the focused control.
void OnFormKey(Hovak& h, int& key, int shift) {
  sc::Screen& s = *h.screen;
  if (!s.pp.Ready || s.pp.OperationMode != rt::kUpdate || shift != 0) return;
  if (key != fm::VK_PAGEDOWN && key != fm::VK_PAGEUP) return;
  const bool last = key == fm::VK_PAGEDOWN;
  key = 0;
  const int r = last ? sc::QX_LastC(s, false) : sc::QX_FirstC(s, false);
  if (r > 0) sc::QX_CursorAfterCmd(s.pp);
}

// The operation menu opens: the mode commands each mode allows, then the form's menu-state hook
// with the operation menu's flags.
void OnOprtMenu(Hovak& h) {
  sc::Screen& s = *h.screen;
  if (!s.pp.Ready) return;
  const int mode = s.pp.OperationMode;
  sc::EnableEntry(s, u"MN_DeleteCm", mode == rt::kUpdate);
  sc::EnableEntry(s, u"MN_AppendC", mode != rt::kAppend);
  sc::EnableEntry(s, u"MN_SelectCm", mode != rt::kSelect);
  s.pp.ChangedItem = u"MN_OPRT";
  sc::QX_FormEachItem(s, 0, -1, -1);
}

// The data menu opens: next and previous where an entry is shown, then the menu-state hook with
// the data menu's flags, which rules the ten-line moves.
void OnDataMenu(Hovak& h) {
  sc::Screen& s = *h.screen;
  if (!s.pp.Ready) return;
  const bool shown = Shown(s.pp);
  sc::EnableEntry(s, u"MN_NextCm", shown);
  sc::EnableEntry(s, u"MN_Prev", shown);
  s.pp.ChangedItem = u"MN_DATAMN";
  sc::QX_FormEachItem(s, -1, 0, -1);
}

void Wire(Hovak& h) {
  fm::Form& f = h.form;
  sc::Screen& s = *h.screen;
  h.list.on_click = [&h] { OnListClick(h); };
  h.list.on_dbl_click = [&h] { OnListClick(h); };
  f.get<fm::MenuItem>(u"MnBack").on_click = [&h] { OnTenLines(h, false); };
  f.get<fm::MenuItem>(u"MnForward").on_click = [&h] { OnTenLines(h, true); };
  f.get<fm::MenuItem>(u"MN_Oprt").on_click = [&h] { OnOprtMenu(h); };
  f.get<fm::MenuItem>(u"MN_DataMn").on_click = [&h] { OnDataMenu(h); };
  f.get<fm::MenuItem>(u"MN_EisuujiE").on_click = [&s] { sc::OnHookMenu(s, u"EisuujiE"); };
  f.get<fm::MenuItem>(u"MN_YomikatE").on_click = [&s] { sc::OnHookMenu(s, u"YomikatE"); };
  f.get<fm::MenuItem>(u"MN_VerInf").on_click = [&s] { sc::OnHookMenu(s, u"VerInf"); };
  f.on_key_down = [&h](int& key, int shift) { OnFormKey(h, key, shift); };
}

std::unique_ptr<fm::Form> BuiltForm(fm::Session& s) {
  auto f = std::make_unique<fm::Form>(s, std::u16string(kFormName));
  BuildForm(*f);
  return f;
}

}  // namespace

std::u16string Folded(std::u16string_view text) { return qx::text::LCase(qx::text::RTrim(text)); }

Hovak::Hovak(fm::Session& s, std::filesystem::path f, std::u16string line)
    : session(s),
      folder(std::move(f)),
      command_line(std::move(line)),
      head_ahead(LookAhead(
          qx::text::to_host(DictCommandLine(command_line, qx::text::from_host(folder.native()))))),
      window_(BuiltForm(s)),
      form(*window_),
      list(form.get<fm::ListBox>(u"List1")) {
  dictionary.on_box = [this](const std::u16string& text, int icon) { Box(text, icon); };
  keywords.on_box = [this](const std::u16string& text, int icon) { Box(text, icon); };
  // A check cannot be cancelled: an Esc meanwhile waits for after it.
  dictionary.while_waiting = [this] { session.KeepDrawn(false); };
  for (EntryList& lines : lists) lines.while_waiting = [this] { session.KeepDrawn(false); };
  // A write waiting for another program's lock can be given up.
  dictionary.while_locked() = [this] { return session.KeepDrawn(); };
  line_ends = std::make_unique<qx::apps::LineEndChecks>(
      form, std::vector{qx::apps::LineEndsOf(dictionary)});
  rt::QX_SetMessageModule(DictionaryMessages());
  AddFormHooks(*this);
  AddItemRules(*this);
  screen = std::make_unique<sc::Screen>(DictionaryDef(), hooks,
                                        sc::BindAppForm(form, kHeadControls, {}, {}));
  // The form's own handlers first: the standard wiring keeps what is wired already.
  Wire(*this);
  sc::WireForm(*screen);
  sc::WireAppForm(*screen);
}

Hovak::~Hovak() {
  screen.reset();
  rt::QX_SetMessageModule({});
}

void Hovak::Show() { form.Show(); }

bool Hovak::WaitDrawn(const std::function<bool()>& pending, bool cancel) {
  while (pending()) {
    if (session.KeepDrawn(cancel)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool Hovak::WaitForLine(int index) {
  if (index < 0 || index >= list.ListCount()) return false;
  EntryList& lines = entries();
  if (!lines.there(index) && !WaitDrawn([&lines] { return lines.ordering(); }, true)) return false;
  return lines.there(index);
}

void Hovak::SelectLine(int index) {
  click_suppressed = true;
  list.ListIndex(index);
  click_suppressed = false;
}

std::u16string Hovak::SelectedLine() const {
  const int i = list.ListIndex();
  return i < 0 ? std::u16string() : qx::text::RTrim(list.List(i));
}

void Hovak::TakeSelected() {
  list_key = SelectedLine();
  list_place = list_key.empty() ? 0 : entries().place(list.ListIndex());
}

void Hovak::KeepSelectedEntry() {
  if (!entries().lines_replaced() || list.ListCount() == 0) return;
  SelectLine(list_place > 0 ? entries().line_there(list_place) : -1);
  TakeSelected();
}

bool Hovak::ShowEntry() {
  if (list_key.empty() || dictionary.MakeCurrent(list_place) != qx::apps::rfDone) return false;
  // Another program may have given the place another key since the list was read.
  if (Folded(view == kReadingView ? dictionary.reading() : dictionary.code()) != Folded(list_key)) {
    dictionary.MakeCurrent(0);
    return false;
  }
  FromDB();
  return true;
}

void Hovak::ToDB() {
  std::u16string code = dictionary.code(), name = dictionary.name(), reading = dictionary.reading();
  sc::GetText_(*screen, u"HD_EISUUJI", code);
  sc::GetText_(*screen, u"HD_NIHONGO", name);
  sc::GetText_(*screen, u"HD_YOMIKATA", reading);
  dictionary.set_entry(code, name, reading);
}

void Hovak::FromDB() {
  sc::Set_(*screen, u"HD_EISUUJI", dictionary.code());
  sc::Set_(*screen, u"HD_NIHONGO", dictionary.name());
  sc::Set_(*screen, u"HD_YOMIKATA", dictionary.reading());
}

void Hovak::HoldDictionary() {
  // The dictionary is the clerk's to name and is never made: only one that is there is held.
  const std::u16string dictionary =
      DictCommandLine(command_line, qx::text::from_host(folder.native()));
  instance_lock_.Release();
  qx::apps::EndIfAnotherCopyRuns(instance_lock_, folder, "hovak2",
                                 {{qx::text::to_host(dictionary), false}});
}

void Hovak::Box(std::u16string_view text, int icon) const {
  rt::QX_MsgBox(text, fm::vbOKOnly + icon, kTitle);
}

}  // namespace qx::item_dictionary
