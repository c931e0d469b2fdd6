// Walnu as the clerk feels it: the window's start (load, first tick, the customer file opened and
// its live customers counted for the page label) and the customer list filled and shown (F2),
// over customer files of 1,000 and 10,000 records (four-digit codes: 10,000 customers at most).
// Each beside what a user would otherwise run over the same file in the same iteration: grep
// counting the live customers for the start, sort ordering them for the list.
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
#include "apps/customer/data_files.h"
#include "apps/customer/walnu.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"

namespace {

namespace fs = std::filesystem;
namespace fm = qx::forms;
using qx::customer::Walnu;
using R = qx::customer::CustomerRecord;

// A customer file of `count` records; codes run from 0000, readings are scattered so the list
// really sorts.
class CustomerFolder {
 public:
  explicit CustomerFolder(long count) {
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
      put(R::kCode, qx::text::from_utf8(std::to_string(n)));
      put(R::kName, u"得意先" + k);
      put(R::kReading, u"ﾄｸｲｻｷ" + k);
      put(R::kTel, u"03-1111-2222");
      put(R::kTantou, u"担当");
      put(R::kPostal, u"100-0001");
      put(R::kAddress1, u"東京都千代田区");
      std::string bytes(record.record());
      bytes[0] = '1';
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




void BM_WalnuStart(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const CustomerFolder& folder = CustomersOf(state.range(0));
  const std::vector<std::string> grep = {"grep", "-c", "^1", folder.customers()};
  qx::bench::BesideProgram(state, grep, [&](qx::bench::Clock&) {
    fm::Session session;
    qx::testing::Driver driver(session);
    session.logging(false);
    Walnu walnu(session, folder.path);
    driver.run([&] { walnu.Show(); });
    driver.tick(5);
    return walnu.screen->pp.Ready && driver.boxes().empty() && walnu.count == state.range(0);
  });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalnuStart)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first F2 of a started program until the list shows (read, sorted and filled), then Escape.
// Later shows reuse the list while the file is unchanged, so each iteration starts a program of
// its own, outside the time.
void BM_WalnuCustomerList(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const CustomerFolder& folder = CustomersOf(state.range(0));
  const std::vector<std::string> sort = {"sort", "-o", "/dev/null", folder.customers()};
  qx::bench::BesideProgram(state, sort, [&](qx::bench::Clock& clock) {
    fm::Session session;
    qx::testing::Driver driver(session);
    session.logging(false);
    Walnu walnu(session, folder.path);
    driver.run([&] { walnu.Show(); });
    driver.tick(5);
    int shown = 0;
    driver.in_modal([&](qx::testing::Driver& d) {
      shown = walnu.List().list().ListCount();
      d.key(fm::VK_ESCAPE);
    });
    clock.start();
    driver.key(fm::VK_F2);
    clock.stop();
    return shown == state.range(0);
  });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalnuCustomerList)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
