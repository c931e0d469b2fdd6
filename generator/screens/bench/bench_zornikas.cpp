// Zornikas on its sample project, laid out as the run command lays it out (the settings file and
// FuncKey.TXT in the program folder, the project below it). The start as the developer waits for
// it (load, first tick, the project analysed and its lines shown), the first one asking to build
// the summary table and a later one reading it back; and the analysis that the generation runs
// again after writing the table (project file, form, module, summary table and item list). Each
// beside `grep -c` over the sample's files in the same iteration, which is what a developer
// would otherwise run to look through the project.
#include <benchmark/benchmark.h>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "generator/analysis/analyse/analysis_driver.h"
#include "generator/analysis/analyse/fill_rows.h"
#include "generator/analysis/run/batch_host.h"
#include "generator/analysis/run/memory_screen.h"
#include "generator/analysis/run/start_up.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/run_grep.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/tool.h"
#include "generator/analysis/write/smr_writer.h"
#include "generator/screens/zornikas.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/paths.h"
#include "runtime/runtime.h"
#include "screen/screen.h"


namespace {

namespace fs = std::filesystem;
namespace at = qx::analysis::testing;
namespace fm = qx::forms;
using at::RunGrep;
using at::Seconds;

const fs::path kSample = fs::path(QX_SAMPLE_DIR);

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    std::abort();
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The analysis of the generation's re-analysis, headless: false when the run ended early.
bool Analyse(const fs::path& program_folder, const fs::path& project) {
  fm::Session session;
  qx::analysis::Tool tool;
  qx::analysis::MemoryScreen screen;
  qx::analysis::OpenFiles files;
  qx::analysis::ConnectStandIns(tool, files, &screen);
  tool.ShowLog = nullptr;
  qx::analysis::ReadToolSettings(tool, program_folder);
  tool.BatchMode = tool.ExternalStart = tool.OmitInfo = true;
  qx::analysis::BatchHost front_end(session, tool);
  session.call([&] {
    qx::analysis::ProjectAnalyze(tool, u"0", qx::winapi::WindowsPath(project, tool.Paths));
    qx::analysis::FormAnalyze(tool, u"MsgLess");
    tool.Log.Close();
  });
  return !session.ended();
}

// The program folder with the sample twice: first/ as shipped (no summary table) and again/ with
// the table a first generation wrote.
struct SampleFolder {
  fs::path root, first, again;
  std::vector<std::string> files;  // the shipped project's files, for grep
  SampleFolder() {
    std::string tmpl = (fs::temp_directory_path() / "bench-zornikas-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    first = root / "first" / "QUOTE.VBP";
    again = root / "again" / "QUOTE.VBP";
    at::WriteProject(root, {{"ZORNIKA.INI", Read(kSample / "ZORNIKA.INI")},
                            {"FuncKey.TXT", Read(kSample / "FuncKey.TXT")}});
    const std::vector<at::ProjectFile> project = at::ReadFixture(kSample / "project");
    for (const fs::path& f : at::WriteProject(first.parent_path(), project)) files.push_back(f.string());
    at::WriteProject(again.parent_path(), project);
    WriteTable();
  }
  ~SampleFolder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // A table of one statement and the body's line counts, completed by a headless run with every
  // control's default row, as the first generation completes it (a missing table would be asked
  // about, which a run without a person cancels).
  void WriteTable() const {
    at::WriteProject(again.parent_path(),
                     {{"FR_QUOTE.SMR", "* 見積入力の総括表\nProject = 見積入力\nMaxDetails = 5 5 0 0 1 1 5 0 0 0\n"
                                       "AppType = ﾃﾞｰﾀｴﾝﾄﾘ更新\n"
                                       "Obj = HD_QuoteNo 3101 code 6 6 A L N U - - - -\n"}});
    fm::Session session;
    qx::analysis::Tool tool;
    qx::analysis::MemoryScreen screen;
    qx::analysis::OpenFiles open;
    qx::analysis::ConnectStandIns(tool, open, &screen);
    tool.ShowLog = nullptr;
    qx::analysis::ReadToolSettings(tool, root);
    tool.BatchMode = tool.ExternalStart = tool.OmitInfo = true;
    qx::analysis::BatchHost front_end(session, tool);
    session.call([&] {
      qx::analysis::ProjectAnalyze(tool, u"0", qx::winapi::WindowsPath(again, tool.Paths));
      qx::analysis::FormAnalyze(tool, u"Msg");
      qx::analysis::FillRows(tool, tool);
      qx::analysis::SmrWrite(tool, tool);
      tool.Log.Close();
    });
    if (session.ended() || !fs::exists(again.parent_path() / "FR_QUOTE.PSI")) {
      std::fprintf(stderr, "the sample does not generate; see %s\n", (root / "ZORNIKA.LOG").c_str());
      std::abort();
    }
  }
};

const SampleFolder& Sample() {
  static const SampleFolder folder;
  return folder;
}

// One start of the program with "/tool <project>" until its screen is ready: the number of lines
// shown, -1 when it did not get there.
int Start(const fs::path& program_folder, const fs::path& project, bool asks) {
  int lines = -1;
  {
    fm::Session session;
    session.logging(false);
    qx::testing::Driver d(session);
    if (asks) d.answer_box(fm::vbOK);
    fm::AppInfo& app = session.app();
    app.Path = qx::text::from_utf8(program_folder.string());
    app.EXEName = u"zornikas";
    app.Command = fm::JoinCommand({u"/tool", qx::text::from_utf8(project.string())});
    try {
      auto program = std::make_unique<qx::tool_screens::Zornikas>(session, program_folder);
      if (program->Start()) {
        program->tool.ShowLog = [](const fs::path&) {};
        d.run([&] { program->Show(); });
        qx::screen::Screen& screen = *program->screen;
        for (int k = 0; k < 50 && !screen.pp.Ready && !d.ended(); ++k) d.tick(screen.def.timer_ms);
        if (screen.pp.Ready && !d.ended() && d.boxes_pending() == 0) lines = screen.pp.UsedLines1;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the start failed: %s\n", e.what());
    }
  }
  qx::runtime::QX_SetMessageModule({});
  return lines;
}


std::vector<std::string> GrepCount() {
  std::vector<std::string> argv{"-c", "Begin "};
  for (const std::string& f : Sample().files) argv.push_back(f);
  return argv;
}

// Runs `ours` and grep one after the other in each iteration; the iteration's time is ours, and
// `ratio` is our time over grep's.
template <typename Fn>
void BesideGrep(benchmark::State& state, Fn ours_once) {
  const std::vector<std::string> grep = GrepCount();
  std::chrono::steady_clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!ours_once()) state.SkipWithError("the run did not complete");
    const auto t1 = std::chrono::steady_clock::now();
    if (RunGrep(grep) < 0) state.SkipWithError("grep failed");
    const auto t2 = std::chrono::steady_clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
    state.SetIterationTime(Seconds(t1 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  if (n == 0) return;
  state.counters["grep_ms"] = Seconds(theirs) * 1000 / n;
  state.counters["ratio"] = Seconds(ours) / Seconds(theirs);
}

// Argument 0: the first start, which asks to build the summary table (answered OK); 1: a later
// start, which reads the table back.
void BM_ZornikasStart(benchmark::State& state) {
  const SampleFolder& s = Sample();
  const bool first = state.range(0) == 0;
  int lines = 0;
  BesideGrep(state, [&] {
    lines = Start(s.root, first ? s.first : s.again, first);
    return lines > 0;
  });
  state.counters["lines"] = lines;
  state.SetLabel(first ? "first start, table built" : "later start, table read");
}
BENCHMARK(BM_ZornikasStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SampleAnalysis(benchmark::State& state) {
  const SampleFolder& s = Sample();
  BesideGrep(state, [&] { return Analyse(s.root, s.again); });
}
BENCHMARK(BM_SampleAnalysis)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
