// Zornikas on its sample project, laid out as the run command lays it out (the settings file and
// FuncKey.TXT in the program folder, the project below it), in its real Qt window (offscreen). The
// start as the developer waits for it (load, first tick, the project analysed, its lines drawn),
// the first one asking to build the summary table and a later one reading it back; and F12's
// generation until both files are written and the program has ended. The start beside a plain Qt
// window of the same widgets made after reading the project's files whole, the generation beside
// `grep -c` over them, which is what a developer would otherwise run to look through the project.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/drawn.h"
#include "apps/common/bench/plain_start.h"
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
#include "platform/qt/qt.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/paths.h"
#include "screen/screen.h"

namespace {

namespace fs = std::filesystem;
namespace at = qx::analysis::testing;
namespace fm = qx::forms;

const fs::path kSample = fs::path(QX_SAMPLE_DIR);

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    std::abort();
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    for (const fs::path& f : at::WriteProject(first.parent_path(), project))
      files.push_back(f.string());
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
                     {{"FR_QUOTE.SMR",
                       "* 見積入力の総括表\nProject = 見積入力\nMaxDetails = 5 5 0 0 1 1 5 0 0 0\n"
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
      std::fprintf(stderr, "the sample does not generate; see %s\n",
                   (root / "ZORNIKA.LOG").c_str());
      std::abort();
    }
  }
};

const SampleFolder& Sample() {
  static const SampleFolder folder;
  return folder;
}

// The program started with "/tool <project>" in its real window (offscreen) until the window is
// drawn with a line per item: the time from the start (a box it asks answered OK, the time it
// stood answered left out), or nothing. `then` runs on the started program outside that time and
// answers a time of its own instead.
using Then = std::function<std::optional<qx::bench::Steady::duration>(
    qx::tool_screens::Zornikas&, qx::qt::FrontEnd&, qx::bench::BoxAnswerer&,
    qx::bench::PaintCounter&)>;
std::optional<qx::bench::Steady::duration> InWindow(const fs::path& program_folder,
                                                    const fs::path& project, bool asks,
                                                    const Then& then = {}) {
  using qx::tool_screens::Zornikas;
  const auto make = [&](fm::Session& session) -> std::unique_ptr<Zornikas> {
    fm::AppInfo& app = session.app();
    app.Path = qx::text::from_utf8(program_folder.string());
    app.EXEName = u"zornikas";
    app.Command = fm::JoinCommand({u"/tool", qx::text::from_utf8(project.string())});
    auto program = std::make_unique<Zornikas>(session, program_folder);
    if (!program->Start()) return nullptr;
    program->tool.ShowLog = [](const fs::path&) {};
    return program;
  };
  try {
    return qx::bench::InWindow<Zornikas>(
        make, [](Zornikas& z) { return z.screen->pp.Ready && z.screen->pp.UsedLines1 > 0; }, then,
        asks ? 1 : 0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the start failed: %s\n", e.what());
    return {};
  }
}

std::vector<std::string> GrepCount() {
  std::vector<std::string> argv{"grep", "-c", "Begin "};
  for (const std::string& f : Sample().files) argv.push_back(f);
  return argv;
}

// The start's peer: a plain Qt window of the widgets the started program's window shows, made
// after the project's files are read whole, as the analysis reads them (a `grep -c` over them is a
// process start, whose exec outweighs its read and grows with the machine's load).
const qx::bench::PlainScreen& PlainOfStarted(const SampleFolder& s) {
  static std::optional<qx::bench::PlainScreen> plain;
  if (!plain)
    InWindow(s.root, s.again, false,
             [&](qx::tool_screens::Zornikas& z, qx::qt::FrontEnd&, qx::bench::BoxAnswerer&,
                 qx::bench::PaintCounter&) -> std::optional<qx::bench::Steady::duration> {
               plain.emplace(z.main.form);
               return qx::bench::Steady::duration{};
             });
  if (!plain) std::abort();
  return *plain;
}

// Argument 0: the first start, which asks to build the summary table (answered OK); 1: a later
// start, which reads the table back.
void BM_ZornikasStart(benchmark::State& state) {
  qx::bench::QtApp();
  const SampleFolder& s = Sample();
  const bool first = state.range(0) == 0;
  const qx::bench::PlainScreen& plain = PlainOfStarted(s);
  qx::bench::DrawnBeside(
      state, [&] { return InWindow(s.root, first ? s.first : s.again, first); },
      [&] { return plain.Start(s.files); });
  state.SetLabel(first ? "first start, table built" : "later start, table read");
}
BENCHMARK(BM_ZornikasStart)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// F12 on a started program until the generation has written both files and the program ended, as
// the developer waits for it.
void BM_ZornikasGeneration(benchmark::State& state) {
  qx::bench::QtApp();
  const SampleFolder& s = Sample();
  qx::bench::DrawnBesideProgram(state, GrepCount(), [&] {
    return InWindow(
        s.root, s.again, false,
        [&](qx::tool_screens::Zornikas& z, qx::qt::FrontEnd& fe, qx::bench::BoxAnswerer&,
            qx::bench::PaintCounter&) -> std::optional<qx::bench::Steady::duration> {
          const fs::path psi = s.again.parent_path() / "FR_QUOTE.PSI";
          std::error_code ec;
          fs::remove(psi, ec);
          QWidget* w = fe.window(z.main.form);
          const auto t0 = qx::bench::Steady::now();
          qx::bench::SendKey(w, Qt::Key_F12);
          QElapsedTimer t;
          t.start();
          while (!z.session.ended() && t.elapsed() < 60000) {
            if (z.session.pump_one()) continue;
            if (!fe.wait_for_input(nullptr)) break;
          }
          if (!z.session.ended() || !fs::exists(psi)) return {};
          return qx::bench::Steady::now() - t0;
        });
  });
}
BENCHMARK(BM_ZornikasGeneration)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
