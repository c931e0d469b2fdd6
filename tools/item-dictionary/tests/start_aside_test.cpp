// A start with no kept order reads and sorts the code view aside: the window is up and takes the
// clerk's events at once, none of which acts or writes until the list is there; the screen then
// shows what a start that read the list in one go shows. The tests hold the read so that it is
// pending for as long as they act.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tools/item-dictionary/entry_list.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

namespace fs = std::filesystem;

// A few thousand entries whose codes repeat and differ in letter case, in no order.
std::vector<Entry> Mixed(int n) {
  std::mt19937 random(7);
  std::vector<Entry> out;
  for (int i = 0; i < n; ++i) {
    std::string code;
    for (int k = 0; k < 4; ++k) {
      const auto letter = static_cast<char>('a' + random() % 6);
      code += random() % 3 == 0 ? static_cast<char>(letter - 32) : letter;
    }
    out.push_back({code, "項目" + std::to_string(i), "ｺｳﾓｸ" + std::to_string(i)});
  }
  return out;
}

// The code view as a list box sorts it: by the code without letter case, equal ones in file order.
std::vector<std::string> CodeOrder(const std::vector<Entry>& entries) {
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
  };
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return upper(entries[a].code) < upper(entries[b].code);
  });
  std::vector<std::string> codes;
  for (size_t i : order) codes.push_back(entries[i].code);
  return codes;
}

// Holds every fill aside for the life of the object (released early by release()).
class HeldFills {
 public:
  HeldFills() { EntryList::hold_fills(); }
  ~HeldFills() { release(); }
  void release() {
    if (held_) EntryList::release_fills();
    held_ = false;
  }

 private:
  bool held_ = true;
};

class StartAside : public HovakOnFiles {
 protected:
  void SetUp() override {
    WriteKeywords({"IF", "THEN"});
    entries = Mixed(3000);
    WriteEntries(entries);
    qx::testing::AfterLastChange(DictPath());
    before = qx::testing::ReadBytes(DictPath());
  }
  // The window shown and its first ticks run while the code view's read waits on the hold.
  void StartHeld() {
    hovak = std::make_unique<Hovak>(session, folder, u"");
    driver.run([&] { hovak->Show(); });
    driver.tick(5);
    for (int i = 0; i < 100000 && EntryList::fills_held() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(EntryList::fills_held(), 1);
    // The timer goes on asking; nothing it asks is done yet.
    driver.tick(200);
  }
  void Release() {
    held.release();
    StartTicks(driver, *hovak);
  }
  // The screen as a start that read the list in one go shows it: the first entry in update mode,
  // every line in order, PageDown showing the last one.
  void ExpectStarted(const std::vector<Entry>& now) {
    ASSERT_TRUE(pp().Ready);
    LinesTicks(driver, *hovak);
    const std::vector<std::string> codes = CodeOrder(now);
    EXPECT_EQ(mode_box(), "更新");
    EXPECT_EQ(shown().code, codes.front());
    ASSERT_EQ(list().ListCount(), static_cast<int>(codes.size()));
    EXPECT_EQ(list().ListIndex(), 0);
    std::vector<std::string> lines;
    for (int i = 0; i < list().ListCount(); ++i) lines.push_back(line(i));
    EXPECT_EQ(lines, codes);
    driver.key(fm::VK_PAGEDOWN);
    EXPECT_EQ(shown().code, codes.back());
  }

  std::vector<Entry> entries;
  std::string before;
  HeldFills held;
};

TEST_F(StartAside, TheWindowIsUpBeforeTheListAndThenShowsWhatAWholeReadShows) {
  StartHeld();
  EXPECT_TRUE(form().Visible());
  EXPECT_FALSE(pp().Ready);
  EXPECT_EQ(list().ListCount(), 0);
  EXPECT_FALSE(driver.ended());
  Release();
  ExpectStarted(entries);
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), before);
}

// What the clerk does while the list is read.
struct WhileReading {
  const char* name;
  std::function<void(Hovak&, qx::testing::Driver&)> act;
  // The desktop's close: once the list is there, the end command asks, answered as given.
  int end_answer = 0;
};

void PrintTo(const WhileReading& c, std::ostream* os) { *os << c.name; }

class StartAsideWhileReading : public StartAside,
                               public ::testing::WithParamInterface<WhileReading> {};

TEST_P(StartAsideWhileReading, NothingActsOrWritesAndTheStartEndsAsBefore) {
  const WhileReading& c = GetParam();
  StartHeld();
  c.act(*hovak, driver);
  driver.tick(100);
  EXPECT_FALSE(pp().Ready);
  EXPECT_FALSE(driver.ended());
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), before);
  if (c.end_answer) driver.answer_box(c.end_answer);
  Release();
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), before);
  if (c.end_answer == fm::vbOK) {
    EXPECT_TRUE(driver.ended());
    EXPECT_EQ(driver.boxes().size(), 1u);
    return;
  }
  EXPECT_FALSE(driver.ended());
  EXPECT_EQ(driver.boxes().size(), c.end_answer ? 1u : 0u);
  ExpectStarted(entries);
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), before);
}

const WhileReading kWhileReading[] = {
    {"TypingAndEnter",
     [](Hovak&, qx::testing::Driver& d) {
       d.type(u"zzzz");
       d.key(fm::VK_RETURN);
     }},
    {"TypingIntoEachBox",
     [](Hovak& h, qx::testing::Driver& d) {
       for (auto name : {u"HD_Eisuuji", u"HD_Nihongo", u"HD_Yomikata"}) {
         d.click(h.form.get<fm::TextBox>(name));
         d.type(u"ｱｱ");
       }
     }},
    {"EveryFunctionKey",
     [](Hovak&, qx::testing::Driver& d) {
       for (int k = fm::VK_F1; k <= fm::VK_F12; ++k) d.key(k);
     }},
    {"DeleteAndRegisterKeys",
     [](Hovak&, qx::testing::Driver& d) {
       d.key('D', fm::CtrlMask);
       d.key(fm::VK_PAGEDOWN);
       d.key(fm::VK_PAGEUP);
     }},
    {"ClicksOnTheList",
     [](Hovak& h, qx::testing::Driver& d) {
       d.click(h.list);
       d.click(h.list, 10, 10);
     }},
    {"MenuEntries",
     [](Hovak& h, qx::testing::Driver& d) {
       for (auto name : {u"MN_YomikatE", u"MN_AppendC", u"MN_DeleteCm", u"MN_VerInf", u"MN_EndCm"})
         if (auto& m = h.form.get<fm::MenuItem>(name); m.Enabled()) d.menu(m);
     }},
    {"Resize", [](Hovak& h, qx::testing::Driver& d) { d.resize(h.form, 9000, 9000); }},
    {"CloseBoxThenEnd", [](Hovak& h, qx::testing::Driver& d) { d.close(h.form); }, fm::vbOK},
    {"CloseBoxThenStay", [](Hovak& h, qx::testing::Driver& d) { d.close(h.form); }, fm::vbCancel},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartAsideWhileReading, ::testing::ValuesIn(kWhileReading),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal or the desktop's log-out ends the program at once: the read is dropped, the file left.
TEST_F(StartAside, TheSessionsEndWhileReadingEndsWithoutWriting) {
  StartHeld();
  EXPECT_TRUE(driver.end_session(fm::vbAppTaskManager));
  EXPECT_TRUE(driver.ended());
  hovak.reset();
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), before);
}

// Another program changes a code while the list is read: the start shows the file as it is then.
TEST_F(StartAside, AFileChangedDuringTheReadIsReadAgain) {
  StartHeld();
  {
    std::fstream other(DictPath(), std::ios::in | std::ios::out | std::ios::binary);
    other.seekp(static_cast<std::streamoff>(99) * DictEntry::kLength + 1);
    other << "AAAA";
  }
  entries[99].code = "AAAA";
  Release();
  ExpectStarted(entries);
}

// Another program cuts the file short while the list is read: the start shows the file as it is
// then.
TEST_F(StartAside, AFileCutShortDuringTheReadIsReadAgain) {
  StartHeld();
  fs::resize_file(DictPath(), static_cast<uintmax_t>(1000) * DictEntry::kLength);
  entries.resize(1000);
  Release();
  ExpectStarted(entries);
}

// Lets a held read go after three seconds unless disarmed first: a test whose window waits on
// its own thread for the read gets past the wait, and `let_go` tells it that it got no further
// without it.
class Guard {
 public:
  explicit Guard(void (*release)())
      : thread_([this, release] {
          std::unique_lock lock(mutex_);
          if (changed_.wait_for(lock, std::chrono::seconds(3), [this] { return disarmed_; }))
            return;
          let_go = true;
          release();
        }) {}
  ~Guard() { Disarm(); }
  void Disarm() {
    {
      const std::lock_guard lock(mutex_);
      disarmed_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> let_go{false};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool disarmed_ = false;
  std::thread thread_;
};

// A first start's read held once the head of the code order is handed over: the screen is ready
// with those lines while the rest of the order is still to come.
class StartHead : public StartAside {
 protected:
  void SetUp() override {
    StartAside::SetUp();
    EntryList::hold_after_head();
    held.release();
  }
  void TearDown() override { ReleaseHead(); }
  void StartAtHead() {
    hovak = std::make_unique<Hovak>(session, folder, u"");
    driver.run([&] { hovak->Show(); });
    StartTicks(driver, *hovak);
  }
  void ReleaseHead() {
    if (head_held_) EntryList::release_after_head();
    head_held_ = false;
  }
  bool head_held_ = true;
};

// Codes that repeat in other letter cases, with half-width kana and double-byte characters, and
// entries deleted among them: the first lines are the whole order's first lines, their count the
// live entries'.
TEST_F(StartHead, TheFirstLinesComeBeforeTheWholeOrderAndAreItsFirstLines) {
  std::vector<Entry> live = Mixed(1500);
  for (int i = 0; i < 40; ++i)
    live[static_cast<size_t>(i * 37)].code =
        i % 2 ? "ｱ" + std::to_string(i) : "漢" + std::to_string(i);
  std::vector<Entry> stored = live;
  std::vector<bool> deleted(stored.size());
  for (size_t i = 0; i < stored.size(); i += 11) deleted[i] = true;
  WriteEntries(stored, deleted);
  qx::testing::AfterLastChange(DictPath());
  std::vector<Entry> now;
  for (size_t i = 0; i < stored.size(); ++i)
    if (!deleted[i]) now.push_back(stored[i]);
  StartAtHead();
  ASSERT_TRUE(pp().Ready);
  EXPECT_TRUE(hovak->lists[kCodeView].ordering());
  const std::vector<std::string> codes = CodeOrder(now);
  ASSERT_EQ(list().ListCount(), static_cast<int>(codes.size()));
  EXPECT_EQ(shown().code, codes.front());
  for (int i = 0; i < static_cast<int>(EntryList::kHeadLines); ++i)
    EXPECT_EQ(line(i), codes[static_cast<size_t>(i)]) << i;
  ReleaseHead();
  StartTicks(driver, *hovak);
  ExpectStarted(now);
}

// The rows of the list a window shows from line `top`, as it draws them: looked at when it
// scrolls there and again only when the box says it changed, as a window repaints only what
// changed.
class ListInWindow {
 public:
  ListInWindow(const fm::ListBox& list, int top, int rows) : list_(list), top_(top), rows_(rows) {
    look();
  }
  void paint() {
    if (list_.changes() != looked_) look();
  }
  const std::vector<std::string>& rows() const { return drawn_; }

 private:
  void look() {
    looked_ = list_.changes();
    drawn_.clear();
    for (int i = top_; i < top_ + rows_ && i < list_.ListCount(); ++i)
      drawn_.push_back(qx::text::to_utf8(qx::text::RTrim(list_.List(i))));
  }
  const fm::ListBox& list_;
  int top_, rows_;
  unsigned long looked_ = 0;
  std::vector<std::string> drawn_;
};

// Lines scrolled into view while a first start's order is still coming (across the end of the
// first lines, in the middle, across the start of the last ones) are drawn once the order comes,
// without another key.
TEST_F(StartHead, LinesScrolledIntoViewWhileTheOrderComesAreDrawnWhenItComes) {
  StartAtHead();
  ASSERT_TRUE(pp().Ready);
  ASSERT_TRUE(hovak->lists[kCodeView].ordering());
  const std::vector<std::string> codes = CodeOrder(entries);
  const int n = static_cast<int>(codes.size()), head = static_cast<int>(EntryList::kHeadLines);
  ASSERT_EQ(list().ListCount(), n);
  constexpr int kRows = 20;
  const std::array tops{head - kRows / 2, n / 2, n - head - kRows / 2};
  std::vector<ListInWindow> windows;
  for (const int top : tops) windows.emplace_back(list(), top, kRows);
  EXPECT_EQ(std::count(windows[1].rows().begin(), windows[1].rows().end(), ""), kRows);
  ReleaseHead();
  LinesTicks(driver, *hovak);
  ASSERT_FALSE(hovak->lists[kCodeView].ordering());
  for (size_t w = 0; w < windows.size(); ++w) {
    windows[w].paint();
    const int top = tops[w];
    EXPECT_EQ(windows[w].rows(),
              std::vector<std::string>(codes.begin() + top, codes.begin() + top + kRows))
        << "rows from " << top;
  }
}

// Another program writes the file once the first lines are shown: the order that follows is the
// file's as it is then.
TEST_F(StartHead, AFileChangedAfterTheFirstLinesGivesTheOrderOfTheFileAsItIsThen) {
  StartAtHead();
  ASSERT_TRUE(pp().Ready);
  entries.push_back({"AAAA", "項目", "ｺｳﾓｸ"});
  WriteEntries(entries);
  ReleaseHead();
  for (int i = 0; i < 100000 && hovak->lists[kCodeView].ordering(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    driver.tick(10);
  }
  std::vector<std::string> lines;
  for (int i = 0; i < list().ListCount(); ++i) lines.push_back(line(i));
  EXPECT_EQ(lines, CodeOrder(entries));
}

// Another program writes the dictionary after the program started and before its window opened
// it: the first lines are those of the file as it is opened.
struct BeforeTheOpen {
  const char* name;
  std::function<void(std::vector<Entry>&, std::vector<bool>&)> change;
};
void PrintTo(const BeforeTheOpen& c, std::ostream* os) { *os << c.name; }
class StartHeadBeforeTheOpen : public StartHead,
                               public ::testing::WithParamInterface<BeforeTheOpen> {};

TEST_P(StartHeadBeforeTheOpen, TheFirstLinesAreOfTheFileAsItIsOpened) {
  hovak = std::make_unique<Hovak>(session, folder, u"");
  // Time enough for a look at a few thousand entries.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<bool> deleted(entries.size());
  GetParam().change(entries, deleted);
  WriteEntries(entries, deleted);
  qx::testing::AfterLastChange(DictPath());
  std::vector<Entry> now;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!deleted[i]) now.push_back(entries[i]);
  driver.run([&] { hovak->Show(); });
  StartTicks(driver, *hovak);
  ASSERT_TRUE(pp().Ready);
  const std::vector<std::string> codes = CodeOrder(now);
  ASSERT_EQ(list().ListCount(), static_cast<int>(codes.size()));
  for (int i = 0; i < static_cast<int>(EntryList::kHeadLines); ++i)
    EXPECT_EQ(line(i), codes[static_cast<size_t>(i)]) << i;
  ReleaseHead();
  StartTicks(driver, *hovak);
  ExpectStarted(now);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StartHeadBeforeTheOpen,
    ::testing::Values(BeforeTheOpen{"CodesRewrittenInPlace",
                                    [](std::vector<Entry>& e, std::vector<bool>&) {
                                      for (size_t i = 0; i < e.size(); i += 3)
                                        e[i].code = "0" + e[i].code.substr(1);
                                    }},
                      BeforeTheOpen{"CutShort",
                                    [](std::vector<Entry>& e, std::vector<bool>& d) {
                                      e.resize(700), d.resize(700);
                                    }},
                      BeforeTheOpen{"Grown",
                                    [](std::vector<Entry>& e, std::vector<bool>& d) {
                                      e.push_back({"0", "項目", "ｺｳﾓｸ"});
                                      d.push_back(false);
                                    }},
                      BeforeTheOpen{"FirstLinesDeleted",
                                    [](std::vector<Entry>& e, std::vector<bool>& d) {
                                      const std::vector<std::string> codes = CodeOrder(e);
                                      for (size_t i = 0; i < e.size(); ++i)
                                        d[i] = std::find(codes.begin(), codes.begin() + 300,
                                                         e[i].code) != codes.begin() + 300;
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// PageDown in the first moments of a first start, the read held once the first lines are shown:
// the last entry shows at once, and the window goes on meanwhile, its timers ticking. A window
// that waited on its own thread for the whole order would wait here until the guard below lets
// the read go.
TEST_F(StartHead, PageDownBeforeTheWholeOrderShowsTheLastEntryAndTheTimersGoOn) {
  hovak = std::make_unique<Hovak>(session, folder, u"");
  int ticks = 0;
  auto& probe = form().add<fm::Timer>(u"TM_Probe");
  probe.Interval(10);
  probe.on_timer = [&ticks] { ++ticks; };
  probe.Enabled(true);
  driver.run([&] { hovak->Show(); });
  StartTicks(driver, *hovak);
  ASSERT_TRUE(pp().Ready);
  ASSERT_TRUE(hovak->lists[kCodeView].ordering());
  Guard guard(EntryList::release_after_head);
  driver.key(fm::VK_PAGEDOWN);
  const int before = ticks;
  driver.tick(100);
  const bool ticked_while_held = ticks > before && !guard.let_go;
  const std::string last = shown().code;
  const bool order_still_coming = hovak->lists[kCodeView].ordering();
  guard.Disarm();
  if (guard.let_go) head_held_ = false;
  EXPECT_TRUE(ticked_while_held);
  EXPECT_TRUE(order_still_coming);
  const std::vector<std::string> codes = CodeOrder(entries);
  EXPECT_EQ(last, codes.back());
  ReleaseHead();
  LinesTicks(driver, *hovak);
  EXPECT_EQ(shown().code, codes.back());
  EXPECT_EQ(list().ListIndex(), list().ListCount() - 1);
  driver.key(fm::VK_PAGEUP);
  ExpectStarted(entries);
}

// A move to a line still to come, the read held after the first lines: the step waits with the
// window kept drawn until the order comes and then shows that line's entry; Esc meanwhile ends
// the wait and leaves the list and the screen on the entry shown before.
struct IntoTheComing {
  const char* name;
  // Posts the clerk's move (not yet taken); the line it goes to.
  std::function<int(Hovak&, fm::Session&)> move;
  bool escape = false;
};
void PrintTo(const IntoTheComing& c, std::ostream* os) { *os << c.name; }
class StartHeadMoves : public StartHead, public ::testing::WithParamInterface<IntoTheComing> {};

TEST_P(StartHeadMoves, AMoveToALineStillToComeWaitsDrawnAndEscEndsIt) {
  const IntoTheComing& c = GetParam();
  StartAtHead();
  ASSERT_TRUE(pp().Ready);
  ASSERT_TRUE(hovak->lists[kCodeView].ordering());
  const std::vector<std::string> codes = CodeOrder(entries);
  // Down to the last of the first lines.
  driver.pick(list(), static_cast<int>(EntryList::kHeadLines) - 1);
  const Entry was = shown();
  ASSERT_EQ(was.code, codes[EntryList::kHeadLines - 1]);
  const int to = c.move(*hovak, session);
  if (c.escape) {
    session.post_key_down(fm::VK_ESCAPE, 0);
    session.post_key_up(fm::VK_ESCAPE, 0);
  }
  const int drawn = driver.kept_drawn();
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ReleaseHead();
  });
  driver.settle();
  later.join();
  EXPECT_GT(driver.kept_drawn(), drawn);
  if (c.escape) {
    EXPECT_EQ(shown(), was);
    EXPECT_EQ(list().ListIndex(), static_cast<int>(EntryList::kHeadLines) - 1);
  } else {
    EXPECT_EQ(shown().code, codes[static_cast<size_t>(to)]);
    EXPECT_EQ(list().ListIndex(), to);
  }
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), before);
  driver.key(fm::VK_PAGEUP);
  ExpectStarted(entries);
}

int PickMiddle(Hovak& h, fm::Session& s) {
  const int middle = h.list.ListCount() / 2;
  s.post_pick(h.list, middle);
  return middle;
}
int NextLine(Hovak& h, fm::Session& s) {
  s.post_key_down(fm::VK_F7, 0);
  s.post_key_up(fm::VK_F7, 0);
  return h.list.ListIndex() + 1;
}
int TenLinesOn(Hovak& h, fm::Session& s) {
  s.post_key_down(fm::VK_F8, 0);
  s.post_key_up(fm::VK_F8, 0);
  return h.list.ListIndex() + 10;
}

// A key held down: its repeats queued behind the wait act after it, each in turn.
int TenLinesThirtyTimes(Hovak& h, fm::Session& s) {
  for (int i = 0; i < 30; ++i) {
    s.post_key_down(fm::VK_F8, 0);
    s.post_key_up(fm::VK_F8, 0);
  }
  return h.list.ListIndex() + 300;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, StartHeadMoves,
    ::testing::Values(IntoTheComing{"TenLinesThirtyTimes", TenLinesThirtyTimes},
                      IntoTheComing{"PickInTheMiddle", PickMiddle},
                      IntoTheComing{"PickInTheMiddleThenEsc", PickMiddle, true},
                      IntoTheComing{"NextLine", NextLine},
                      IntoTheComing{"NextLineThenEsc", NextLine, true},
                      IntoTheComing{"TenLinesOn", TenLinesOn},
                      IntoTheComing{"TenLinesOnThenEsc", TenLinesOn, true}),
    [](const auto& info) { return std::string(info.param.name); });

// F2 at once after a first start, the read held once it has read the file and before it sorts:
// the readings' first lines show with the line of the entry shown selected, the window goes on
// meanwhile, and a check of the entry's own reading finds no other entry with it. Once the orders
// come every line is there and the next line is the next reading's.
TEST_F(StartAside, F2BeforeTheReadingsAreSortedShowsTheirFirstLinesAndTheEntrysLine) {
  held.release();
  EntryList::hold_orders();
  struct Release {
    ~Release() {
      if (held) EntryList::release_orders();
    }
    bool held = true;
  } release;
  hovak = std::make_unique<Hovak>(session, folder, u"");
  driver.run([&] { hovak->Show(); });
  StartTicks(driver, *hovak);
  ASSERT_TRUE(pp().Ready);
  const Entry first = shown();
  Guard guard(EntryList::release_orders);
  driver.key(fm::VK_F2);
  const bool switched_while_held = hovak->view == kReadingView && !guard.let_go;
  guard.Disarm();
  if (guard.let_go) release.held = false;
  EXPECT_TRUE(switched_while_held);
  ASSERT_EQ(hovak->view, kReadingView);
  std::vector<std::string> readings;
  for (const Entry& e : entries) readings.push_back(e.reading);
  std::sort(readings.begin(), readings.end());
  EXPECT_EQ(list().ListCount(), static_cast<int>(entries.size()));
  EXPECT_EQ(line(0), readings.front());
  EXPECT_EQ(line(list().ListCount() - 1), readings.back());
  const int at = list().ListIndex();
  ASSERT_GE(at, 0);
  EXPECT_EQ(line(at), first.reading);
  EXPECT_EQ(static_cast<size_t>(at),
            std::find(readings.begin(), readings.end(), first.reading) - readings.begin());
  EXPECT_EQ(shown(), first);
  // The reading's own check, at Enter in update mode.
  driver.click(box(u"HD_Yomikata"));
  ASSERT_EQ(focus_name(), "HD_Yomikata");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(focus_name(), "HD_Nihongo");
  EXPECT_EQ(pp().ErrorCount, 0);
  EXPECT_TRUE(driver.boxes().empty());
  if (release.held) EntryList::release_orders();
  release.held = false;
  LinesTicks(driver, *hovak);
  std::vector<std::string> lines;
  for (int i = 0; i < list().ListCount(); ++i) lines.push_back(line(i));
  EXPECT_EQ(lines, readings);
  EXPECT_EQ(list().ListIndex(), at);
  driver.key(fm::VK_F7);
  EXPECT_EQ(shown().reading, readings[static_cast<size_t>(at) + 1]);
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), before);
}

// F2 while the readings' order is still coming: the window is kept drawn until it comes.
TEST_F(StartHead, F2BeforeTheReadingsAreReadKeepsTheWindowDrawn) {
  StartAtHead();
  ASSERT_TRUE(pp().Ready);
  const int drawn = driver.kept_drawn();
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ReleaseHead();
  });
  driver.key(fm::VK_F2);
  later.join();
  EXPECT_GT(driver.kept_drawn(), drawn);
  EXPECT_EQ(hovak->view, kReadingView);
  EXPECT_EQ(line(0), "ｺｳﾓｸ0");
}

}  // namespace
}  // namespace qx::item_dictionary::test
