#include "apps/common/slip_file.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "apps/common/entry_program.h"
#include "apps/common/slip_number.h"
#include "platform/basic/format.h"
#include "platform/text/text.h"

namespace qx::apps {

using qx::runtime::ItemValue;
using State = ShownRecords::State;

bool OpenSlipFile(RecordFile& records, std::u16string_view path, std::u16string& problem) {
  const size_t reports = records.reports().size();
  if (records.OpenFile(path) == rfFailed) {
    problem = records.reports().size() > reports ? records.reports().back() : u"";
    return false;
  }
  problem.clear();
  return true;
}

bool SlipFileUsable(const RecordFile& records, const std::u16string& problem,
                    const std::function<void(std::u16string_view)>& warn) {
  if (records.is_open()) return true;
  warn(problem.empty() ? u"伝票ファイルが開かれていません。" : problem);
  return false;
}

int32_t FindSlip(RecordFile& records, std::u16string_view number, int32_t listed) {
  if (listed == 0) return records.FindKey(number) == rfDone ? records.position() : 0;
  // The line chosen names its record: another slip of the same number is never taken for it.
  if (listed < 1 || listed > records.count()) return 0;
  records.ReadRec(listed);
  const KeyField& key = records.layout().key;
  const std::optional<std::string> bytes = KeyBytes(key, number);
  const std::string_view held =
      records.record().substr(static_cast<size_t>(key.offset), static_cast<size_t>(key.width));
  if (!bytes || records.record().substr(0, 1) != "1" || held != *bytes) return 0;
  records.set_position(listed);
  return listed;
}

void WriteNote::Show(qx::runtime::ScreenBlock& pp, std::u16string text, qx::forms::Color colour) {
  qx::runtime::QX_ShowMsg(pp, text, colour);
  text_ = std::move(text);
  keep_ = true;
}

void WriteNote::Moved(qx::runtime::ScreenBlock& pp) {
  if (keep_) {
    keep_ = false;
    return;
  }
  if (text_.empty()) return;
  const auto& lines = qx::runtime::ScreenObjects.Message;
  const size_t slot = static_cast<size_t>(pp.ScreenSlot);
  qx::forms::Control* line = slot < lines.size() ? lines[slot] : nullptr;
  std::u16string shown;
  if (line && line->kind() == qx::forms::Kind::Label)
    shown = static_cast<qx::forms::Label*>(line)->Caption();
  if (line && line->kind() == qx::forms::Kind::TextBox)
    shown = static_cast<qx::forms::TextBox*>(line)->Text();
  // Another message since stays.
  if (qx::text::Trim(shown) == qx::text::Trim(text_)) qx::runtime::QX_ClearMsg(pp, -1);
  text_.clear();
}

SlipFile::SlipFile(RecordFile& records, KeyField key, ItemValue& current, ShownRecords& shown,
                   qx::runtime::ScreenBlock& pp, std::function<void(int)> from_db, Warn warn)
    : records_(records),
      key_(key),
      current_(current),
      shown_(shown),
      pp_(pp),
      from_db_(std::move(from_db)),
      warn_(std::move(warn)) {}

std::u16string SlipFile::Key() const { return records_.field(key_.offset, key_.width); }

bool SlipFile::InCurrent() const {
  return qx::text::RTrim(Key()) == qx::text::RTrim(qx::basic::Format(current_));
}

int SlipFile::Load() {
  shown_.Clear();
  int n = 0;
  do {
    shown_.Add(records_.position(), records_.record());
    if (n <= pp_.LastLine1) from_db_(n++);
  } while (records_.NextRec() == rfDone && InCurrent());
  // Two slips of one number side by side read as one: its lines beyond the screen's are kept
  // (the moves go on after them) but never shown, so the slip is shown for reading only. So is a
  // slip that runs into a record the file does not hold whole.
  if (Cut())
    warn_(CutSlipText());
  else if (!Fits())
    warn_(LongSlipText());
  return n;
}

bool SlipFile::Cut() const {
  const int32_t unreadable = records_.shifted_from();
  return unreadable > 0 && !shown_.empty() && shown_.last() + 1 >= unreadable;
}

std::u16string SlipFile::CutSlipText() const {
  const auto number = [](size_t n) { return qx::text::from_utf8(std::to_string(n)); };
  return u"この伝票は " + number(shown_.size() + 1) +
         u" 行目のところでファイルが壊れていて、その先が読めないため、読めた " +
         number(shown_.size()) +
         u" 行だけを表示します。ここでは更新も削除もできません。（伝票番号 " +
         SlipNumberText(current_) + u"）";
}

bool SlipFile::Fits() const {
  return shown_.size() <= static_cast<size_t>(std::max(pp_.LastLine1 + 1, 0));
}

std::u16string SlipFile::LongSlipText() const {
  const auto number = [](size_t n) { return qx::text::from_utf8(std::to_string(n)); };
  return u"この伝票は明細が " + number(shown_.size()) + u" 行あり、画面には " +
         number(static_cast<size_t>(std::max(pp_.LastLine1 + 1, 0))) +
         u" 行までしか表示できないため、ここでは更新も削除もできません。（伝票番号 " +
         SlipNumberText(current_) + u"）";
}

bool SlipFile::Whole() {
  if (Cut()) {
    warn_(CutSlipText());
    return false;
  }
  if (Fits()) return true;
  warn_(LongSlipText());
  return false;
}

bool SlipFile::BackOver() {
  int r;
  while ((r = records_.PrevRec()) == rfDone && InCurrent()) {
  }
  return r == rfDone;
}

std::optional<int> SlipFile::None() {
  current_ = ItemValue::null();
  shown_.Clear();
  return std::nullopt;
}

// The record in the buffer is a line of the slip to load, not necessarily its first.
std::optional<int> SlipFile::LoadFromStart() {
  current_ = Key();
  BackOver();
  records_.NextRec();
  return Load();
}

std::optional<int> SlipFile::First() {
  if (records_.FirstRec() != rfDone) return None();
  current_ = Key();
  return Load();
}

std::optional<int> SlipFile::Last() {
  if (records_.LastRec() != rfDone) return None();
  return LoadFromStart();
}

std::optional<int> SlipFile::Next() {
  // From the slip shown's last record, whatever was read or found since.
  if (!shown_.empty())
    records_.set_position(shown_.last());
  else
    records_.PrevRec();
  if (records_.NextRec() != rfDone) return None();
  current_ = Key();
  return Load();
}

std::optional<int> SlipFile::Prev() {
  int r;
  if (!shown_.empty()) {
    records_.set_position(shown_.first());
    r = records_.PrevRec();
  } else {
    r = records_.PrevRec();
    // Back over the slip shown; one deleted meanwhile has no records left to pass.
    if (r == rfDone && !current_.is_null() && InCurrent()) r = BackOver() ? rfDone : rfNoPrev;
  }
  if (r != rfDone) return None();
  return LoadFromStart();
}

std::optional<int> SlipFile::LoadAt(int32_t place) {
  if (place < 1 || place > records_.count()) return std::nullopt;
  records_.ReadRec(place);
  if (records_.record().substr(0, 1) != "1" || !InCurrent()) return std::nullopt;
  records_.set_position(place);
  return Load();
}

int32_t SlipFile::StillStored() {
  for (size_t i = 0; i < shown_.size(); ++i) {
    const int32_t place = shown_[i].place;
    if (place < 1 || place > records_.count()) continue;
    records_.ReadRec(place);
    if (records_.record().substr(0, 1) == "1" && InCurrent()) return place;
  }
  return 0;
}

void SlipFile::SayGone(std::u16string_view what) {
  if (note) note->Drop(pp_);
  const std::u16string reasons = std::exchange(gone_reasons_, u"");
  // Lines of it are stored still: the slip is there, with fewer lines than shown.
  if (StillStored() != 0) {
    const std::u16string lost =
        u"伝票の明細の一部が、表示した後でほかのプログラムに削除されたか、ファイルから切り取られ";
    warn_(what.empty() ? lost + u"ました。いま記録されている明細を表示します。（伝票番号 " +
                             SlipNumberText(current_) + u"）" + reasons
                       : lost + u"たため、" + std::u16string(what) +
                             u"できません（ファイルはそのままです）。表示し直すと、いま記録されてい"
                             u"る明細を表示します。（伝票番号 " +
                             SlipNumberText(current_) + u"）" + reasons);
    return;
  }
  warn_(ShownNotFoundText(SlipNumberText(current_)) + reasons);
}

State SlipFile::LookShown() {
  ReportsHeld reasons(records_.on_report);
  const State state = shown_.Look(records_);
  if (state == State::Gone) {
    gone_reasons_ = reasons.Reasons();
  } else {
    reasons.Show();
  }
  return state;
}

std::optional<int> SlipFile::Gone(bool move_on) {
  SayGone();
  if (!move_on || shown_.empty()) return None();
  std::optional<int> lines = Next();
  if (!lines) lines = Prev();
  return lines;
}

std::optional<int> SlipFile::Reload() {
  if (shown_.empty()) return std::nullopt;
  // Lines another program appended to the slip since the start are part of it as stored.
  records_.CountAppended();
  if (LookShown() == State::Gone) {
    // Some of its lines are stored still: the slip as the file holds it now, and a box says why
    // it has fewer lines.
    const int32_t at = StillStored();
    if (at == 0) return std::nullopt;
    SayGone();
    records_.ReadRec(at);
    records_.set_position(at);
    return LoadFromStart();
  }
  records_.ReadRec(shown_.first());
  if (!InCurrent()) return std::nullopt;
  records_.set_position(shown_.first());
  return Load();
}

void SlipFile::BackToShown() {
  // Nothing shown, nothing current: a choice declined before any slip was shown is no slip.
  if (shown_.empty()) {
    current_ = ItemValue::null();
    return;
  }
  current_ = ItemValue(qx::text::from_cp932(
      std::string_view(shown_[0].bytes)
          .substr(static_cast<size_t>(key_.offset), static_cast<size_t>(key_.width))));
}

bool SlipFile::ShownThere(std::u16string_view what) {
  if (!shown_.empty() && LookShown() != State::Gone) return true;
  SayGone(what);
  return false;
}

bool SlipFile::Write(std::u16string_view what, const ItemValue& slip,
                     const std::function<void()>& writes) {
  const size_t reports = records_.reports().size();
  records_.BeginUnit();
  try {
    writes();
  } catch (...) {
    // A step that failed half way leaves nothing collected for the next write.
    records_.CancelUnit();
    shown_.NotWritten();
    throw;
  }
  const int r = records_.CommitUnit();
  if (r == rfDone) {
    shown_.Written();
    return true;
  }
  shown_.NotWritten();
  if (r == rfChanged) {
    if (LookShown() == State::Gone)
      SayGone(what);
    else
      warn_(ShownChangedText(SlipNumberText(slip), what));
    return false;
  }
  if (records_.reports().size() == reports)
    warn_(u"伝票を" + std::u16string(what) + u"できませんでした。（伝票番号 " +
          SlipNumberText(slip) + u"）");
  return false;
}

bool SlipFile::Append(const ItemValue& slip, const std::function<void(int)>& to_db) {
  if (pp_.UsedLines1 <= 0) {
    warn_(u"明細のない伝票は登録できません。");
    return false;
  }
  return Write(u"登録", slip, [&] {
    for (int n = 0; n < pp_.UsedLines1; ++n) {
      to_db(n);
      records_.AppendRec();
    }
  });
}

bool SlipFile::Rewrite(const std::function<void(int)>& to_db) {
  if (!ShownThere(u"更新") || !Whole()) return false;
  const bool written = Write(u"更新", current_, [&] {
    for (size_t i = 0; i < shown_.size(); ++i) {
      const int line = static_cast<int>(i);
      if (line < pp_.UsedLines1) {
        shown_.Begin(records_, i);
        to_db(line);
        shown_.Rewrite(records_, i);
      } else {
        shown_.Delete(records_, i);
      }
    }
  });
  // The records deleted beyond the lines are no part of the slip the screen shows any more.
  if (written) shown_.Keep(static_cast<size_t>(std::max(pp_.UsedLines1, 0)));
  return written;
}

bool SlipFile::Grew() {
  if (shown_.empty()) return false;
  records_.CountAppended();
  const int32_t after = shown_.last() + 1;
  if (after > records_.count()) return false;
  records_.ReadRec(after);
  return records_.record().substr(0, 1) == "1" && InCurrent();
}

bool SlipFile::Delete() {
  if (!ShownThere(u"削除") || !Whole()) return false;
  // A delete of the lines shown would leave the lines added after them live: half a slip.
  if (Grew()) {
    warn_(
        u"この伝票には、表示した後でほかのプログラムが明細を書き足したため、削除できません（ファイ"
        u"ルはそのままです）。"
        u"表示し直すと書き足された明細も表示されますので、確かめてから削除してください。（伝票番号"
        u" " +
        SlipNumberText(current_) + u"）");
    return false;
  }
  const ItemValue deleted = current_;
  if (!Write(u"削除", deleted, [&] {
        for (size_t i = 0; i < shown_.size(); ++i) shown_.Delete(records_, i);
      }))
    return false;
  records_.set_position(shown_.last());
  if (records_.NextRec() == rfDone && note)
    note->Show(pp_, u"伝票を削除しました。（伝票番号 " + SlipNumberText(deleted) + u"）", 0);
  return true;
}

}  // namespace qx::apps
