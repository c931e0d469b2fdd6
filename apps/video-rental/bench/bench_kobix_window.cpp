// Kobix in its Qt window against what a user would otherwise run, offscreen, in the same run:
// a key typed into a video code until it is painted, against a QLineEdit in a plain window of as
// many widgets and against one among as many widgets of a plain Fusion window; the idle window's
// paints and CPU time in the real event loop, against a bare QWidget window; and over a million
// customers, the key that completes a customer code until the customer's name is drawn, at once
// after the start beside `grep -F -c` of that code, and after the window has been up a second
// beside later such keys. The ratios are the figures that count: the machine's noise cancels in
// them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "apps/common/bench/drawn.h"
#include "apps/common/bench/qt_window.h"
#include "apps/video-rental/bench/large_files.h"
#include "apps/video-rental/bench/sample_folder.h"
#include "apps/video-rental/data_files.h"
#include "apps/video-rental/kobix.h"
#include "platform/forms/forms.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/view.h"

namespace {

namespace fm = qx::forms;
using qx::qt::qstr;
using qx::video_rental::Kobix;

using qx::bench::PaintCounter;

QApplication& App() { return qx::bench::QtApp(); }

// Kobix shown on the sample data, its start-up done. Members go in reverse: the program before its
// front end and session.
struct KobixWindow {
  qx::video_rental::bench::SampleFolder folder{"bench-kobix-window-"};
  fm::Session s;
  qx::qt::FrontEnd fe{s};
  std::unique_ptr<Kobix> kobix;
  QWidget* w = nullptr;

  KobixWindow() {
    kobix = std::make_unique<Kobix>(s, folder.path);
    s.call([&] { kobix->Show(); });
    run_for(300);  // the first timer tick opens the files
    w = fe.window(kobix->form);
  }
  ~KobixWindow() { kobix.reset(); }

  // What Session::run does, for `ms` of real time.
  void run_for(int ms) { qx::bench::RunLoopFor(s, fe, ms); }
  // One turn of the loop after input: the model takes it, the window catches up and paints.
  void turn() {
    s.pump();
    fe.idle();
    QCoreApplication::processEvents();
  }
};

// A plain Qt window holding a widget of the same kind, place and text for each control Kobix
// draws.
struct PlainWindow {
  QWidget window;
  QLineEdit* video_code = nullptr;

  PlainWindow(const fm::Form& f, const fm::Control& code) {
    window.resize(qx::qt::px(f.Width()), qx::qt::px(f.Height()) + qx::qt::menu_bar_height(f));
    const int bar = qx::qt::menu_bar_height(f);
    for (const qx::qt::Placed& pl : qx::qt::stacking(f)) {
      const fm::Control& c = *pl.control;
      QWidget* made = nullptr;
      switch (c.kind()) {
        case fm::Kind::TextBox: {
          auto* e = new QLineEdit(qstr(static_cast<const fm::TextBox&>(c).Text()), &window);
          if (&c == &code) video_code = e;
          made = e;
          break;
        }
        case fm::Kind::Label: made = new QLabel(qstr(c.Caption()), &window); break;
        case fm::Kind::CommandButton: made = new QPushButton(qstr(c.Caption()), &window); break;
        case fm::Kind::CheckBox: made = new QCheckBox(qstr(c.Caption()), &window); break;
        case fm::Kind::OptionButton: made = new QRadioButton(qstr(c.Caption()), &window); break;
        case fm::Kind::ListBox: {
          auto* l = new QListWidget(&window);
          const auto& list = static_cast<const fm::ListBox&>(c);
          for (int i = 0; i < list.ListCount(); ++i) l->addItem(qstr(list.List(i)));
          made = l;
          break;
        }
        case fm::Kind::ComboBox: made = new QComboBox(&window); break;
        case fm::Kind::VScrollBar: made = new QScrollBar(Qt::Vertical, &window); break;
        case fm::Kind::Frame: made = new QGroupBox(qstr(c.Caption()), &window); break;
        default: made = new QFrame(&window); break;
      }
      made->setFont(qx::qt::font(c.font()));
      made->setGeometry(pl.rect.translated(0, bar));
    }
    window.show();
    QCoreApplication::processEvents();
  }
};

// The plainest window a user would otherwise type into: as many widgets as Kobix draws, labels and
// line edits side by side in rows that never overlap, in the application's font and style (Fusion,
// which the front end sets).
struct FusionWindow {
  QWidget window;
  QLineEdit* first = nullptr;

  FusionWindow(QSize size, int widgets) {
    window.resize(size);
    constexpr int kCellWidth = 110, kCellHeight = 24;
    const int columns = std::max(2, size.width() / kCellWidth) & ~1;  // a label and its box
    for (int i = 0; i < widgets; ++i) {
      const QRect cell((i % columns) * kCellWidth, (i / columns) * kCellHeight, kCellWidth - 4,
                       kCellHeight - 2);
      QWidget* made = nullptr;
      if (i % 2 == 0) {
        made = new QLabel(QStringLiteral("項目%1").arg(i / 2 + 1), &window);
      } else {
        auto* e = new QLineEdit(&window);
        if (!first) first = e;
        made = e;
      }
      made->setGeometry(cell);
    }
    window.show();
    QCoreApplication::processEvents();
  }
};

void Key(QWidget* to, char c, bool press) {
  // Printable ASCII keys share their codes with Qt's (capitals for letters).
  const int key = c == '\r' ? Qt::Key_Return : static_cast<int>(c);
  QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
              QString(QChar(c)));
  QApplication::sendEvent(to, &e);
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One key into each window in turn, each until painted. The benchmark's own time is Kobix's.
void BM_KeyUntilPainted(benchmark::State& state) {
  App();
  KobixWindow k;
  fm::Form& form = k.kobix->form;
  // The first slip line, with a customer chosen as a clerk would.
  for (char c : std::string("100001\r")) {
    Key(k.w, c, true);
    Key(k.w, c, false);
    k.run_for(100);
  }
  auto& box = form.get<fm::TextBox>(u"BD_ビデオコード", 0);
  if (k.s.ActiveControl() != &box) return state.SkipWithError("the video code has no focus");
  PlainWindow plain(form, box);
  if (!plain.video_code) return state.SkipWithError("no line edit stands for the video code");
  const int drawn = static_cast<int>(qx::qt::stacking(form).size());
  FusionWindow fusion(k.w->size(), drawn);
  plain.video_code->setFocus();
  fusion.first->setFocus();
  PaintCounter kobix_paints(k.w), plain_paints(&plain.window), fusion_paints(&fusion.window);

  // Two titles in turn, so every code typed is a change that derives the line and the totals.
  const std::string codes[] = {"AC-00001", "DR-00003"};
  std::chrono::steady_clock::duration kobix_time{}, plain_time{}, fusion_time{};
  std::vector<double> ratios, fusion_ratios;  // an iteration's code, key by key, in each window
  double first_key_us = -1, first_ratio = 0;
  long keys = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    k.s.post_click(box, fm::LeftButton, 0, -1, -1, false, 0);
    k.turn();
    plain.video_code->clear();
    fusion.first->clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    std::chrono::steady_clock::duration one{}, plain_one{}, fusion_one{};
    for (char c : codes[n % 2]) {
      auto t0 = std::chrono::steady_clock::now();
      Key(k.w, c, true);
      Key(k.w, c, false);
      k.turn();
      auto t1 = std::chrono::steady_clock::now();
      Key(plain.video_code, c, true);
      Key(plain.video_code, c, false);
      QCoreApplication::processEvents();
      auto t2 = std::chrono::steady_clock::now();
      Key(fusion.first, c, true);
      Key(fusion.first, c, false);
      QCoreApplication::processEvents();
      auto t3 = std::chrono::steady_clock::now();
      if (first_key_us < 0) {
        first_key_us = Seconds(t1 - t0) * 1e6;
        first_ratio = Seconds(t1 - t0) / Seconds(t2 - t1);
      }
      one += t1 - t0;
      plain_one += t2 - t1;
      fusion_one += t3 - t2;
      ++keys;
    }
    kobix_time += one;
    plain_time += plain_one;
    fusion_time += fusion_one;
    ratios.push_back(Seconds(one) / Seconds(plain_one));
    fusion_ratios.push_back(Seconds(one) / Seconds(fusion_one));
    state.SetIterationTime(Seconds(one));
    ++n;
  }
  if (kobix_paints.paints == 0 || plain_paints.paints == 0 || fusion_paints.paints == 0)
    state.SkipWithError("a window was not painted");
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  const double kobix_us = Seconds(kobix_time) * 1e6 / keys,
               plain_us = Seconds(plain_time) * 1e6 / keys;
  const double fusion_us = Seconds(fusion_time) * 1e6 / keys;
  state.counters["kobix_us_per_key"] = kobix_us;
  state.counters["line_edit_us_per_key"] = plain_us;
  state.counters["ratio"] = median(ratios);
  state.counters["widgets"] = drawn;
  state.counters["fusion_line_edit_us_per_key"] = fusion_us;
  state.counters["fusion_ratio"] = median(fusion_ratios);
  state.counters["first_key_us"] = first_key_us;
  state.counters["first_ratio"] = first_ratio;
  state.counters["kobix_paints_per_key"] = double(kobix_paints.paints) / keys;
}
BENCHMARK(BM_KeyUntilPainted)->UseManualTime()->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// The window left alone in the real loop, then a bare window in Qt's own loop, as long each.
void BM_IdleWindow(benchmark::State& state) {
  App();
  constexpr int kMs = 2000;
  KobixWindow k;
  QWidget bare;
  bare.resize(k.w->size());
  bare.show();
  k.run_for(200);  // the windows settle after the bare one took the front
  double kobix_cpu = 0, bare_cpu = 0;
  long kobix_paints = 0, bare_paints = 0;
  for (auto _ : state) {
    {
      PaintCounter paints(k.w);
      const double c0 = CpuSeconds();
      k.run_for(kMs);
      kobix_cpu += CpuSeconds() - c0;
      kobix_paints += paints.paints;
    }
    {
      PaintCounter paints(&bare);
      QEventLoop loop;
      QTimer::singleShot(kMs, &loop, &QEventLoop::quit);
      const double c0 = CpuSeconds();
      loop.exec();
      bare_cpu += CpuSeconds() - c0;
      bare_paints += paints.paints;
    }
  }
  const double seconds = state.iterations() * kMs / 1000.0;
  state.counters["kobix_cpu_pct"] = 100 * kobix_cpu / seconds;
  state.counters["bare_cpu_pct"] = 100 * bare_cpu / seconds;
  state.counters["cpu_ratio"] = kobix_cpu / bare_cpu;
  state.counters["kobix_paints_per_s"] = kobix_paints / seconds;
  state.counters["bare_paints_per_s"] = bare_paints / seconds;
}
BENCHMARK(BM_IdleWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// A customer file of a million records for Kobix's window, and codes in it with the names they
// fill in, read from the file beforehand.
struct MillionCustomers {
  static constexpr long kCount = 1000000;
  qx::video_rental::bench::Files files{kCount, 0};

  // The code of record n with the name that record holds.
  struct Customer {
    std::string code;
    std::u16string name;
  };
  Customer at(long n) const {
    using R = qx::video_rental::RenterRecord;
    Customer c{qx::text::to_utf8(qx::video_rental::bench::large::Digits(n, R::kCode.width)), {}};
    const int fd = ::open(files.customers().c_str(), O_RDONLY | O_CLOEXEC);
    char rec[R::kLength];
    if (fd >= 0 &&
        ::pread(fd, rec, sizeof rec, static_cast<off_t>(n - 1) * R::kLength) == R::kLength)
      c.name = qx::text::Trim(
          qx::text::from_cp932(std::string_view(rec + R::kName.offset, R::kName.width)));
    if (fd >= 0) ::close(fd);
    return c;
  }
};

const MillionCustomers& Million() {
  static const MillionCustomers made;
  return made;
}

using qx::bench::Steady;

// Kobix started afresh over `folder` and shown, its loop run until the screen is ready with the
// cursor in the customer code; then `then` gives the time it measures.
std::optional<Steady::duration> KobixOver(
    const std::filesystem::path& folder,
    const std::function<std::optional<Steady::duration>(
        Kobix&, qx::qt::FrontEnd&, qx::bench::BoxAnswerer&, PaintCounter&)>& then) {
  return qx::bench::InWindow<Kobix>(
      [&](fm::Session& s) { return std::make_unique<Kobix>(s, folder); },
      [](Kobix& k) {
        return k.screen->pp.Ready &&
               k.session.ActiveControl() == k.form.control(u"HD_顧客コード", -1);
      },
      then);
}

// Types `c`'s code into the customer code box; its last digit completes the code and runs its
// check: until the customer's name is drawn.
std::optional<Steady::duration> CompletingKey(Kobix& k, qx::qt::FrontEnd& fe,
                                              qx::bench::BoxAnswerer& boxes, PaintCounter& paints,
                                              const MillionCustomers::Customer& c, int idle_ms) {
  const auto& name = k.form.get<fm::Label>(u"HD_顧客氏名");
  return qx::bench::CompletingKey(
      k.session, fe, fe.window(k.form), k.form.get<fm::TextBox>(u"HD_顧客コード"), c.code,
      [&] { return qx::text::Trim(name.Caption()) == c.name; }, boxes, paints, idle_ms);
}

// The code typed at once after the start, its completing key until the name is drawn (the search
// runs before the index the open began is ready), beside `grep -F -c` of that code over the same
// file in the same iteration. The customer is the next to last: a scan reads nearly the whole file.
void BM_FirstCompletingKeyBesideGrep(benchmark::State& state) {
  const MillionCustomers& m = Million();
  const MillionCustomers::Customer c = m.at(MillionCustomers::kCount - 1);
  qx::bench::DrawnBesideProgram(
      state, {"grep", "-F", "-c", c.code, m.files.customers().string()}, [&] {
        return KobixOver(
            m.files.customers().parent_path(),
            [&](Kobix& k, qx::qt::FrontEnd& fe, qx::bench::BoxAnswerer& boxes,
                PaintCounter& paints) { return CompletingKey(k, fe, boxes, paints, c, 0); });
      });
}
BENCHMARK(BM_FirstCompletingKeyBesideGrep)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The window left up a second after the start (the index made meanwhile, the loop asleep), then
// the first completing key until the name is drawn, beside the later completing keys of the same
// start (two codes in turn, so each key changes the name), the median of `kLater` of them, each
// after `state.range(0)` ms of the idle loop: none (back to back), a clerk's pause, a second as
// the first had. Each pair: `ms` the first key after the second, `theirs_ms` the later keys,
// `ratio` the first over the later.
void BM_CompletingKeyAfterASecondBesideLater(benchmark::State& state) {
  constexpr int kLater = 5;
  const int idle = static_cast<int>(state.range(0));
  const MillionCustomers& m = Million();
  const MillionCustomers::Customer first = m.at(MillionCustomers::kCount - 1);
  MillionCustomers::Customer other = m.at(123457);
  for (long n = 123457; other.name == first.name; ++n) other = m.at(n);
  std::optional<Steady::duration> later;
  qx::bench::DrawnBeside(
      state,
      [&] {
        later.reset();
        return KobixOver(m.files.customers().parent_path(), [&](Kobix& k, qx::qt::FrontEnd& fe,
                                                                qx::bench::BoxAnswerer& boxes,
                                                                PaintCounter& paints) {
          return qx::bench::FirstBesideLater(
              [&] { return CompletingKey(k, fe, boxes, paints, first, 1000); },
              [&](int i) {
                return CompletingKey(k, fe, boxes, paints, i % 2 ? first : other, idle);
              },
              kLater, later);
        });
      },
      [&] { return later; });
}
BENCHMARK(BM_CompletingKeyAfterASecondBesideLater)
    ->Arg(0)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The same in the plain window a user would otherwise type into (a widget of the same kind and
// place for each of Kobix's controls): left a second in Qt's own loop, then a key into a line edit
// until painted, beside the keys after it, each after `state.range(0)` ms of that loop.
void BM_LineEditKeyAfterASecondBesideLater(benchmark::State& state) {
  constexpr int kLater = 5;
  const int idle = static_cast<int>(state.range(0));
  App();
  KobixWindow k;
  PlainWindow plain(k.kobix->form, k.kobix->form.get<fm::TextBox>(u"HD_顧客コード"));
  if (!plain.video_code) return state.SkipWithError("no line edit stands for the customer code");
  QLineEdit& edit = *plain.video_code;
  edit.setFocus();
  PaintCounter paints(&edit);
  const auto key_after = [&](int ms, char c) -> std::optional<Steady::duration> {
    if (ms > 0) {
      QEventLoop loop;
      QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
      loop.exec();
    }
    const long before = paints.paints;
    const Steady::time_point from = Steady::now();
    Key(&edit, c, true);
    Key(&edit, c, false);
    QCoreApplication::processEvents();
    if (paints.paints == before) return {};
    return Steady::now() - from;
  };
  std::optional<Steady::duration> later;
  qx::bench::DrawnBeside(
      state,
      [&]() -> std::optional<Steady::duration> {
        later.reset();
        edit.clear();
        QCoreApplication::processEvents();
        const std::optional<Steady::duration> after_a_second = key_after(1000, '9');
        std::vector<Steady::duration> laters;
        for (int i = 0; after_a_second && i < kLater; ++i) {
          const std::optional<Steady::duration> one = key_after(idle, static_cast<char>('1' + i));
          if (!one) return {};
          laters.push_back(*one);
        }
        if (laters.empty()) return {};
        std::sort(laters.begin(), laters.end());
        later = laters[laters.size() / 2];
        return after_a_second;
      },
      [&] { return later; });
}
BENCHMARK(BM_LineEditKeyAfterASecondBesideLater)
    ->Arg(0)
    ->Arg(200)
    ->Arg(1000)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
