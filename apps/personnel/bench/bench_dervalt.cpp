// Dervalt as the clerk feels it: the window's start (load, first tick, the change file and the
// four code files opened, the first change shown in update mode) and the move to the last change
// (F8), over change files of 1,000, 10,000 and 100,000 records. Each beside grep counting the live
// changes of the same file in the same iteration, which is what a user would otherwise run to look
// through them; `ratio` is our time over grep's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/bench/beside.h"
#include "apps/common/record_file.h"
#include "apps/personnel/data_files.h"
#include "apps/personnel/dervalt.h"
#include "apps/personnel/sample_data.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"

namespace {

namespace fs = std::filesystem;
namespace fm = qx::forms;
using qx::personnel::Dervalt;
using R = qx::personnel::PersonnelRecord;

// The sample's code files with a change file of `count` copies of the sample's first change,
// each under a staff number of its own.
class ChangeFolder {
 public:
  explicit ChangeFolder(long count) {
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
  }
  ~ChangeFolder() { fs::remove_all(path); }
  std::string changes() const { return (path / qx::text::to_utf8(R::kFile)).string(); }
  fs::path path;
};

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



void BM_DervaltStart(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const ChangeFolder& folder = ChangesOf(state.range(0));
  const std::vector<std::string> grep = {"grep", "-c", "^1", folder.changes()};
  qx::bench::BesideProgram(state, grep, [&](qx::bench::Clock&) {
    fm::Session session;
    qx::testing::Driver driver(session);
    session.logging(false);
    Dervalt dervalt(session, folder.path);
    driver.run([&] { dervalt.Show(); });
    driver.tick(5);
    return dervalt.screen->pp.Ready && driver.boxes().empty() &&
           Number(dervalt) == u"0";
  });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DervaltStart)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// F8 to the last change and F5 back to the first, each question answered OK.
void BM_DervaltLastAndFirst(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const ChangeFolder& folder = ChangesOf(state.range(0));
  fm::Session session;
  qx::testing::Driver driver(session);
  session.logging(false);
  Dervalt dervalt(session, folder.path);
  driver.run([&] { dervalt.Show(); });
  driver.tick(5);
  const std::u16string last = qx::text::from_utf8(std::to_string(state.range(0) - 1));
  const std::vector<std::string> grep = {"grep", "-c", "^1", folder.changes()};
  qx::bench::BesideProgram(state, grep, [&](qx::bench::Clock&) {
    driver.answer_box(fm::vbOK);
    driver.key(fm::VK_F8);
    const bool at_last = Number(dervalt) == last;
    driver.answer_box(fm::vbOK);
    driver.key(fm::VK_F5);
    return at_last && Number(dervalt) == u"0" && driver.boxes_pending() == 0;
  });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DervaltLastAndFirst)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
