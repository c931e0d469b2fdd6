#include "generator/analysis/read/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "generator/analysis/read/read_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/start_settings.h"

namespace qx::analysis {

namespace fs = std::filesystem;
using text::Trim;
using text::UCase;

namespace {

std::optional<fs::path> SettingsPath(const StartSettings& settings, ustring_view folder,
                                     ustring_view stem, ustring_view ext) {
  ustring windows(folder);
  if (!windows.empty() && windows.back() != u'\\') windows += u'\\';
  windows += stem;
  windows += ext;
  return winapi::HostPath(windows, settings.Paths);
}

// `unread` says why when the file is there but cannot be read (a FIFO, a folder, no right to it).
std::optional<std::vector<ustring>> ReadSettings(const StartSettings& settings, ustring_view folder,
                                                 ustring_view stem, ustring& unread) {
  const auto ini = SettingsPath(settings, folder, stem, u".INI");
  if (!ini) return std::nullopt;
  ustring reason;
  if (auto lines = ReadTextLines(*ini, &reason)) return lines;
  struct stat there;
  if (unread.empty() && ::lstat(ini->c_str(), &there) == 0)
    unread = u"設定ファイル " + text::from_utf8(ini->string()) + u" が読めません: " + reason;
  // An update cut short left only the old file, under its backup name.
  const auto backup = SettingsPath(settings, folder, stem, u".I@I");
  const int fd = backup ? OpenForReading(*backup) : -1;
  if (fd < 0) return std::nullopt;
  ::close(fd);
  // Only a missing file is restored: a rename here would put the backup over one that is there
  // but cannot be read.
  struct stat st;
  if (::lstat(ini->c_str(), &st) == 0) return std::nullopt;
  std::error_code ec;
  fs::rename(*backup, *ini, ec);
  return ReadTextLines(*ini);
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

ustring IniGet(StartSettings& settings, ustring_view key, ustring_view default_value,
               ustring_view folder) {
  ustring stem = settings.SettingsStem.empty() ? ustring(u"ZORNIKA") : settings.SettingsStem;
  ustring& unread = settings.SettingsUnread;
  unread.clear();
  std::optional<std::vector<ustring>> lines = ReadSettings(settings, folder, stem, unread);
  if (!lines) {
    if (!settings.SettingsStem.empty() || stem == u"QUELLOR") {
      settings.SettingsStem.clear();
      return ustring(default_value);
    }
    stem = u"QUELLOR";
    lines = ReadSettings(settings, folder, stem, unread);
    if (!lines) return ustring(default_value);
  }
  unread.clear();
  settings.SettingsStem = stem;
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

bool IniPut(StartSettings& settings, ustring_view key, ustring_view value, ustring_view folder) {
  if (settings.SettingsStem.empty() || !text::is_cp932(key) || !text::is_cp932(value)) return false;
  const ustring& stem = settings.SettingsStem;
  const auto ini = SettingsPath(settings, folder, stem, u".INI");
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
    bytes = first == std::string::npos
                ? std::string()
                : bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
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
  const std::string name = text::to_host(stem);
  const fs::path fresh = dir / (name + ".I~I"), backup = dir / (name + ".I@I");
  struct stat st {};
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
