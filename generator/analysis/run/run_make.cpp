#include "generator/analysis/run/run_make.h"

#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "generator/analysis/analyse/fill_rows.h"
#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/read/project_choice.h"
#include "generator/analysis/read/read_text.h"
#include "generator/analysis/run/batch_host.h"
#include "generator/analysis/run/memory_screen.h"
#include "generator/analysis/run/project_commands.h"
#include "generator/analysis/run/start_up.h"
#include "generator/analysis/tool/command_line.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "generator/analysis/write/generation.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"

namespace qx::analysis {

namespace {

namespace fs = std::filesystem;

constexpr int kUpdateMode = 4;

// What tells a file written by this run from the one that was there: the writer replaces a file
// whole, so a written file is a new inode.
struct FileMark {
  bool present = false;
  ino_t inode = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const FileMark&) const = default;
};

FileMark MarkOf(const std::optional<fs::path>& file) {
  struct stat st {};
  if (!file || ::stat(file->c_str(), &st) != 0) return {};
  return {true, st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

struct Outputs {
  std::optional<fs::path> table, module;
};

Outputs OutputsOf(const StartSettings& settings, const ProjectInHand& project) {
  return {winapi::HostPath(project.SummaryTablePath, settings.Paths),
          winapi::HostPath(project.SummaryModuleStem + u".PSI", settings.Paths)};
}

std::uintmax_t SizeOf(const std::optional<fs::path>& file) {
  std::error_code ec;
  const auto size = file ? fs::file_size(*file, ec) : 0;
  return ec ? 0 : size;
}

// True when this run's part of the log (from `from` on) holds an abort line: a run that gave up
// after writing its files has not made them.
bool LogHoldsAbort(const std::optional<fs::path>& log, std::uintmax_t from) {
  if (!log) return false;
  const auto whole = ReadFileBytes(*log);
  if (!whole || whole->size() < from) return false;
  const std::string bytes = whole->substr(static_cast<size_t>(from));
  const std::string head = text::to_cp932_lossy(u"● ");
  const std::string tail = text::to_cp932_lossy(u" に関する処理が中断されました。\r\n");
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find("\r\n", at);
    end = end == std::string::npos ? bytes.size() : end + 2;
    const std::string_view line(bytes.data() + at, end - at);
    if (line.starts_with(head) && line.ends_with(tail)) return true;
    at = end;
  }
  return false;
}

}  // namespace

int RunMake(text::ustring_view command, const fs::path& program_folder, std::ostream& errors) {
  // An empty project would be chosen again and again by the batch loop: nothing to run.
  const StartCommand start = ReadCommandLine(command);
  if (start.Kind != StartKind::Make || start.Argument.empty()) {
    errors << "zornikas_batch: /make [/omitinf ] <project.VBP>\n";
    return kMakeNoProject;
  }

  forms::Session session;
  Tool tool;
  MemoryScreen screen;
  OpenFiles files;
  ConnectStandIns(tool, files, &screen);
  ReadToolSettings(tool, program_folder);
  // The flags the select will set, from the start: a line logged before it must not start a
  // fresh log, and nothing may show it.
  tool.BatchMode = start.BatchMode;
  tool.ExternalStart = start.ExternalStart;
  tool.OmitInfo = start.OmitInfo;

  // A second copy says so where its caller sees it: a log line would land in the running copy's
  // log.
  winapi::InstanceLock lock;
  if (ustring no_lock; !lock.Take(tool.ProgramHost, kToolLockName, &no_lock)) {
    errors << text::to_utf8(text::escaped(
                  no_lock.empty()
                      ? tool.ProductName +
                            u" は、既に起動されています。重複して起動することはできません。"
                      : no_lock))
           << '\n';
    return kMakeOtherCopy;
  }

  forms::AppInfo& app = session.app();
  app.Command = ustring(command);
  app.Path = tool.ProgramFolder;
  app.Title = tool.ProductTitle;
  app.EXEName = u"zornikas_batch";

  const auto log = LogFile(tool);
  const std::uintmax_t log_before = SizeOf(log);
  // A build script reads the outcome from the log: a run whose log cannot be written is no run.
  const auto log_failed = [&] {
    errors << text::to_utf8(LogFailureText(tool)) << '\n';
    return kMakeAborted;
  };
  if (!log || !tool.Log.Open(*log, true)) {
    if (!log) tool.Log.MarkFailed(u"ホストのパスになりません。");
    return log_failed();
  }
  FileMark table_before, module_before;
  bool updated = false;

  BatchHost front_end(session, tool);
  screen.on_execute = [&] {
    // The rows go through the screen's checks first: a value the screen would refuse stops the
    // run as the completion check does, before anything is written.
    std::vector<Row> rows = screen.Rows();
    std::array<ItemValue, kHeadItems> head;
    for (int item = 0; item < kHeadItems; ++item)
      head[item] = screen.Head(static_cast<HeadItem>(item));
    const std::vector<Refusal> refusals =
        RecheckScreen(tool, tool, tool.ProjectChanged, head, rows);
    if (!refusals.empty()) EndBatchRun(tool, refusals, rows);
    for (int item = 0; item < kHeadItems; ++item)
      screen.Head(static_cast<HeadItem>(item), head[item]);
    screen.Rows(std::move(rows));
    // The execute step in update mode is the generation command.
    const Outputs out = OutputsOf(tool, tool);
    table_before = MarkOf(out.table);
    module_before = MarkOf(out.module);
    updated = true;
    QXVB_Update(tool);
    return 0;
  };

  session.call([&] {
    screen.StartMsgShow();
    QXVB_Open(tool);
    // The starting command: the select, then update mode with the rows filled.
    if (basic::CLng(QXVB_Select(tool)) != kUpdateMode) AbortRun(tool);
    FillRows(tool, tool);
    screen.CleanMode(kUpdateMode);
    // The batch loop runs execute while the batch hook answers True; the generation ends the
    // program, so an execute that comes back ran nothing and would be run for ever.
    screen.Execute();
    AbortRun(tool);
  });

  if (!tool.Log.failure().empty()) return log_failed();
  if (!session.ended() || !updated) return kMakeAborted;
  const Outputs out = OutputsOf(tool, tool);
  const FileMark table_after = MarkOf(out.table), module_after = MarkOf(out.module);
  const bool written = table_after.present && module_after.present &&
                       !(table_after == table_before) && !(module_after == module_before);
  if (!written || LogHoldsAbort(log, log_before)) return kMakeAborted;
  return kMakeDone;
}

}  // namespace qx::analysis
