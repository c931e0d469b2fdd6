// Dervalt as the clerk feels it: the window's start (load, first tick, the change file and the
// four code files opened, the first change shown in update mode) and the move to the last change
// (F8), over change files of 1,000 to 1,000,000 records: the start beside a plain Qt window of the
// same widgets, the move beside grep counting the live changes of the same file, which is what a
// user would otherwise run to look through them, in the same iteration; `ratio` is ours over
// theirs. And the post list (F3 on the after post code) over post files of 1,000 and 1,000,000
// records until drawn, beside `sort` of the same file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/drawn.h"
#include "apps/common/bench/list_window.h"
#include "apps/common/bench/plain_start.h"
#include "apps/common/record_file.h"
#include "apps/personnel/data_files.h"
#include "apps/personnel/dervalt.h"
#include "apps/personnel/sample_data.h"
#include "platform/forms/forms.h"
#include "platform/qt/qt.h"
#include "platform/text/text.h"

namespace {

namespace fs = std::filesystem;
namespace fm = qx::forms;
using qx::personnel::Dervalt;
using R = qx::personnel::PersonnelRecord;

// The sample's code files with a change file of `count` copies of the sample's first change,
// each under a staff number of its own; with `posts`, a post file of as many records: the sample's,
// which the changes name, then codes and names drawn in no order, codes repeating once the three
// digits run out (nothing in the system writes the code files, so nothing bounds them).
class ChangeFolder {
 public:
  explicit ChangeFolder(long count, long posts = 0) {
    std::string tmpl = (fs::temp_directory_path() / "bench-dervalt-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    qx::personnel::WriteSampleData(path);
    qx::apps::RecordFile record(R::kLayout);
    if (record.OpenFile(qx::text::from_utf8(changes())) != qx::apps::rfDone) std::abort();
    record.ReadRec(1);  // stays in the buffer; only the staff number changes below
    record.CloseFile();
    std::ofstream out(changes(), std::ios::binary | std::ios::trunc);
    for (long n = 0; n < count; ++n) {
      record.set_field(R::kSyokuban.offset, R::kSyokuban.width,
                       qx::text::from_utf8(std::to_string(n)));
      out << record.record();
    }
    if (posts > 0) WritePosts(posts);
  }
  ~ChangeFolder() { fs::remove_all(path); }
  std::string changes() const { return (path / qx::text::to_utf8(R::kFile)).string(); }
  std::string posts() const {
    return (path / qx::text::to_utf8(qx::personnel::PostRecord::kFile)).string();
  }
  fs::path path;

 private:
  void WritePosts(long count) const;
};

void ChangeFolder::WritePosts(long count) const {
  using P = qx::personnel::PostRecord;
  constexpr const char16_t* kNames[] = {u"部長",   u"課長", u"係長", u"主任",
                                        u"支店長", u"次長", u"顧問", u"参与"};
  std::uint32_t seed = 2024;
  const auto draw = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::string sample;
  {
    std::ifstream in(posts(), std::ios::binary);
    sample.assign(std::istreambuf_iterator<char>(in), {});
  }
  qx::apps::RecordFile record(P::kLayout);
  std::ofstream out(posts(), std::ios::binary | std::ios::trunc);
  out << sample;
  for (long n = static_cast<long>(sample.size()) / P::kLength; n < count; ++n) {
    std::string code = std::to_string(draw(1000));
    code.insert(0, 3 - code.size(), '0');
    record.set_field(P::kCode.offset, P::kCode.width, qx::text::from_utf8(code));
    record.set_field(P::kName.offset, P::kName.width, kNames[draw(std::size(kNames))]);
    std::string bytes(record.record());
    bytes[0] = '1';
    out << bytes;
  }
}

const ChangeFolder& ChangesOf(long count) {
  static std::map<long, std::unique_ptr<ChangeFolder>> made;
  auto& folder = made[count];
  if (!folder) folder = std::make_unique<ChangeFolder>(count);
  return *folder;
}

// The staff number shown (its box keeps the field's blanks).
std::u16string Number(Dervalt& d) {
  return qx::text::RTrim(d.form.get<fm::TextBox>(u"HD_Syokuban").Text());
}

// Dervalt started in its real window until drawn with its first change; `then` as InWindow's.
std::optional<qx::bench::Steady::duration> InWindow(
    const ChangeFolder& folder,
    const std::function<std::optional<qx::bench::Steady::duration>(
        Dervalt&, qx::qt::FrontEnd&, qx::bench::BoxAnswerer&, qx::bench::PaintCounter&)>& then =
        {}) {
  return qx::bench::InWindow<Dervalt>(
      [&](fm::Session& s) { return std::make_unique<Dervalt>(s, folder.path); },
      [](Dervalt& d) { return d.screen->pp.Ready && Number(d) == u"0"; }, then);
}

// The start beside a plain Qt window of the same widgets: the start reads the change file's first
// record and its end, not the whole file.
void BM_DervaltStart(benchmark::State& state) {
  qx::bench::QtApp();
  const ChangeFolder& folder = ChangesOf(state.range(0));
  const qx::bench::PlainScreen plain = [&] {
    fm::Session s;
    return qx::bench::PlainScreen(Dervalt(s, folder.path).form);
  }();
  qx::bench::DrawnBeside(
      state, [&] { return InWindow(folder); }, [&] { return plain.Start(); });
}
BENCHMARK(BM_DervaltStart)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// F8 to the last change and F5 back to the first, each question answered OK, each until the change
// is drawn (the time the questions stood answered left out).
void BM_DervaltLastAndFirst(benchmark::State& state) {
  qx::bench::QtApp();
  const ChangeFolder& folder = ChangesOf(state.range(0));
  const std::u16string last = qx::text::from_utf8(std::to_string(state.range(0) - 1));
  qx::bench::DrawnBesideProgram(state, {"grep", "-c", "^1", folder.changes()}, [&] {
    return InWindow(
        folder,
        [&](Dervalt& d, qx::qt::FrontEnd& fe, qx::bench::BoxAnswerer& boxes,
            qx::bench::PaintCounter& paints) -> std::optional<qx::bench::Steady::duration> {
          QWidget* w = fe.window(d.form);
          fm::Session& s = d.form.session();
          auto t0 = qx::bench::Steady::now();
          qx::bench::SendKey(w, Qt::Key_F8);
          const auto to_last =
              qx::bench::UntilDrawn(s, fe, t0, boxes, paints, [&] { return Number(d) == last; });
          t0 = qx::bench::Steady::now();
          qx::bench::SendKey(w, Qt::Key_F5);
          const auto to_first =
              qx::bench::UntilDrawn(s, fe, t0, boxes, paints, [&] { return Number(d) == u"0"; });
          if (!to_last || !to_first) return {};
          return *to_last + *to_first;
        });
  });
}
BENCHMARK(BM_DervaltLastAndFirst)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The post list of the after side, from F3 on its code until the list form is drawn, made anew
// each iteration (`first_ms`) and opened again (`later_ms`), beside `sort` of the post file in the
// same iteration (`ratio`, `later_ratio`).
void BM_DervaltPostListBesideSort(benchmark::State& state) {
  qx::bench::QtApp();
  const ChangeFolder folder(1000, state.range(0));
  fm::Session s;
  s.logging(false);
  qx::qt::FrontEnd fe(s);
  qx::bench::ListWindow window(s, fe);
  auto d = std::make_unique<Dervalt>(s, folder.path);
  s.call([&] { d->Show(); });
  window.RunFor(300);  // the first timer tick opens the files
  fm::Control& item = *d->form.control(u"HD_YakucB", -1);
  window.Click(item);
  if (s.ActiveControl() != &item)
    return state.SkipWithError("the post code did not take the cursor");
  qx::bench::ListBesideSort(
      state, window, d->form, Qt::Key_F3,
      [&]() -> fm::Form* {
        return d->code_lists[qx::personnel::kPost] ? &d->code_lists[qx::personnel::kPost]->form()
                                                   : nullptr;
      },
      [&] {
        d->code_lists[qx::personnel::kPost].reset();
        window.Click(item);
      },
      {"env", "LC_ALL=C", "sort", "-s", folder.posts()});
  // Every live record of the file has its line.
  std::ifstream in(folder.posts(), std::ios::binary);
  std::string rec(qx::personnel::PostRecord::kLength, '\0');
  int live = 0;
  while (in.read(rec.data(), static_cast<std::streamsize>(rec.size()))) live += rec[0] == '1';
  const auto& lists = d->code_lists;
  if (!lists[qx::personnel::kPost] || lists[qx::personnel::kPost]->list().ListCount() != live)
    state.SkipWithError("the list drawn was short");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  d.reset();
}
BENCHMARK(BM_DervaltPostListBesideSort)
    ->Arg(1000)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
