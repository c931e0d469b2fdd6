/*
 * Compares and writes records by place against their remembered bytes. Successful writes leave the
 * file's buffer in `pending_`; `records_` changes only in Written, so a refused write keeps the
 * bytes as read for the next comparison.
 */
#include "apps/common/shown_records.h"

namespace qx::apps {

ShownRecords::State ShownRecords::Look(RecordFile& file) const {
  State state = State::Held;
  for (const Record& r : records_) {
    if (r.place < 1 || r.place > file.count()) return State::Gone;
    file.ReadRec(r.place);
    if (file.record().substr(0, 1) != "1") return State::Gone;
    // No return yet: with places 3 and 5, a changed 3 must not hide a gone 5.
    if (file.record() != r.bytes) state = State::Changed;
  }
  return state;
}

int ShownRecords::Rewrite(RecordFile& file, size_t i) {
  const int r = file.RewriteRecAt(records_[i].place, records_[i].bytes);
  if (r == rfDone) pending_.push_back({records_[i].place, std::string(file.record())});
  return r;
}

int ShownRecords::Delete(RecordFile& file, size_t i) {
  const int r = file.DeleteRecAt(records_[i].place, records_[i].bytes);
  if (r == rfDone) pending_.push_back({records_[i].place, std::string(file.record())});
  return r;
}

void ShownRecords::Written() {
  for (const Record& p : pending_)
    for (Record& r : records_)
      if (r.place == p.place) r.bytes = p.bytes;
  pending_.clear();
}

}  // namespace qx::apps
