#include "apps/common/slip_file.h"

#include <utility>

#include "apps/common/slip_number.h"
#include "platform/basic/format.h"
#include "platform/text/text.h"

namespace qx::apps {

using qx::runtime::ItemValue;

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

SlipFile::SlipFile(RecordFile& records, KeyField key, ItemValue& current,
                   qx::runtime::ScreenBlock& pp, std::function<void(int)> from_db, Warn warn)
    : records_(records),
      key_(key),
      current_(current),
      pp_(pp),
      from_db_(std::move(from_db)),
      warn_(std::move(warn)) {}

std::u16string SlipFile::Key() const { return records_.field(key_.offset, key_.width); }

bool SlipFile::InCurrent() const {
  return qx::text::RTrim(Key()) == qx::text::RTrim(qx::basic::Format(current_));
}

int SlipFile::Load() {
  int n = 0;
  do {
    // A slip longer than the screen (never written by these programs) shows its first lines.
    if (n <= pp_.LastLine1) from_db_(n++);
  } while (records_.NextRec() == rfDone && InCurrent());
  return n;
}

bool SlipFile::BackOver() {
  int r;
  while ((r = records_.PrevRec()) == rfDone && InCurrent()) {
  }
  return r == rfDone;
}

std::optional<int> SlipFile::None() {
  current_ = ItemValue::null();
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
  records_.PrevRec();
  if (records_.NextRec() != rfDone) return None();
  current_ = Key();
  return Load();
}

std::optional<int> SlipFile::Prev() {
  int r = records_.PrevRec();
  // Back over the slip shown; one deleted meanwhile has no records left to pass.
  if (r == rfDone && !current_.is_null() && InCurrent()) r = BackOver() ? rfDone : rfNoPrev;
  if (r != rfDone) return None();
  return LoadFromStart();
}

void SlipFile::TakeShown(const ItemValue& shown) {
  const int mode = pp_.OperationMode;
  if (mode != qx::runtime::kDisplay && mode != qx::runtime::kUpdate) return;
  if (!qx::text::RTrim(qx::basic::Format(shown)).empty()) current_ = shown;
}

bool SlipFile::FindShown(const ItemValue& shown) {
  const std::u16string key = qx::text::RTrim(qx::basic::Format(shown));
  if (!key.empty() && records_.FindKey(key) == rfDone) {
    current_ = Key();
    return true;
  }
  warn_(ShownNotFoundText(SlipNumberText(shown)));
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
    throw;
  }
  if (records_.CommitUnit() == rfDone) return true;
  if (records_.reports().size() == reports)
    warn_(u"伝票を" + std::u16string(what) + u"できませんでした。（伝票番号 " + SlipNumberText(slip) +
          u"）");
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

bool SlipFile::Delete() {
  const ItemValue deleted = current_;
  int r = rfDone;
  if (!Write(u"削除", deleted, [&] {
        do {
          records_.DeleteRec();
        } while ((r = records_.NextRec()) == rfDone && InCurrent());
      }))
    return false;
  if (r == rfDone)
    qx::runtime::QX_ShowMsg(pp_, u"伝票を削除しました。（伝票番号 " + SlipNumberText(deleted) + u"）", 0);
  return true;
}

}  // namespace qx::apps
