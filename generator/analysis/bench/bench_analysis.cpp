// The generator over a project of the size a real one reaches: 50 forms of 60 controls (an
// option group, a tab control, head, body and tail items, a summary table each) and 50 modules of
// 40 routines with derivation chains. One form's "/make" (the command run to its end: the project
// read, the form analysed, its rows filled and both files written) and all 50 forms' in a row,
// beside `grep -c` over the same files, which is what a developer would otherwise run to look
// through the project.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/pairs.h"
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
#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace {

namespace fs = std::filesystem;
using qx::analysis::testing::ProjectFile;

constexpr int kForms = 50, kRoutinesPerModule = 40;
constexpr int kHeadTexts = 14, kTabItems = 6, kBodyItems = 20, kEBodyItems = 2, kTailItems = 10;

std::string Two(int n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s.insert(s.begin(), '0');
  return s;
}

std::string Control(const std::string& type, const std::string& name, int left, int top,
                    const std::string& text, int index = -1, const std::string& indent = "   ") {
  std::string s = indent + "Begin " + type + " " + name + " \n";
  s += indent + "   Height          =   300\n";
  if (index >= 0) s += indent + "   Index           =   " + std::to_string(index) + "\n";
  s += indent + "   Left            =   " + std::to_string(left) + "\n";
  if (type == "VB.TextBox")
    s += indent + "   Text            =   \"" + text + "\"\n";
  else
    s += indent + "   Caption         =   \"" + text + "\"\n";
  s += indent + "   Top             =   " + std::to_string(top) + "\n";
  s += indent + "   Width           =   1200\n";
  s += indent + "End\n";
  return s;
}

// Form k: FR_Fkk with items named Kkk...: 3 labels, a frame with a group of 3 option buttons,
// 14 head texts, a tab control with 3 head items on each of its 2 tabs, 20 body, 2 extended-body
// and 10 tail items: 60 controls.
std::string FormText(int k) {
  const std::string kk = Two(k), p = "K" + kk;
  std::string s = "VERSION 5.00\n";
  s += "Object = \"{BDC217C8-ED16-11CD-956C-0000C04E4C0A}#1.1#0\"; \"TABCTL32.OCX\"\n";
  s += "Begin VB.Form FR_F" + kk + " \n";
  s += "   Caption         =   \"画面" + kk + "\"\n";
  s += "   ClientHeight    =   9000\n   ClientLeft      =   60\n   ClientTop       =   345\n";
  s += "   ClientWidth     =   12000\n";
  for (int i = 1; i <= 3; ++i)
    s += Control("VB.Label", "LB_" + p + "L" + Two(i), 100, 120 * i, "見出し");
  s += "   Begin VB.Frame FM_" + p +
       "Pay \n      Height          =   900\n      Left            =   9000\n";
  s += "      Top             =   120\n      Width           =   2000\n";
  for (int i = 0; i < 3; ++i)
    s += Control("VB.OptionButton", "HD_" + p + "Pay", 100, 100 + 250 * i, "払" + std::to_string(i),
                 i, "      ");
  s += "   End\n";
  for (int i = 1; i <= kHeadTexts; ++i)
    s += Control("VB.TextBox", "HD_" + p + "H" + Two(i), 1200 + 1500 * ((i - 1) % 4),
                 120 + 360 * ((i - 1) / 4), "ABC");
  s += "   Begin TabDlg.SSTab SS_TAB \n      Height          =   1200\n      Left            =   "
       "100\n";
  s +=
      "      TabIndex        =   40\n      Top             =   1700\n      Tabs            =   2\n";
  for (int t = 0; t < 2; ++t) {
    const std::string tt = std::to_string(t);
    s += "      TabCaption(" + tt + ")   =   \"頁" + tt + "\"\n";
    s += "      Tab(" + tt + ").ControlEnabled=   " + (t == 0 ? "-1  'True" : "0   'False") + "\n";
    for (int i = 0; i < kTabItems / 2; ++i)
      s += "      Tab(" + tt + ").Control(" + std::to_string(i) + ")=   \"HD_" + p + "S" +
           Two(t * 3 + i + 1) + "\"\n";
    s += "      Tab(" + tt + ").ControlCount=   " + std::to_string(kTabItems / 2) + "\n";
  }
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < kTabItems / 2; ++i)
      s += Control("VB.TextBox", "HD_" + p + "S" + Two(t * 3 + i + 1),
                   (t == 0 ? 200 : -74800) + 1500 * i, 400, "ABC", -1, "      ");
  s += "   End\n";
  for (int i = 1; i <= kBodyItems; ++i)
    s += Control("VB.TextBox", "BD_" + p + "B" + Two(i), 100 + 580 * (i - 1), 3200, "999");
  for (int i = 1; i <= kEBodyItems; ++i)
    s += Control("VB.TextBox", "ED_" + p + "E" + Two(i), 100 + 1300 * (i - 1), 3600, "ﾒﾓ");
  for (int i = 1; i <= kTailItems; ++i)
    s += Control("VB.TextBox", "TL_" + p + "T" + Two(i), 100 + 1150 * (i - 1), 8000, "9,999");
  s += "End\nAttribute VB_Name = \"FR_F" + kk + "\"\n";
  return s;
}

// Module k: 40 routines of form k's items: the body items derived each from the one before, the
// tail items each from a body item, and checks of head items.
std::string ModuleText(int k) {
  const std::string kk = Two(k), p = "K" + kk;
  std::string s = "Attribute VB_Name = \"MOD" + kk + "\"\nOption Explicit\n";
  int routines = 0;
  const auto add = [&](const std::string& header) {
    s += "Public Function " + header + " As Integer\n    '処理\nEnd Function\n";
    ++routines;
  };
  for (int i = 2; i <= kBodyItems; ++i)
    add(p + "B" + Two(i) + "_DERIVED(ByVal " + p + "B" + Two(i - 1) + ")");
  for (int i = 1; i <= kTailItems; ++i)
    add(p + "T" + Two(i) + "_DERIVED(ByVal " + p + "B" + Two(i) + ")");
  for (int i = 1; routines < kRoutinesPerModule; ++i)
    add(p + "H" + Two(i) + "_CHECK(ByVal " + p + "H" + Two(i) + ")");
  return s;
}

std::string ProjectName(int k) { return "BENCH" + Two(k) + ".VBP"; }

// The project file as the run for form k reads it: form k listed first, as the form-selection
// dialog would hand it over; every project file names the same 50 forms and 50 modules.
std::string ProjectText(int k) {
  std::string vbp = "Type=Exe\nObject={BDC217C8-ED16-11CD-956C-0000C04E4C0A}#1.0#0; TABCTL32.OCX\n";
  for (int i = 0; i < kForms; ++i) vbp += "Form=FR_F" + Two((k + i) % kForms) + ".FRM\n";
  for (int i = 0; i < kForms; ++i) vbp += "Module=MOD" + Two(i) + "; MOD" + Two(i) + ".BAS\n";
  vbp += "Startup=\"FR_F" + Two(k) + "\"\nName=\"Bench\"\n";
  return vbp;
}

std::vector<ProjectFile> ProjectFiles() {
  std::vector<ProjectFile> files;
  for (int k = 0; k < kForms; ++k) {
    files.push_back({ProjectName(k), ProjectText(k)});
    files.push_back({"FR_F" + Two(k) + ".FRM", FormText(k)});
    files.push_back({"MOD" + Two(k) + ".BAS", ModuleText(k)});
    // A first table of one statement: the first run completes it, as a developer's first
    // generation would.
    files.push_back({"FR_F" + Two(k) + ".SMR", "* 画面" + Two(k) + "の総括表\nProject = 画面" +
                                                   Two(k) + "\nAppType = ﾃﾞｰﾀｴﾝﾄﾘ更新\nObj = HD_K" +
                                                   Two(k) + "H01 3101 code 6 6 A L N A - - - -\n"});
  }
  return files;
}

// One form's run as the headless generation does it: the project read with form k chosen, the
// form analysed, the rows filled and both files written. False when the run ended early.
bool RunForm(const fs::path& root, int k, int* rows = nullptr) {
  qx::forms::Session session;
  qx::analysis::Tool tool;
  qx::analysis::MemoryScreen screen;
  qx::analysis::OpenFiles files;
  qx::analysis::ConnectStandIns(tool, files, &screen);
  tool.ShowLog = nullptr;
  qx::analysis::ReadToolSettings(tool, root / "prog");
  tool.BatchMode = tool.ExternalStart = tool.OmitInfo = true;
  qx::analysis::BatchHost front_end(session, tool);
  int filled = 0;
  session.call([&] {
    qx::analysis::ProjectAnalyze(tool, u"0", u"C:\\bench\\" + qx::text::from_utf8(ProjectName(k)));
    qx::analysis::FormAnalyze(tool, u"Msg");
    filled = qx::analysis::FillRows(tool, tool);
    qx::analysis::SmrWrite(tool, tool);
    tool.Log.Close();
  });
  if (rows) *rows = filled;
  return !session.ended();
}

struct BenchProject {
  fs::path root;
  std::vector<std::string> files;  // the project's files, for grep
  BenchProject() {
    std::string tmpl = (fs::temp_directory_path() / "bench-analysis-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    qx::analysis::testing::WriteProject(
        root / "prog", {{"ZORNIKA.INI", "[ZORNIKA]\nDrives=C=" + root.string() + "\n"}});
    for (const fs::path& f : qx::analysis::testing::WriteProject(root / "bench", ProjectFiles()))
      files.push_back(f.string());
    for (int k = 0; k < kForms; ++k)
      if (!RunForm(root, k)) {
        std::fprintf(stderr, "form %d of the bench project does not generate; see %s\n", k,
                     (root / "prog/ZORNIKA.LOG").c_str());
        std::abort();
      }
  }
  ~BenchProject() {
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(root, ec))
      fs::permissions(f.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
  }
};

const BenchProject& Project() {
  static const BenchProject project;
  return project;
}

// grep counting the derivations over form k's own files (project file, form, module, table).
std::vector<std::string> GrepCount(int k) {
  std::vector<std::string> argv{"grep", "-c", "_DERIVED"};
  for (int f = 4 * k; f < 4 * k + 4; ++f) argv.push_back(Project().files[f]);
  return argv;
}

// The command a developer runs for form k: "zornikas_batch /make <project>", the program copied
// into the program folder beside its settings (which map drive C: onto the bench folder), run to
// its end. False when it did not write both files.
bool MakeForm(const fs::path& root, int k) {
  const fs::path program = root / "prog" / "zornikas_batch";
  if (!fs::exists(program)) fs::copy_file(QX_ZORNIKAS_BATCH, program);
  return qx::bench::RunProgram({program.string(), "/make", "C:\\bench\\" + ProjectName(k)}) == 0;
}

// One form's "/make" as a whole process, beside grep counting the derivations over that form's
// files, in the same iteration.
void BM_OneFormBesideGrep(benchmark::State& state) {
  const fs::path& root = Project().root;
  qx::bench::DrawnBesideProgram(state, GrepCount(0),
                                [&]() -> std::optional<qx::bench::Steady::duration> {
                                  const auto t0 = qx::bench::Steady::now();
                                  if (!MakeForm(root, 0)) return {};
                                  return qx::bench::Steady::now() - t0;
                                });
}
BENCHMARK(BM_OneFormBesideGrep)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 50 forms' "/make" in a row, beside a grep over each form's files in a row.
void BM_FiftyFormsBesideGrep(benchmark::State& state) {
  const fs::path& root = Project().root;
  const auto in_a_row = [](auto one) -> std::optional<qx::bench::Steady::duration> {
    const auto t0 = qx::bench::Steady::now();
    for (int k = 0; k < kForms; ++k)
      if (!one(k)) return {};
    return qx::bench::Steady::now() - t0;
  };
  qx::bench::DrawnBeside(
      state, [&] { return in_a_row([&](int k) { return MakeForm(root, k); }); },
      [&] { return in_a_row([](int k) { return qx::bench::RunProgram(GrepCount(k)) >= 0; }); });
}
BENCHMARK(BM_FiftyFormsBesideGrep)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
