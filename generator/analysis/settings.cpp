#include "generator/analysis/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "generator/analysis/files.h"

namespace qx::analysis {

namespace fs = std::filesystem;
using text::Trim;
using text::UCase;

namespace {

std::optional<fs::path> SettingsPath(const Tool& tool, ustring_view folder, ustring_view stem,
                                     ustring_view ext) {
  ustring windows(folder);
  if (!windows.empty() && windows.back() != u'\\') windows += u'\\';
  windows += stem;
  windows += ext;
  return winapi::HostPath(windows, tool.Paths);
}

bool Readable(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::vector<ustring>> ReadSettings(const Tool& tool, ustring_view folder,
                                                 ustring_view stem) {
  const auto ini = SettingsPath(tool, folder, stem, u".INI");
  if (!ini) return std::nullopt;
  if (auto lines = ReadTextLines(*ini)) return lines;
  // An update cut short left only the old file, under its backup name.
  const auto backup = SettingsPath(tool, folder, stem, u".I@I");
  if (!backup || !Readable(*backup)) return std::nullopt;
  // Only a missing file is restored: a rename here would put the backup over one that is there
  // but cannot be read.
  struct stat st;
  if (::lstat(ini->c_str(), &st) == 0) return std::nullopt;
  std::error_code ec;
  fs::rename(*backup, *ini, ec);
  return ReadTextLines(*ini);
}

// The file's lines as bytes, split as ReadTextLines splits them.
std::optional<std::vector<std::string>> ReadByteLines(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  std::vector<std::string> lines;
  for (size_t from = 0; from < bytes.size();) {
    const size_t end = bytes.find('\n', from);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(from));
      break;
    }
    const size_t stop = end > from && bytes[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(bytes.substr(from, stop - from));
    from = end + 1;
  }
  return lines;
}

bool IsHeader(ustring_view line) { return !line.empty() && line.front() == u'['; }

bool IsSection(ustring_view line, ustring_view stem) {
  return UCase(line) == u"[" + UCase(stem) + u"]";
}

// The key line's value: the rest after "=", one quote taken off either end.
std::optional<ustring> KeyValue(ustring_view line, ustring_view key) {
  const ustring head = UCase(key) + u"=";
  if (UCase(line.substr(0, head.size())) != head) return std::nullopt;
  ustring value(line.substr(head.size()));
  if (!value.empty() && value.front() == u'"') value.erase(0, 1);
  if (!value.empty() && value.back() == u'"') value.pop_back();
  return value;
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes the new file beside the old one, never through a link, and makes it durable before the
// renames depend on it.
bool WriteNew(const fs::path& file, std::string_view bytes, mode_t mode) {
  ::unlink(file.c_str());  // a leftover of an update cut short
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  while (ok && !bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) bytes.remove_prefix(static_cast<size_t>(n));
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(file.c_str());
  return ok;
}

}  // namespace

ustring IniGet(Tool& tool, ustring_view key, ustring_view default_value, ustring_view folder) {
  ustring stem = tool.SettingsStem.empty() ? ustring(u"ZORNIKA") : tool.SettingsStem;
  std::optional<std::vector<ustring>> lines = ReadSettings(tool, folder, stem);
  if (!lines) {
    if (!tool.SettingsStem.empty() || stem == u"QUELLOR") {
      tool.SettingsStem.clear();
      return ustring(default_value);
    }
    stem = u"QUELLOR";
    lines = ReadSettings(tool, folder, stem);
    if (!lines) return ustring(default_value);
  }
  tool.SettingsStem = stem;
  bool inside = false;
  for (const ustring& raw : *lines) {
    const ustring line = Trim(raw);
    if (IsHeader(line)) {
      inside = IsSection(line, stem);
      continue;
    }
    if (!inside) continue;
    if (auto value = KeyValue(line, key)) return *value;
  }
  return ustring(default_value);
}

bool IniPut(Tool& tool, ustring_view key, ustring_view value, ustring_view folder) {
  if (tool.SettingsStem.empty() || !text::is_cp932(key) || !text::is_cp932(value)) return false;
  const ustring& stem = tool.SettingsStem;
  const auto ini = SettingsPath(tool, folder, stem, u".INI");
  if (!ini) return false;
  // The lines stay bytes: a line that is no CP932 text (a comment in another code page) must come
  // back as it was, not as the "?" and "・" decoding would make of it.
  std::optional<std::vector<std::string>> lines = ReadByteLines(*ini);
  if (!lines) return false;

  const ustring head = UCase(key) + u"=";
  const std::string put = *text::to_cp932(u"\"" + ustring(value) + u"\"");
  bool inside = false, replaced = false;
  std::optional<size_t> section_end;  // just after the section's last line that is not empty
  for (size_t i = 0; i < lines->size(); ++i) {
    std::string& bytes = (*lines)[i];
    // A trail byte is never a blank, so blanks trim as bytes.
    const size_t first = bytes.find_first_not_of(' ');
    bytes = first == std::string::npos ? std::string() : bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
    const ustring line = text::from_cp932(bytes);
    if (IsHeader(line)) {
      inside = IsSection(line, stem);
      if (inside) section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    if (!line.empty()) section_end = i + 1;
    if (UCase(line.substr(0, head.size())) == head) {
      bytes = text::to_cp932_lossy(line.substr(0, head.size())) + put;
      replaced = true;
    }
  }
  if (!replaced) {
    // A key put after another section would never be found again.
    const std::string entry = *text::to_cp932(key) + "=" + put;
    if (section_end) {
      lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(*section_end), entry);
    } else {
      lines->push_back(*text::to_cp932(u"[" + stem + u"]"));
      lines->push_back(entry);
    }
  }
  std::string bytes;
  for (const std::string& line : *lines) bytes += line + "\r\n";

  const fs::path dir = ini->parent_path();
  const std::string name = text::to_utf8(stem);
  const fs::path fresh = dir / (name + ".I~I"), backup = dir / (name + ".I@I");
  struct stat st{};
  const mode_t mode = ::stat(ini->c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  if (!WriteNew(fresh, bytes, mode)) return false;
  ::unlink(backup.c_str());
  ::rename(ini->c_str(), backup.c_str());
  if (::rename(fresh.c_str(), ini->c_str()) != 0) {
    ::rename(backup.c_str(), ini->c_str());
    ::unlink(fresh.c_str());
    SyncFolder(dir);
    return false;
  }
  SyncFolder(dir);
  ::unlink(backup.c_str());
  return true;
}

}  // namespace qx::analysis
