// The menu replacement: the top-level menus of a template form chosen by the developer put into
// the edited form in place of its own, then the form analysed again.
#pragma once

#include <string>

#include "generator/analysis/tool.h"
#include "platform/basic/variant.h"

namespace qx::analysis {

// The command hook of the menu replacement (F6, CM_MenuRepl): answers Empty.
ItemValue MenuRepl_GetEvent(Tool& tool);
// Replaces the menus of FormPath by those of a template chosen in the file dialog. Answers 0
// (cancelled or failed: the form unchanged), 1 (replaced) or 2 (replaced, generation wanted).
int MenuReplace(Tool& tool);
// Appends the top-level menu blocks of the template MenuTemplatePath to `out` (CP932 lines, each
// ending in CR LF), each start line without its indentation. False after reporting a failure.
bool MenuTemplateRead(Tool& tool, std::string& out);

}  // namespace qx::analysis
