// zornikas_batch /make [/omitinf ] PROJECT.VBP: analyses the project and writes the summary table
// and program-summary module of its form without a window. Exit status: 0 both files written,
// 1 the run gave up or a file was not written, 2 no project named, 3 another copy running.
#include <iostream>
#include <stdexcept>
#include <vector>

#include "generator/analysis/run/run_make.h"
#include "generator/analysis/run/start_up.h"
#include "generator/analysis/tool/command_line.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
  // Every argument keeps its bytes: a project in "d\xFF" is not the one in "d\uFFFD".
  const std::vector<qx::text::ustring> args = qx::forms::HostArguments(argc, argv);
  try {
    return qx::analysis::RunMake(qx::analysis::CommandFromArguments(args),
                                 qx::analysis::ProgramFolderHost(), std::cerr);
  } catch (const std::exception& e) {
    // Failures inside the run end it through the toolkit; this is what fails around it.
    std::cerr << "zornikas_batch: " << e.what() << '\n';
    return qx::analysis::kMakeAborted;
  }
}
