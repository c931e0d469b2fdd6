// A tool over the fixture projects: each written out as CP932 with CR LF below a folder of its
// own that the tool sees as drive C:, an interactive start (information only logged), the
// recording main screen and a headless session that fails the test on any unexpected box.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"

namespace qx::analysis::testing {

// The expected file `name` kept as UTF-8 below `<fixture>/expected/`, as the bytes the tool writes.
inline std::string ExpectedText(const std::string& fixture, const std::string& name) {
  for (const ProjectFile& f : ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / fixture))
    if (f.name == "expected/" + name) return ProjectText(f.text);
  ADD_FAILURE() << "no expected file " << name;
  return {};
}

// A file's permission bits, not following a link; 0 when it is not there.
inline mode_t FileMode(const std::filesystem::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct ProjectTool {
  qx::testing::TempFolder dir;
  RecordingScreen screen;
  forms::Session session;
  qx::testing::Driver driver{session};
  Tool tool;

  ProjectTool() {
    tool.Paths.start_folder = dir.path();
    tool.Paths.drives[u'C'] = dir.path();
    tool.LogFolder = u"C:\\";
    tool.OmitInfo = true;
    tool.Screen = &screen;
  }
  // Writes the fixture folder `name` ("main", "bad" ...) as C:\<name>\.
  void Write(const std::string& name) {
    WriteProject(dir / name, ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / name));
  }
  // The project as the driver sets it before reading it.
  void Choose(const ustring& project_path) {
    tool.ProjectPath = project_path;
    tool.ProjectFolder =
        project_path.substr(0, project_path.size() - FileNameGet(project_path).size());
    tool.AnalysisCode = 0;
    tool.AnalysisMessage.clear();
  }
  // Everything reported so far.
  ustring Log() {
    tool.Log.Close();
    return text::from_cp932(dir.read("ZORNIKA.LOG"));
  }
  std::vector<ustring> FormEntries() const {
    std::vector<ustring> entries;
    for (const Tool::FormChoice& e : tool.FormList) entries.push_back(e.text);
    return entries;
  }
};

}  // namespace qx::analysis::testing
