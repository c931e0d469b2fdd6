// The pick lists as the clerk opens them: the customer list (sorted by name) and the slip list
// (one line per slip, with its customer's name) filled from files of 1,000 to 100,000 records,
// each beside what a user would otherwise run over the same files (sort, awk); and in Kobix's Qt
// window (offscreen) the customer and slip lists at 100,000 and 1,000,000 records, from the key
// that opens one until the list is drawn, beside sort of the same file in the same iteration, and
// the video list at 1,000,000 records (its item takes the cursor once a customer is typed).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <memory>
#include <string>

#include "apps/common/bench/beside.h"
#include "apps/common/bench/run_program.h"
#include "apps/video-rental/bench/large_files.h"
#include "apps/video-rental/data_files.h"
#include "apps/video-rental/picklists.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

#ifdef QX_BENCH_QT
#include "apps/common/bench/list_window.h"
#include "apps/video-rental/kobix.h"
#include "platform/qt/qt.h"
#endif

namespace {

namespace fs = std::filesystem;
namespace fm = qx::forms;
namespace vr = qx::video_rental;
using qx::apps::MasterFile;
using qx::apps::RecordFile;

using Files = qx::video_rental::bench::Files;
using qx::bench::Shape;

// One set of files at a time: a million records of each file in each shape would fill the disk.
const Files& FilesOf(long count, Shape shape = Shape::kKanji) {
  static std::unique_ptr<Files> made;
  static std::pair<long, Shape> of{};
  if (!made || of != std::pair(count, shape)) {
    made.reset();
    made = std::make_unique<Files>(count, -1, shape);
    of = {count, shape};
  }
  return *made;
}

// A list benchmark's row over its shape (range 1, named in its label), when it has one.
const Files& FilesOf(benchmark::State& state) {
  if (state.range(1) < 0) return FilesOf(state.range(0));
  state.SetLabel(qx::bench::kShapeNames[state.range(1)]);
  return FilesOf(state.range(0), static_cast<Shape>(state.range(1)));
}

std::u16string U16(const fs::path& p) { return qx::text::from_utf8(p.string()); }

// Opens a fresh list (filled from its file at its first show) and closes it with Esc.
template <class Make>
void OpenAndClose(benchmark::State& state, Make make) {
  fm::Session session;
  session.logging(false);
  qx::testing::Driver driver(session);
  fm::Form& entry = session.create_form(u"FR_Entry");
  entry.add<fm::TextBox>(u"HD_顧客コード");
  qx::runtime::ScreenBlock pp;
  driver.run([&] { entry.Show(); });
  std::unique_ptr<qx::apps::PickList> list = make(session, pp, entry);
  driver.in_modal([](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  driver.run([&] { list->ShowModal(); });
  if (list->list().ListCount() != state.range(0)) state.SkipWithError("the list is short");
}

void BM_CustomerListFill(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  MasterFile customers(vr::RenterRecord::kLayout);
  customers.OpenFile(U16(files.customers()));
  for (auto _ : state)
    OpenAndClose(state, [&](fm::Session& s, qx::runtime::ScreenBlock& pp, fm::Form& entry) {
      return vr::MakeCustomerList(s, pp, entry, customers);
    });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CustomerListFill)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The customers by name as a user would list them from a shell: a stable byte sort on the name
// field (bytes 8 to 19; no line holds byte 01, so the whole line is one field).
void BM_SortCustomersByName(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  for (auto _ : state)
    if (qx::bench::RunProgram(
            {"sort", "-s", "-t", "\x01", "-k1.8,1.19", files.customers().string()}, {"LC_ALL=C"}) !=
        0)
      state.SkipWithError("sort failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortCustomersByName)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef QX_BENCH_QT
// Kobix shown in its Qt window over the files of `count` records, its start-up done.
struct KobixLists {
  explicit KobixLists(benchmark::State& state) : files(FilesOf(state)) {
    files.videos();
    session.logging(false);
    kobix = std::make_unique<vr::Kobix>(session, files.customers().parent_path());
    session.call([&] { kobix->Show(); });
    window.RunFor(300);  // the first timer tick opens the files
  }
  ~KobixLists() { kobix.reset(); }

  // The list timed from `key` on the item `box` (row 0 of a column), made anew each iteration.
  void BesideSort(benchmark::State& state, std::unique_ptr<qx::apps::PickList> vr::Kobix::*list,
                  const char16_t* box, const std::vector<std::string>& sort) {
    fm::Control& item = *kobix->form.control(box, box[0] == u'B' ? 0 : -1);
    qx::bench::ListBesideSort(
        state, window, kobix->form, Qt::Key_F6,
        [this, list] { return (*kobix).*list ? &((*kobix).*list)->form() : nullptr; },
        [&] {
          ((*kobix).*list).reset();
          window.Click(item);
        },
        sort);
    state.SetItemsProcessed(state.iterations() * state.range(0));
  }

  const Files& files;
  fm::Session session;
  qx::qt::FrontEnd fe{session};
  qx::bench::ListWindow window{session, fe};
  std::unique_ptr<vr::Kobix> kobix;
};

void BM_CustomerListBesideSort(benchmark::State& state) {
  qx::bench::QtApp();
  KobixLists k(state);
  k.BesideSort(
      state, &vr::Kobix::customer_list, u"HD_顧客コード",
      {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", "-k1.8,1.19", k.files.customers().string()});
}
BENCHMARK(BM_CustomerListBesideSort)
    ->Apply(qx::bench::ShorterNameRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_CustomerListBesideSort)
    ->Apply(qx::bench::MillionNameRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The slip list (a line per slip with its customer's name, in number order) beside `sort` of the
// slip file by number.
void BM_KobixSlipListBesideSort(benchmark::State& state) {
  qx::bench::QtApp();
  KobixLists k(state);
  k.BesideSort(
      state, &vr::Kobix::slip_list, u"HD_ビデオ貸出コード",
      {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", "-k1.2,1.7", k.files.slips().string()});
}
BENCHMARK(BM_KobixSlipListBesideSort)
    ->Apply(qx::bench::ShorterNumberRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_KobixSlipListBesideSort)
    ->Apply(qx::bench::MillionNumberRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The video list (file order) of a million videos, from F6 on a slip line's video code (it takes
// the cursor once a customer is typed) until the list form is drawn, beside `sort` of the video
// file in the same iteration.
void BM_VideoListBesideSort(benchmark::State& state) {
  qx::bench::QtApp();
  KobixLists k(state);
  QWidget* w = k.fe.window(k.kobix->form);
  for (const char c : std::string("000001\r")) {
    qx::bench::SendKey(w, c == '\r' ? static_cast<int>(Qt::Key_Return) : static_cast<int>(c),
                       Qt::NoModifier, QString(QChar(c)));
    k.window.RunFor(30);
  }
  if (k.session.ActiveControl() != k.kobix->form.control(u"BD_ビデオコード", 0))
    return state.SkipWithError("the video code did not take the cursor");
  k.BesideSort(state, &vr::Kobix::video_list, u"BD_ビデオコード",
               {"env", "LC_ALL=C", "sort", "-s", k.files.videos().string()});
  if (!k.kobix->video_list || k.kobix->video_list->list().ListCount() != state.range(0))
    state.SkipWithError("the list drawn was short");
}
BENCHMARK(BM_VideoListBesideSort)
    ->Args({1000000, -1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

#else
void BM_CustomerListBesideSort(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  MasterFile customers(vr::RenterRecord::kLayout);
  customers.OpenFile(U16(files.customers()));
  qx::bench::BesideProgram(
      state,
      {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", "-k1.8,1.19", files.customers().string()},
      [&](qx::bench::Clock&) {
        OpenAndClose(state, [&](fm::Session& s, qx::runtime::ScreenBlock& pp, fm::Form& entry) {
          return vr::MakeCustomerList(s, pp, entry, customers);
        });
        return true;
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CustomerListBesideSort)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The video list (file order) of a million videos beside `sort` of the same file, in the same
// iteration (`ratio`).
void BM_VideoListBesideSort(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  const fs::path videos_path = files.videos();
  MasterFile videos(vr::VideoRecord::kLayout);
  videos.OpenFile(U16(videos_path));
  qx::bench::BesideProgram(
      state, {"env", "LC_ALL=C", "sort", "-s", videos_path.string()}, [&](qx::bench::Clock&) {
        OpenAndClose(state, [&](fm::Session& s, qx::runtime::ScreenBlock& pp, fm::Form& entry) {
          return vr::MakeVideoList(s, pp, entry, videos);
        });
        return true;
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VideoListBesideSort)
    ->Arg(1000000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

#endif

void BM_SlipListFill(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  MasterFile customers(vr::RenterRecord::kLayout);
  customers.OpenFile(U16(files.customers()));
  RecordFile slips(vr::RentalSlipRecord::kLayout);
  slips.OpenFile(U16(files.slips()));
  for (auto _ : state)
    OpenAndClose(state, [&](fm::Session& s, qx::runtime::ScreenBlock& pp, fm::Form& entry) {
      return vr::MakeSlipList(s, pp, entry, slips, customers);
    });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SlipListFill)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same lines as a user would make them from a shell: awk reads the customers into a table,
// then prints one line per slip with the name looked up.
constexpr const char* kSlipLinesAwk = R"(
NR == FNR { if (substr($0, 1, 1) == "1" && !((k = substr($0, 2, 6)) in name)) name[k] = substr($0, 8, 12); next }
substr($0, 1, 1) == "1" && (s = substr($0, 2, 6)) != last {
  last = s; c = substr($0, 8, 6)
  print s "  " substr($0, 15, 10) "  " ((c in name) ? name[c] : "?")
})";

void BM_AwkSlipLines(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  for (auto _ : state)
    if (qx::bench::RunProgram(
            {"awk", kSlipLinesAwk, files.customers().string(), files.slips().string()},
            {"LC_ALL=C"}) != 0)
      state.SkipWithError("awk failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AwkSlipLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
