// The pick lists as the clerk opens them: the customer list (sorted by name) and the slip list
// (one line per slip, with its customer's name) filled from files of 1,000 to 100,000 records,
// each beside what a user would otherwise run over the same files (sort, awk); and in Kobix's Qt
// window (offscreen) the customer and slip lists at 100,000 and 1,000,000 records, from the key
// that opens one until the list is drawn, beside sort of the same file in the same iteration; the
// video list (its item takes the cursor only once a customer is typed) filled headless.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "apps/common/bench/beside.h"
#include "apps/common/bench/run_program.h"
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

constexpr const char16_t* kSurnames[] = {u"山田", u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤",
                                         u"渡辺", u"中村", u"小林", u"加藤", u"吉田", u"山口",
                                         u"松本", u"井上", u"木村", u"林",   u"清水", u"森"};
constexpr const char16_t* kGivenNames[] = {u"太郎", u"花子", u"一郎", u"美咲", u"健太", u"由美",
                                           u"翔",   u"さくら", u"誠", u"恵子", u"大輔", u"愛"};

// The last `width` digits of n, zero-filled (a million records run past six-digit codes).
std::u16string Digits(long n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) > width) s.erase(0, s.size() - width);
  return qx::text::from_utf8(std::string(width - s.size(), '0') + s);
}

// Writes records whose fields `fill` puts into the module's buffer, all active, without a disk
// flush per record as appending through the module would.
template <class Fill>
void WriteRecords(const fs::path& path, const qx::apps::RecordLayout& layout, long count, Fill fill) {
  RecordFile record(layout);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (long n = 1; n <= count; ++n) {
    fill(record, n);
    std::string bytes(record.record());
    bytes[0] = '1';
    out << bytes;
  }
}

// A customer file and a slip file of `count` records each: names drawn in no order (some repeat,
// as in a real town), each slip one line for a customer drawn the same way; the program's other
// files as the sample has them.
class Files {
 public:
  explicit Files(long count) {
    std::string tmpl = (fs::temp_directory_path() / "bench-picklists-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    count_ = count;
    std::uint32_t seed = 12345;
    auto draw = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    using R = vr::RenterRecord;
    WriteRecords(customers(), R::kLayout, count, [&](RecordFile& f, long n) {
      std::u16string name = std::u16string(kSurnames[draw(std::size(kSurnames))]) + u"　" +
                            kGivenNames[draw(std::size(kGivenNames))];
      f.set_field(R::kCode.offset, R::kCode.width, Digits(n, 6));
      f.set_field(R::kName.offset, R::kName.width, name);
      f.set_field(R::kKind.offset, R::kKind.width, n % 3 ? u"A" : u"S");
      f.set_field(R::kAge.offset, R::kAge.width, Digits(15 + n % 60, 2));
    });
    using S = vr::RentalSlipRecord;
    WriteRecords(slips(), S::kLayout, count, [&](RecordFile& f, long n) {
      auto put = [&f](vr::Field field, std::u16string_view text) {
        f.set_field(field.offset, field.width, text);
      };
      put(S::kSlipNumber, Digits(n, 6));
      put(S::kCustomerCode, Digits(1 + draw(count), 6));
      put(S::kCustomerKind, u"A");
      put(S::kRentalDate, u"2024/04/" + Digits(1 + n % 28, 2));
      put(S::kLineNumber, u"1");
      put(S::kVideoCode, u"AC-00001");
      put(S::kPeriod, u"2");
      put(S::kDeposit, u"500");
      put(S::kDepositTotal, u"500");
    });
    vr::WriteSampleData(dir_);
  }
  ~Files() { fs::remove_all(dir_); }
  // The videos, made at their first use: titles drawn as the names are.
  fs::path videos() const {
    const fs::path path = dir_ / qx::text::to_utf8(vr::VideoRecord::kFile);
    if (videos_made_) return path;
    videos_made_ = true;
    using V = vr::VideoRecord;
    constexpr const char16_t* kWords[] = {u"夏の", u"遠い", u"青い", u"最後の", u"空と", u"海の"};
    constexpr const char16_t* kThings[] = {u"約束", u"記憶", u"物語", u"旅人", u"時間", u"扉"};
    std::uint32_t seed = 54321;
    auto draw = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    WriteRecords(path, V::kLayout, count_, [&](RecordFile& f, long n) {
      f.set_field(V::kCode.offset, V::kCode.width, u"AC-" + Digits(n, 5));
      f.set_field(V::kTitle.offset, V::kTitle.width,
                  std::u16string(kWords[draw(std::size(kWords))]) + kThings[draw(std::size(kThings))]);
      f.set_field(V::kFee1.offset, V::kFee1.width, u"300");
      f.set_field(V::kFee2.offset, V::kFee2.width, u"200");
      f.set_field(V::kRestriction.offset, V::kRestriction.width, n % 7 ? u" " : u"A");
    });
    return path;
  }
  fs::path customers() const { return dir_ / qx::text::to_utf8(vr::RenterRecord::kFile); }
  fs::path slips() const { return dir_ / qx::text::to_utf8(vr::RentalSlipRecord::kFile); }

 private:
  fs::path dir_;
  long count_ = 0;
  mutable bool videos_made_ = false;
};

const Files& FilesOf(long count) {
  static std::map<long, std::unique_ptr<Files>> made;
  auto& files = made[count];
  if (!files) files = std::make_unique<Files>(count);
  return *files;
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
BENCHMARK(BM_CustomerListFill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The customers by name as a user would list them from a shell: a stable byte sort on the name
// field (bytes 8 to 19; no line holds byte 01, so the whole line is one field).
void BM_SortCustomersByName(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  for (auto _ : state)
    if (qx::bench::RunProgram({"sort", "-s", "-t", "\x01", "-k1.8,1.19", files.customers().string()},
                              {"LC_ALL=C"}) != 0)
      state.SkipWithError("sort failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortCustomersByName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef QX_BENCH_QT
// Kobix shown in its Qt window over the files of `count` records, its start-up done.
struct KobixLists {
  explicit KobixLists(long count) : files(FilesOf(count)) {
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
  KobixLists k(state.range(0));
  k.BesideSort(state, &vr::Kobix::customer_list, u"HD_顧客コード",
               {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", "-k1.8,1.19", k.files.customers().string()});
}
BENCHMARK(BM_CustomerListBesideSort)->Arg(100000)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

// The slip list (a line per slip with its customer's name, in number order) beside `sort` of the
// slip file by number.
void BM_KobixSlipListBesideSort(benchmark::State& state) {
  qx::bench::QtApp();
  KobixLists k(state.range(0));
  k.BesideSort(state, &vr::Kobix::slip_list, u"HD_ビデオ貸出コード",
               {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", "-k1.2,1.7", k.files.slips().string()});
}
BENCHMARK(BM_KobixSlipListBesideSort)->Arg(100000)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

#else
void BM_CustomerListBesideSort(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  MasterFile customers(vr::RenterRecord::kLayout);
  customers.OpenFile(U16(files.customers()));
  qx::bench::BesideProgram(
      state, {"env", "LC_ALL=C", "sort", "-s", "-t", "\x01", "-k1.8,1.19", files.customers().string()},
      [&](qx::bench::Clock&) {
        OpenAndClose(state, [&](fm::Session& s, qx::runtime::ScreenBlock& pp, fm::Form& entry) {
          return vr::MakeCustomerList(s, pp, entry, customers);
        });
        return true;
      });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CustomerListBesideSort)->Arg(100000)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

#endif

// The video list (file order) of a million videos beside `sort` of the same file, in the same
// iteration (`ratio`).
void BM_VideoListBesideSort(benchmark::State& state) {
  const Files& files = FilesOf(state.range(0));
  const fs::path videos_path = files.videos();
  MasterFile videos(vr::VideoRecord::kLayout);
  videos.OpenFile(U16(videos_path));
  qx::bench::BesideProgram(state, {"env", "LC_ALL=C", "sort", "-s", videos_path.string()},
                           [&](qx::bench::Clock&) {
                             OpenAndClose(state, [&](fm::Session& s, qx::runtime::ScreenBlock& pp, fm::Form& entry) {
                               return vr::MakeVideoList(s, pp, entry, videos);
                             });
                             return true;
                           });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VideoListBesideSort)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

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
BENCHMARK(BM_SlipListFill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    if (qx::bench::RunProgram({"awk", kSlipLinesAwk, files.customers().string(), files.slips().string()},
                              {"LC_ALL=C"}) != 0)
      state.SkipWithError("awk failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AwkSlipLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
