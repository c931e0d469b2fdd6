// Hovak2 with its own hooks and rules on a fixture dictionary in a fresh program folder, driven
// headless as a clerk would drive it. Each test writes the entries it starts from.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "apps/common/tests/record_bytes.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/prompts.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"
#include "screen/screen.h"
#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/hovak.h"

namespace qx::item_dictionary::test {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using qx::apps::test::Lines;
using qx::apps::test::Pad;
using qx::apps::test::Records;
using qx::apps::test::u16;
using qx::apps::test::u8;
using qx::apps::test::WriteRaw;

// An entry as the screen shows it.
struct Entry {
  std::string code, name, reading;
};

inline bool operator==(const Entry& a, const Entry& b) {
  return a.code == b.code && a.name == b.name && a.reading == b.reading;
}
inline void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << e.code << ", " << e.name << ", " << e.reading << "}";
}

// The record's text, status first, without CR LF.
inline std::string Stored(const Entry& e, bool deleted = false) {
  return std::string(deleted ? "0" : "1") + Pad(e.code, 40) + Pad(e.name, 60) + Pad(e.reading, 30);
}

// `n` entries whose code names sort in their order: "item00" .. , names "項目00" .., readings
// "ｺｳﾓｸ00" ...
inline std::vector<Entry> Numbered(int n) {
  std::vector<Entry> out;
  for (int i = 0; i < n; ++i) {
    const std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
    out.push_back({"item" + nn, "項目" + nn, "ｺｳﾓｸ" + nn});
  }
  return out;
}

// Clicks into `box` and types `text` over all it holds.
inline void TypeOver(qx::testing::Driver& driver, fm::TextBox& box, std::u16string_view text) {
  driver.click(box);
  box.SelStart(0);
  box.SelLength(static_cast<int>(box.Text().size()));
  driver.type(text);
}

// The start's ticks: the first one opens the dictionary, and the code view, when no order of it
// is kept, is read aside; the timer's ticks then go on until the screen is ready or the program
// ended.
inline void StartTicks(qx::testing::Driver& driver, Hovak& h) {
  driver.tick(5);
  for (int i = 0; i < 100000 && !h.screen->pp.Ready && !driver.ended(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    driver.tick(10);
  }
}

// Ticks on until every line of both views is there and the start's read is over.
inline void LinesTicks(qx::testing::Driver& driver, Hovak& h) {
  for (int i = 0; i < 100000 && h.lines_coming->Enabled() && !driver.ended(); ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    driver.tick(10);
  }
}

class HovakOnFiles : public ::testing::Test {
 protected:
  HovakOnFiles() : temp("hovak-files") {}
  ~HovakOnFiles() override {
    hovak.reset();
    rt::QX_SetMessageModule({});
  }

  std::filesystem::path DictPath() const { return folder / "Hovak.Dct"; }

  void WriteEntries(const std::vector<Entry>& entries, const std::vector<bool>& deleted = {}) {
    Lines lines;
    for (size_t i = 0; i < entries.size(); ++i)
      lines.push_back(Stored(entries[i], i < deleted.size() && deleted[i]));
    WriteRaw(DictPath(), lines);
  }
  // The reserved words, in KeyWd.Dct of the program folder.
  void WriteKeywords(const std::vector<std::string>& words) {
    Lines lines;
    for (const auto& w : words) lines.push_back("1" + Pad(w, 19) + " ");
    WriteRaw(folder / "KeyWd.Dct", lines);
  }
  Lines EntryRecords() { return Records(DictPath(), DictEntry::kLength); }

  // Starts the program: the window loads and the first timer tick opens the dictionary and
  // shows the first line's entry in update mode; the ticks go on until every line is there.
  void Start(std::u16string command_line = u"") {
    hovak = std::make_unique<Hovak>(session, folder, std::move(command_line));
    driver.run([&] { hovak->Show(); });
    StartTicks(driver, *hovak);
    LinesTicks(driver, *hovak);
  }

  qx::screen::Screen& s() { return *hovak->screen; }
  rt::ScreenBlock& pp() { return hovak->screen->pp; }
  fm::Form& form() { return hovak->form; }
  fm::ListBox& list() { return hovak->list; }
  fm::TextBox& box(std::u16string_view name) { return form().get<fm::TextBox>(name); }
  std::string text(std::u16string_view name) { return u8(qx::text::Trim(box(name).Text())); }
  std::string message() { return u8(qx::text::Trim(box(u"TX_Message").Text())); }
  std::string mode_box() { return u8(box(u"TX_Mode").Text()); }
  // The entry the screen shows: code, name, reading.
  Entry shown() { return {text(u"HD_Eisuuji"), text(u"HD_Nihongo"), text(u"HD_Yomikata")}; }
  std::string line(int i) { return u8(qx::text::RTrim(list().List(i))); }
  std::string focus_name() {
    fm::Control* c = driver.focus();
    return c ? u8(c->Name()) : "";
  }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  // Replaces the focused box's text with `typed`; ends the entry with Enter unless the last
  // character filled the box and moved the cursor on.
  void EnterHere(std::u16string_view typed) {
    fm::Control* c = driver.focus();
    ASSERT_TRUE(c && c->kind() == fm::Kind::TextBox) << focus_name();
    auto* t = static_cast<fm::TextBox*>(c);
    t->SelStart(0);
    t->SelLength(static_cast<int>(t->Text().size()));
    driver.type(typed);
    if (driver.focus() == c) driver.key(fm::VK_RETURN);
  }
  Lines Prompts() const { return qx::testing::Prompts(driver); }
  // A second copy started from `other` on the dictionary `named` ends at its load, its one box
  // naming the data file another copy holds.
  void ExpectSecondCopyEnds(const std::filesystem::path& other,
                            const std::filesystem::path& named) {
    fm::Session second_session;
    qx::testing::Driver second{second_session};
    Hovak second_copy(second_session, other, qx::text::from_host(named.native()));
    second.answer_box(fm::vbOK);
    second.run([&] { second_copy.Show(); });
    second.tick(5);
    EXPECT_TRUE(second.ended());
    ASSERT_EQ(second.boxes().size(), 1u);
    EXPECT_NE(
        qx::text::to_utf8(second.boxes()[0].box.prompt).find("データファイル " + named.string()),
        std::string::npos);
  }

  qx::testing::TempFolder temp;
  std::filesystem::path folder = temp.path();
  // The lists' kept orders go to a cache folder of the test's own, never the person's.
  std::filesystem::path cache = temp.path() / "cache";
  qx::testing::ScopedEnv cache_home{"XDG_CACHE_HOME", cache.string()};
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Hovak> hovak;
};

// What a clerk sees of both views: the entry shown at the start, each line, and the entry a pick
// of the line shows (the item names are all different, so it names the line's entry).
struct Listing {
  Entry first;
  std::vector<std::string> codes, readings;
  std::vector<Entry> by_code, by_reading;
  bool operator==(const Listing&) const = default;
};

inline void PrintTo(const Listing& l, std::ostream* os) {
  *os << "first " << ::testing::PrintToString(l.first) << "\n codes "
      << ::testing::PrintToString(l.codes) << "\n by code " << ::testing::PrintToString(l.by_code)
      << "\n readings " << ::testing::PrintToString(l.readings) << "\n by reading "
      << ::testing::PrintToString(l.by_reading);
}

// One run of the program over a folder: started (its first ticks), worked, ended by its end
// command (answered OK).
class ProgramRun {
 public:
  // `boxes` boxes the start shows are answered OK.
  explicit ProgramRun(const std::filesystem::path& folder, int boxes = 0) {
    for (int i = 0; i < boxes; ++i) driver.answer_box(fm::vbOK);
    hovak = std::make_unique<Hovak>(session, folder, u"");
    driver.run([&] { hovak->Show(); });
    StartTicks(driver, *hovak);
    LinesTicks(driver, *hovak);
  }
  ~ProgramRun() {
    hovak.reset();
    rt::QX_SetMessageModule({});
  }

  fm::TextBox& box(std::u16string_view name) { return hovak->form.get<fm::TextBox>(name); }
  std::string text(std::u16string_view name) { return u8(qx::text::Trim(box(name).Text())); }
  Entry shown() { return {text(u"HD_Eisuuji"), text(u"HD_Nihongo"), text(u"HD_Yomikata")}; }
  fm::ListBox& list() { return hovak->list; }

  // Both views, every line picked.
  Listing See() {
    Listing l;
    l.first = shown();
    auto view = [&](std::vector<std::string>& lines, std::vector<Entry>& entries) {
      for (int i = 0; i < list().ListCount(); ++i) {
        lines.push_back(u8(qx::text::RTrim(list().List(i))));
        driver.pick(list(), i);
        entries.push_back(shown());
      }
    };
    view(l.codes, l.by_code);
    driver.key(fm::VK_F2);
    view(l.readings, l.by_reading);
    driver.key(fm::VK_F1);
    return l;
  }

  void EnterHere(std::u16string_view typed) {
    auto* t = static_cast<fm::TextBox*>(driver.focus());
    ASSERT_TRUE(t && t->kind() == fm::Kind::TextBox);
    t->SelStart(0);
    t->SelLength(static_cast<int>(t->Text().size()));
    driver.type(typed);
    if (driver.focus() == t) driver.key(fm::VK_RETURN);
  }
  // A new entry in append mode (F3), then back to update mode (F4).
  void Append(const Entry& e) {
    driver.key(fm::VK_F3);
    EnterHere(u16(e.reading));
    EnterHere(u16(e.name));
    driver.answer_box(fm::vbOK);
    EnterHere(u16(e.code));
    driver.key(fm::VK_F4);
  }
  // Line `i`'s entry given a new code, registered from the menu (F12).
  void ChangeCode(int i, const std::string& code) {
    driver.pick(list(), i);
    TypeOver(driver, box(u"HD_Eisuuji"), u16(code));
    driver.key(fm::VK_F12);
  }
  void Delete(int i) {
    driver.pick(list(), i);
    driver.answer_box(fm::vbOK);
    driver.key('D', fm::CtrlMask);
  }
  void End() {
    driver.answer_box(fm::vbOK);
    driver.menu(hovak->form.get<fm::MenuItem>(u"MN_EndCm"));
  }

  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Hovak> hovak;
};

}  // namespace qx::item_dictionary::test
