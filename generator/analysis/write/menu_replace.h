// The menu replacement: the top-level menus of a template form chosen by the developer put into
// the edited form in place of its own, then the form analysed again. Also the block grammar of
// form texts it reads by, which the form copy shares: read on a line's bytes as they stand in the
// file (CP932), where every keyword is ASCII and no CP932 trail byte can fake a blank or a ".".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "generator/analysis/tool/tool.h"
#include "platform/basic/variant.h"

namespace qx::analysis {

// ---- form text ----
// The line without its leading blanks.
std::string_view LeadTrim(std::string_view line);
// ASCII comparison without case.
bool StartsNoCase(std::string_view text, std::string_view head);
bool EqualsNoCase(std::string_view a, std::string_view b);
// A block start: "BEGIN " and more (property groups run the word on, "BeginProperty", and are
// none). A block end: "END" alone. Both on a line without its leading blanks.
bool IsBlockStart(std::string_view trimmed);
bool IsBlockEnd(std::string_view trimmed);

// Deletes the file (a link itself, never what it points to); every error is ignored.
void FileDelete(const std::filesystem::path& file);

// The command hook of the menu replacement (F6, CM_MenuRepl): answers Empty.
ItemValue MenuRepl_GetEvent(Tool& tool);
// Replaces the menus of FormPath by those of a template chosen in the file dialog. Answers 0
// (cancelled or failed: the form unchanged), 1 (replaced) or 2 (replaced, generation wanted).
int MenuReplace(RunLog& log, ProjectInHand& project, ScreenState& state);
// Appends the top-level menu blocks of the template MenuTemplatePath to `out` (CP932 lines, each
// ending in CR LF), each start line without its indentation. False after reporting a failure.
bool MenuTemplateRead(RunLog& log, ProjectInHand& project, std::string& out);

}  // namespace qx::analysis
