// Hovak2's form hooks driven as a clerk drives the program: the moves over the list by one and ten
// lines, append, update and delete keeping the list in step with the dictionary, the two list
// views, the menu states, the check messages, help, the version box and the end.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "apps/common/undo_journal.h"
#include "platform/basic/variant.h"
#include "screen/hooks.h"
#include "tools/item-dictionary/entry_list.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {

namespace {

namespace sc = qx::screen;

const Entry kAlpha{"alpha", "アルファ", "ｱﾙﾌｧ"};
const Entry kBeta{"beta", "ベータ", "ﾍﾞｰﾀ"};
const Entry kGamma{"gamma", "ガンマ", "ｶﾞﾝﾏ"};
const Entry kDelta{"delta", "デルタ", "ﾃﾞﾙﾀ"};

class HovakHooks : public HovakOnFiles {
 protected:
  void StartOn(const std::vector<Entry>& entries) {
    WriteKeywords({"IF", "THEN"});
    WriteEntries(entries);
    Start();
  }
  int selected() { return list().ListIndex(); }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int i = 0; i < list().ListCount(); ++i) out.push_back(line(i));
    return out;
  }
  // Every selection the program makes from now on, clicks it suppresses included.
  void RecordSelections() {
    auto program = list().on_click;
    list().on_click = [this, program] {
      selections.push_back(list().ListIndex());
      program(0);
    };
  }
  // Types an entry into the empty append screen; Enter on the code name registers it, and the
  // question that raises is answered OK.
  void TypeEntry(const Entry& e) {
    EnterHere(u16(e.reading));
    EnterHere(u16(e.name));
    driver.answer_box(fm::vbOK);
    EnterHere(u16(e.code));
  }
  // Replaces the shown entry's code name and registers the change from the menu (F12).
  void ChangeCode(const std::string& code) {
    TypeOver(driver, box(u"HD_Eisuuji"), u16(code));
    driver.key(fm::VK_F12);
  }
  void ChangeName(const std::string& name) {
    driver.click(box(u"HD_Nihongo"));
    EnterHere(u16(name));
    driver.key(fm::VK_F12);
  }
  std::string DictBytes() { return qx::testing::ReadBytes(DictPath()); }

 public:
  // The two writes over the shown entry: its item name changed and registered (F12), and its
  // delete (Ctrl+D) with the question answered OK.
  void RenameShown() { ChangeName("項目改"); }
  void DeleteShown() {
    driver.answer_box(fm::vbOK);
    driver.key('D', fm::CtrlMask);
  }
  // A key, with the answers of the boxes it brings.
  void Press(int key, const std::vector<int>& answers, int mask = 0) {
    qx::testing::PressAnswering(driver, key, answers, mask);
  }
  // Enter on the code name, which registers the entry, its question answered Cancel.
  void RegisterByEnterDeclined() {
    driver.click(box(u"HD_Eisuuji"));
    Press(fm::VK_RETURN, {fm::vbCancel});
  }
  void EndDeclined() {
    driver.answer_box(fm::vbCancel);
    driver.menu(menu(u"MN_EndCm"));
  }

 protected:
  std::vector<int> selections;
};

// ---- moves over the list ----------------------------------------------------------------------

struct MoveCase {
  const char* name;
  int entries;
  int from;  // the line clicked first
  int key;
  int shift;
  int lands;  // the line selected and shown after the key
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

const MoveCase kMoves[] = {
    {"TenOnFromLine3SelectsLine13", 20, 3, fm::VK_F8, 0, 13},
    {"TenOnFromLine15FallsBackToTheLastLine", 20, 15, fm::VK_F8, 0, 19},
    {"TenOnFromLine9ReachesTheLastLine", 20, 9, fm::VK_F8, 0, 19},
    {"TenBackFromLine15SelectsLine5", 20, 15, fm::VK_F5, 0, 5},
    {"TenBackFromLine4FallsBackToTheFirstLine", 20, 4, fm::VK_F5, 0, 0},
    {"NextFromLine3SelectsLine4", 20, 3, fm::VK_F7, 0, 4},
    {"PrevFromLine3SelectsLine2", 20, 3, fm::VK_F6, 0, 2},
    {"NextOnTheLastLineStays", 20, 19, fm::VK_F7, 0, 19},
    {"PrevOnTheFirstLineStays", 20, 0, fm::VK_F6, 0, 0},
    {"NextOnTheOnlyLineStays", 1, 0, fm::VK_F7, 0, 0},
    {"PrevOnTheOnlyLineStays", 1, 0, fm::VK_F6, 0, 0},
    {"PageDownGoesToTheLastLine", 20, 3, fm::VK_PAGEDOWN, 0, 19},
    {"PageUpGoesToTheFirstLine", 20, 13, fm::VK_PAGEUP, 0, 0},
};

class MoveTest : public HovakHooks, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, LandsOnItsLineWithoutABox) {
  const MoveCase& c = GetParam();
  const auto entries = Numbered(c.entries);
  StartOn(entries);
  driver.pick(list(), c.from);
  ASSERT_EQ(shown(), entries[c.from]);
  driver.key(c.key, c.shift);
  EXPECT_EQ(selected(), c.lands);
  EXPECT_EQ(shown(), entries[c.lands]);
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_TRUE(Prompts().empty());
  // A ten-line move is over with its step: the next step moves one line.
  driver.key(fm::VK_F7);
  const int next = std::min(c.lands + 1, c.entries - 1);
  EXPECT_EQ(selected(), next);
  EXPECT_EQ(shown(), entries[next]);
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HovakHooks, StartsOnTheFirstLineOfAOneEntryDictionaryInUpdateMode) {
  StartOn({kAlpha});
  EXPECT_EQ(lines(), std::vector<std::string>{"alpha"});
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(shown(), kAlpha);
  EXPECT_EQ(form().BackColor(), kUpdateColour);
}

// ---- append ------------------------------------------------------------------------------------

TEST_F(HovakHooks, AnAppendedCodeInCapitalsIsListedInSmallLettersAndTheSelectionWalksToIt) {
  const auto entries = Numbered(25);
  StartOn(entries);
  driver.pick(list(), 5);
  driver.key(fm::VK_F3);
  ASSERT_EQ(mode_box(), "追加");
  EXPECT_EQ(form().BackColor(), kAppendColour);
  RecordSelections();
  const Entry added{"ITEM15X", "新規項目", "ｼﾝｷ"};
  TypeEntry(added);

  EXPECT_EQ(Prompts(), Lines{"辞書に追加します。"});
  const Lines records = EntryRecords();
  ASSERT_EQ(records.size(), 26u);
  EXPECT_EQ(records.back(), Stored(added));
  const std::string bytes = DictBytes();
  EXPECT_EQ(bytes.substr(25 * DictEntry::kLength),
            qx::text::to_cp932(u16(Stored(added))).value() + "\r\n");
  // The new line sorts between item15 and item16; the walk stops on every tenth line before it.
  ASSERT_EQ(list().ListCount(), 26);
  EXPECT_EQ(line(16), "item15x");
  EXPECT_EQ(line(15), "item15");
  EXPECT_EQ(line(17), "item16");
  EXPECT_EQ(selections, (std::vector<int>{0, 10, 16}));
  EXPECT_EQ(selected(), 16);
  // The screen is cleared for the next entry.
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(shown(), (Entry{"", "", ""}));

  // Read again from the file, the line shows the code name as stored.
  hovak.reset();
  Start();
  EXPECT_EQ(line(16), "ITEM15X");
}

TEST_F(HovakHooks, AnAppendAtTheTopOfTheListSelectsItsLineOnly) {
  StartOn({kBeta, kGamma});
  driver.pick(list(), 1);
  driver.key(fm::VK_F3);
  RecordSelections();
  TypeEntry(kAlpha);
  EXPECT_EQ(lines(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(selections, std::vector<int>{0});
}

// The walk follows the list's own order, where "_" sorts after the letters: "beta" on line 10
// lies before "b_x" and is a stop on the way.
TEST_F(HovakHooks, TheWalkStopsOnTheTenthLineWhenItSortsBeforeTheNewLineInTheListsOrder) {
  std::vector<Entry> entries = Numbered(10);
  for (Entry& e : entries) e.code = "a" + e.code.substr(4);  // "a00" .. "a09"
  entries.push_back(kBeta);
  StartOn(entries);
  driver.key(fm::VK_F3);
  RecordSelections();
  TypeEntry({"b_x", "ビーエックス", "ﾋﾞｰｴｯｸｽ"});
  ASSERT_EQ(list().ListCount(), 12);
  EXPECT_EQ(line(10), "beta");
  EXPECT_EQ(line(11), "b_x");
  EXPECT_EQ(selections, (std::vector<int>{10, 11}));
}

// The box of a dictionary another program replaced, after its path.
constexpr const char* kReplacedBox = " がほかのプログラムで置き換えられたため、読み直します。";

TEST_F(HovakHooks, AFailedAppendIsToldAndKeepsTheEntryOnTheScreen) {
  StartOn({kAlpha});
  driver.key(fm::VK_F3);
  // Another program replaces the dictionary meanwhile: nothing is written over it, nor to the
  // old file; the program goes over to the new one.
  std::filesystem::remove(DictPath());
  WriteEntries({kBeta});
  driver.answer_box(fm::vbOK);
  TypeEntry(kGamma);
  const Lines prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts.front(), "辞書に追加します。");
  EXPECT_NE(prompts.back().find(kReplacedBox), std::string::npos) << prompts.back();
  EXPECT_EQ(driver.boxes().back().box.style, fm::vbExclamation);
  EXPECT_EQ(u8(driver.boxes().back().box.title), "項目名変換辞書");
  EXPECT_EQ(EntryRecords(), Lines{Stored(kBeta)});
  EXPECT_EQ(lines(), std::vector<std::string>{"beta"});
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(shown(), kGamma);
}

// ---- update ------------------------------------------------------------------------------------

TEST_F(HovakHooks, AnUpdateThatKeepsTheKeyLeavesTheListAndMovesToTheNextEntry) {
  const auto entries = Numbered(6);
  StartOn(entries);
  driver.pick(list(), 3);
  const std::vector<std::string> before = lines();
  RecordSelections();
  ChangeName("項目三");
  EXPECT_TRUE(Prompts().empty());
  Entry changed = entries[3];
  changed.name = "項目三";
  EXPECT_EQ(EntryRecords()[3], Stored(changed));
  EXPECT_EQ(lines(), before);
  EXPECT_EQ(selections, std::vector<int>{4});
  EXPECT_EQ(shown(), entries[4]);
  EXPECT_EQ(mode_box(), "更新");
}

TEST_F(HovakHooks, AnUpdateThatChangesTheKeyMovesItsLineInItsOwnCase) {
  const auto entries = Numbered(20);
  StartOn(entries);
  driver.pick(list(), 3);
  RecordSelections();
  ChangeCode("ITEM17B");
  EXPECT_TRUE(Prompts().empty());
  Entry changed = entries[3];
  changed.code = "ITEM17B";
  EXPECT_EQ(EntryRecords()[3], Stored(changed));
  ASSERT_EQ(list().ListCount(), 20);
  EXPECT_EQ(line(2), "item02");
  EXPECT_EQ(line(3), "item04");
  EXPECT_EQ(line(16), "item17");
  EXPECT_EQ(line(17), "ITEM17B");
  // The walk to the moved line, then the step to the entry after it.
  EXPECT_EQ(selections, (std::vector<int>{0, 10, 17, 18}));
  EXPECT_EQ(shown(), entries[18]);
}

// ---- delete ------------------------------------------------------------------------------------

struct DeleteCase {
  const char* name;
  int entries;
  int line;
  std::vector<std::string> left;  // the list after the delete
  int shows;                      // the entry shown after it (its number in the fixture)
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

const DeleteCase kDeletes[] = {
    {"AMiddleLineShowsTheEntryAfterIt", 3, 1, {"item00", "item02"}, 2},
    {"TheFirstLineShowsTheNewFirstEntry", 3, 0, {"item01", "item02"}, 1},
    {"TheLastLineShowsTheEntryBeforeIt", 3, 2, {"item00", "item01"}, 1},
};

class DeleteTest : public HovakHooks, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, RemovesItsLineAndMarksOneStatusByte) {
  const DeleteCase& c = GetParam();
  const auto entries = Numbered(c.entries);
  StartOn(entries);
  driver.pick(list(), c.line);
  const std::string before = DictBytes();
  DeleteShown();
  EXPECT_EQ(Prompts(), Lines{"辞書から削除します。"});
  const std::string after = DictBytes();
  ASSERT_EQ(after.size(), before.size());
  std::string expected = before;
  expected[static_cast<size_t>(c.line) * DictEntry::kLength] = '0';
  EXPECT_EQ(after, expected);
  EXPECT_EQ(lines(), c.left);
  EXPECT_EQ(shown(), entries[c.shows]);
  EXPECT_EQ(line(selected()), entries[c.shows].code);
  EXPECT_EQ(mode_box(), "更新");
}

INSTANTIATE_TEST_SUITE_P(Deletes, DeleteTest, ::testing::ValuesIn(kDeletes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HovakHooks, DeletingTheOnlyLineLeavesAnEmptyListAndSaysThereIsNoData) {
  StartOn({kAlpha});
  driver.answer_box(fm::vbOK);  // the question, then the box of the missing last entry
  driver.answer_box(fm::vbOK);
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(Prompts(), (Lines{"辞書から削除します。", "データが存在しません。"}));
  EXPECT_EQ(list().ListCount(), 0);
  EXPECT_EQ(EntryRecords(), Lines{Stored(kAlpha, true)});
  EXPECT_EQ(shown(), (Entry{"", "", ""}));
}

TEST_F(HovakHooks, ADeleteAnsweredCancelChangesNothing) {
  StartOn({kAlpha, kBeta});
  driver.pick(list(), 1);
  const std::string before = DictBytes();
  driver.answer_box(fm::vbCancel);
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(DictBytes(), before);
  EXPECT_EQ(lines(), (std::vector<std::string>{"alpha", "beta"}));
  EXPECT_EQ(shown(), kBeta);
}

// ---- refused writes ----------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  void (HovakHooks::*write)();
  const char* box;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public HovakHooks, public ::testing::WithParamInterface<RefusalCase> {};

const RefusalCase kRefusals[] = {
    {"AnUpdate", &HovakHooks::RenameShown, kReplacedBox},
    {"ADelete", &HovakHooks::DeleteShown, kReplacedBox},
};

// A write over a dictionary another program replaced is refused with its box: the program goes
// over to the new file, which takes no write for an entry of the old one.
TEST_P(RefusalTest, IsToldAndLeavesTheNewFile) {
  const RefusalCase& c = GetParam();
  StartOn({kAlpha, kBeta});
  driver.pick(list(), 0);
  std::filesystem::remove(DictPath());
  WriteEntries({kGamma});
  driver.answer_box(fm::vbOK);
  driver.answer_box(fm::vbOK);
  (this->*c.write)();
  ASSERT_FALSE(Prompts().empty());
  EXPECT_NE(Prompts().back().find(c.box), std::string::npos) << Prompts().back();
  EXPECT_EQ(driver.boxes().back().box.style, fm::vbExclamation);
  EXPECT_EQ(EntryRecords(), Lines{Stored(kGamma)});
  EXPECT_EQ(lines(), (std::vector<std::string>{"gamma"}));
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(mode_box(), "更新");
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- writes on a slow disk ---------------------------------------------------------------------

// A disk whose first flush takes until the window has been drawn meanwhile (or a second at most,
// as a busy disk's took seconds), answering EIO when it `fails`; later flushes go through.
class SlowFlush {
 public:
  explicit SlowFlush(bool fails) : saved_(qx::apps::file_calls()) {
    state().fails = fails;
    state().flushing = state().drawn_meanwhile = state().waited = false;
    qx::apps::file_calls().fsync = [](int fd) {
      State& st = state();
      if (st.waited.exchange(true)) return ::fsync(fd);
      st.flushing = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      while (!st.drawn_meanwhile && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      st.flushing = false;
      if (st.fails) return (errno = EIO, -1);
      return ::fsync(fd);
    };
  }
  ~SlowFlush() { qx::apps::file_calls() = saved_; }
  SlowFlush(const SlowFlush&) = delete;
  SlowFlush& operator=(const SlowFlush&) = delete;
  // The window is drawn now.
  static void Drawn() {
    if (state().flushing) state().drawn_meanwhile = true;
  }
  static bool drawn_meanwhile() { return state().drawn_meanwhile; }

 private:
  struct State {
    std::atomic<bool> fails{false}, flushing{false}, drawn_meanwhile{false}, waited{false};
  };
  static State& state() {
    static State s;
    return s;
  }
  qx::apps::FileCalls saved_;
};

struct SlowWriteCase {
  const char* name;
  void (HovakHooks::*write)();
  Lines stored;                     // the file after the write
  std::vector<std::string> listed;  // the lines after it
  const char* failed;               // the program's box when the flush fails
};

void PrintTo(const SlowWriteCase& c, std::ostream* os) { *os << c.name; }

class SlowDiskTest : public HovakHooks,
                     public ::testing::WithParamInterface<std::tuple<SlowWriteCase, bool>> {
 public:
  void Append() {
    driver.key(fm::VK_F3);
    TypeEntry(kGamma);
  }
};

const SlowWriteCase kSlowWrites[] = {
    {"AnAppend",
     static_cast<void (HovakHooks::*)()>(&SlowDiskTest::Append),
     {Stored(kAlpha), Stored(kBeta), Stored(kGamma)},
     {"alpha", "beta", "gamma"},
     "辞書に追加できません。"},
    {"AnUpdate",
     &HovakHooks::RenameShown,
     {Stored(kAlpha), Stored({"beta", "項目改", "ﾍﾞｰﾀ"})},
     {"alpha", "beta"},
     "辞書が更新できません。"},
    {"ADelete",
     &HovakHooks::DeleteShown,
     {Stored(kAlpha), Stored(kBeta, true)},
     {"alpha"},
     "辞書から削除できません。"},
};

// A word's save waits on the disk's flush off the window's thread: the window is drawn while the
// disk is busy, and only then does the screen say what became of it. A save that stands is on
// disk whole; one whose flush fails is told (the file's reason, then the program's box) and
// leaves the file as it was, the list as it was.
TEST_P(SlowDiskTest, TheWindowIsDrawnWhileTheSaveWaitsOnTheDiskAndThenSaysWhatItHolds) {
  const auto& [c, fails] = GetParam();
  StartOn({kAlpha, kBeta});
  driver.pick(list(), 1);
  const std::string before = DictBytes();
  driver.on_keep_drawn(SlowFlush::Drawn);
  {
    SlowFlush disk(fails);
    if (fails) {
      driver.answer_box(fm::vbOK);  // the file's report
      driver.answer_box(fm::vbOK);
    }
    (this->*c.write)();
    EXPECT_TRUE(SlowFlush::drawn_meanwhile());
  }
  driver.on_keep_drawn({});
  if (fails) {
    ASSERT_FALSE(Prompts().empty());
    EXPECT_EQ(Prompts().back(), c.failed);
    EXPECT_EQ(DictBytes(), before);
    EXPECT_EQ(lines(), (std::vector<std::string>{"alpha", "beta"}));
  } else {
    EXPECT_EQ(EntryRecords(), c.stored);
    EXPECT_EQ(lines(), c.listed);
  }
  EXPECT_EQ(driver.boxes_pending(), 0u);
}

// The clerk closes the window while a new word's save waits on the disk: the program ends once
// the save stands, the word on disk whole.
TEST_F(HovakHooks, AWindowClosedWhileTheSaveWaitsOnTheDiskEndsTheProgramAfterIt) {
  StartOn({kAlpha, kBeta});
  bool closed = false;
  driver.on_keep_drawn([&] {
    SlowFlush::Drawn();
    if (!SlowFlush::drawn_meanwhile() || std::exchange(closed, true)) return;
    session.post_close(hovak->form);
  });
  {
    SlowFlush disk(false);
    driver.key(fm::VK_F3);
    EnterHere(u16(kGamma.reading));
    EnterHere(u16(kGamma.name));
    driver.answer_box(fm::vbOK);  // "辞書に追加します。"
    driver.answer_box(fm::vbOK);  // the end, over the next entry's empty screen
    EnterHere(u16(kGamma.code));
  }
  driver.on_keep_drawn({});
  EXPECT_TRUE(closed);
  EXPECT_TRUE(driver.ended());
  EXPECT_EQ(EntryRecords(), (Lines{Stored(kAlpha), Stored(kBeta), Stored(kGamma)}));
}

INSTANTIATE_TEST_SUITE_P(Writes, SlowDiskTest,
                         ::testing::Combine(::testing::ValuesIn(kSlowWrites), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "ThatFails" : "ThatStands");
                         });

// The entry on the screen deleted by another program meanwhile is neither brought back by an
// update nor written again by a delete: the box names it, and no byte of the file changes.
class GoneTest : public HovakHooks, public ::testing::WithParamInterface<RefusalCase> {};

const RefusalCase kGone[] = {
    {"AnUpdate", &HovakHooks::RenameShown, "辞書に見つかりません。（コード beta）"},
    {"ADelete", &HovakHooks::DeleteShown, "辞書に見つかりません。（コード beta）"},
};

TEST_P(GoneTest, IsToldAndChangesNoByte) {
  const RefusalCase& c = GetParam();
  StartOn({kAlpha, kBeta, kGamma});
  driver.pick(list(), 1);
  ASSERT_EQ(shown(), kBeta);
  {
    std::fstream other(DictPath(), std::ios::in | std::ios::out | std::ios::binary);
    other.seekp(DictEntry::kLength);
    other.put('0');
  }
  const std::string before = DictBytes();
  driver.answer_box(fm::vbOK);
  (this->*c.write)();
  ASSERT_FALSE(Prompts().empty());
  EXPECT_EQ(Prompts().back(), c.box);
  EXPECT_EQ(DictBytes(), before);
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

INSTANTIATE_TEST_SUITE_P(Gone, GoneTest, ::testing::ValuesIn(kGone),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry on the screen, with a new item name typed or not, and a question about it declined:
// the next register, delete or move starts from that entry, and no other entry changes. The moves
// ask nothing here, and the change command is offered in append mode only, where no stored entry
// is on the screen.
struct DeclinedCase {
  const char* name;
  bool typed;  // "ベータ改" typed over the item name
  void (*decline)(HovakHooks&);
};
struct ThenCase {
  const char* name;
  void (*act)(HovakHooks&, bool typed);
  const char* beta;  // what became of beta: "written", "deleted" or "kept"
};
void PrintTo(const DeclinedCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ThenCase& c, std::ostream* os) { *os << c.name; }
using DeclinedThen = std::tuple<DeclinedCase, ThenCase>;

class DeclinedTest : public HovakHooks, public ::testing::WithParamInterface<DeclinedThen> {};

TEST_P(DeclinedTest, LeavesEveryOtherEntryAsItWas) {
  const auto& [declined, then] = GetParam();
  StartOn({kAlpha, kBeta, kGamma});
  driver.pick(list(), 1);
  Entry typed = kBeta;
  if (declined.typed) {
    typed.name = "ベータ改";
    driver.click(box(u"HD_Nihongo"));
    EnterHere(u16(typed.name));
  }
  declined.decline(*this);
  ASSERT_EQ(shown(), typed);
  ASSERT_EQ(mode_box(), "更新");
  then.act(*this, declined.typed);
  const std::string beta = then.beta == std::string("written")   ? Stored(typed)
                           : then.beta == std::string("deleted") ? Stored(kBeta, true)
                                                                 : Stored(kBeta);
  EXPECT_EQ(EntryRecords(), (Lines{Stored(kAlpha), beta, Stored(kGamma)}));
  EXPECT_EQ(shown(), kGamma);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

constexpr int kOK = fm::vbOK, kNo = fm::vbCancel;

INSTANTIATE_TEST_SUITE_P(
    Declined, DeclinedTest,
    ::testing::Combine(
        ::testing::Values(
            DeclinedCase{"Delete", true, [](HovakHooks& t) { t.Press('D', {kNo}, fm::CtrlMask); }},
            DeclinedCase{"StartScreen", true, [](HovakHooks& t) { t.Press(fm::VK_F11, {kNo}); }},
            DeclinedCase{"RegisterByEnter", true,
                         [](HovakHooks& t) { t.RegisterByEnterDeclined(); }},
            DeclinedCase{"End", true, [](HovakHooks& t) { t.EndDeclined(); }},
            DeclinedCase{"UnchangedDelete", false,
                         [](HovakHooks& t) { t.Press('D', {kNo}, fm::CtrlMask); }},
            DeclinedCase{"UnchangedRegister", false,
                         [](HovakHooks& t) { t.Press(fm::VK_F12, {kNo}); }},
            DeclinedCase{"UnchangedEnd", false, [](HovakHooks& t) { t.EndDeclined(); }}),
        ::testing::
            Values(
                // From the menu a change is registered without a question; nothing changed asks.
                ThenCase{
                    "ThenRegister",
                    [](HovakHooks& t, bool typed) {
                      t.Press(fm::VK_F12, typed ? std::vector<int>{} : std::vector<int>{kOK});
                    },
                    "written"},
                ThenCase{"ThenDelete",
                         [](HovakHooks& t, bool) { t.Press('D', {kOK}, fm::CtrlMask); }, "deleted"},
                ThenCase{"ThenNext", [](HovakHooks& t, bool) { t.Press(fm::VK_F7, {}); }, "kept"})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// ---- the two views -----------------------------------------------------------------------------

TEST_F(HovakHooks, SwitchingToTheReadingsAndBackKeepsTheEntry) {
  // By reading the order is alpha, gamma, delta, beta.
  StartOn({kAlpha, kBeta, kGamma, kDelta});
  driver.pick(list(), 1);
  ASSERT_EQ(shown(), kBeta);
  driver.menu(menu(u"MN_YomikatE"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"ｱﾙﾌｧ", "ｶﾞﾝﾏ", "ﾃﾞﾙﾀ", "ﾍﾞｰﾀ"}));
  EXPECT_EQ(selected(), 3);
  EXPECT_EQ(shown(), kBeta);
  EXPECT_EQ(list().Left(), 1440);
  EXPECT_EQ(list().Width(), 3975);
  EXPECT_EQ(list().Height(), 2670);
  EXPECT_FALSE(menu(u"MN_YomikatE").Enabled());
  EXPECT_TRUE(menu(u"MN_EisuujiE").Enabled());
  // Moves follow the readings.
  driver.key(fm::VK_F6);
  EXPECT_EQ(shown(), kDelta);

  driver.menu(menu(u"MN_EisuujiE"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"alpha", "beta", "delta", "gamma"}));
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(shown(), kDelta);
  EXPECT_EQ(list().Left(), 240);
  EXPECT_EQ(list().Width(), 5175);
  EXPECT_TRUE(menu(u"MN_YomikatE").Enabled());
  EXPECT_FALSE(menu(u"MN_EisuujiE").Enabled());
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(HovakHooks, AnEntryAppendedInTheReadingViewIsListedByItsReading) {
  StartOn({kAlpha, kBeta});
  driver.menu(menu(u"MN_YomikatE"));
  driver.key(fm::VK_F3);
  TypeEntry(kGamma);
  EXPECT_EQ(lines(), (std::vector<std::string>{"ｱﾙﾌｧ", "ｶﾞﾝﾏ", "ﾍﾞｰﾀ"}));
  EXPECT_EQ(selected(), 1);
}

// A view shown again is what reading the file gives: this program's writes in the other view are
// in it, as stored, where a fill puts them, and another program's change is read again.
TEST_F(HovakHooks, AViewShownAgainIsWhatTheFileHolds) {
  StartOn({kAlpha, kBeta, kGamma});
  driver.key(fm::VK_F2);
  driver.key(fm::VK_F1);
  driver.key(fm::VK_F3);
  TypeEntry({"Zed", "ゼッド", "ｾﾞｯﾄﾞ"});
  EXPECT_EQ(lines(), (std::vector<std::string>{"alpha", "beta", "gamma", "zed"}));
  driver.key(fm::VK_F2);
  EXPECT_EQ(lines(), (std::vector<std::string>{"ｱﾙﾌｧ", "ｶﾞﾝﾏ", "ｾﾞｯﾄﾞ", "ﾍﾞｰﾀ"}));
  driver.key(fm::VK_F1);
  EXPECT_EQ(lines(), (std::vector<std::string>{"alpha", "beta", "gamma", "Zed"}));
  driver.key(fm::VK_F4);
  driver.pick(list(), 1);
  driver.answer_box(fm::vbOK);
  driver.key('D', fm::CtrlMask);
  driver.key(fm::VK_F2);
  EXPECT_EQ(lines(), (std::vector<std::string>{"ｱﾙﾌｧ", "ｶﾞﾝﾏ", "ｾﾞｯﾄﾞ"}));
  // Another program renames alpha's reading.
  Lines records = EntryRecords();
  records[0] = Stored({"alpha", "アルファ", "ﾜ"});
  WriteRaw(DictPath(), records);
  driver.key(fm::VK_F1);
  driver.key(fm::VK_F2);
  EXPECT_EQ(lines(), (std::vector<std::string>{"ｶﾞﾝﾏ", "ｾﾞｯﾄﾞ", "ﾜ"}));
}

// Another program deletes the shown entry behind the tool and stores it renamed after the last
// one: the switch to the readings finds no line for the selected entry's place, and no line is
// selected while the entry stays on the screen. The entry is no longer what the screen was filled
// from: neither written over with the screen's old code nor deleted, and a box says so. The write
// comes once the start has read every line; while the start's read, done with the file, still
// sorts it (the readings then shown are what the file holds now, not what that read found); or
// once the code view's first lines are shown, before that read (the code view's lines are then
// made again, and its selection stays with the entry shown).
enum class WriteMoment { AfterTheStart, WhileTheStartSorts, BeforeTheStartReads };

constexpr const char* kMomentNames[] = {"AfterTheStart", "WhileTheStartSorts",
                                        "BeforeTheStartReads"};
void PrintTo(WriteMoment m, std::ostream* os) { *os << kMomentNames[static_cast<int>(m)]; }

class NoLineSelected : public HovakHooks, public ::testing::WithParamInterface<WriteMoment> {
 protected:
  void SetUp() override {
    const WriteMoment moment = GetParam();
    if (moment == WriteMoment::AfterTheStart) {
      StartOn({kAlpha, kBeta});
    } else {
      WriteKeywords({"IF", "THEN"});
      WriteEntries({kAlpha, kBeta});
      if (moment == WriteMoment::WhileTheStartSorts)
        hold_ = {EntryList::hold_orders, EntryList::release_orders};
      else
        hold_ = {EntryList::hold_after_head, EntryList::release_after_head};
      hold_.on();
      hovak = std::make_unique<Hovak>(session, folder, u"");
      driver.run([&] { hovak->Show(); });
      StartTicks(driver, *hovak);
      ASSERT_TRUE(hovak->lists[kReadingView].ordering());
    }
    driver.pick(list(), 1);
    WriteEntries({kAlpha, kBeta, kRenamed}, {false, true, false});
    if (moment == WriteMoment::BeforeTheStartReads) {
      hold_.off();
      LinesTicks(driver, *hovak);
    }
    driver.menu(menu(u"MN_YomikatE"));
    hold_.off();
    LinesTicks(driver, *hovak);
    ASSERT_EQ(lines(), (std::vector<std::string>{"ｱﾙﾌｧ", "ﾍﾞｰﾀ"}));
    ASSERT_EQ(selected(), -1);
    ASSERT_EQ(shown(), kBeta);
  }
  void TearDown() override { hold_.off(); }
  // A hold of the start's read, let go at the latest when the test ends.
  struct Hold {
    void (*hold)() = nullptr;
    void (*release)() = nullptr;
    bool held = false;
    void on() {
      hold();
      held = true;
    }
    void off() {
      if (held) release();
      held = false;
    }
  };
  const Entry kRenamed{"beta2", "ベータ", "ﾍﾞｰﾀ"};
  const Lines replaced_ = {Stored(kAlpha), Stored(kBeta, true), Stored(kRenamed)};
  Hold hold_;
};

TEST_P(NoLineSelected, AnUpdateLeavesTheEntryAnotherProgramReplaced) {
  driver.answer_box(fm::vbOK);
  ChangeName("ベータ改");
  EXPECT_EQ(EntryRecords(), replaced_);
  EXPECT_EQ(Prompts().back(), "辞書に見つかりません。（コード beta）");
  EXPECT_EQ(driver.boxes_pending(), 0u);
}

TEST_P(NoLineSelected, ADeleteLeavesTheEntryAnotherProgramReplaced) {
  driver.answer_box(fm::vbOK);
  DeleteShown();
  EXPECT_EQ(EntryRecords(), replaced_);
  EXPECT_EQ(Prompts().back(), "辞書に見つかりません。（コード beta）");
  EXPECT_EQ(driver.boxes_pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Writes, NoLineSelected,
                         ::testing::Values(WriteMoment::AfterTheStart,
                                           WriteMoment::WhileTheStartSorts,
                                           WriteMoment::BeforeTheStartReads),
                         [](const auto& info) {
                           return std::string(kMomentNames[static_cast<int>(info.param)]);
                         });

// Another program writes while a switch reads the view again (here while the box naming a
// damaged record it left is up): what that read found is not taken as the file as it is, and the
// next switch back shows what the file holds now.
TEST_F(HovakHooks, AWriteDuringASwitchsReadIsShownAtTheNextSwitch) {
  StartOn({kAlpha, kBeta, kGamma});
  driver.key(fm::VK_F2);
  Lines records = EntryRecords();
  records[1][0] = 'X';
  WriteRaw(DictPath(), records);
  const Entry renamed{"aaa", "ガンマ", "ｶﾞﾝﾏ"};
  int boxes = 0;
  driver.answer_unqueued(
      [&](const fm::MsgBoxRequest&) {
        // Before the damaged entry: the file is read up to it.
        if (boxes++ == 0) WriteRaw(DictPath(), {Stored(renamed), records[1]});
        return fm::vbOK;
      },
      {});
  driver.key(fm::VK_F1);
  ASSERT_EQ(boxes, 1);
  driver.key(fm::VK_F2);
  driver.key(fm::VK_F1);
  EXPECT_EQ(lines(), (std::vector<std::string>{"aaa"}));
  driver.pick(list(), 0);
  EXPECT_EQ(shown(), renamed);
}

// Another program renames the shown entry's code behind the tool: the switch to the readings
// reads the file again and finds the entry by its place, which it selects and shows as stored now.
TEST_F(HovakHooks, ASwitchShowsTheSelectedEntryAsAnotherProgramLeftIt) {
  StartOn({kAlpha, kBeta});
  driver.pick(list(), 1);
  const Entry renamed{"beta2", "ベータ", "ﾍﾞｰﾀ"};
  WriteEntries({kAlpha, renamed});
  driver.menu(menu(u"MN_YomikatE"));
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(shown(), renamed);
}

// ---- two entries with the same key -------------------------------------------------------------

// Files imported or repaired by hand may hold a code or a reading twice. Whatever way the clerk
// reaches the second of two such entries, the screen shows it and the write goes to it: the first
// stays byte for byte as it was.
class SameKey;
struct SameKeyCase {
  const char* name;
  std::function<void(SameKey&)> reach_second;  // from the start, the first entry shown
  std::function<void(SameKey&)> write;
};

class SameKey : public HovakHooks, public ::testing::WithParamInterface<SameKeyCase> {
 public:
  void Pick(int line) { driver.pick(list(), line); }
  void Key(int key) { driver.key(key); }
  void Menu(std::u16string_view entry) { driver.menu(menu(entry)); }
};

const Entry kFirst{"dup", "最初", "ﾀﾞﾌﾞﾘ"};
const Entry kSecond{"DUP", "二番目", "ﾀﾞﾌﾞﾘ"};

TEST_P(SameKey, TheSecondIsShownAndWrittenTheFirstStaysAsItWas) {
  StartOn({kAlpha, kFirst, kSecond, kGamma});
  const Lines before = EntryRecords();
  ASSERT_EQ(lines(), (std::vector<std::string>{"alpha", "dup", "DUP", "gamma"}));
  GetParam().reach_second(*this);
  ASSERT_EQ(shown(), kSecond);
  GetParam().write(*this);
  const Lines after = EntryRecords();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]) << "the first entry with the key was written";
  EXPECT_NE(after[2], before[2]) << "the entry shown was not written";
  EXPECT_EQ(after[3], before[3]);
}

const SameKeyCase kSameKeyCases[] = {
    {"PickedUpdated", [](SameKey& t) { t.Pick(2); }, [](SameKey& t) { t.RenameShown(); }},
    {"PickedDeleted", [](SameKey& t) { t.Pick(2); }, [](SameKey& t) { t.DeleteShown(); }},
    {"NextUpdated",
     [](SameKey& t) {
       t.Pick(1);
       t.Key(fm::VK_F7);
     },
     [](SameKey& t) { t.RenameShown(); }},
    {"PrevDeleted",
     [](SameKey& t) {
       t.Pick(3);
       t.Key(fm::VK_F6);
     },
     [](SameKey& t) { t.DeleteShown(); }},
    // In append mode a click only takes the line; the change to update mode shows its entry.
    {"PickedInAppendModeThenUpdateMode",
     [](SameKey& t) {
       t.Key(fm::VK_F3);
       t.Pick(2);
       t.Key(fm::VK_F4);
     },
     [](SameKey& t) { t.RenameShown(); }},
    // By reading the two share their line's text too; the switch keeps the one selected.
    {"PickedThenReadingView",
     [](SameKey& t) {
       t.Pick(2);
       t.Menu(u"MN_YomikatE");
     },
     [](SameKey& t) { t.RenameShown(); }},
    {"ReadingViewPickedThenCodeView",
     [](SameKey& t) {
       t.Menu(u"MN_YomikatE");  // alpha, gamma, then the two readings "ﾀﾞﾌﾞﾘ"
       t.Pick(3);
       t.Menu(u"MN_EisuujiE");
     },
     [](SameKey& t) { t.RenameShown(); }},
};

INSTANTIATE_TEST_SUITE_P(Reached, SameKey, ::testing::ValuesIn(kSameKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An update that keeps the key keeps the line, and the entry's line still names it after.
TEST_F(HovakHooks, AnUpdateOfTheSecondOfTwoEqualCodesMovesOnFromItsLine) {
  StartOn({kFirst, kSecond, kGamma});
  driver.pick(list(), 1);
  RenameShown();
  // The next entry after the second is shown.
  EXPECT_EQ(shown(), kGamma);
  driver.key(fm::VK_F6);
  EXPECT_EQ(shown(), (Entry{"DUP", "項目改", "ﾀﾞﾌﾞﾘ"}));
}

// ---- menu states -------------------------------------------------------------------------------

TEST_F(HovakHooks, TheOperationMenuOffersTheChangeCommandInAppendModeOnly) {
  StartOn({kAlpha});
  driver.open_menu(menu(u"MN_Oprt"));
  EXPECT_FALSE(menu(u"MN_SelectCm").Enabled());
  driver.key(fm::VK_F3);
  driver.open_menu(menu(u"MN_Oprt"));
  EXPECT_TRUE(menu(u"MN_SelectCm").Enabled());
}

TEST_F(HovakHooks, TheDataMenuRulesTheTenLineMovesByMode) {
  StartOn(Numbered(20));
  driver.open_menu(menu(u"MN_DataMn"));
  EXPECT_TRUE(menu(u"MnBack").Enabled());
  EXPECT_TRUE(menu(u"MnForward").Enabled());
  driver.key(fm::VK_F8);
  EXPECT_EQ(selected(), 10);

  driver.key(fm::VK_F3);
  driver.open_menu(menu(u"MN_DataMn"));
  EXPECT_FALSE(menu(u"MnBack").Enabled());
  EXPECT_FALSE(menu(u"MnForward").Enabled());
  // Disabled, F8 does nothing: the entry being typed stays.
  driver.pick(list(), 3);
  driver.type(u"ｱ");
  driver.key(fm::VK_F8);
  EXPECT_EQ(selected(), 3);
  EXPECT_EQ(text(u"HD_Yomikata"), "ｱ");
  EXPECT_EQ(mode_box(), "追加");
}

// ---- check messages ----------------------------------------------------------------------------

struct CheckCase {
  const char* name;
  int code;
  const char* text;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const CheckCase kChecks[] = {
    {"NoReading", 400, "「読み」が指定されていません。"},
    {"ReservedCode", 603, "英数字の「コード」が予約語と重なっています。"},
    {"CodeOutsideTheTable", 999, "登録されていないメッセージ（999）。"},
};

class CheckTest : public HovakHooks, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckTest, ShowsItsTextInRed) {
  const CheckCase& c = GetParam();
  StartOn({kAlpha});
  const int beeps = driver.beeps();
  sc::CallForm(s(), sc::FormEvent::ErrorMsg, -1,
               qx::basic::Variant(static_cast<std::int16_t>(c.code)));
  EXPECT_EQ(message(), c.text);
  EXPECT_EQ(box(u"TX_Message").ForeColor(), 255u);
  EXPECT_EQ(driver.beeps(), beeps + 1);
}

INSTANTIATE_TEST_SUITE_P(Checks, CheckTest, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- help, version, end ------------------------------------------------------------------------

TEST_F(HovakHooks, HelpOpensContext600OfTheProgramFoldersHelpFile) {
  std::ofstream(folder / "AppOprtH.hlp") << "help";
  StartOn({kAlpha});
  driver.key(fm::VK_F1, fm::CtrlMask);
  ASSERT_EQ(driver.helps().size(), 1u);
  EXPECT_EQ(driver.helps()[0].second, 600);
  EXPECT_EQ(std::filesystem::path(u8(driver.helps()[0].first)), folder / "AppOprtH.hlp");
}

TEST_F(HovakHooks, TheVersionBoxNamesTheEditorAndTheProgramsVersion) {
  session.app().EXEName = u"Hovak2";
  StartOn({kAlpha});
  driver.answer_box(fm::vbOK);
  driver.menu(menu(u"MN_VerInf"));
  ASSERT_EQ(driver.boxes().size(), 1u);
  const auto& b = driver.boxes()[0].box;
  EXPECT_EQ(u8(b.prompt), "項目名の対応表辞書ファイルの専用エディタ\r\nHovak2 バージョン 2.35");
  EXPECT_EQ(b.style, fm::vbInformation);
  EXPECT_EQ(u8(b.title), "項目名変換辞書");
}

TEST_F(HovakHooks, TheEndClosesTheDictionaryAndTheHelpWindow) {
  StartOn({kAlpha});
  driver.answer_box(fm::vbOK);  // the end question
  driver.menu(menu(u"MN_EndCm"));
  EXPECT_EQ(Prompts(), Lines{"終了します。"});
  EXPECT_FALSE(hovak->dictionary.is_open());
  const std::string quit = " Dummy " + std::to_string(qx::winapi::HELP_QUIT) + " 0";
  EXPECT_TRUE(std::any_of(api.calls.begin(), api.calls.end(), [&](const std::string& call) {
    return call.starts_with("WinHelpA ") && call.ends_with(quit);
  })) << ::testing::PrintToString(api.calls);
}

// A byte lost or added shifts every later entry: one box at the start says so and that none can be
// added. The stored entries are still shown, and append mode is refused with a box before an
// entry is typed.
TEST_F(HovakOnFiles, AShiftedDictionaryIsOneBoxAtTheStartAndRefusesAppendModeBeforeAnEntryIsTyped) {
  WriteEntries(Numbered(5));
  WriteKeywords({"Dim"});
  std::string bytes = qx::testing::ReadBytes(DictPath());
  bytes.erase(3 * DictEntry::kLength + 50, 1);
  qx::testing::WriteBytes(DictPath(), bytes);
  driver.answer_box(fm::vbOK);  // the shift
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("Hovak.Dct は 4 番目のレコードから正しく読めません"),
            std::string::npos)
      << Prompts()[0];
  EXPECT_NE(Prompts()[0].find("レコードの追加も書き換えも削除もできません"), std::string::npos)
      << Prompts()[0];
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(shown().code, "item00");

  driver.answer_box(fm::vbOK);  // the refusal
  driver.key(fm::VK_F3);
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_NE(Prompts()[1].find("番目のレコードから正しく読めないため、書き込みません"),
            std::string::npos)
      << Prompts()[1];
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(shown().code, "item00");
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), bytes);
}

}  // namespace
}  // namespace qx::item_dictionary::test
