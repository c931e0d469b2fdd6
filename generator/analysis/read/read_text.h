// The reading of the files the tool takes in (project, form and its binary file, modules, the
// summary table, the settings file, the log): one reader for all of them. A file is opened
// without waiting (a FIFO or a device in its place never holds the run) and refused with a
// reason when it is not a regular file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace qx::analysis {

// Why a file of this kind (st_mode) is not read or replaced; "" for a regular file.
text::ustring NotRegularReason(unsigned mode);
// A descriptor open for reading on the regular file `file`; -1 with `reason` otherwise.
int OpenForReading(const std::filesystem::path& file, text::ustring* reason = nullptr);
// The bytes of the file open on `fd`; none, with `reason`, when it is not a regular file or
// cannot be read.
std::optional<std::string> ReadAllBytes(int fd, text::ustring* reason = nullptr);
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file,
                                         text::ustring* reason = nullptr);
// Lines of bytes: a line ends at LF (a CR before it goes too), and a last line without one
// counts.
std::vector<std::string> SplitLines(std::string_view bytes);
std::optional<std::vector<std::string>> ReadByteLines(int fd, text::ustring* reason = nullptr);
std::optional<std::vector<std::string>> ReadByteLines(const std::filesystem::path& file,
                                                      text::ustring* reason = nullptr);
// The lines of a CP932 text file.
std::optional<std::vector<text::ustring>> ReadTextLines(const std::filesystem::path& file,
                                                        text::ustring* reason = nullptr);

}  // namespace qx::analysis
