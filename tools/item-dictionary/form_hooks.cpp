// The form's hooks: the dictionary opened into its list, the entry of the list key shown, the
// moves over the list by one or ten lines, append, update and delete keeping the list in step,
// the two list views, the mode colours, the check messages, help and the version box.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/entry_program.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "tools/item-dictionary/hovak.h"

namespace qx::item_dictionary {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using qx::basic::Variant;
using rt::ItemValue;
using E = sc::FormEvent;

namespace {

constexpr fm::Color kRed = 255;
constexpr int kListHeight = 2670;
// A write's answer that has the screen show the next entry.
constexpr int kShowNext = 4;

ItemValue Bool(bool b) { return Variant(b); }
ItemValue Int(int n) { return Variant(static_cast<std::int16_t>(n)); }

void ModeColour(Hovak& h, fm::Color colour) {
  if (h.form.BackColor() != colour) h.form.BackColor(colour);
}

Field KeyFieldOf(ListView view) {
  return view == kReadingView ? DictEntry::kReading : DictEntry::kCode;
}

// Fills List1 with the key field of the shown view of every live entry, as the file holds it
// now. A view shown before whose lines still follow the file is not read again, nor one whose
// order the start's read is still making from the file as it still is.
void FillList(Hovak& h) {
  EntryList& lines = h.entries();
  if (!lines.coming_follows(h.dictionary)) {
    if (!lines.ordering() && lines.follows(h.dictionary))
      lines.settle();
    else
      lines.Fill(h.dictionary, KeyFieldOf(h.view));
  }
  h.list.Source(&lines);
}

// The field of the entry at `place` as the file holds it now; empty when it is not live.
std::string StoredField(Hovak& h, int32_t place, Field f) {
  if (h.dictionary.ReadEntry(place) != qx::apps::rfDone) return {};
  return std::string(
      h.dictionary.record().substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width)));
}

// The file's state before this program writes it, both views' lines held as they were read;
// both views' orders are waited for first, as a write moves lines in both.
std::string StateBeforeWrite(Hovak& h) {
  h.WaitDrawn([&h] { return h.lists[kCodeView].ordering() || h.lists[kReadingView].ordering(); },
              false);
  for (EntryList& lines : h.lists) lines.hold();
  return EntryList::state_of(h.dictionary);
}

// Both views' lines after this program's write of the entry at `place`, the file as `before`
// until then: the other view's line goes where a fill would put it; the shown view's the hooks
// move themselves.
void FollowWrite(Hovak& h, const std::string& before, int32_t place) {
  const ListView other = h.view == kReadingView ? kCodeView : kReadingView;
  h.other_entries().follow(h.dictionary, before, place, StoredField(h, place, KeyFieldOf(other)));
  h.entries().followed(h.dictionary, before, place, StoredField(h, place, KeyFieldOf(h.view)));
}

// The dictionary another program replaced (a new file renamed over it) is left for the file now
// at its path, said in one box: the lists and the records read come from one file, and nothing is
// written to the old one. The shown view is read again whole; no entry is current. False when the
// file open is still the one at the path.
bool FollowReplaced(Hovak& h) {
  if (!h.dictionary.is_open() || !h.dictionary.Replaced()) return false;
  const std::u16string path = h.dictionary.path();
  h.Box(u"辞書 " + path + u" がほかのプログラムで置き換えられたため、読み直します。",
        kExclamationIcon);
  for (EntryList& lines : h.lists) lines.Clear();
  h.start_read.reset();
  h.dictionary.CloseFile();
  h.HoldDictionary();
  if (h.dictionary.OpenFile(path) != qx::apps::rfDone) fm::End();
  h.line_ends->Start();
  h.deleted_line = -1;
  h.list_key.clear();
  h.list_place = 0;
  h.entries().Fill(h.dictionary, KeyFieldOf(h.view));
  h.list.Source(&h.entries());
  return true;
}

// After FollowReplaced: the first line's entry on the screen.
ItemValue ShowFirst(Hovak& h) {
  if (h.list.ListCount() > 0) {
    h.SelectLine(0);
    h.TakeSelected();
  }
  return Bool(h.ShowEntry());
}

// A list whose read ended at a record not whole: the record file checks the records up to it now
// (those its open did not), so its one box names it while the list shows the entries before it.
void TellCut(Hovak& h) {
  bool cut = false;
  for (EntryList& lines : h.lists) cut = lines.cut_found() || cut;
  if (cut) h.dictionary.CheckLineEnds(SIZE_MAX);
}

// How often a fill of the code view aside that found the file changed under it is begun again
// before the list is read in one go.
constexpr int kFillTries = 3;

// The code view in the list box, its first line selected; the readings are read meanwhile, so
// the first switch finds them ready. While either order is still coming the lines timer ticks.
void ShowCodeList(Hovak& h) {
  h.list.Source(&h.lists[kCodeView]);
  TellCut(h);
  h.lists[kReadingView].FillAside(h.dictionary, DictEntry::kReading, std::move(h.start_read));
  if (h.list.ListCount() > 0) h.SelectLine(0);
  h.lines_coming->Enabled(true);
}

// The lines timer: an order that came is taken, and the window draws its lines after the tick
// (the box is told: lines it drew empty while the order came have their text now, with no change
// of its own to show); a read aside that is done is taken in.
void LinesComing(Hovak& h) {
  bool coming = false;
  for (EntryList& lines : h.lists) coming = lines.ordering() || lines.busy() || coming;
  TellCut(h);
  h.KeepSelectedEntry();
  for (EntryList& lines : h.lists)
    if (lines.lines_came() && &lines == &h.entries()) h.list.SourceChanged();
  if (!coming) h.lines_coming->Enabled(false);
}

// A read of the whole dictionary for both views and the finds' indexes, for the code view's fill.
std::shared_ptr<StartRead> NewStartRead(Hovak& h) {
  h.start_read = std::make_shared<StartRead>();
  h.start_read->ahead = std::move(h.head_ahead);
  h.start_read->indexes = h.dictionary.IndexesFromRead(h.dictionary.count());
  return h.start_read;
}

// Whether the code view's fill aside is done, its list then shown. A fill that found the file
// changed under it is begun again: the start shows the file as it is.
bool CodeListDone(Hovak& h) {
  EntryList& codes = h.lists[kCodeView];
  if (FollowReplaced(h)) {
    h.view = kCodeView;
    h.opening = false;
    ShowCodeList(h);
    return true;
  }
  if (!codes.head_ready()) return false;
  if (!codes.ordering() && !codes.filled()) {
    if (++h.fill_tries < kFillTries) {
      codes.FillAside(h.dictionary, DictEntry::kCode, NewStartRead(h));
      if (codes.ordering()) return false;
    }
    codes.Fill(h.dictionary, DictEntry::kCode);
  }
  h.opening = false;
  ShowCodeList(h);
  return true;
}

// The dictionary named on the command line opened into the code view, its first line selected;
// a dictionary that cannot be used has shown its box and ends the program. Without a kept order
// the list is read and sorted aside: the window paints and stays with the clerk meanwhile, and the
// screen becomes ready once it is done.
void Open(Hovak& h) {
  const std::u16string path =
      DictCommandLine(h.command_line, qx::text::from_host(h.folder.native()));
  if (h.dictionary.OpenFile(path) != qx::apps::rfDone)
    fm::End();
  else
    h.line_ends->Start();
  h.deleted_line = -1;
  h.form.get<fm::MenuItem>(u"MN_EisuujiE").Enabled(false);
  h.form.get<fm::MenuItem>(u"MN_YomikatE").Enabled(true);
  h.list.Height(kListHeight);
  EntryList& codes = h.lists[kCodeView];
  const std::shared_ptr<StartRead> read = NewStartRead(h);
  if (codes.FillKept(h.dictionary, DictEntry::kCode, read)) return ShowCodeList(h);
  h.opening = true;
  h.fill_tries = 0;
  codes.FillAside(h.dictionary, DictEntry::kCode, read);
  h.screen->open_done = [&h] { return CodeListDone(h); };
}

// The key field of the shown view in the record buffer.
std::u16string KeyField(const Hovak& h) {
  return h.view == kReadingView ? h.dictionary.reading() : h.dictionary.code();
}

// The line of the entry on the screen: the selected one while it is that entry's, else the line
// of the entry's place. -1 when it has none (a list switch found no line for it, or it is gone).
int ShownLine(Hovak& h) {
  const int32_t shown = h.dictionary.shown_place();
  const int selected = h.list.ListIndex();
  if (selected >= 0 && h.entries().place(selected) == shown) return selected;
  return h.entries().line_of(shown);
}

// The text of a list line in the list box's own order, trailing blanks left out.
std::string ListOrder(std::u16string_view text) {
  std::string key;
  fm::AppendListKey(key, qx::text::RTrim(text));
  return key;
}

// Adds the line of `key` for the entry at `place` and walks the selection down to it, stopping on
// every tenth line before it that sorts before the key. The stops are taken without letting
// events through at each, so that the list lands on the new line at once, however long the
// dictionary: only the first and the last stop are selected, which leave the list scrolled as
// the whole walk would (it only goes down). The lines before the new one sort before it up to
// those equal to it, so the last stop is found by halving, not by a look at every tenth line.
void AddAndWalkTo(Hovak& h, const std::u16string& key, int32_t place) {
  const int line = h.entries().insert(place, key);
  h.list.SourceInserted(line);
  fm::DoEvents();
  const std::string order = ListOrder(key);
  // Stops are the tenth lines 0, 10, ... below `line`; the first that does not sort before it.
  int lo = 0, hi = (line + 9) / 10;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (h.entries().sorts_before(mid * 10, order))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo > 0) h.SelectLine(0);
  if (lo > 1) h.SelectLine((lo - 1) * 10);
  h.SelectLine(line);
  fm::DoEvents();
}

// Selects `index` (clicks suppressed) and takes its line as the list key; an index outside the
// list removes the selection and leaves no key. A line still to come is waited for with the
// window kept drawn: Esc meanwhile leaves the list key and place those of the entry shown, its
// line selected where it is there.
void TakeLine(Hovak& h, int index) {
  if (index < 0 || index >= h.list.ListCount()) {
    if (h.list.ListCount() > 0) h.SelectLine(-1);
    h.list_key.clear();
    h.list_place = 0;
    return;
  }
  if (!h.WaitForLine(index)) {
    if (index < h.list.ListCount()) {
      h.SelectLine(h.entries().line_there(h.list_place));
      return;
    }
    // The file another program changed has fewer lines by now.
    return TakeLine(h, index);
  }
  h.SelectLine(index);
  h.TakeSelected();
}

// The next or previous step: one line, or ten after MnBack and MnForward. The line after a
// delete is where the deleted one was. Off either end there is no line: the screen then falls
// back to the last or first entry.
ItemValue Step(Hovak& h, bool forward) {
  int start = h.list.ListIndex();
  if (h.deleted_line >= 0) {
    start = forward ? h.deleted_line - 1 : h.deleted_line;
    h.deleted_line = -1;
  }
  const int step = h.ten_lines ? 10 : 1;
  h.ten_lines = false;
  const int to = forward ? start + step : (start < step ? -1 : start - step);
  TakeLine(h, to);
  return Bool(h.ShowEntry());
}

ItemValue Append(Hovak& h) {
  h.ToDB();
  const std::string before = StateBeforeWrite(h);
  if (h.dictionary.AppendRec() != qx::apps::rfDone) {
    h.Box(u"辞書に追加できません。", kExclamationIcon);
    return Bool(false);
  }
  const std::u16string key = Folded(KeyField(h));
  h.list_key = key;
  h.list_place = h.dictionary.current();
  FollowWrite(h, before, h.list_place);
  AddAndWalkTo(h, key, h.list_place);
  h.ShowEntry();
  return Bool(true);
}

// The code the screen shows, as the boxes name it.
std::u16string ShownCode(Hovak& h) {
  return qx::text::Trim(qx::basic::Format(sc::ItemOf(*h.screen, u"HD_EISUUJI").Value));
}

// The entry the screen shows, as read, back in the buffer for a write. False, after a box naming
// the code shown, when it is not live any more: deleted in this run or by another program, it is
// neither brought back nor written over another entry. Nothing shown over a dictionary that takes
// no write: its own refusal says why, not a blank code.
bool FindShown(Hovak& h) {
  if (h.dictionary.ShownState() != qx::apps::ShownRecords::State::Gone) {
    h.dictionary.TakeShown();
    return true;
  }
  if (const std::u16string refused = h.dictionary.records().new_records_refused();
      h.dictionary.shown_place() == 0 && !refused.empty()) {
    h.Box(refused, kExclamationIcon);
    return false;
  }
  h.Box(u"辞書に見つかりません。（コード " + ShownCode(h) + u"）", kExclamationIcon);
  return false;
}

// A write the dictionary refused as it holds a record not whole: its own box said so and what the
// clerk can still do, which is the step's one box.
bool RefusedAsNotWhole(const Hovak& h) { return h.dictionary.records().shifted_from() != 0; }

// A write refused because the entry shown is not as read: gone, or changed by someone else.
void SayNotAsRead(Hovak& h, std::u16string_view what) {
  if (h.dictionary.ShownState() == qx::apps::ShownRecords::State::Gone) {
    h.Box(u"辞書に見つかりません。（コード " + ShownCode(h) + u"）", kExclamationIcon);
    return;
  }
  h.Box(u"辞書の項目がほかで変更されたため、" + std::u16string(what) + u"できません。（コード " +
            ShownCode(h) + u"）",
        kExclamationIcon);
}

ItemValue Update(Hovak& h) {
  if (!FindShown(h)) return Bool(false);
  // The line of the entry as it was, before the write changes its key.
  const int old_line = ShownLine(h);
  h.ToDB();
  const std::string before = StateBeforeWrite(h);
  if (const int r = h.dictionary.RewriteRec(); r != qx::apps::rfDone) {
    if (r == qx::apps::rfChanged)
      SayNotAsRead(h, u"更新");
    else if (!RefusedAsNotWhole(h))
      h.Box(u"辞書が更新できません。", kExclamationIcon);
    return Bool(false);
  }
  const std::u16string key = qx::text::RTrim(KeyField(h));
  h.list_key = key;
  h.list_place = h.dictionary.shown_place();
  const bool same = old_line >= 0 && Folded(h.list.List(old_line)) == Folded(key);
  FollowWrite(h, before, h.list_place);
  if (!same) {
    if (old_line >= 0) {
      h.entries().remove(old_line);
      h.list.SourceRemoved(old_line);
    }
    AddAndWalkTo(h, key, h.list_place);
  }
  h.ShowEntry();
  return Int(kShowNext);
}

ItemValue Delete(Hovak& h) {
  if (!FindShown(h)) return Int(0);
  const int line = ShownLine(h);
  const int32_t place = h.dictionary.shown_place();
  const std::string before = StateBeforeWrite(h);
  if (const int r = h.dictionary.DeleteRec(); r != qx::apps::rfDone) {
    if (r == qx::apps::rfChanged)
      SayNotAsRead(h, u"削除");
    else if (!RefusedAsNotWhole(h))
      h.Box(u"辞書から削除できません。", kExclamationIcon);
    return Int(0);
  }
  FollowWrite(h, before, place);
  if (line >= 0) {
    h.entries().remove(line);
    h.list.SourceRemoved(line);
  }
  h.deleted_line = line;
  return Int(kShowNext);
}

// The list switched to the other view: the entry of the selected line keeps its place in the new
// list, and the screen keeps showing it.
void SwitchView(Hovak& h, ListView to) {
  if (h.view == to) return;
  EntryList& other = h.lists[to];
  h.KeepSelectedEntry();
  // The entry of the selected line, by its place: of two entries with the same reading the one
  // selected stays selected. Without a selected line no line names an entry.
  const int32_t place = h.SelectedLine().empty() ? 0 : h.entries().place(h.list.ListIndex());
  // The other view's order may still be coming from the start's read: the switch shows its first
  // lines and the line of that entry as soon as they can be told, and waits for the order only
  // when they cannot. Esc meanwhile leaves the view as it was.
  const auto untold = [&other, place] {
    return other.ordering() && (!other.head_ready() || (place > 0 && other.line_coming(place) < 0));
  };
  if (!h.WaitDrawn(untold, true)) return;
  const bool readings = to == kReadingView;
  h.list.Left(readings ? 1440 : 240);
  h.list.Width(readings ? 3975 : 5175);
  h.list_key.clear();
  h.list_place = 0;
  h.view = to;
  FillList(h);
  if (const int line = h.entries().line_coming(place); line >= 0) {
    h.SelectLine(line);
    h.list_key = Folded(h.list.List(line));
    h.list_place = place;
  }
  const int mode = h.screen->pp.OperationMode;
  if (mode == rt::kDisplay || mode == rt::kUpdate) h.ShowEntry();
  h.form.get<fm::MenuItem>(readings ? u"MN_YomikatE" : u"MN_EisuujiE").Enabled(false);
  h.form.get<fm::MenuItem>(readings ? u"MN_EisuujiE" : u"MN_YomikatE").Enabled(true);
}

// The operation menu offers the change command in append mode only; the data menu allows the
// ten-line moves in update mode and not in append mode.
void MenuStates(Hovak& h, const sc::FormCall& c) {
  const int mode = c.pp.OperationMode;
  if (c.flags[0] >= 0) {
    if (mode != rt::kAppend) h.form.get<fm::MenuItem>(u"MN_SelectCm").Enabled(false);
    return;
  }
  if (c.flags[1] < 0 || (mode != rt::kAppend && mode != rt::kUpdate)) return;
  for (const char16_t* entry : {u"MnBack", u"MnForward"})
    h.form.get<fm::MenuItem>(entry).Enabled(mode == rt::kUpdate);
}

// The version box: what the program is, then its file name and version.
std::u16string VersionText() {
  std::u16string program = fm::App().EXEName;
  if (program.empty()) program = u"Hovak2";
  return u"項目名の対応表辞書ファイルの専用エディタ\r\n" + program + u" バージョン 2.35";
}

std::u16string CheckText(const ItemValue& code) {
  struct Text {
    int code;
    std::u16string_view text;
  };
  static constexpr Text kTexts[] = {{400, u"「読み」が指定されていません。"},
                                    {402, u"「読み」が重複しています。"},
                                    {500, u"「項目名」が指定されていません。"},
                                    {502, u"「項目名」が重複しています。"},
                                    {600, u"英数字の「コード」が指定されていません。"},
                                    {601, u"先頭の文字は、英字にしてください。"},
                                    {602, u"英数字の「コード」が重複しています。"},
                                    {603, u"英数字の「コード」が予約語と重なっています。"}};
  if (qx::basic::IsNumeric(code)) {
    const double n = qx::basic::CDbl(code);
    for (const Text& t : kTexts)
      if (n == t.code) return std::u16string(t.text);
  }
  return u"登録されていないメッセージ（" + qx::basic::CStr(code) + u"）。";
}

}  // namespace

void AddFormHooks(Hovak& h) {
  h.lines_coming = &h.form.add<fm::Timer>(u"TM_ListLines");
  h.lines_coming->Interval(20);
  h.lines_coming->Enabled(false);
  h.lines_coming->on_timer = [&h] { LinesComing(h); };
  sc::Hooks& k = h.hooks;
  k.on(E::BeginPrg, [&h](sc::FormCall&) {
    h.HoldDictionary();
    return ItemValue();
  });
  k.on(E::Open, [&h](sc::FormCall&) {
    Open(h);
    return ItemValue();
  });
  k.on(E::Select, [&h](sc::FormCall&) {
    if (FollowReplaced(h)) {
      ShowFirst(h);
      return Int(rt::kUpdate);
    }
    h.TakeSelected();
    return Int(rt::kUpdate);
  });
  k.on(E::Current, [&h](sc::FormCall&) {
    if (FollowReplaced(h)) return ShowFirst(h);
    const bool shown = h.ShowEntry();
    // No entry before the first record not whole: the dictionary's box has said what is left.
    if (!shown && h.list.ListCount() == 0 && h.dictionary.records().shifted_from() != 0)
      h.screen->none_told = true;
    return Bool(shown);
  });
  k.on(E::AppendC, [&h](sc::FormCall& c) {
    if (!qx::apps::AppendModeAllowed(
            h.dictionary.records(), c.pp.OperationMode,
            [&h](std::u16string_view text) { h.Box(text, kExclamationIcon); }))
      return Bool(false);
    ModeColour(h, kAppendColour);
    return Bool(true);
  });
  k.on(E::UpdateC, [&h](sc::FormCall&) {
    ModeColour(h, kUpdateColour);
    return Bool(true);
  });
  k.on(E::First, [&h](sc::FormCall&) {
    if (FollowReplaced(h)) return ShowFirst(h);
    TakeLine(h, h.list.ListCount() > 0 ? 0 : -1);
    return Bool(h.ShowEntry());
  });
  k.on(E::Last, [&h](sc::FormCall&) {
    if (FollowReplaced(h)) return ShowFirst(h);
    TakeLine(h, h.list.ListCount() - 1);
    return Bool(h.ShowEntry());
  });
  // A move or a write over a dictionary another program replaced goes to the file now there: a
  // move shows its first entry, a write is refused, the clerk having seen the box.
  k.on(E::Next, [&h](sc::FormCall&) { return FollowReplaced(h) ? ShowFirst(h) : Step(h, true); });
  k.on(E::Prev, [&h](sc::FormCall&) { return FollowReplaced(h) ? ShowFirst(h) : Step(h, false); });
  k.on(E::Append, [&h](sc::FormCall&) { return FollowReplaced(h) ? Bool(false) : Append(h); });
  k.on(E::Update, [&h](sc::FormCall&) {
    if (!FollowReplaced(h)) return Update(h);
    ShowFirst(h);
    return Bool(false);
  });
  k.on(E::Delete, [&h](sc::FormCall&) {
    if (!FollowReplaced(h)) return Delete(h);
    ShowFirst(h);
    return Int(0);
  });
  k.on(E::EachItem, [&h](sc::FormCall& c) {
    MenuStates(h, c);
    return ItemValue::null();
  });
  k.on(E::Close, [&h](sc::FormCall&) {
    // Ended before the code view was there: its fill is dropped, not waited for.
    if (h.opening) h.lists[kCodeView].Clear();
    h.opening = false;
    // The next start over a file only this program changed shows its lists at once.
    for (EntryList& lines : h.lists) lines.KeepOrder(h.dictionary);
    h.dictionary.CloseFile();
    qx::apps::QuitHelp(h.form);
    return Bool(true);
  });
  k.on(E::ErrorMsg, [](sc::FormCall& c) {
    fm::Beep();
    rt::QX_ShowMsg(c.pp, CheckText(c.code), kRed);
    return ItemValue();
  });
  k.on_command(u"EisuujiE", [&h](sc::FormCall&) {
    SwitchView(h, kCodeView);
    return ItemValue();
  });
  k.on_command(u"YomikatE", [&h](sc::FormCall&) {
    SwitchView(h, kReadingView);
    return ItemValue();
  });
  k.on_command(u"WinHelp", [&h](sc::FormCall&) {
    qx::apps::ShowHelp(h.form, h.folder, kHelpContext);
    return ItemValue();
  });
  k.on_command(u"VerInf", [&h](sc::FormCall&) {
    h.Box(VersionText(), fm::vbInformation);
    return ItemValue();
  });
}

}  // namespace qx::item_dictionary
