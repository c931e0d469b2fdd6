// Mefra as the clerk feels it: the window's start (load, first tick, files opened, the next slip
// number proposed from the slip file's last record) until its real window is drawn, over empty
// and large slip files, beside a plain Qt window of the same widgets; and the slip list and the
// orderer list from 100,000 and 1,000,000 records, from the key that opens one until the list is
// drawn in Mefra's Qt window (offscreen), each beside `sort` of the same lines in the same
// iteration.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/beside.h"
#include "apps/common/bench/drawn.h"
#include "apps/common/bench/plain_start.h"
#include "apps/common/bench/shapes.h"
#include "apps/common/bench/run_program.h"
#include "apps/common/picklist.h"
#include "apps/common/record_file.h"
#include "apps/order-entry/data_files.h"
#include "apps/order-entry/mefra.h"
#include "apps/order-entry/picklists.h"
#include "apps/order-entry/sample_data.h"
#include "platform/forms/forms.h"
#include "platform/qt/qt.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"

#ifdef QX_BENCH_QT
#include "apps/common/bench/list_window.h"
#include "platform/qt/qt.h"
#endif

namespace {

namespace fm = qx::forms;
using qx::order_entry::Mefra;
using S = qx::order_entry::OrderSlipRecord;

// The sample orderers and products, with a slip file of `count` records, three lines a slip.
class SlipFolder {
 public:
  explicit SlipFolder(long count) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-mefra-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    qx::order_entry::WriteSampleData(path);
    if (count == 0) return;
    qx::apps::RecordFile record(S::kLayout);
    std::ofstream out(slips(), std::ios::binary | std::ios::trunc);
    for (long n = 0; n < count; ++n) {
      const auto put = [&record](qx::order_entry::Field f, const std::string& text) {
        record.set_field(f.offset, f.width, qx::text::from_utf8(text), f.right_aligned);
      };
      put(S::kSlipNumber, std::to_string(1 + n / 3));
      put(S::kLineNumber, std::to_string(1 + n % 3));
      put(S::kOrderDate, "2026/12/01");
      put(S::kOrdererCode, "tk-001");
      put(S::kProductCode, "BP-00001");
      put(S::kUnitPrice, "120");
      put(S::kQuantity, "10");
      put(S::kAmount, "1200");
      std::string bytes(record.record());
      bytes[0] = '1';
      out << bytes;
    }
  }
  ~SlipFolder() { std::filesystem::remove_all(path); }
  std::string slips() const { return (path / qx::text::to_utf8(S::kFile)).string(); }
  std::filesystem::path path;
};

const SlipFolder& SlipsOf(long count) {
  static std::map<long, std::unique_ptr<SlipFolder>> made;
  auto& folder = made[count];
  if (!folder) folder = std::make_unique<SlipFolder>(count);
  return *folder;
}

// The start as the clerk waits for it: from the program made and shown until its window is drawn
// with the screen ready (files opened, the next slip number proposed from the slip file's last
// record), in the real Qt window offscreen, beside a plain Qt window of the same widgets: the
// start reads only the slip file's last record, so the peer reads none of it.
void BM_MefraStartBesidePlainWindow(benchmark::State& state) {
  qx::bench::QtApp();
  const SlipFolder& folder = SlipsOf(state.range(0));
  const qx::bench::PlainScreen plain = [&] {
    fm::Session s;
    return qx::bench::PlainScreen(Mefra(s, folder.path).form);
  }();
  qx::bench::DrawnBeside(
      state,
      [&] {
        return qx::bench::InWindow<Mefra>(
            [&](fm::Session& s) { return std::make_unique<Mefra>(s, folder.path); },
            [](Mefra& m) { return m.screen->pp.Ready; });
      },
      [&] { return plain.Start(); });
}
BENCHMARK(BM_MefraStartBesidePlainWindow)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

using qx::bench::Shape;

// `count` orderers (codes in order, names of the shape; some repeat when drawn) and `count` slip
// records, three lines a slip, each slip for an orderer drawn in no order, the slips numbered in
// the shape's order (kanji and prefix names: ascending numbers).
class ListFolder {
 public:
  explicit ListFolder(long count, Shape shape = Shape::kKanji) {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "bench-mefra-lists-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    qx::order_entry::WriteSampleData(path);
    std::uint32_t seed = 12345;
    const auto draw = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    const auto code = [](long n) {
      std::string digits = std::to_string(n % 1000000);
      return std::string(6 - digits.size(), '0') + digits;
    };
    constexpr const char* kNames[] = {"山田商店", "佐藤工業", "鈴木文具", "高橋製作所", "田中物産",
                                      "伊藤書房", "渡辺電機", "中村商会", "小林産業",   "加藤紙業"};
    using O = qx::order_entry::OrdererRecord;
    Write<O>(orderers(), count, [&](qx::apps::RecordFile& r, long n) {
      r.set_field(O::kCode.offset, O::kCode.width, qx::text::from_utf8(code(n)));
      // Drawn whatever the shape, so that the files after it are alike in every shape.
      const std::string company = kNames[draw(std::size(kNames))];
      const std::string drawn = code(draw(count));
      std::string name = company + " " + drawn;
      switch (shape) {
        case Shape::kAscending: name = "orderer " + code(n); break;
        case Shape::kDescending: name = "orderer " + code(count - 1 - n); break;
        case Shape::kScattered: name = "orderer " + drawn; break;
        case Shape::kPrefix: name = "OrdererCompanyName" + drawn; break;
        case Shape::kKanji: break;
      }
      r.set_field(O::kName.offset, O::kName.width, qx::text::from_utf8(name));
    });
    // Slip k's number: a permutation of 1..slips in the scattered shape (7919 is prime, and no
    // count here is a multiple of it).
    const long slips_made = (count + 2) / 3;
    const auto number = [&](long k) {
      switch (shape) {
        case Shape::kDescending: return slips_made - k;
        case Shape::kScattered: return 1 + (k * 7919 + 13) % slips_made;
        default: return 1 + k;
      }
    };
    Write<S>(slips(), count, [&](qx::apps::RecordFile& r, long n) {
      const auto put = [&r](qx::order_entry::Field f, const std::string& text) {
        r.set_field(f.offset, f.width, qx::text::from_utf8(text), f.right_aligned);
      };
      put(S::kSlipNumber, std::to_string(number(n / 3)));
      put(S::kLineNumber, std::to_string(1 + n % 3));
      put(S::kOrderDate, "2026/12/" + std::to_string(10 + n % 20));
      put(S::kOrdererCode, code(draw(count)));
      put(S::kProductCode, "BP-00001");
    });
    using P = qx::order_entry::ProductRecord;
    Write<P>(products(), count, [&](qx::apps::RecordFile& r, long n) {
      r.set_field(P::kCode.offset, P::kCode.width, qx::text::from_utf8("P" + code(n)));
      r.set_field(P::kName.offset, P::kName.width,
                  qx::text::from_utf8("商品 " + code(draw(count))));
      r.set_field(P::kUnitPrice.offset, P::kUnitPrice.width,
                  qx::text::from_utf8(std::to_string(100 + n % 900)), true);
    });
  }
  ~ListFolder() { std::filesystem::remove_all(path); }
  std::string slips() const { return (path / qx::text::to_utf8(S::kFile)).string(); }
  std::string orderers() const {
    return (path / qx::text::to_utf8(qx::order_entry::OrdererRecord::kFile)).string();
  }
  std::string products() const {
    return (path / qx::text::to_utf8(qx::order_entry::ProductRecord::kFile)).string();
  }
  // Orderer n's code (from 0), and the name its record holds.
  std::string orderer_code(long n) const {
    std::string digits = std::to_string(n % 1000000);
    return std::string(6 - digits.size(), '0') + digits;
  }
  std::u16string orderer_name(long n) const {
    using O = qx::order_entry::OrdererRecord;
    std::ifstream in(orderers(), std::ios::binary);
    std::string rec(O::kLength, ' ');
    in.seekg(n * O::kLength);
    in.read(rec.data(), O::kLength);
    return qx::text::Trim(
        qx::text::from_cp932(std::string_view(rec).substr(O::kName.offset, O::kName.width)));
  }
  std::filesystem::path path;

 private:
  template <class R, class Fill>
  static void Write(const std::string& file, long count, Fill fill) {
    qx::apps::RecordFile record(R::kLayout);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (long n = 0; n < count; ++n) {
      fill(record, n);
      std::string bytes(record.record());
      bytes[0] = '1';
      out << bytes;
    }
  }
};

// One folder at a time: a million records of each file in each shape would fill the disk.
const ListFolder& ListsOf(long count, Shape shape = Shape::kKanji) {
  static std::unique_ptr<ListFolder> made;
  static std::pair<long, Shape> of{};
  if (!made || of != std::pair(count, shape)) {
    made.reset();
    made = std::make_unique<ListFolder>(count, shape);
    of = {count, shape};
  }
  return *made;
}

// A list benchmark's row: its records (range 0) and its shape (range 1), named in its label.
const ListFolder& ListsOf(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(1));
  state.SetLabel(qx::bench::kShapeNames[state.range(1)]);
  return ListsOf(state.range(0), shape);
}

#ifdef QX_BENCH_QT
// Mefra shown in its Qt window; each iteration the list dropped and the cursor put on `item`, then
// its F6 until the list is drawn, beside `sort` of the file's lines by the list's column.
template <class List>
void ListBesideSort(benchmark::State& state, const std::string& file, const char* sort_key,
                    const char16_t* item, List list) {
  qx::bench::QtApp();
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  fm::Session session;
  qx::qt::FrontEnd fe(session);
  qx::bench::ListWindow window(session, fe);
  session.logging(false);
  {
    Mefra mefra(session, ListsOf(state).path);
    session.call([&] { mefra.Show(); });
    window.RunFor(300);  // the first timer tick opens the files
    fm::Control& box = *mefra.form.control(item);
    qx::bench::ListBesideSort(
        state, window, mefra.form, Qt::Key_F6,
        [&] { return mefra.*list ? &(mefra.*list)->form() : nullptr; },
        [&] {
          (mefra.*list).reset();
          window.Click(box);
        },
        {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", sort_key, file});
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MefraSlipListBesideSort(benchmark::State& state) {
  ListBesideSort(state, ListsOf(state).slips(), "-k1.2,1.7", u"HD_受注コード", &Mefra::slip_list);
}

void BM_MefraOrdererListBesideSort(benchmark::State& state) {
  ListBesideSort(state, ListsOf(state).orderers(), "-k1.8,1.31", u"HD_発注元コード",
                 &Mefra::orderer_list);
}

// The product list (file order), from F6 on a slip line's product code: the slip's orderer typed
// first, since the line takes the cursor only then.
void BM_MefraProductListBesideSort(benchmark::State& state) {
  qx::bench::QtApp();
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const ListFolder& folder = ListsOf(state);
  fm::Session session;
  qx::qt::FrontEnd fe(session);
  qx::bench::ListWindow window(session, fe);
  session.logging(false);
  {
    Mefra mefra(session, folder.path);
    session.call([&] { mefra.Show(); });
    window.RunFor(300);
    window.Click(*mefra.form.control(u"HD_発注元コード"));
    session.SendKeys(qx::text::from_utf8(folder.orderer_code(1)));
    window.RunFor(300);
    fm::Control* line = mefra.form.control(u"BD_商品コード", 0);
    if (!line) return state.SkipWithError("no product code on the first line");
    qx::bench::ListBesideSort(
        state, window, mefra.form, Qt::Key_F6,
        [&] { return mefra.product_list ? &mefra.product_list->form() : nullptr; },
        [&] {
          mefra.product_list.reset();
          window.Click(*line);
        },
        {"env", "LC_ALL=C", "sort", "-s", folder.products()});
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MefraProductListBesideSort)
    ->Args({1000000, static_cast<long>(Shape::kKanji)})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

using qx::bench::PaintCounter;
using qx::bench::Steady;

// Mefra started afresh over the million-record files (orderers, products and slips), its loop run
// until the screen is ready; then `then` gives the time it measures.
std::optional<Steady::duration> MefraOver(
    const ListFolder& folder,
    const std::function<std::optional<Steady::duration>(
        Mefra&, qx::qt::FrontEnd&, qx::bench::BoxAnswerer&, PaintCounter&)>& then) {
  return qx::bench::InWindow<Mefra>(
      [&](fm::Session& s) { return std::make_unique<Mefra>(s, folder.path); },
      [](Mefra& m) { return m.screen->pp.Ready; }, then);
}

// Orderer n's code typed into its box; its last character fills the box and runs the check (the
// orderer file compares codes without letter case): until the orderer's name is drawn.
std::optional<Steady::duration> OrdererKey(Mefra& m, qx::qt::FrontEnd& fe,
                                           qx::bench::BoxAnswerer& boxes, PaintCounter& paints,
                                           const ListFolder& folder, long n, int idle_ms) {
  const std::u16string name = folder.orderer_name(n);
  auto& shown = m.form.get<fm::TextBox>(u"HD_発注元名称");
  return qx::bench::CompletingKey(
      m.session, fe, fe.window(m.form), m.form.get<fm::TextBox>(u"HD_発注元コード"),
      folder.orderer_code(n), [&] { return qx::text::Trim(shown.Text()) == name; }, boxes, paints,
      idle_ms);
}

constexpr long kMillion = 1000000;

// The orderer code typed at once after the start over a million orderers, products and slips
// (the indexes begun at the open not yet made), its last key until the orderer's name is drawn,
// beside `grep -F -c` of that code over the orderer file in the same iteration. The orderer is
// the next to last: a scan reads nearly the whole file.
void BM_MefraFirstOrdererKeyBesideGrep(benchmark::State& state) {
  const ListFolder& folder = ListsOf(kMillion);
  const long n = kMillion - 2;
  qx::bench::DrawnBesideProgram(
      state, {"grep", "-F", "-c", folder.orderer_code(n), folder.orderers()}, [&] {
        return MefraOver(folder, [&](Mefra& m, qx::qt::FrontEnd& fe, qx::bench::BoxAnswerer& boxes,
                                     PaintCounter& paints) {
          return OrdererKey(m, fe, boxes, paints, folder, n, 0);
        });
      });
}
BENCHMARK(BM_MefraFirstOrdererKeyBesideGrep)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The window left up a second after the start, then the orderer code's last key until the name is
// drawn, beside the later ones of the same start (two orderers in turn, each after a second of
// the idle loop, the median of five).
void BM_MefraOrdererKeyAfterASecondBesideLater(benchmark::State& state) {
  constexpr int kLater = 5;
  const ListFolder& folder = ListsOf(kMillion);
  const long first = kMillion - 2;
  long other = 123457;
  while (folder.orderer_name(other) == folder.orderer_name(first)) ++other;
  std::optional<Steady::duration> later;
  qx::bench::DrawnBeside(
      state,
      [&] {
        later.reset();
        return MefraOver(folder, [&](Mefra& m, qx::qt::FrontEnd& fe, qx::bench::BoxAnswerer& boxes,
                                     PaintCounter& paints) {
          return qx::bench::FirstBesideLater(
              [&] { return OrdererKey(m, fe, boxes, paints, folder, first, 1000); },
              [&](int i) {
                return OrdererKey(m, fe, boxes, paints, folder, i % 2 ? first : other, 1000);
              },
              kLater, later);
        });
      },
      [&] { return later; });
}
BENCHMARK(BM_MefraOrdererKeyAfterASecondBesideLater)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
#else
// A list made afresh, shown (filled at its first show) and closed with Esc, beside `sort` of the
// file's lines by the column the list is sorted by.
template <class Make>
void ListBesideSort(benchmark::State& state, const std::string& file, const char* sort_key,
                    long lines, Make make) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  fm::Session session;
  qx::testing::Driver driver(session);
  session.logging(false);
  Mefra mefra(session, ListsOf(state).path);
  driver.run([&] { mefra.Show(); });
  driver.tick(1);
  qx::bench::BesideProgram(state, {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", sort_key, file},
                           [&](qx::bench::Clock&) {
                             std::unique_ptr<qx::apps::PickList> list = make(mefra);
                             driver.in_modal([](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
                             driver.run([&] { list->ShowModal(); });
                             return list->list().ListCount() == lines;
                           });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MefraSlipListBesideSort(benchmark::State& state) {
  const long count = state.range(0);
  ListBesideSort(state, ListsOf(state).slips(), "-k1.2,1.7", (count + 2) / 3,
                 qx::order_entry::MakeSlipList);
}

void BM_MefraOrdererListBesideSort(benchmark::State& state) {
  const long count = state.range(0);
  ListBesideSort(state, ListsOf(state).orderers(), "-k1.8,1.31", count,
                 qx::order_entry::MakeOrdererList);
}
#endif
BENCHMARK(BM_MefraSlipListBesideSort)
    ->Apply(qx::bench::ShorterNumberRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_MefraSlipListBesideSort)
    ->Apply(qx::bench::MillionNumberRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_MefraOrdererListBesideSort)
    ->Apply(qx::bench::ShorterNameRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_MefraOrdererListBesideSort)
    ->Apply(qx::bench::MillionNameRows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
