// Hovak2 as the developer feels it: the window's start (load, first tick, the dictionary opened,
// its list filled in order and the first entry shown) over dictionaries of 1,000, 10,000 and
// 100,000 entries, and a new code name typed and checked when the cursor leaves it (the check
// looks for the code among the reserved words and every entry). Each beside grep over the same
// dictionary in the same iteration, which is what a developer would otherwise run to look a code
// up; `ratio` is our time over grep's. And a new entry whose code name sorts after every other
// appended at 100,000 and 1,000,000 entries: written, its line added, the selection walked to it.
// With the Qt front end: the window's first paint over 100,000 and 1,000,000 entries beside an
// empty dictionary.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifdef QX_BENCH_QT
#include <QApplication>
#include <QElapsedTimer>

#include "apps/common/bench/qt_window.h"
#include "platform/qt/qt.h"
#endif

#include "apps/common/bench/beside.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"
#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/hovak.h"
#include "tools/item-dictionary/sample_data.h"

namespace {

namespace fs = std::filesystem;
namespace fm = qx::forms;
using qx::item_dictionary::DictEntry;
using qx::item_dictionary::Hovak;

std::string Padded(std::string text, size_t bytes) {
  text.resize(bytes, ' ');
  return text;
}

// The sample reserved words and a dictionary of `count` entries in shuffled code order.
class DictFolder {
 public:
  explicit DictFolder(long count) {
    std::string tmpl = (fs::temp_directory_path() / "bench-hovak-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    std::ofstream out(dictionary(), std::ios::binary | std::ios::trunc);
    for (long n = 0; n < count; ++n) {
      // A multiplier prime to the count scatters the codes, so the list really sorts.
      const long k = (n * 7919) % count;
      const std::string digits = std::to_string(k);
      out << '1' << Padded("item" + digits, 40)
          << Padded(qx::text::to_cp932(u"項目").value() + digits, 60)
          << Padded(qx::text::to_cp932(u"ｺｳﾓｸ").value() + digits, 30) << "\r\n";
    }
    out.close();
    // The sample's reserved words; its dictionary is left as written above.
    qx::item_dictionary::WriteSampleData(path);
  }
  ~DictFolder() { fs::remove_all(path); }
  std::string dictionary() const { return (path / qx::text::to_utf8(DictEntry::kFile)).string(); }
  fs::path path;
};

const DictFolder& DictOf(long count) {
  static std::map<long, std::unique_ptr<DictFolder>> made;
  auto& folder = made[count];
  if (!folder) folder = std::make_unique<DictFolder>(count);
  return *folder;
}



void BM_HovakStart(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const DictFolder& folder = DictOf(state.range(0));
  const std::vector<std::string> grep = {"grep", "-c", "^1", folder.dictionary()};
  qx::bench::BesideProgram(state, grep, [&](qx::bench::Clock&) {
    bool started = false;
    {
      fm::Session session;
      qx::testing::Driver driver(session);
      session.logging(false);
      Hovak hovak(session, folder.path, u"");
      driver.run([&] { hovak.Show(); });
      driver.tick(1);
      started = hovak.screen->pp.Ready && driver.boxes().empty() &&
                hovak.list.ListCount() == state.range(0);
    }
    qx::runtime::QX_SetMessageModule({});
    return started;
  });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HovakStart)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new code name typed into the shown entry and checked as the cursor goes back to the item
// name: the reserved words and the whole dictionary are searched and nothing is found.
void BM_HovakCodeCheck(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const DictFolder& folder = DictOf(state.range(0));
  fm::Session session;
  qx::testing::Driver driver(session);
  session.logging(false);
  {
    Hovak hovak(session, folder.path, u"");
    driver.run([&] { hovak.Show(); });
    driver.tick(1);
    auto& code = hovak.form.get<fm::TextBox>(u"HD_Eisuuji");
    const std::vector<std::string> grep = {"grep", "-i", "-c", "newcode", folder.dictionary()};
    qx::bench::BesideProgram(state, grep, [&](qx::bench::Clock&) {
      driver.click_text(code, 0);
      code.SelStart(0);
      code.SelLength(static_cast<int>(code.Text().size()));
      driver.type(u"newcode");
      driver.key(fm::VK_TAB, fm::ShiftMask);
      return driver.boxes().empty() && hovak.screen->pp.ErrorCount == 0;
    });
  }
  qx::runtime::QX_SetMessageModule({});
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HovakCodeCheck)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Types into the focused box over what it holds and ends the item with Enter.
void EnterHere(qx::testing::Driver& driver, std::u16string_view typed) {
  auto* box = static_cast<fm::TextBox*>(driver.focus());
  box->SelStart(0);
  box->SelLength(static_cast<int>(box->Text().size()));
  driver.type(typed);
  driver.key(fm::VK_RETURN);
}

// In append mode (F3): reading and name typed, then the code name's Enter timed, which checks the
// code, asks (answered OK), writes the entry, adds its line and walks the selection to it. The run
// appends to a dictionary of its own, beside grep over it.
void BM_HovakAppendLast(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const DictFolder folder(state.range(0));
  fm::Session session;
  qx::testing::Driver driver(session);
  session.logging(false);
  {
    Hovak hovak(session, folder.path, u"");
    driver.run([&] { hovak.Show(); });
    driver.tick(1);
    driver.key(fm::VK_F3);
    const std::vector<std::string> grep = {"grep", "-c", "^1", folder.dictionary()};
    int added = 0;
    qx::bench::BesideProgram(state, grep, [&](qx::bench::Clock& clock) {
      // Readings and names are unique too: the number in kana.
      std::u16string kana;
      for (char digit : std::to_string(++added)) kana += u"ｱｲｳｴｵｶｷｸｹｺ"[digit - '0'];
      EnterHere(driver, u"ｻｲｺﾞ" + kana);
      EnterHere(driver, u"最後の項目" + kana);
      driver.answer_box(fm::vbOK);
      const std::u16string code = u"zz" + qx::text::from_utf8(std::to_string(added));
      clock.start();
      EnterHere(driver, code);
      clock.stop();
      return hovak.list.ListCount() == state.range(0) + added &&
             hovak.list.ListIndex() == hovak.list.ListCount() - 1;
    });
  }
  qx::runtime::QX_SetMessageModule({});
}
BENCHMARK(BM_HovakAppendLast)->Arg(100000)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef QX_BENCH_QT
// Hovak2 shown in its Qt window over the dictionary in `folder`, run in the program's loop until
// its window has been painted once: the milliseconds from the show, or -1 when no paint came.
double FirstPaintMs(const DictFolder& folder) {
  double ms = -1;
  {
    fm::Session session;
    qx::qt::FrontEnd fe(session);
    session.logging(false);
    Hovak hovak(session, folder.path, u"");
    qx::bench::PaintCounter paints(QCoreApplication::instance());  // its windows are the only ones
    QElapsedTimer t;
    t.start();
    session.call([&] { hovak.Show(); });
    while (paints.paints == 0 && t.elapsed() < 10000) {
      if (session.pump_one()) continue;
      if (!fe.wait_for_input(nullptr)) break;
    }
    if (paints.paints > 0) ms = t.nsecsElapsed() / 1e6;
  }
  qx::runtime::QX_SetMessageModule({});
  return ms;
}

// The first paint over a dictionary of `range(0)` entries beside the same window over an empty
// dictionary, in turn in each iteration; `ratio` is the first over the second.
void BM_HovakFirstPaintBesideEmpty(benchmark::State& state) {
  qx::bench::QtApp();
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const DictFolder& full = DictOf(state.range(0));
  const DictFolder& empty = DictOf(0);
  FirstPaintMs(empty);  // the process's first window loads the fonts and the style: not counted
  double full_ms = 0, empty_ms = 0;
  for (auto _ : state) {
    const double f = FirstPaintMs(full), e = FirstPaintMs(empty);
    if (f < 0 || e < 0) return state.SkipWithError("a window was not painted");
    full_ms += f;
    empty_ms += e;
    state.SetIterationTime(f / 1000);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_paint_ms"] = full_ms / n;
  state.counters["empty_dictionary_ms"] = empty_ms / n;
  state.counters["ratio"] = full_ms / empty_ms;
}
BENCHMARK(BM_HovakFirstPaintBesideEmpty)->Arg(100000)->Arg(1000000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
