// Hovak2 as the developer feels it: the window's start (load, first tick, the dictionary opened,
// its list filled in order and the first entry shown) over dictionaries of 1,000, 10,000 and
// 100,000 entries, and a new code name typed and checked when the cursor leaves it (the check
// looks for the code among the reserved words and every entry). Each beside grep over the same
// dictionary in the same iteration, which is what a developer would otherwise run to look a code
// up; `ratio` is our time over grep's. And a new entry whose code name sorts after every other
// appended at 100,000 and 1,000,000 entries: written, its line added, the selection walked to it.
// With the Qt front end, what the clerk waits for in the real window: the start until the first
// entry is drawn at 100,000 and 1,000,000 entries beside a dictionary of one entry, the first
// start (nothing kept) and a later one (each view's order kept by the run before), and at
// 1,000,000 the two view switches and a new last word, each until drawn; and the real program's
// peak memory at 1,000,000 entries beside the dictionary's size, on a first and a later start.
// And the start as a process of its own, from its exec: until the first entry is drawn beside a
// one-entry dictionary, until the list is whole beside `LC_ALL=C sort` of the same codes.
// The kept orders go to a cache folder of the benchmark's own (XDG_CACHE_HOME).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef QX_BENCH_QT
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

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

// The shapes of the codes users' dictionaries hold, each a row of the benchmarks that take one:
// scattered (`item<k>` in shuffled order), in ascending and in descending order as a file that
// grew one code after the other is (`item0000000`...), with kanji after the first letter, and
// sharing a long prefix (`txtCustomerName<k>`, scattered).
enum Shape : long { kScattered, kAscending, kDescending, kKanji, kSharedPrefix };

std::string CodeOf(Shape shape, long n, long count) {
  // A multiplier prime to the count scatters the codes, so the list really sorts.
  const std::string digits = std::to_string((n * 7919) % count);
  char ordered[32];
  switch (shape) {
    case kAscending: std::snprintf(ordered, sizeof ordered, "item%07ld", n); return ordered;
    case kDescending:
      std::snprintf(ordered, sizeof ordered, "item%07ld", count - 1 - n);
      return ordered;
    case kKanji: return "k" + qx::text::to_cp932(u"品目").value() + digits;
    case kSharedPrefix: return "txtCustomerName" + digits;
    case kScattered: break;
  }
  return "item" + digits;
}

// The sample reserved words and a dictionary of `count` entries whose codes have that shape.
class DictFolder {
 public:
  explicit DictFolder(long count, Shape shape = kScattered) {
    std::string tmpl = (fs::temp_directory_path() / "bench-hovak-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    std::ofstream out(dictionary(), std::ios::binary | std::ios::trunc);
    for (long n = 0; n < count; ++n) {
      const std::string digits = std::to_string((n * 7919) % count);
      out << '1' << Padded(CodeOf(shape, n, count), 40)
          << Padded(qx::text::to_cp932(u"項目").value() + digits, 60)
          << Padded(qx::text::to_cp932(u"ｺｳﾓｸ").value() + digits, 30) << "\r\n";
    }
    out.close();
    // On disk before any run, as a clerk's dictionary is: else the first write's sync of the
    // program flushes the whole new file and is timed with it.
    if (const int fd = ::open(dictionary().c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    // The sample's reserved words; its dictionary is left as written above.
    qx::item_dictionary::WriteSampleData(path);
  }
  ~DictFolder() { fs::remove_all(path); }
  std::string dictionary() const { return (path / qx::text::to_utf8(DictEntry::kFile)).string(); }
  fs::path path;
};

#ifdef QX_BENCH_QT
int RunStartChild(const char* folder, const char* result);
// A copy of this program started by BM_HovakProcessStart runs Hovak2 as the program does and
// ends; nothing else of the benchmark runs in it.
const int kStartChild = [] {
  const char* folder = std::getenv("QX_BENCH_HOVAK_FOLDER");
  const char* result = std::getenv("QX_BENCH_HOVAK_RESULT");
  if (folder && result) std::_Exit(RunStartChild(folder, result));
  return 0;
}();
#endif

// The runs' kept list orders: a folder of the benchmark's own, set before any run, removed at
// the end; emptied to time a first start.
class CacheHome {
 public:
  CacheHome() {
    std::string tmpl = (fs::temp_directory_path() / "bench-hovak-cache-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
    ::setenv("XDG_CACHE_HOME", path_.c_str(), 1);
  }
  ~CacheHome() { fs::remove_all(path_); }
  void Forget() const { fs::remove_all(path_ / "quellor"); }

 private:
  fs::path path_;
};
const CacheHome kCacheHome;

const DictFolder& DictOf(long count, Shape shape = kScattered) {
  static std::map<std::pair<long, Shape>, std::unique_ptr<DictFolder>> made;
  auto& folder = made[{count, shape}];
  if (!folder) folder = std::make_unique<DictFolder>(count, shape);
  return *folder;
}

// Each shape at 10,000, 100,000 and 1,000,000 entries.
[[maybe_unused]] void Shapes(benchmark::internal::Benchmark* b, std::vector<long> counts) {
  b->ArgNames({"entries", "shape"});
  for (long shape : {kScattered, kAscending, kDescending, kKanji, kSharedPrefix})
    for (long count : counts) b->Args({count, shape});
}

// The start's ticks, on until the screen is ready: without a kept order the code view is read
// aside, and the timer's ticks ask for it.
void StartTicks(qx::testing::Driver& driver, const Hovak& hovak) {
  driver.tick(1);
  while (!hovak.screen->pp.Ready && !driver.ended()) driver.tick(10);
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
      StartTicks(driver, hovak);
      started = hovak.screen->pp.Ready && driver.boxes().empty() &&
                hovak.list.ListCount() == state.range(0);
    }
    qx::runtime::QX_SetMessageModule({});
    return started;
  });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HovakStart)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    StartTicks(driver, hovak);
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
BENCHMARK(BM_HovakCodeCheck)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Types into the focused box over what it holds and ends the item with Enter.
void EnterHere(qx::testing::Driver& driver, std::u16string_view typed) {
  auto* box = static_cast<fm::TextBox*>(driver.focus());
  box->SelStart(0);
  box->SelLength(static_cast<int>(box->Text().size()));
  driver.type(typed);
  driver.key(fm::VK_RETURN);
}

// In append mode (F3), the window up a second: reading and name typed, then the code name's Enter
// timed, which checks the code, asks (answered OK), writes the entry, adds its line and walks the
// selection to it. The run appends to a dictionary of its own, beside grep over it.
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
    StartTicks(driver, hovak);
    // As the clerk finds it once the window has been up a second: the checks' indexes, built on
    // their own threads from the open, are there (a check before then reads the file).
    std::this_thread::sleep_for(std::chrono::seconds(1));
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
BENCHMARK(BM_HovakAppendLast)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#ifdef QX_BENCH_QT
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// What the clerk waits for in the real window (offscreen): from the show, a key or a command to
// the paint of the window that shows its result. The loop is the program's own (what
// Session::run does), so a paint comes where the program lets the window catch up.
class HovakWindow {
 public:
  explicit HovakWindow(const DictFolder& folder) {
    session_.logging(false);
    hovak_ = std::make_unique<Hovak>(session_, folder.path, u"");
  }
  ~HovakWindow() {
    hovak_.reset();
    qx::runtime::QX_SetMessageModule({});
  }
  Hovak& hovak() { return *hovak_; }
  fm::TextBox& box(std::u16string_view name) { return hovak_->form.get<fm::TextBox>(name); }

  // Runs the loop until a paint of the window finds `drawn` true, at most `limit_ms`: the
  // milliseconds from `t`'s start to that paint, or -1 when none came.
  double RunUntilDrawn(const QElapsedTimer& t, const std::function<bool()>& drawn,
                       int limit_ms = 20000) {
    DrawnWatch watch(t, drawn);
    qx::bench::EventGaps gaps;
    while (watch.at_ms < 0 && t.elapsed() < limit_ms && !session_.ended()) {
      if (session_.pump_one()) continue;
      fe_.wait_for_input(nullptr);
    }
    longest_turn_ms = gaps.longest_ms();
    return watch.at_ms;
  }

  // The longest the last RunUntilDrawn's loop went without taking the window system's events:
  // meanwhile the window could neither repaint nor take the clerk's input.
  double longest_turn_ms = 0;

  // The start: from the show until the window's first paint, and until the first entry's code
  // is drawn; the longest event meanwhile.
  struct StartTimes {
    double painted, drawn, longest_turn;
  };
  StartTimes TimedStart(std::u16string_view first_code) {
    QElapsedTimer t;
    t.start();
    const DrawnWatch painted(t, [] { return true; });
    session_.call([&] { hovak_->Show(); });
    const double drawn =
        RunUntilDrawn(t, [&] { return qx::text::RTrim(box(u"HD_Eisuuji").Text()) == first_code; });
    return {painted.at_ms, drawn, longest_turn_ms};
  }
  double Start(std::u16string_view first_code) { return TimedStart(first_code).drawn; }

  // A key sent to the window as the desktop sends it.
  void Key(int qt_key, const QString& text = {}) {
    QWidget* w = fe_.window(hovak_->form);
    QKeyEvent down(QEvent::KeyPress, qt_key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qt_key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
  }

  fm::Session& session() { return session_; }
  qx::qt::FrontEnd& front_end() { return fe_; }

 private:
  // Watches the paints of every window: `at_ms` on `t`'s clock once one finds `drawn` true.
  struct DrawnWatch : QObject {
    DrawnWatch(const QElapsedTimer& t, std::function<bool()> d) : clock(t), drawn(std::move(d)) {
      QCoreApplication::instance()->installEventFilter(this);
    }
    ~DrawnWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
      if (at_ms < 0 && e->type() == QEvent::Paint && drawn()) at_ms = clock.nsecsElapsed() / 1e6;
      return false;
    }
    const QElapsedTimer& clock;
    std::function<bool()> drawn;
    double at_ms = -1;
  };

  fm::Session session_;
  qx::qt::FrontEnd fe_{session_};
  std::unique_ptr<Hovak> hovak_;
};

// The start until the first entry is drawn over a dictionary of `range(0)` entries beside the same
// program over a dictionary of one entry (an empty one is refused), in turn in each iteration: the
// first start, with nothing kept (`first_start_ms`, `first_ratio`), and a later one, over the
// list orders the first kept (`later_start_ms`, `later_ratio`, the iteration's time). Between the
// two the first window stays until its readings are read, as a clerk's session does. The first
// start's window paints before its list is read: until that first paint `first_paint_ms`, beside
// the one-entry start's first paint (`first_paint_ratio`), and the longest the window's loop
// spent in one event meanwhile, when it could neither repaint nor take a key
// (`first_longest_event_ms`).
void BM_HovakFirstEntryDrawnBesideOneEntry(benchmark::State& state) {
  qx::bench::QtApp();
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const DictFolder& full = DictOf(state.range(0));
  const DictFolder& one = DictOf(1);
  // The process's first window loads the fonts and the style: not counted.
  { HovakWindow(one).Start(u"item0"); }
  std::vector<double> first_ms, later_ms, one_ms, first_paint_ms, one_paint_ms, first_turn_ms;
  for (auto _ : state) {
    kCacheHome.Forget();
    HovakWindow::StartTimes f{}, o{};
    double l = 0;
    {
      HovakWindow w(full);
      f = w.TimedStart(u"item0");
      w.hovak().lists[qx::item_dictionary::kReadingView].filled();
    }
    { l = HovakWindow(full).Start(u"item0"); }
    { o = HovakWindow(one).TimedStart(u"item0"); }
    if (f.drawn < 0 || l < 0 || o.drawn < 0)
      return state.SkipWithError("the first entry was not drawn");
    first_ms.push_back(f.drawn);
    later_ms.push_back(l);
    one_ms.push_back(o.drawn);
    first_paint_ms.push_back(f.painted);
    one_paint_ms.push_back(o.painted);
    first_turn_ms.push_back(f.longest_turn);
    state.SetIterationTime(l / 1000);
  }
  state.counters["first_paint_ms"] = Median(first_paint_ms);
  state.counters["one_entry_paint_ms"] = Median(one_paint_ms);
  state.counters["first_paint_ratio"] = Median(first_paint_ms) / Median(one_paint_ms);
  state.counters["first_longest_event_ms"] = Median(first_turn_ms);
  state.counters["first_start_ms"] = Median(first_ms);
  state.counters["later_start_ms"] = Median(later_ms);
  state.counters["one_entry_ms"] = Median(one_ms);
  state.counters["first_ratio"] = Median(first_ms) / Median(one_ms);
  state.counters["later_ratio"] = Median(later_ms) / Median(one_ms);
}
BENCHMARK(BM_HovakFirstEntryDrawnBesideOneEntry)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A box of the program's or a plain one, from the step that asks for it until its first paint;
// answered (OK, the box's Enter) only once it is drawn, as the clerk answers it.
class BoxWatch : public QObject {
 public:
  BoxWatch() {
    QCoreApplication::instance()->installEventFilter(this);
    QObject::connect(&answer_, &QTimer::timeout, [this] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box || box != drawn_) return;
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(box, &down);
    });
    answer_.start(1);
  }
  ~BoxWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  // From now: the milliseconds until a box is next drawn (-1 until then).
  void Start() {
    clock_.start();
    drawn_ms = -1;
    drawn_ = nullptr;
  }
  double drawn_ms = -1;

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
    QWidget* w = static_cast<QWidget*>(o)->window();
    if (w != drawn_ && qobject_cast<QMessageBox*>(w)) {
      // Drawn once this paint is done.
      QTimer::singleShot(0, this, [this, w] {
        if (drawn_ms < 0 && clock_.isValid()) drawn_ms = clock_.nsecsElapsed() / 1e6;
        drawn_ = w;
      });
    }
    return false;
  }

 private:
  QElapsedTimer clock_;
  QTimer answer_;
  QWidget* drawn_ = nullptr;
};

// The plainest box a program shows: a key in a plain window whose handler opens a QMessageBox
// with the same question, until the box is drawn; the median of five.
double PlainBoxMs(BoxWatch& boxes) {
  struct Plain : QWidget {
    void keyPressEvent(QKeyEvent*) override {
      QMessageBox box(QMessageBox::Question, QStringLiteral("項目名変換辞書"),
                      QStringLiteral("辞書に追加します。"), QMessageBox::Ok | QMessageBox::Cancel,
                      this);
      box.exec();
    }
  } plain;
  plain.resize(400, 300);
  plain.show();
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
    boxes.Start();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&plain, &down);
    ms.push_back(boxes.drawn_ms);
  }
  return Median(ms);
}

// In the window over `range(0)` entries, at once after its start: F2 (the readings) and F1
// (the codes) each until the window is drawn with the other view, then, in append mode, a new word
// whose code sorts after every other: from the Enter on its code until its question is drawn
// (answered then) and until the window shows its line selected. In a later start (the list orders
// kept by a first one): once at once after the start (`*_at_once_ms`), then, the window up a
// second, the median of five rounds; and at once after a first start, nothing kept
// (`*_after_first_start_ms`), where PageDown, sent as the first entry is drawn, comes first: until
// the last entry is drawn. The longest event of each (`first_start_longest_event_ms` over PageDown
// and the three, `at_once_longest_event_ms`, and `longest_event_ms` over the five rounds):
// meanwhile the window could neither repaint nor take a key. Beside them a plain QMessageBox
// with the same question, from the key that opens it until drawn (`plain_box_ms`).
void BM_HovakWindowSteps(benchmark::State& state) {
  qx::bench::QtApp();
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const DictFolder folder(state.range(0));
  BoxWatch boxes;
  const double plain_box = PlainBoxMs(boxes);
  int added = 0;
  // F2, F1 and a new last word, each until drawn, the word's question until drawn: their
  // milliseconds, and the longest event of the three.
  struct Times {
    double f2, f1, question, add, longest;
  };
  auto round = [&](HovakWindow& w) {
    Hovak& h = w.hovak();
    Times r{};
    QElapsedTimer t;
    t.start();
    w.Key(Qt::Key_F2);
    r.f2 = w.RunUntilDrawn(t, [&] { return h.view == qx::item_dictionary::kReadingView; });
    r.longest = w.longest_turn_ms;
    t.restart();
    w.Key(Qt::Key_F1);
    r.f1 = w.RunUntilDrawn(t, [&] { return h.view == qx::item_dictionary::kCodeView; });
    r.longest = std::max(r.longest, w.longest_turn_ms);
    // Append mode, the reading and name typed, then the code's Enter timed.
    w.Key(Qt::Key_F3);
    w.RunUntilDrawn(t, [&] { return h.screen->pp.OperationMode == qx::runtime::kAppend; });
    std::u16string kana;
    for (char digit : std::to_string(++added)) kana += u"ｱｲｳｴｵｶｷｸｹｺ"[digit - '0'];
    auto type = [&](std::u16string_view text) {
      for (char16_t c : text) w.Key(0, QString(QChar(c)));
      w.Key(Qt::Key_Return);
      w.session().pump();
    };
    type(u"ｻｲｺﾞ" + kana);
    type(u"最後の項目" + kana);
    const std::u16string code = u"zz" + qx::text::from_utf8(std::to_string(added));
    for (char16_t c : code) w.Key(0, QString(QChar(c)));
    w.session().pump();
    const int want = h.list.ListCount() + 1;
    t.restart();
    boxes.Start();
    w.Key(Qt::Key_Return);
    r.add = w.RunUntilDrawn(
        t, [&] { return h.list.ListCount() == want && h.list.ListIndex() == want - 1; });
    r.question = boxes.drawn_ms;
    r.longest = std::max(r.longest, w.longest_turn_ms);
    // Back to update mode for the next round.
    w.Key(Qt::Key_F4);
    w.RunUntilDrawn(t, [&] { return h.screen->pp.OperationMode == qx::runtime::kUpdate; });
    return r;
  };
  // A first start, nothing kept: PageDown as the first entry is drawn, then the three.
  kCacheHome.Forget();
  Times first_start{};
  double page_down = 0;
  {
    HovakWindow first(folder);
    if (first.Start(u"item0") < 0) return state.SkipWithError("the first entry was not drawn");
    const std::u16string last = u"item" + qx::text::from_utf8(std::to_string(state.range(0) - 1));
    QElapsedTimer t;
    t.start();
    first.Key(Qt::Key_PageDown);
    page_down = first.RunUntilDrawn(
        t, [&] { return qx::text::RTrim(first.box(u"HD_Eisuuji").Text()) == last; });
    const double page_down_longest = first.longest_turn_ms;
    if (page_down < 0) return state.SkipWithError("PageDown did not draw the last entry");
    first_start = round(first);
    first_start.longest = std::max(first_start.longest, page_down_longest);
  }
  // A later start (the list orders kept by the first): at once after it, the readings' order
  // and the lines still coming, the indexes of the checks still being made.
  HovakWindow w(folder);
  if (w.Start(u"item0") < 0) return state.SkipWithError("the first entry was not drawn");
  const Times at_once = round(w);
  // Then as the clerk finds the window once it has been up a second.
  {
    QElapsedTimer up;
    up.start();
    w.RunUntilDrawn(
        up, [] { return false; }, 1000);
  }
  std::vector<double> f2, f1, question, add, longest;
  for (auto _ : state) {
    const Times r = round(w);
    f2.push_back(r.f2);
    f1.push_back(r.f1);
    question.push_back(r.question);
    add.push_back(r.add);
    longest.push_back(r.longest);
    state.SetIterationTime((r.f2 + r.f1 + r.add) / 1000);
  }
  double load[1] = {0};
  ::getloadavg(load, 1);
  state.counters["page_down_after_first_start_ms"] = page_down;
  state.counters["f2_after_first_start_ms"] = first_start.f2;
  state.counters["question_after_first_start_ms"] = first_start.question;
  state.counters["add_after_first_start_ms"] = first_start.add;
  state.counters["first_start_longest_event_ms"] = first_start.longest;
  state.counters["f2_at_once_ms"] = at_once.f2;
  state.counters["f1_at_once_ms"] = at_once.f1;
  state.counters["add_last_at_once_ms"] = at_once.add;
  state.counters["at_once_longest_event_ms"] = at_once.longest;
  state.counters["f2_ms"] = Median(f2);
  state.counters["f1_ms"] = Median(f1);
  state.counters["question_ms"] = Median(question);
  state.counters["add_last_ms"] = Median(add);
  state.counters["longest_event_ms"] = *std::max_element(longest.begin(), longest.end());
  state.counters["plain_box_ms"] = plain_box;
  state.counters["question_over_plain"] = first_start.question / plain_box;
  state.counters["load1"] = load[0];
}
BENCHMARK(BM_HovakWindowSteps)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The real program's processor time so far, in clock ticks; -1 once it is gone.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state, then fields 4 to 13, then user and system time.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// The process's peak resident memory (VmHWM) in bytes; -1 when it cannot be read.
double PeakBytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  return -1;
}

// Starts `program` offscreen, lets it run until it has gone quiet (its processor time still for a
// second: the list shown, the lines and the indexes read aside), and ends it: its peak resident
// memory in bytes, -1 when it could not be watched.
double PeakOfRun(const fs::path& program) {
  const pid_t pid = qx::bench::StartProgram({program.string()}, {"QT_QPA_PLATFORM=offscreen"});
  if (pid < 0) return -1;
  long last = -1;
  int still = 0;
  for (int polls = 0; polls < 600 && still < 10; ++polls) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long ticks = CpuTicks(pid);
    if (ticks < 0) break;
    still = ticks == last ? still + 1 : 0;
    last = ticks;
  }
  const double peak = still >= 10 ? PeakBytes(pid) : -1;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return peak;
}

// The real program, hovak2 as built beside this benchmark, over a dictionary of `range(0)`
// entries in a folder of its own (the program's folder, with the reserved words): its peak
// resident memory on a first start (nothing kept) and on a later one, beside the dictionary's
// size (`first_over_file`, `later_over_file`: medians of the runs).
void BM_HovakPeakMemory(benchmark::State& state) {
  std::error_code ec;
  const fs::path built = fs::read_symlink("/proc/self/exe", ec).parent_path() / "hovak2";
  if (ec || !fs::exists(built))
    return state.SkipWithError("hovak2 is not built beside the benchmark");
  const DictFolder folder(state.range(0), static_cast<Shape>(state.range(1)));
  const fs::path program = folder.path / "hovak2";
  fs::copy_file(built, program, ec);
  if (ec) return state.SkipWithError("hovak2 could not be copied");
  const double file_bytes = static_cast<double>(fs::file_size(folder.dictionary()));
  std::vector<double> first, later;
  for (auto _ : state) {
    kCacheHome.Forget();
    const auto from = std::chrono::steady_clock::now();
    first.push_back(PeakOfRun(program));
    later.push_back(PeakOfRun(program));
    if (first.back() < 0 || later.back() < 0)
      return state.SkipWithError("the program did not go quiet");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
  }
  state.counters["file_mb"] = file_bytes / 1e6;
  state.counters["peak_first_mb"] = Median(first) / 1e6;
  state.counters["peak_later_mb"] = Median(later) / 1e6;
  state.counters["first_over_file"] = Median(first) / file_bytes;
  state.counters["later_over_file"] = Median(later) / file_bytes;
}
BENCHMARK(BM_HovakPeakMemory)
    ->Apply([](benchmark::internal::Benchmark* b) { Shapes(b, {1000000}); })
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// ---- the start as a process of its own ----

// The child's side: Hovak2 over the dictionary in `folder` (its reserved words beside it) in the
// real window, as its main does; into `result` the steady clock's nanoseconds when the first
// entry is drawn, when the code list is whole, and the longest the window's loop was away from a
// timer that asks every millisecond (one event meanwhile), until half a second after both.
int RunStartChild(const char* folder, const char* result) {
  static char name[] = "hovak2";
  static char* argv[] = {name, const_cast<char*>(folder), nullptr};
  // Offscreen unless a display is asked for, as the benchmark's own windows.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return qx::qt::run_program(2, argv, [&](fm::Session& s) {
    auto hovak = std::make_shared<Hovak>(s, fs::path(folder), qx::text::from_host(folder));
    struct Watch : QObject {
      explicit Watch(Hovak& h, const char* out) : hovak(h), path(out) {
        QCoreApplication::instance()->installEventFilter(this);
        QObject::connect(&tick, &QTimer::timeout, [this] { Tick(); });
        tick.setTimerType(Qt::PreciseTimer);
        tick.start(1);
        last = Now();
      }
      static long long Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
      bool eventFilter(QObject*, QEvent* e) override {
        if (drawn < 0 && e->type() == QEvent::Paint && hovak.screen->pp.Ready &&
            !hovak.form.get<fm::TextBox>(u"HD_Eisuuji").Text().empty())
          drawn = Now();
        return false;
      }
      void Tick() {
        const long long t = Now();
        longest = std::max(longest, t - last);
        last = t;
        // The order first: filled() waits for an order still coming.
        if (whole < 0 && hovak.screen->pp.Ready &&
            !hovak.lists[qx::item_dictionary::kCodeView].ordering() &&
            hovak.lists[qx::item_dictionary::kCodeView].filled())
          whole = t;
        if (drawn < 0 || whole < 0 || t - std::max(drawn, whole) < 500'000'000) return;
        std::ofstream(path) << drawn << ' ' << whole << ' ' << longest << '\n';
        std::_Exit(0);
      }
      Hovak& hovak;
      const char* path;
      QTimer tick;
      long long last = 0, longest = 0, drawn = -1, whole = -1;
    };
    static std::unique_ptr<Watch> watch;
    watch = std::make_unique<Watch>(*hovak, result);
    hovak->Show();
    return hovak;
  });
}

// The parent's side: a start of the child over `folder`, from before its exec. The milliseconds
// until the first entry is drawn, until the list is whole, and the longest event; none when it
// failed.
struct ProcessStart {
  double drawn_ms, whole_ms, longest_event_ms;
};
std::optional<ProcessStart> StartProcess(const DictFolder& folder) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const fs::path result = folder.path / "start-result";
  fs::remove(result, ec);
  const long long t0 = std::chrono::steady_clock::now().time_since_epoch().count();
  if (qx::bench::RunProgram({self.string()}, {"QX_BENCH_HOVAK_FOLDER=" + folder.path.string(),
                                              "QX_BENCH_HOVAK_RESULT=" + result.string()}) != 0)
    return std::nullopt;
  long long drawn = -1, whole = -1, longest = -1;
  std::ifstream(result) >> drawn >> whole >> longest;
  if (drawn < 0 || whole < 0) return std::nullopt;
  return ProcessStart{(drawn - t0) / 1e6, (whole - t0) / 1e6, longest / 1e6};
}

// The codes of `folder`'s dictionary, one a line without their blanks, for sort.
fs::path CodesFile(const DictFolder& folder) {
  const fs::path codes = folder.path / "codes.txt";
  if (fs::exists(codes)) return codes;
  std::ifstream in(folder.dictionary(), std::ios::binary);
  std::ofstream out(codes, std::ios::binary);
  std::string rec(DictEntry::kLength, '\0');
  while (in.read(rec.data(), static_cast<std::streamsize>(rec.size()))) {
    std::string code = rec.substr(DictEntry::kCode.offset, DictEntry::kCode.width);
    code.erase(code.find_last_not_of(' ') + 1);
    out << code << '\n';
  }
  return codes;
}

// Hovak2 as a process of its own over `range(0)` entries with an empty cache folder (a first
// start: nothing kept), from before its exec: until the first entry is drawn beside the same over
// a dictionary of one entry (`first_entry_ms`, `one_entry_ms`, `first_entry_ratio`), and until
// the code list is whole beside `LC_ALL=C sort` of the same codes (`list_whole_ms`, `sort_ms`,
// `whole_over_sort`); the longest event of the start (`longest_event_ms`). Ratios are medians of
// the iterations' pairs; `load1` the load average at the end.
void BM_HovakProcessStart(benchmark::State& state) {
  const DictFolder& full = DictOf(state.range(0), static_cast<Shape>(state.range(1)));
  const DictFolder& one = DictOf(1);
  const fs::path codes = CodesFile(full);
  std::vector<double> first, single, whole, sorted, entry_ratio, whole_ratio, longest;
  bool ours_first = true;
  for (auto _ : state) {
    kCacheHome.Forget();
    // Each goes first in every other pair: a start right after the one before finds the
    // processors as it left them.
    std::optional<ProcessStart> ours, theirs;
    if (ours_first) ours = StartProcess(full);
    theirs = StartProcess(one);
    if (!ours_first) ours = StartProcess(full);
    ours_first = !ours_first;
    const auto from = std::chrono::steady_clock::now();
    const int sort =
        qx::bench::RunProgram({"sort", "-o", "/dev/null", codes.string()}, {"LC_ALL=C"});
    const double sort_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    if (!ours) return state.SkipWithError("the start did not draw its first entry");
    if (!theirs) return state.SkipWithError("the one-entry start did not draw its entry");
    if (sort != 0) return state.SkipWithError("sort failed");
    first.push_back(ours->drawn_ms);
    single.push_back(theirs->drawn_ms);
    whole.push_back(ours->whole_ms);
    sorted.push_back(sort_ms);
    entry_ratio.push_back(ours->drawn_ms / theirs->drawn_ms);
    whole_ratio.push_back(ours->whole_ms / sort_ms);
    longest.push_back(ours->longest_event_ms);
    state.SetIterationTime(ours->drawn_ms / 1000);
  }
  double load[1] = {0};
  ::getloadavg(load, 1);
  state.counters["first_entry_ms"] = Median(first);
  state.counters["one_entry_ms"] = Median(single);
  state.counters["first_entry_ratio"] = Median(entry_ratio);
  state.counters["list_whole_ms"] = Median(whole);
  state.counters["sort_ms"] = Median(sorted);
  state.counters["whole_over_sort"] = Median(whole_ratio);
  state.counters["longest_event_ms"] = *std::max_element(longest.begin(), longest.end());
  state.counters["load1"] = load[0];
}
BENCHMARK(BM_HovakProcessStart)
    ->Apply([](benchmark::internal::Benchmark* b) {
      Shapes(b, {10000, 100000, 1000000});
    })
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
