// A tool set up for reading summary tables: its log, its tables and the main screen it reports to
// all in a folder of its own; reports are read back from the log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/summary_table.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/tests/support.h"

namespace qx::analysis {

struct SmrReading {
  qx::testing::TempFolder dir{"qx_smr"};
  testing::RecordingScreen screen;
  Tool tool;

  SmrReading() {
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.BatchMode = true;  // reports go to the log only
    tool.AnalysisMode = u"Msg";
    tool.Screen = &screen;
    tool.ProjectPath = u"Z:\\p\\受注.vbp";
    tool.FormFileName = u"FR_受注.frm";
    tool.FormObjectName = u"FR_受注";
    tool.FormBaseName = u"受注";
    tool.SummaryTablePath = winapi::WindowsPath(dir / "FR_受注.SMR", tool.Paths);
  }

  // The table as a UTF-8 text, written as the tool's files are.
  void Table(const std::string& utf8) {
    testing::WriteProject(dir.path(), {{"FR_受注.SMR", utf8}});
  }
  // One of the fixture tables.
  void FixtureTable(const std::string& name) {
    for (const testing::ProjectFile& f : testing::ReadFixture(QX_ANALYSIS_FIXTURES "/smr"))
      if (f.name == name) return Table(f.text);
    FAIL() << "no fixture table " << name;
  }
  // MakeErDi; answers the analysis code.
  int Read(int form_item_total) {
    int code = 0;
    MakeErDi(tool, tool, tool, tool, form_item_total, code);
    return code;
  }
  // Everything reported so far: the log's lines as the reporter wrote them.
  std::u16string Reports() const {
    const std::string log =
        dir.read(tool.Edition == u"hhh" || tool.Edition == u"ukz" ? "QUELLOR.LOG" : "ZORNIKA.LOG");
    return text::from_cp932(log);
  }
  // A control of the form, inserted as the form reader inserts it.
  void Control(std::u16string name, std::u16string cls, int index = -1,
               std::u16string container = u"") {
    CtlRecord r;
    r.Name = std::move(name);
    r.Module = u"FR_受注.frm";
    r.Class = std::move(cls);
    r.Index = static_cast<std::int16_t>(index);
    r.Container = container.empty() ? tool.FormObjectName : container;
    ObjAppendSub(tool, tool, r);
  }
  // The form of the canonical table: one body item, no extended body, six controls.
  void CanonicalForm() {
    tool.FormBodyCount = 1;
    FixtureTable("canonical.smr");
    Control(u"HD_Code", u"TEXTBOX");
    Control(u"BD_Qty", u"TEXTBOX");
    Control(u"TL_Note", u"TEXTBOX");
    for (int i = 0; i < 3; ++i) Control(u"HD_Kind", u"OPTIONBUTTON", i, u"FM_Kind");
  }
};

// The reporter's log line of a report, CR LF ended.
inline std::u16string Reported(std::u16string_view text, int style) {
  return std::u16string(style == 64 ? u"*0 " : u"!0 ") + std::u16string(text) + u"\r\n";
}

}  // namespace qx::analysis
