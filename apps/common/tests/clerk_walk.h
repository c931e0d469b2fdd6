// A clerk's random walk over a writing program's data file, and the rule every step is checked
// against: a record the clerk did not confirm stays byte for byte as it was. The records the
// clerk may write are those the screen was filled from (found by the program's test from what the
// screen shows), and none of them once another writer changed or deleted one since they were shown.
// Every box is answered at random (OK, Cancel, Yes, No as its buttons allow), every list chose from
// or cancelled; the seed makes a walk reproducible.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "apps/common/record_file.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"

namespace qx::apps::test {

// What a walk's file is besides its records: whole, shifted inside before the walk, cut short by
// another program during it, or shifted (as `ShiftStart` says) before the start or by another
// program while the walk goes on, after the start's check.
enum class Tail { kWhole, kShiftedInside, kCut, kShiftedBeforeTheStart, kShiftedWhileOpen };

// How a shift starts: one byte lost; several adjacent ones; a byte lost in each of three records,
// each at another place; or one lost after line ends damaged where they stand.
enum class ShiftStart { kOneByte, kSeveralBytes, kDifferentPlaces, kLineEndsDamagedBefore };

struct WalkRow {
  const char* name;
  std::uint32_t seed;
  Tail tail;
  ShiftStart start = ShiftStart::kOneByte;
};

// Shifts records of `length` from record `first` on (counted from 1, at least 3), as `start`
// says; when `added_in` (a later record) is not 0, as many bytes are added there, so the file's
// length stays a whole number of records.
inline void Shift(std::string& bytes, int length, int first, ShiftStart start, int added_in) {
  const auto at = [length](int record, int offset) {
    return static_cast<size_t>(record - 1) * length + offset;
  };
  const int lost =
      start == ShiftStart::kOneByte || start == ShiftStart::kLineEndsDamagedBefore ? 1 : 3;
  if (added_in > 0) bytes.insert(at(added_in, length / 2), static_cast<size_t>(lost), 'x');
  switch (start) {
    case ShiftStart::kOneByte: bytes.erase(at(first, length / 3), 1); break;
    case ShiftStart::kSeveralBytes: bytes.erase(at(first, length / 3), 3); break;
    case ShiftStart::kDifferentPlaces:
      for (int k = 2; k >= 0; --k) bytes.erase(at(first + k, 2 + (k * length) / 4), 1);
      break;
    case ShiftStart::kLineEndsDamagedBefore:
      bytes.erase(at(first, length / 3), 1);
      for (int k = first - 2; k < first; ++k) bytes.replace(at(k, length - 2), 2, "  ");
      break;
  }
}
inline void PrintTo(const WalkRow& r, std::ostream* os) { *os << r.name; }

struct WalkStep {
  const char* name;
  std::function<void()> run;
};

// The lines of a slip longer than the screen of `screen_lines`: up to twice as many, as when two
// slips of one number stand side by side and read as one. The screen shows only its first lines,
// so no write may touch any record of it.
inline int LongSlipLines(std::mt19937& rng, int screen_lines) {
  return screen_lines + 1 + static_cast<int>(rng() % static_cast<unsigned>(screen_lines));
}

class ClerkWalk {
 public:
  ClerkWalk(qx::testing::Driver& driver, std::filesystem::path file, int length, std::uint32_t seed)
      : driver_(driver), file_(std::move(file)), length_(length), rng_(seed) {
    driver_.answer_unqueued([this](const qx::forms::MsgBoxRequest& box) { return Answer(box); },
                            [this](qx::testing::Driver& d) {
                              if (on_list) on_list(d);
                            });
  }
  ~ClerkWalk() { driver_.answer_unqueued({}, {}); }

  std::mt19937& rng() { return rng_; }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  // The places (from 1) of the records the screen shows, when what it shows is what those live
  // records hold; none otherwise (a record typed over, one changed or deleted by another writer).
  std::function<std::optional<std::set<std::int32_t>>()> shown;
  // What a list shown modally does: choose a line or cancel.
  std::function<void(qx::testing::Driver&)> on_list;
  // The usual list: a line double-clicked at random, or Esc a quarter of the time and always on an
  // empty list.
  void PickOrCancel(std::function<qx::forms::ListBox&()> list) {
    on_list = [this, list = std::move(list)](qx::testing::Driver& d) {
      qx::forms::ListBox& box = list();
      if (box.ListCount() == 0 || Below(4) == 0)
        d.key(qx::forms::VK_ESCAPE);
      else
        d.dbl_pick(box, Below(box.ListCount()));
    };
  }

  // The record another writer takes of `count`: half the time one the screen shows, the case that
  // matters.
  std::int32_t PlaceToTouch(std::int32_t count) {
    if (!loaded_.empty() && Below(2) == 0) {
      auto it = loaded_.begin();
      std::advance(it, Below(static_cast<int>(loaded_.size())));
      if (*it <= count) return *it;
    }
    return 1 + Below(count);
  }
  // Another program writes the file: a live record (one the screen shows half the time) gets the
  // field at `offset` of `width` bytes set to `text`, or is deleted.
  void OtherWrites(const RecordLayout& layout, int offset, int width, bool right_align,
                   const std::u16string& text, bool remove) {
    RecordFile other(layout);
    ASSERT_NE(other.OpenFile(qx::text::from_utf8(file_.string())), rfFailed);
    const std::int32_t n = PlaceToTouch(other.count());
    other.ReadRec(n);
    if (other.record()[0] != '1') return;
    other.set_position(n);
    if (remove) {
      other.DeleteRec();
    } else {
      other.set_field(offset, width, text, right_align);
      other.RewriteRec();
    }
    other.CloseFile();
    Touched(n);
  }
  // Another writer changed or deleted record `place`: what the screen shows of it is stale.
  void Touched(std::int32_t place) { touched_.insert(place); }

  // The file was shifted inside before the walk (a byte lost in one record, one added in a later
  // one): no step adds a record to it, as a number read from a shifted record could be issued
  // twice.
  void ShiftedInside() { shifted_inside_ = true; }
  // Shifts the file so: a byte lost at `lost_at`, then one added at `added_at` (of the file as it
  // is after the loss).
  void ShiftInside(size_t lost_at, size_t added_at) {
    std::string bytes = qx::testing::ReadBytes(file_);
    bytes.erase(lost_at, 1);
    bytes.insert(added_at, "x");
    qx::testing::WriteBytes(file_, bytes);
    ShiftedInside();
  }
  // Shifts the file as `start` says from a record drawn at random (keeping its length half the
  // time), once: from then on no step may add a record.
  void OtherShifts(ShiftStart start) {
    if (shifted_inside_) return;
    std::string bytes = qx::testing::ReadBytes(file_);
    const int records = static_cast<int>(bytes.size() / static_cast<size_t>(length_));
    if (records < 6) return;
    const int first = 3 + Below(records - 5);
    const int added_in =
        Below(2) == 0 && first + 3 <= records ? first + 3 + Below(records - first - 2) : 0;
    Shift(bytes, length_, first, start, added_in);
    qx::testing::WriteBytes(file_, bytes);
    ShiftedInside();
  }
  // Another program cuts `bytes` off the file's last record, when it is whole: the records before
  // it stay the clerk's to write, and their writes go on (`writes_since_cut`).
  void OtherCuts(int bytes) {
    const std::string now = qx::testing::ReadBytes(file_);
    if (now.size() < static_cast<size_t>(length_) || now.size() % static_cast<size_t>(length_) != 0)
      return;
    std::filesystem::resize_file(file_, now.size() - static_cast<size_t>(bytes));
    Touched(static_cast<std::int32_t>(now.size() / static_cast<size_t>(length_)));
    cut_ = true;
  }
  int writes_since_cut() const { return writes_since_cut_; }
  bool shifted() const { return shifted_inside_; }

  // The clerk's steps, each drawn at random, and another writer's, drawn at `other_every`.
  void Run(const std::vector<WalkStep>& clerk, const std::vector<WalkStep>& other, int steps,
           int other_every) {
    Look();
    for (int i = 0; i < steps; ++i) {
      const bool by_other = !other.empty() && Below(other_every) == 0;
      const WalkStep& step =
          by_other ? other[static_cast<size_t>(Below(static_cast<int>(other.size())))]
                   : clerk[static_cast<size_t>(Below(static_cast<int>(clerk.size())))];
      trail_ += std::string(trail_.empty() ? "" : " ") + step.name;
      if (by_other) {
        step.run();
        continue;
      }
      const std::vector<std::string> before = Chunks();
      const size_t boxes = driver_.boxes().size();
      step.run();
      const std::vector<std::string> after = Chunks();
      Check(before, after);
      CheckOneBox(boxes);
      if (::testing::Test::HasFatalFailure()) return;
      Look();
    }
  }
  const std::string& trail() const { return trail_; }
  // Steps that wrote over a stored record: a walk that never writes proves nothing.
  int writes() const { return writes_; }

 private:
  int Answer(const qx::forms::MsgBoxRequest& box) {
    switch (box.style & 7) {
      case qx::forms::vbOKCancel: return Below(2) ? qx::forms::vbOK : qx::forms::vbCancel;
      case qx::forms::vbYesNo:
      case qx::forms::vbYesNoCancel: return Below(2) ? qx::forms::vbYes : qx::forms::vbNo;
      default: return qx::forms::vbOK;
    }
  }

  // The file's whole records, raw; a tail is a chunk of its own.
  std::vector<std::string> Chunks() const {
    const std::string bytes = qx::testing::ReadBytes(file_);
    std::vector<std::string> out;
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(length_))
      out.push_back(bytes.substr(at, static_cast<size_t>(length_)));
    return out;
  }

  // A step tells the clerk at most one thing about the file in a box: one event, one box.
  void CheckOneBox(size_t before) {
    const std::u16string name = qx::text::from_utf8(file_.filename().string());
    std::string told;
    int count = 0;
    const auto& seen = driver_.boxes();
    for (size_t i = before; i < seen.size(); ++i)
      if ((seen[i].box.style & 7) == qx::forms::vbOKOnly &&
          seen[i].box.prompt.find(name) != std::u16string::npos) {
        ++count;
        told += "\n    " + qx::text::to_utf8(seen[i].box.prompt);
      }
    EXPECT_LE(count, 1) << "one step, " << count << " boxes:" << told << "\n  steps: " << trail_;
  }

  void Look() {
    if (const auto places = shown()) {
      loaded_ = *places;
      touched_.clear();
    }
  }

  void Check(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    ASSERT_GE(after.size(), before.size()) << trail_;
    if (shifted_inside_) {
      ASSERT_EQ(after.size(), before.size())
          << "a record added to a file shifted inside\n  steps: " << trail_;
    }
    for (size_t i = 0; i < before.size(); ++i)
      if (after[i] != before[i]) {
        ++writes_;
        if (cut_) ++writes_since_cut_;
        break;
      }
    bool stale = false;
    for (std::int32_t p : loaded_) stale = stale || touched_.count(p) > 0;
    for (size_t i = 0; i < before.size(); ++i) {
      if (after[i] == before[i]) continue;
      const auto place = static_cast<std::int32_t>(i + 1);
      // A torn tail may be written over by an append; a whole record only as the clerk saw it.
      if (before[i].size() < static_cast<size_t>(length_)) continue;
      ASSERT_TRUE(loaded_.count(place) && !stale)
          << "record " << place
          << " written though the clerk did not confirm it\n  before: " << before[i]
          << "\n  after:  " << after[i] << "\n  steps: " << trail_;
    }
    // What the clerk deleted is shown no more as it is stored: written again only after a load.
    for (std::int32_t p : loaded_)
      if (static_cast<size_t>(p) <= after.size() && after[p - 1][0] != '1') touched_.insert(p);
  }

  qx::testing::Driver& driver_;
  std::filesystem::path file_;
  int length_;
  std::mt19937 rng_;
  std::set<std::int32_t> loaded_, touched_;
  std::string trail_;
  int writes_ = 0;
  bool shifted_inside_ = false, cut_ = false;
  int writes_since_cut_ = 0;
};

}  // namespace qx::apps::test
