// Pick lists: small forms that list the active records of one data file, one line per record (or
// per slip), and hand the code of the chosen line back to the entry screen through the screen
// block's pick-list result (Null: cancelled). Each program gives its lists' looks and lines.
//
// A list form is loaded at its first show and filled once it stands on the screen, and is only
// hidden afterwards; a later show activates it again and fills it anew only when its file was
// written meanwhile, by this program or another (a list is the file as it is). A fill of a large
// file keeps the windows drawn: every so often the passes over the files let them repaint and take
// input, which waits for the list as behind any step, and each step between the passes (room made
// for the lines, a sort) runs on a thread while the windows are kept drawn the same way; an Esc
// that comes during the fill ends it and cancels the list. A list must not outlive the session, the
// screen block, the entry form or the files it was made with.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "apps/common/record_file.h"
#include "platform/forms/forms.h"
#include "platform/text/lines.h"
#include "platform/text/text.h"
#include "runtime/bytewidth.h"
#include "runtime/runtime.h"

namespace qx::apps {

// A rectangle in twips.
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Heading {
  std::u16string caption;
  int left = 0;
  std::u16string name = {};  // empty: "Label<n>", n counting the headings from 1
};

// How a list form looks.
struct PickListLayout {
  std::u16string name;  // "frm<Name>"
  std::u16string caption;
  Box area;
  qx::forms::Color back_color = 0;
  double font_size = 12;  // "ＭＳ ゴシック"
  Box list;
  double list_font_size = 0;  // 0: the form's
  bool sorted = false;
  int filled_height = 0;  // the list's height, set again at each fill (0: left as placed)
  Box select, cancel;     // CM_SelectCm, CM_NoSelect
  std::u16string select_caption = u"選択完了(Enter)";
  std::u16string cancel_caption = u"ｷｬﾝｾﾙ(Esc)";
  std::vector<Heading> headings;
  // Where the code lies in a line: bytes from `code_start` (1-based), `code_bytes` of them.
  long code_start = 1, code_bytes = 0;
};

// What a list does after a valid choice, when the mouse button comes up.
enum class AfterChoice {
  Hide,          // the modal show returns; the chosen flag stays until the next activation
  HideAndClear,  // as Hide, and the chosen flag is cleared at once
  BackToEntry,   // the list stays open and the entry form takes the focus back
};

struct PickListRules {
  std::function<std::int32_t()> write_count;  // of the list's file
  // The list's file as it stands now, the records another program appended since counted
  // (`RecordFile::CountAppended`): a list is read again when another program changed the file
  // since its fill. Empty: only this program's writes count.
  std::function<FileSeen()> seen = {};
  std::function<qx::text::Lines()> lines = {};  // the list's lines, from the file
  // In place of `lines`: the lines and, in the same order, the record each stands for (its
  // place in the file), so that a choice names the very record and not the first with its code.
  std::function<qx::text::Lines(std::vector<std::int32_t>& places)> placed_lines = {};
  std::function<bool(const qx::runtime::ScreenBlock&)> valid;  // empty: every choice is valid
  AfterChoice after = AfterChoice::Hide;
  // Both buttons are disabled as soon as either is clicked, and enabled again at the next
  // activation, so that a second click cannot land while the first one runs.
  bool buttons_off_while_clicked = false;
};

// Choice rules: the entry screen's cursor is on control `ctl` (its tab position); or on the cell
// of any shown row in the body column whose first-row control is `first_row_ctl`.
std::function<bool(const qx::runtime::ScreenBlock&)> CursorOn(int ctl);
std::function<bool(const qx::runtime::ScreenBlock&)> CursorInColumn(int first_row_ctl);

// While a list is filled, the passes that make its lines call Pause() (a record or a line at a
// time): now and then it keeps the windows drawn. True once the list is cancelled meanwhile: the
// pass then stops, and its lines are dropped. Outside a fill it answers false at once.
class FillPauses {
 public:
  // `keep_drawn` lets the windows repaint and take input; true when the user cancelled.
  explicit FillPauses(std::function<bool()> keep_drawn);
  ~FillPauses();
  FillPauses(const FillPauses&) = delete;
  FillPauses& operator=(const FillPauses&) = delete;

  static bool Pause();
  // A step of a fill outside its passes over the records (room made for a million lines, a
  // sort, the lines laid out), over `items` records or lines: within a fill it runs on a thread
  // of its own while the windows are kept drawn, so that no step keeps them from their events
  // longer than a pass does; outside a fill, or when so few items are not worth a thread
  // (`text::WorthAThread`), it runs here. The step must not touch the windows. Its result, or
  // its exception, comes back here.
  template <class Step>
  static auto Aside(size_t items, Step step) -> decltype(step());
  // A pass of a fill on a thread of its own, beside the window's: its Pause() is true once the
  // fill is cancelled, so that an Esc does not wait for it. It is waited for within the fill
  // (`Passing::get`, or its end); one that no thread has begun by then, as on a busy machine,
  // runs there, at the wait.
  template <class Step>
  class Passing;
  template <class Step>
  static Passing<Step> Beside(Step step);
  // For tests: how long a fill goes between two looks at the windows (10 ms), so that a short
  // fill can be caught in the middle.
  static void SetTimeBetweenLooks(std::chrono::nanoseconds between);
  // For tests: from HoldSteps() each step aside or pass beside, however few its items, runs on
  // a thread of its own (a pass is not taken back at the wait) and once begun waits until the
  // next ReleaseSteps() (or EndHold(), or its fill's cancel), so that a test sees what the
  // windows do meanwhile.
  static void HoldSteps();
  static void ReleaseSteps();
  static void EndHold();
  // How many steps wait on that hold now.
  static int StepsHeld();
  // The windows kept drawn at once (a wait on a thread); true once cancelled.
  bool KeepDrawn();
  bool cancelled() const { return cancelled_; }

 private:
  static void RunAside(const std::function<void()>& step);
  // Whether a step over `items` goes on a thread of its own.
  static bool GoesAside(size_t items);
  static bool StepsHeldOn();
  static const std::atomic<bool>* CancelToFollow();
  // Pause() on this thread follows `cancel` while it lives.
  struct Following {
    explicit Following(const std::atomic<bool>* cancel);
    ~Following();
    const std::atomic<bool>* outer;
  };

  std::function<bool()> keep_drawn_;
  FillPauses* outer_;
  unsigned calls_ = 0;
  std::int64_t last_ns_;
  std::atomic<bool> cancelled_ = false;
};

template <class Step>
auto FillPauses::Aside(size_t items, Step step) -> decltype(step()) {
  if (!GoesAside(items)) return step();
  using Result = decltype(step());
  if constexpr (std::is_void_v<Result>) {
    RunAside(step);
  } else {
    std::optional<Result> result;
    RunAside([&] { result.emplace(step()); });
    return std::move(*result);
  }
}

template <class Step>
class FillPauses::Passing {
 public:
  using Result = decltype(std::declval<Step&>()());
  Passing(Step step, const std::atomic<bool>* cancel, bool taken_back)
      : state_(std::make_shared<State>(std::move(step), cancel, taken_back)) {
    std::thread([state = state_] {
      if (!state->taken.exchange(true)) state->Run();
    }).detach();
  }
  Passing(Passing&&) noexcept = default;
  Passing& operator=(Passing&&) = delete;
  ~Passing() {
    if (!state_ || !state_->result.valid()) return;
    // Not begun: its thread finds it taken and leaves it. Begun there: it writes what the fill
    // owns, and is waited for.
    if (state_->taken_back && !state_->taken.exchange(true)) return;
    state_->result.wait();
  }
  Result get() {
    if (state_->taken_back && !state_->taken.exchange(true)) state_->Run();
    return state_->result.get();
  }

 private:
  struct State {
    State(Step step, const std::atomic<bool>* c, bool back)
        : task(std::move(step)), result(task.get_future()), cancel(c), taken_back(back) {}
    void Run() {
      const Following following(cancel);
      task();
    }
    std::packaged_task<Result()> task;
    std::future<Result> result;
    const std::atomic<bool>* cancel;
    const bool taken_back;
    std::atomic<bool> taken = false;
  };
  std::shared_ptr<State> state_;
};

template <class Step>
FillPauses::Passing<Step> FillPauses::Beside(Step step) {
  return Passing<Step>(std::move(step), CancelToFollow(), !StepsHeldOn());
}

class PickList {
 public:
  PickList(qx::forms::Session& session, qx::runtime::ScreenBlock& screen, qx::forms::Form& entry,
           const PickListLayout& layout, PickListRules rules);
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  // Returns when the form hides: a choice, a cancel, or Esc.
  void ShowModal();
  // Shows the form beside the entry form and returns at once.
  void ShowModeless();

  qx::forms::Form& form() { return form_; }
  qx::forms::ListBox& list() { return list_; }
  // Set by a valid choice, cleared at each activation; lives as long as the list.
  const bool& chosen() const { return chosen_; }
  // The place of the record of the line chosen last; 0 without a choice or without places.
  std::int32_t chosen_place() const { return chosen_place_; }

 private:
  void Fill();
  void Choose();  // SL_List DblClick
  void AfterMouseUp();
  void Buttons(bool enabled);

  qx::forms::Session& session_;
  qx::runtime::ScreenBlock& screen_;
  qx::forms::Form& entry_;
  PickListLayout layout_;
  PickListRules rules_;
  qx::forms::Form form_;
  qx::forms::ListBox& list_;
  qx::forms::CommandButton& select_;
  qx::forms::CommandButton& no_select_;
  // Whether the file changed since the list was filled, by this program or another.
  bool FileChanged() const;

  std::int32_t fill_count_ = 0;  // the file's write counter when the list was last filled
  // The file as the last fill began to read it; not settled when a change in the clock tick of
  // that look could have left its times as they were.
  FileSeen fill_seen_;
  bool fill_settled_ = false;
  bool filled_ = false;
  bool filling_ = false;
  bool chosen_ = false;
  std::vector<std::int32_t> places_;  // of the lines, in the list's order
  std::int32_t chosen_place_ = 0;
};

// Runs `line` with each active record of the file in the module's buffer, in file order (the
// list's own scan cursor, from 0), up to the first shifted record.
// `line` may take the record's place in the file.
template <class File, class Fn>
void ForEachActive(File& file, Fn line) {
  // A list reads the whole file: its damaged records are one box, however many.
  const DamageTold told(file);
  std::int32_t cursor = 0;
  for (;;) {
    if (FillPauses::Pause()) return;
    // A run of deleted records pauses as the lines do.
    const bool found = file.ScanRecWithin(cursor, 64);
    // A list ends before a shift: its lines would be read across it (the shift is told once).
    if (cursor <= 0 || (file.shifted_from() > 0 && cursor >= file.shifted_from())) return;
    if (!found) continue;
    if constexpr (std::is_invocable_v<Fn, std::int32_t>)
      line(cursor);
    else
      line();
  }
}

// `keep(place, record)` with each active record of the file up to `records`, for a pass that
// may take them in any order: in parts side by side where the file holds every record whole (a
// million are tens of megabytes), else in file order as ForEachActive, which tells the damage and
// ends before it, after `forget()` has dropped what the parts kept.
template <class File, class Keep, class Forget>
void EachActiveInAnyOrder(File& file, size_t records, Keep keep, Forget forget) {
  const auto kept = [&](std::int32_t place, const char* record) {
    if (place > 0 && static_cast<size_t>(place) <= records) keep(place, record);
  };
  const bool whole = FillPauses::Aside(records, [&] {
    // A file not worth a thread is read here in one part, looking at the windows as it goes.
    const size_t worth = qx::text::WorthAThread(records) ? qx::text::LinePartsFor(records) : 1;
    const size_t length = static_cast<size_t>(file.layout().length);
    return file.ReadWholeInParts(
        worth > 1 ? 8 * worth : 1, [&](std::int32_t first, const char* recs, size_t k) {
          // A pause a record, as a pass in order takes: on the window's thread it keeps the
          // windows drawn, and on any it follows the fill's cancel.
          for (size_t i = 0; i < k; ++i) {
            if (FillPauses::Pause()) return false;
            if (File::IsActive(recs + i * length))
              kept(first + static_cast<std::int32_t>(i), recs + i * length);
          }
          return true;
        });
  });
  if (whole) return;
  forget();
  ForEachActive(file, [&](std::int32_t place) { kept(place, file.record().data()); });
}

// For a part of a list over records in their places, some of them empty: one past the place of
// the last one `active(place)` holds before `from`, 0 when none is; a run that the list shows once
// (a slip's records, a customer rewritten in a row) may begin there.
template <class Active>
size_t PastActiveBefore(size_t from, Active active) {
  while (from > 0 && !active(from - 1)) --from;
  return from;
}

// A record's stored bytes, standing in for the file's buffer where a list's lines are made aside.
struct StoredRecord {
  std::string_view bytes;
  std::string_view record() const { return bytes; }
};

// Every record's place up to the file's count, at its record length (returned; 0 for none): an
// active record's stored bytes there, any other place's zeros, which no active record holds.
template <class File>
size_t GatherActive(File& file, std::string& bytes) {
  const size_t records = static_cast<size_t>(std::max(file.count(), 0));
  const size_t width = static_cast<size_t>(file.layout().length);
  if (records == 0) return 0;
  FillPauses::Aside(records, [&] {
    bytes.reserve(records * width);
    qx::text::PreferHugePages(bytes.data(), records * width);
    bytes.resize(records * width);
  });
  EachActiveInAnyOrder(
      file, records,
      [&](std::int32_t place, const char* record) {
        std::memcpy(&bytes[static_cast<size_t>(place - 1) * width], record, width);
      },
      [&] { std::fill(bytes.begin(), bytes.end(), '\0'); });
  return width;
}

// A line for each active record for which `make(line, record)` gives true, in file order, in one
// buffer; `make` writes the line into a buffer kept from one record to the next, reading nothing
// but the record it is given (a `StoredRecord`, for `AppendColumn`) and changing nothing else:
// the pass over the file only gathers the records' bytes (GatherActive), and the lines are made
// aside in parts side by side, so that a million lines take the processors' time, not the
// window's thread's.
template <class File, class Make>
qx::text::Lines ActiveLinesAside(File& file, Make make) {
  std::string bytes;
  const size_t width = GatherActive(file, bytes);
  if (FillPauses::Pause() || width == 0) return {};
  const size_t n = bytes.size() / width;
  return FillPauses::Aside(n, [&] {
    const size_t parts = qx::text::LinePartsFor(n);
    std::vector<qx::text::Lines> made(parts);
    qx::text::SideBySide(n, parts, [&](size_t part, size_t from, size_t to) {
      // Made here and handed over at the end: the parts' lists side by side in `made` share cache
      // lines, which each line's write would pull between processors.
      qx::text::Lines lines;
      std::u16string line;
      for (size_t k = from; k < to; ++k) {
        line.clear();
        const std::string_view record = std::string_view(bytes).substr(k * width, width);
        if (!File::IsActive(record.data()) || !make(line, StoredRecord{record})) continue;
        // Lines of one list are mostly as long as each other: the first tells the buffer's size.
        if (lines.empty()) lines.reserve(to - from, (to - from) * (line.size() + 1));
        lines.push_back(line);
      }
      made[part] = std::move(lines);
    });
    return parts == 1 ? std::move(made[0]) : qx::text::Lines::Joined(made);
  });
}

// The same, where no line is longer than `most_units` characters (columns cut to their widths):
// each part's lines go straight into their room in the list's one buffer, and no part is copied
// to be joined.
template <class File, class Make>
qx::text::Lines ActiveLinesAside(File& file, size_t most_units, Make make) {
  std::string bytes;
  const size_t width = GatherActive(file, bytes);
  if (FillPauses::Pause() || width == 0) return {};
  const size_t n = bytes.size() / width;
  return FillPauses::Aside(n, [&] {
    return qx::text::Lines::InParts(
        n, qx::text::LinePartsFor(n), most_units,
        [&](size_t, size_t from, size_t to, qx::text::Lines::Part& lines) {
          std::u16string line;
          for (size_t k = from; k < to; ++k) {
            line.clear();
            const std::string_view record = std::string_view(bytes).substr(k * width, width);
            if (File::IsActive(record.data()) && make(line, StoredRecord{record}))
              lines.push_back(line);
          }
        });
  });
}

// The stored bytes of one column of each record by the record's key packed into a number, the
// first record of a key keeping it as a key search finds the first: a join over a million records
// in flat memory, the bytes made text only for the lines that show them.
class ColumnByKey {
 public:
  explicit ColumnByKey(size_t column_bytes) : column_bytes_(column_bytes) {}
  // Room for `keys` keys at once: a million added grow no buffer and copy nothing.
  void Reserve(size_t keys);
  void Add(std::uint64_t key, std::string_view column);
  // Holds a place without a key (a deleted record's): never indexed, never found.
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  // Before any Add: the keys and their columns as Add would take them one by one (each column
  // `column_bytes` long), made elsewhere, in parts.
  void AddAll(std::vector<std::uint64_t> keys, std::string columns);
  // Puts the keys added into the table the look-ups read (the first look-up does it otherwise).
  // Once it is made, look-ups change nothing: several threads may look up at once.
  void Index();
  std::optional<std::string_view> Find(std::uint64_t key);
  std::optional<std::string_view> Find(std::uint64_t key) const;  // once indexed
  // A hint that `key` is looked up soon: its slot is read meanwhile.
  void Prefetch(std::uint64_t key) const;

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t column = 0;  // 1 + the column's number; 0: an empty slot
  };
  size_t Home(std::uint64_t key) const;
  bool indexed() const { return indexed_ == keys_.size() && !slots_.empty(); }

  size_t column_bytes_;
  std::vector<std::uint64_t> keys_;  // as added, the column's number in order
  std::string columns_;
  std::vector<Slot> slots_;  // open addressing, at most half full
  size_t indexed_ = 0;       // keys in the slots
};

// A stored field's bytes as a list shows them, cut or padded to `columns` bytes, so that whatever
// they hold the columns after them stay in place; appended to `line`, which a list of a million
// lines fills without a string for each field.
void AppendColumn(std::u16string& line, std::string_view stored, long columns);
// The same of a field of the record in the file's buffer (anything with an `offset` and a `width`
// in bytes), at `columns` bytes or at the field's own width.
template <class File, class Field>
void AppendColumn(std::u16string& line, const File& file, const Field& f, long columns) {
  AppendColumn(line, file.record().substr(f.offset, f.width), columns);
}
template <class File, class Field>
void AppendColumn(std::u16string& line, const File& file, const Field& f) {
  AppendColumn(line, file, f, f.width);
}
template <class File, class Field>
std::u16string Column(const File& file, const Field& f, long columns) {
  std::u16string column;
  AppendColumn(column, file, f, columns);
  return column;
}
template <class File, class Field>
std::u16string Column(const File& file, const Field& f) {
  return Column(file, f, f.width);
}

}  // namespace qx::apps
