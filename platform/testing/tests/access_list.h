// POSIX access lists (ACLs) set on a test's folders in the system's own form, as `setfacl` sets
// them, so that a test needs neither the tool nor its library.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::testing {

// One entry: whose it is and what it lets do (4 read, 2 write, 1 execute or search).
struct AclEntry {
  enum Tag : std::uint16_t {
    Owner = 0x01,
    User = 0x02,
    OwningGroup = 0x04,
    Group = 0x08,
    Mask = 0x10,
    Others = 0x20
  };
  Tag tag;
  std::uint16_t perms;
  std::optional<std::uint32_t> id;  // the user or group of a User or Group entry
};

// Sets the access list of `path` (or, with `folder_default`, the default list its new files
// take). The entries go in the order the system wants them (by tag, then id). False where the
// file system keeps no access lists, or the user may not set them.
inline bool SetAcl(const std::filesystem::path& path, std::vector<AclEntry> entries,
                   bool folder_default = false) {
  std::stable_sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
    return a.tag != b.tag ? a.tag < b.tag : a.id.value_or(0) < b.id.value_or(0);
  });
  std::string bytes;
  const auto put = [&bytes](std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);  // the form's version
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perms, 2);
    put(e.id.value_or(0xFFFFFFFFu), 4);
  }
  return ::setxattr(path.c_str(),
                    folder_default ? "system.posix_acl_default" : "system.posix_acl_access",
                    bytes.data(), bytes.size(), 0) == 0;
}

// The permissions of the first entry with `tag` (and `id`) in the access list of `path`; none
// when it has no list or no such entry.
inline std::optional<std::uint16_t> AclPerms(const std::filesystem::path& path, AclEntry::Tag tag,
                                             std::optional<std::uint32_t> id = std::nullopt) {
  char bytes[1024];
  const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
  const auto get = [&bytes](ssize_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  for (ssize_t at = 4; n > 0 && at + 8 <= n; at += 8)
    if (get(at, 2) == tag && (!id || get(at + 4, 4) == *id))
      return static_cast<std::uint16_t>(get(at + 2, 2));
  return std::nullopt;
}

}  // namespace qx::testing
