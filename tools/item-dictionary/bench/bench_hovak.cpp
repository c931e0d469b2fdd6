// Hovak2 as the developer feels it: the window's start (load, first tick, the dictionary opened,
// its list filled in order and the first entry shown) over dictionaries of 1,000, 10,000 and
// 100,000 entries, and a new code name typed and checked when the cursor leaves it (the check
// looks for the code among the reserved words and every entry). Each beside grep over the same
// dictionary in the same iteration, which is what a developer would otherwise run to look a code
// up; `ratio` is our time over grep's.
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

}  // namespace
