// Walnu as the clerk feels it: the window's start (load, first tick, the customer file opened and
// its live customers counted for the page label) and the customer list filled and shown (F2),
// over customer files of 1,000 and 10,000 records (four-digit codes: 10,000 customers at most), and
// the list over a file of 1,000,000 records of which the last 10,000 are live (a delete only marks
// its record, and a customer added again is appended, so the file grows past the codes). Each
// beside its peer in the same iteration: for the start a plain Qt window of the same widgets that
// reads the file and counts its live customers too, for the list sort ordering them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/drawn.h"
#include "apps/common/bench/plain_start.h"
#include "apps/common/bench/run_program.h"
#include "apps/common/record_file.h"
#include "apps/customer/data_files.h"
#include "apps/customer/walnu.h"
#include "platform/forms/forms.h"
#include "platform/qt/qt.h"
#include "platform/text/text.h"

namespace {

namespace fs = std::filesystem;
namespace fm = qx::forms;
using qx::customer::Walnu;
using R = qx::customer::CustomerRecord;

// A customer file of `count` records, the last `live` of them live (all unless told), the others
// deleted; the live codes run from 0000 (over 10,000 live, again from 0000: no two neighbours
// share a code), readings are scattered so the list really sorts.
class CustomerFolder {
 public:
  explicit CustomerFolder(long count, long live = -1) {
    if (live < 0) live = count;
    std::string tmpl = (fs::temp_directory_path() / "bench-walnu-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    qx::apps::RecordFile record(R::kLayout);
    std::ofstream out(customers(), std::ios::binary | std::ios::trunc);
    for (long n = 0; n < count; ++n) {
      const auto put = [&record](qx::customer::Field f, const std::u16string& text) {
        record.set_field(f.offset, f.width, text);
      };
      const std::u16string k = qx::text::from_utf8(std::to_string((n * 7919) % count));
      const long dead = count - live;
      put(R::kCode, qx::text::from_utf8(std::to_string(n < dead ? n % 10000 : (n - dead) % 10000)));
      put(R::kName, u"得意先" + k);
      put(R::kReading, u"ﾄｸｲｻｷ" + k);
      put(R::kTel, u"03-1111-2222");
      put(R::kTantou, u"担当");
      put(R::kPostal, u"100-0001");
      put(R::kAddress1, u"東京都千代田区");
      std::string bytes(record.record());
      bytes[0] = n < dead ? '0' : '1';
      out << bytes;
    }
  }
  ~CustomerFolder() { fs::remove_all(path); }
  std::string customers() const { return (path / qx::text::to_utf8(R::kFile)).string(); }
  fs::path path;
};

const CustomerFolder& CustomersOf(long count) {
  static std::map<long, std::unique_ptr<CustomerFolder>> made;
  auto& folder = made[count];
  if (!folder) folder = std::make_unique<CustomerFolder>(count);
  return *folder;
}

// Walnu started in its real window until drawn with `ready(walnu)` true; `then` as InWindow's.
std::optional<qx::bench::Steady::duration> InWindow(
    const CustomerFolder& folder, const std::function<bool(Walnu&)>& ready,
    const std::function<std::optional<qx::bench::Steady::duration>(
        Walnu&, qx::qt::FrontEnd&, qx::bench::BoxAnswerer&, qx::bench::PaintCounter&)>& then = {}) {
  return qx::bench::InWindow<Walnu>(
      [&](fm::Session& s) { return std::make_unique<Walnu>(s, folder.path); }, ready, then);
}

// The start counts the file's live customers for its page label, so its peer, a plain Qt window of
// the same widgets, reads the file whole and counts them too.
void BM_WalnuStart(benchmark::State& state) {
  qx::bench::QtApp();
  const CustomerFolder& folder = CustomersOf(state.range(0));
  const qx::bench::PlainScreen plain = [&] {
    fm::Session s;
    return qx::bench::PlainScreen(Walnu(s, folder.path).form);
  }();
  qx::bench::DrawnBeside(
      state,
      [&] {
        return InWindow(folder,
                        [&](Walnu& w) { return w.screen->pp.Ready && w.count == state.range(0); });
      },
      [&] { return plain.Start({folder.customers()}, R::kLength); });
}
BENCHMARK(BM_WalnuStart)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first F2 of a started program until the list window is drawn full with `live` lines (read,
// sorted, filled), then Escape, beside `theirs`. Later shows reuse the list while the file is
// unchanged, so each iteration starts a program of its own, outside the time. `longest_event_ms`
// is the longest the loop went without taking the window system's events from F2 until drawn,
// `peer_longest_event_ms` a plain Qt window's as long right after it, `over_peer` ours over theirs;
// `loaded`: with as many busy processes as the machine has cores beside the show (and `theirs`).
void ListBeside(benchmark::State& state, const CustomerFolder& folder, long live,
                const std::vector<std::string>& theirs, bool loaded = false) {
  double longest = 0, peer = 0;
  std::optional<qx::bench::BusyLoad> load;
  if (loaded) load.emplace();
  qx::bench::DrawnBesideProgram(state, theirs, [&] {
    return InWindow(
        folder, [](Walnu& w) { return w.screen->pp.Ready; },
        [&](Walnu& walnu, qx::qt::FrontEnd& fe, qx::bench::BoxAnswerer&,
            qx::bench::PaintCounter&) -> std::optional<qx::bench::Steady::duration> {
          fm::Form& list = walnu.List().form();
          qx::bench::DrawnWatch watch(
              [&]() -> QWidget* {
                QWidget* lw = fe.window(list);
                return lw && lw->isVisible() && walnu.List().list().ListCount() == live ? lw
                                                                                        : nullptr;
              },
              [&] { qx::bench::SendKey(fe.window(list), Qt::Key_Escape); });
          QWidget* w = fe.window(walnu.form);
          const auto t0 = qx::bench::Steady::now();
          qx::bench::EventGaps gaps;
          qx::bench::SendKey(w, Qt::Key_F2);
          fm::Session& s = walnu.form.session();
          QElapsedTimer t;
          t.start();
          while (!watch.drawn && t.elapsed() < 60000) {
            if (s.pump_one()) continue;
            if (!fe.wait_for_input(nullptr)) break;
          }
          if (!watch.drawn) return {};
          longest = std::max(longest, gaps.longest_ms());
          peer = std::max(peer, qx::bench::PlainWindowLongestEventMs(
                                    static_cast<int>(qx::bench::Ms(*watch.drawn - t0))));
          return *watch.drawn - t0;
        });
  });
  state.counters["longest_event_ms"] = longest;
  state.counters["peer_longest_event_ms"] = peer;
  if (peer > 0) state.counters["over_peer"] = longest / peer;
}

void BM_WalnuCustomerList(benchmark::State& state) {
  qx::bench::QtApp();
  const CustomerFolder& folder = CustomersOf(state.range(0));
  ListBeside(state, folder, state.range(0), {"sort", "-o", "/dev/null", folder.customers()});
}
BENCHMARK(BM_WalnuCustomerList)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The list over `state.range(0)` records of which 10,000 are live, beside the live lines picked
// out and sorted (grep into sort, through the shell).
void BM_WalnuCustomerListAmongDeleted(benchmark::State& state) {
  constexpr long kLive = 10000;
  qx::bench::QtApp();
  const CustomerFolder folder(state.range(0), kLive);
  ListBeside(state, folder, kLive,
             {"sh", "-c", "grep '^1' \"$0\" | sort -o /dev/null", folder.customers()});
}
BENCHMARK(BM_WalnuCustomerListAmongDeleted)
    ->Arg(1000000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The list of a million live customers (codes repeat, but no two neighbours share one), without
// and with as many busy processes as the machine has cores beside it (arg 1: 1).
void BM_WalnuMillionList(benchmark::State& state) {
  qx::bench::QtApp();
  const CustomerFolder& folder = CustomersOf(state.range(0));
  ListBeside(state, folder, state.range(0), {"sort", "-o", "/dev/null", folder.customers()},
             state.range(1) != 0);
}
BENCHMARK(BM_WalnuMillionList)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
