#include "apps/common/picklist.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/text/text.h"
#include "runtime/bytewidth.h"

namespace qx::apps {

namespace fm = qx::forms;
using qx::runtime::ScreenBlock;

namespace {

constexpr int kHeadingTop = 120;
constexpr int kHeadingHeight = 255;

void Place(fm::Control& c, const Box& b) { c.Move(b.left, b.top, b.width, b.height); }

}  // namespace

std::function<bool(const ScreenBlock&)> CursorOn(int ctl) {
  return [ctl](const ScreenBlock& pp) { return pp.CurCtl == ctl; };
}

std::function<bool(const ScreenBlock&)> CursorInColumn(int first_row_ctl) {
  // Any row's cell, not only the first row's.
  return [first_row_ctl](const ScreenBlock& pp) {
    return pp.Body1Ctl <= pp.CurCtl && pp.CurCtl < pp.TailCtl && pp.RowCtls1 > 0 &&
           (pp.CurCtl - pp.Body1Ctl) % pp.RowCtls1 + pp.Body1Ctl == first_row_ctl;
  };
}

PickList::PickList(fm::Session& session, ScreenBlock& screen, fm::Form& entry,
                   const PickListLayout& layout, PickListRules rules)
    : session_(session),
      screen_(screen),
      entry_(entry),
      layout_(layout),
      rules_(std::move(rules)),
      form_(session, layout.name),
      list_(form_.add<fm::ListBox>(u"SL_List")),
      select_(form_.add<fm::CommandButton>(u"CM_SelectCm")),
      no_select_(form_.add<fm::CommandButton>(u"CM_NoSelect")) {
  form_.Caption(layout_.caption);
  form_.Move(layout_.area.left, layout_.area.top, layout_.area.width, layout_.area.height);
  form_.BackColor(layout_.back_color);
  form_.font().size = layout_.font_size;
  form_.sizable = form_.control_box = form_.min_button = form_.max_button = false;

  Place(list_, layout_.list);
  list_.font() = form_.font();
  if (layout_.list_font_size > 0) list_.font().size = layout_.list_font_size;
  list_.Sorted(layout_.sorted);

  select_.Caption(layout_.select_caption);
  select_.Default(true);
  no_select_.Caption(layout_.cancel_caption);
  no_select_.Cancel(true);
  Place(select_, layout_.select);
  Place(no_select_, layout_.cancel);
  select_.font() = no_select_.font() = form_.font();

  int n = 0;
  for (const Heading& h : layout_.headings) {
    ++n;
    auto& label = form_.add<fm::Label>(
        h.name.empty() ? u"Label" + qx::text::from_utf8(std::to_string(n)) : h.name);
    label.Caption(h.caption);
    label.font() = form_.font();
    label.transparent(true);
    int width = static_cast<int>(qx::text::byte_width(h.caption) * form_.font().size * 10);
    label.Move(h.left, kHeadingTop, width, kHeadingHeight);
  }

  form_.on_activate = [this] {
    chosen_ = false;
    if (!filled_ || FileChanged()) Fill();
    if (!form_.Visible()) return;  // cancelled while it was filled
    if (rules_.buttons_off_while_clicked) Buttons(true);
    list_.SetFocus();
  };
  list_.on_dbl_click = [this] { Choose(); };
  list_.on_mouse_up = [this](int, int, int, int) { AfterMouseUp(); };
  select_.on_click = [this] {
    if (rules_.buttons_off_while_clicked) Buttons(false);
    Choose();
    form_.Hide();
  };
  no_select_.on_click = [this] {
    if (rules_.buttons_off_while_clicked) Buttons(false);
    screen_.SlistResult = qx::runtime::ItemValue::null();
    form_.Hide();
  };
  // The list keeps the focus while the form is open; a form already hidden refuses it, which is
  // of no concern.
  select_.on_mouse_up = no_select_.on_mouse_up = [this](int, int, int, int) { list_.SetFocus(); };
}

void PickList::ShowModal() { form_.Show(fm::vbModal); }

void PickList::ShowModeless() { form_.Show(fm::vbModeless); }

namespace {

thread_local FillPauses* current_pauses = nullptr;
// On a thread beside a fill: that fill's cancel.
thread_local const std::atomic<bool>* followed_cancel = nullptr;

// How often a fill looks at the clock, and how long it goes between two looks at the windows.
constexpr unsigned kCallsBetweenLooks = 256;
std::atomic<std::int64_t> ns_between_draws{10'000'000};

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FillPauses::FillPauses(std::function<bool()> keep_drawn)
    : keep_drawn_(std::move(keep_drawn)), outer_(current_pauses), last_ns_(SteadyNs()) {
  current_pauses = this;
}

FillPauses::~FillPauses() { current_pauses = outer_; }

void FillPauses::SetTimeBetweenLooks(std::chrono::nanoseconds between) {
  ns_between_draws = between.count();
}

namespace {

struct StepHold {
  std::mutex mutex;
  std::condition_variable changed;
  bool on = false;
  unsigned long releases = 0;
  int waiting = 0;
};

StepHold& step_hold() {
  static StepHold hold;
  return hold;
}

// A held step goes on at the next release, or once its fill is cancelled.
void WaitWhileHeld(const std::atomic<bool>* cancel) {
  StepHold& h = step_hold();
  std::unique_lock lock(h.mutex);
  if (!h.on) return;
  const unsigned long seen = h.releases;
  ++h.waiting;
  h.changed.wait(lock, [&] { return h.releases != seen || (cancel && *cancel); });
  --h.waiting;
}

}  // namespace

void FillPauses::HoldSteps() {
  const std::lock_guard lock(step_hold().mutex);
  step_hold().on = true;
}

void FillPauses::ReleaseSteps() {
  {
    const std::lock_guard lock(step_hold().mutex);
    ++step_hold().releases;
  }
  step_hold().changed.notify_all();
}

void FillPauses::EndHold() {
  {
    const std::lock_guard lock(step_hold().mutex);
    step_hold().on = false;
    ++step_hold().releases;
  }
  step_hold().changed.notify_all();
}

bool FillPauses::GoesAside(size_t items) { return qx::text::WorthAThread(items) || StepsHeldOn(); }

bool FillPauses::StepsHeldOn() {
  const std::lock_guard lock(step_hold().mutex);
  return step_hold().on;
}

int FillPauses::StepsHeld() {
  const std::lock_guard lock(step_hold().mutex);
  return step_hold().waiting;
}

// The window's thread looks at the windows every few milliseconds until the step is done, even
// once the list is cancelled: the step works on the caller's data.
void FillPauses::RunAside(const std::function<void()>& step) {
  FillPauses* p = current_pauses;
  if (!p) {
    step();
    return;
  }
  auto done = std::async(std::launch::async, [&step, cancel = &p->cancelled_] {
    WaitWhileHeld(cancel);
    step();
  });
  while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) p->KeepDrawn();
  done.get();
}

const std::atomic<bool>* FillPauses::CancelToFollow() {
  if (current_pauses) return &current_pauses->cancelled_;
  return followed_cancel;
}

FillPauses::Following::Following(const std::atomic<bool>* cancel) : outer(followed_cancel) {
  followed_cancel = cancel;
  WaitWhileHeld(cancel);
}

FillPauses::Following::~Following() { followed_cancel = outer; }

bool FillPauses::KeepDrawn() {
  last_ns_ = SteadyNs();
  if (!cancelled_ && keep_drawn_()) {
    cancelled_ = true;
    // Steps held for a test see it under the hold's lock.
    { const std::lock_guard lock(step_hold().mutex); }
    step_hold().changed.notify_all();
  }
  return cancelled_;
}

bool FillPauses::Pause() {
  FillPauses* p = current_pauses;
  if (!p) return followed_cancel && followed_cancel->load(std::memory_order_relaxed);
  if (p->cancelled_) return true;
  if (++p->calls_ % kCallsBetweenLooks != 0 ||
      SteadyNs() - p->last_ns_ < ns_between_draws.load(std::memory_order_relaxed))
    return false;
  return p->KeepDrawn();
}

bool PickList::FileChanged() const {
  if (rules_.write_count() != fill_count_) return true;
  return rules_.seen && (!fill_settled_ || !(rules_.seen() == fill_seen_));
}

void PickList::Fill() {
  // A fill under way: the activation that asked again came in one of its pauses.
  if (filling_) return;
  filling_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{filling_};
  if (layout_.filled_height > 0) list_.Height(layout_.filled_height);
  list_.Clear();
  places_.clear();
  filled_ = false;
  FillPauses pauses([this] { return session_.KeepDrawn(); });
  if (rules_.seen) {
    // Looked at before the read: a change meanwhile has the next show read the list again.
    struct timespec look {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &look);
    fill_seen_ = rules_.seen();
    fill_settled_ = fill_seen_.Settled(look);
  }
  std::vector<std::int32_t> given;
  qx::text::Lines lines = rules_.placed_lines ? rules_.placed_lines(given) : rules_.lines();
  if (!pauses.cancelled()) {
    // Laid out in list order aside; the places follow their lines (a sorted list keeps lines of
    // one order key in the order given).
    std::vector<size_t> order;
    qx::text::Lines laid_out = FillPauses::Aside(lines.size(), [&] {
      return fm::ListControl::InListOrder(std::move(lines), layout_.sorted, order);
    });
    if (!pauses.cancelled()) {
      list_.TakeInListOrder(std::move(laid_out), order);
      if (rules_.placed_lines) {
        places_.reserve(order.size());
        for (size_t at : order) places_.push_back(at < given.size() ? given[at] : 0);
      }
    }
  }
  if (pauses.cancelled()) {
    // The Esc the fill took: the list's own cancel.
    list_.Clear();
    places_.clear();
    screen_.SlistResult = qx::runtime::ItemValue::null();
    form_.Hide();
    return;
  }
  if (list_.ListCount() > 0) list_.ListIndex(0);
  fill_count_ = rules_.write_count();
  filled_ = true;
}

void PickList::Choose() {
  if (rules_.valid && !rules_.valid(screen_)) {
    session_.Beep();
    return;
  }
  // Nothing selected (an empty list) hands back an empty text, which is not a cancel.
  screen_.SlistResult = qx::runtime::ItemValue(
      qx::runtime::QX_MidWid(screen_, list_.Text(), layout_.code_start, layout_.code_bytes));
  const int index = list_.ListIndex();
  chosen_place_ = index >= 0 && static_cast<size_t>(index) < places_.size()
                      ? places_[static_cast<size_t>(index)]
                      : 0;
  chosen_ = true;
}

void PickList::AfterMouseUp() {
  if (!chosen_) return;
  switch (rules_.after) {
    case AfterChoice::Hide: form_.Hide(); break;
    case AfterChoice::HideAndClear:
      form_.Hide();
      chosen_ = false;
      break;
    case AfterChoice::BackToEntry:
      entry_.SetFocus();
      chosen_ = false;
      break;
  }
}

void AppendColumn(std::u16string& line, std::string_view stored, long columns) {
  // Cut to the columns (a double-byte character cut in half leaves a blank), then padded.
  const long used = qx::text::append_from_cp932_within(line, stored, columns);
  if (used < columns) line.append(static_cast<size_t>(columns - used), u' ');
}

size_t ColumnByKey::Home(std::uint64_t key) const {
  // Codes differ in their last bytes: mixed, so that neighbours do not crowd one run of slots.
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  key *= 0xc4ceb9fe1a85ec53ULL;
  key ^= key >> 33;
  return static_cast<size_t>(key) & (slots_.size() - 1);
}

void ColumnByKey::Reserve(size_t keys) {
  FillPauses::Aside(keys, [&] {
    keys_.reserve(keys);
    qx::text::PreferHugePages(keys_.data(), keys * sizeof(std::uint64_t));
    columns_.reserve(keys * column_bytes_);
    qx::text::PreferHugePages(columns_.data(), keys * column_bytes_);
  });
}

void ColumnByKey::Add(std::uint64_t key, std::string_view column) {
  keys_.push_back(key);
  columns_.append(column.substr(0, column_bytes_));
  columns_.resize(keys_.size() * column_bytes_, ' ');
}

void ColumnByKey::AddAll(std::vector<std::uint64_t> keys, std::string columns) {
  if (!keys_.empty() || columns.size() != keys.size() * column_bytes_)
    throw std::invalid_argument("columns of another size, or keys already added");
  keys_ = std::move(keys);
  columns_ = std::move(columns);
  indexed_ = 0;
}

// The keys go into the slots at the first look-up, a batch read ahead: each slot is a cache miss
// in a table of a million.
void ColumnByKey::Index() {
  if (indexed()) return;
  size_t size = 16;
  while (size < 2 * keys_.size()) size *= 2;
  FillPauses::Aside(keys_.size(), [&] {
    slots_.clear();
    slots_.reserve(size);
    qx::text::PreferHugePages(slots_.data(), size * sizeof(Slot));
    slots_.resize(size);
  });
  constexpr size_t kAhead = 16;
  for (size_t n = 0; n < keys_.size(); ++n) {
    FillPauses::Pause();  // the table is made whole even when the list is cancelled meanwhile
    if (n + kAhead < keys_.size()) __builtin_prefetch(&slots_[Home(keys_[n + kAhead])]);
    if (keys_[n] == kNone) continue;
    size_t i = Home(keys_[n]);
    while (slots_[i].column != 0 && slots_[i].key != keys_[n]) i = (i + 1) & (size - 1);
    if (slots_[i].column == 0) slots_[i] = {keys_[n], static_cast<std::uint32_t>(n + 1)};
  }
  indexed_ = keys_.size();
}

void ColumnByKey::Prefetch(std::uint64_t key) const {
  if (indexed()) __builtin_prefetch(&slots_[Home(key)]);
}

std::optional<std::string_view> ColumnByKey::Find(std::uint64_t key) {
  Index();
  return std::as_const(*this).Find(key);
}

std::optional<std::string_view> ColumnByKey::Find(std::uint64_t key) const {
  if (!indexed()) return std::nullopt;
  for (size_t i = Home(key); slots_[i].column != 0; i = (i + 1) & (slots_.size() - 1))
    if (slots_[i].key == key)
      return std::string_view(columns_).substr((slots_[i].column - 1) * column_bytes_,
                                               column_bytes_);
  return std::nullopt;
}

void PickList::Buttons(bool enabled) {
  select_.Enabled(enabled);
  no_select_.Enabled(enabled);
}

}  // namespace qx::apps
