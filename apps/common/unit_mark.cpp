/*
 * Ties a data file to its undo journal in two ways: by an extended attribute holding a path, an
 * inode number and a digest, and by comparing who may write each of the two files. SetMark stores
 * the bytes MarkBytes lays out and ReadMark hands stored bytes to parse_mark, so those two must
 * agree on one format. ReadMark checks only the form of a mark, not whether its digest or inode
 * fits a real file. For permissions, entries() flattens a file's access list with the mask
 * applied, and MayWrite and WrittenByWriters decide from that through may_write. ShareAccessList
 * goes the other way and writes the data file's list onto the journal.
 */
#include "apps/common/unit_mark.h"

#include <acl/libacl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "apps/common/undo_journal.h"

namespace qx::apps {

namespace {

constexpr char kAttribute[] = "user.qx.undo";
constexpr std::string_view kUnit = "unit ";

// SHA-256 (FIPS 180-4): a digest nobody can make another journal match.
class Sha256 {
 public:
  // May be called repeatedly with pieces of any size. A block is compressed as soon as it is full,
  // so used_ is below 64 between calls and hex() has room for its padding byte.
  void add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      block_[used_++] = c;
      if (used_ == 64) compress();
    }
    length_ += bytes.size();
  }
  // Finishes the digest in place: padding goes through the same block_ and h_, so call it once,
  // after the last add().
  std::string hex() {
    // Taken before padding, because the standard's length field counts message bits only.
    const std::uint64_t bits = length_ * 8;
    block_[used_++] = 0x80;
    // The last 8 bytes of the final block hold the length. A 55-byte tail plus 0x80 fills exactly
    // 56 and still fits; a 56-byte tail gives 57, so this block is zero-filled and compressed and
    // the length goes into a further one.
    if (used_ > 56) {
      while (used_ < 64) block_[used_++] = 0;
      compress();
    }
    while (used_ < 56) block_[used_++] = 0;
    for (int i = 7; i >= 0; --i) block_[used_++] = static_cast<unsigned char>(bits >> (8 * i));
    compress();
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::uint32_t word : h_)
      for (int shift = 28; shift >= 0; shift -= 4) out += kDigits[(word >> shift) & 0xf];
    return out;
  }

 private:
  // `n` must be 1 to 31: a shift by 32 would be undefined for a 32-bit word.
  static std::uint32_t rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void compress() {
    static constexpr std::array<std::uint32_t, 64> k = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i)
      w[i] = (std::uint32_t{block_[4 * i]} << 24) | (std::uint32_t{block_[4 * i + 1]} << 16) |
             (std::uint32_t{block_[4 * i + 2]} << 8) | std::uint32_t{block_[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<std::uint32_t, 8> v = h_;
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
      const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const std::uint32_t t1 = v[7] + s1 + ch + k[i] + w[i];
      const std::uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
      const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      // Moves each working word one place up, the last wrapping to the front. The old v[3] is now
      // v[4] and takes t1, and v[0] is overwritten, so t1, s0 and maj have to be computed before
      // this step.
      std::rotate(v.rbegin(), v.rbegin() + 1, v.rend());
      v[4] += t1;
      v[0] = t1 + s0 + maj;
    }
    for (int i = 0; i < 8; ++i) h_[i] += v[i];
    used_ = 0;
  }

  std::array<std::uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<unsigned char, 64> block_{};
  size_t used_ = 0;
  std::uint64_t length_ = 0;
};

// What the attribute's bytes say.
Marked parse_mark(std::string_view bytes, UnitMark& mark) {
  // Cleared first, so nothing from an earlier read survives. Only a result of Mark vouches for
  // `file` and `digest`; with NoteOnly they may be unset or half parsed, while `journal` holds an
  // absolute path.
  mark = UnitMark{};
  const size_t nul = bytes.find('\0');
  mark.journal = std::string(bytes.substr(0, nul));
  if (mark.journal.empty() || mark.journal[0] != '/') return Marked::None;
  if (nul == std::string_view::npos) return Marked::NoteOnly;
  std::string_view rest = bytes.substr(nul + 1);
  if (rest.substr(0, kUnit.size()) != kUnit) return Marked::NoteOnly;
  rest.remove_prefix(kUnit.size());
  const size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return Marked::NoteOnly;
  // The number must fill everything up to the blank: "unit 42 " followed by 64 lower-case hex
  // digits gives file 42, whereas "unit 42x " stops at the x and is a NoteOnly. An empty or
  // overflowing number fails through `ec`.
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + blank, mark.file);
  mark.digest = std::string(rest.substr(blank + 1));
  if (ec != std::errc() || end != rest.data() + blank || mark.digest.size() != 64 ||
      mark.digest.find_first_not_of("0123456789abcdef") != std::string::npos)
    return Marked::NoteOnly;
  return Marked::Mark;
}

// Whether `uid` is in group `gid`, by the system's user and group lists (this user's own groups
// as the process holds them).
bool member_of(uid_t uid, gid_t gid) {
  // For the process's own user a hit here is enough; a miss still goes on to the user and group
  // lists below, so a group found in either place counts.
  if (uid == ::geteuid()) {
    if (::getegid() == gid) return true;
    // The first getgroups call, with size 0, only returns how many groups there are; a failure
    // becomes an empty list.
    std::vector<gid_t> groups(static_cast<size_t>(std::max(0, ::getgroups(0, nullptr))));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    if (n > 0 && std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n)
      return true;
  }
  std::vector<char> buffer(4096);
  struct passwd entry {
  }, *found = nullptr;
  // The strings in `found` point into `buffer`, which therefore has to live until the last
  // getgrouplist call. A uid with no entry is in no group.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  if (found->pw_gid == gid) return true;
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  // When the list is too small, getgrouplist returns -1 and puts the needed size in `count`. A
  // user in 70 groups fails with 64 slots, then succeeds after the resize to 70.
  if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(std::max(count, 0)));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) return false;
  }
  return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

// One entry of a file's access list: whom it names and whether it lets them write, the mask
// applied where the system applies it.
struct Entry {
  acl_tag_t tag;
  id_t id;  // the user or group named (the owner's and the file's group for theirs)
  bool writes;
};

// The access list of the file through `fd`, as the system holds it; its mode where the file
// system keeps none.
std::vector<Entry> entries(int fd, const struct stat& st) {
  std::vector<Entry> out;
  acl_t acl = ::acl_get_fd(fd);
  if (!acl) {
    out.push_back({ACL_USER_OBJ, st.st_uid, (st.st_mode & S_IWUSR) != 0});
    out.push_back({ACL_GROUP_OBJ, st.st_gid, (st.st_mode & S_IWGRP) != 0});
    out.push_back({ACL_OTHER, 0, (st.st_mode & S_IWOTH) != 0});
    return out;
  }
  // Stays true when the list has no mask entry, so nothing is then limited.
  bool mask_writes = true;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t perms;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &perms) != 0) continue;
    const bool writes = ::acl_get_perm(perms, ACL_WRITE) == 1;
    id_t id = 0;
    if (tag == ACL_USER || tag == ACL_GROUP) {
      void* q = ::acl_get_qualifier(entry);
      if (!q) continue;
      id = tag == ACL_USER ? *static_cast<uid_t*>(q) : *static_cast<gid_t*>(q);
      ::acl_free(q);
    } else if (tag == ACL_USER_OBJ) {
      id = st.st_uid;
    } else if (tag == ACL_GROUP_OBJ) {
      id = st.st_gid;
    }
    if (tag == ACL_MASK)
      mask_writes = writes;
    else
      out.push_back({tag, id, writes});
  }
  ::acl_free(acl);
  // Done after the loop because the mask may come later in the list than the entries it limits.
  // The owner's entry and the others' entry are not subject to it.
  for (Entry& e : out)
    if (e.tag == ACL_USER || e.tag == ACL_GROUP || e.tag == ACL_GROUP_OBJ)
      e.writes = e.writes && mask_writes;
  return out;
}

bool others_write(const std::vector<Entry>& list) {
  return std::any_of(list.begin(), list.end(),
                     [](const Entry& e) { return e.tag == ACL_OTHER && e.writes; });
}

// Whether `uid` may write a file of `owner` with this access list: the owner by his own entry, a
// user named by his, else a group of his by theirs (any of them), else as the others.
bool may_write(uid_t uid, uid_t owner, const std::vector<Entry>& list) {
  // `owner` and `list` must come from the same file: the owner's entry is looked up by that id.
  if (uid == 0) return true;
  const auto entry = [&](acl_tag_t tag, id_t id) {
    return std::find_if(list.begin(), list.end(),
                        [&](const Entry& e) { return e.tag == tag && e.id == id; });
  };
  if (uid == owner) {
    const auto own = entry(ACL_USER_OBJ, owner);
    return own != list.end() && own->writes;
  }
  // A named user's entry is final even when it denies writing; his groups are not asked.
  if (const auto named = entry(ACL_USER, uid); named != list.end()) return named->writes;
  bool in_a_group = false;
  for (const Entry& e : list) {
    if ((e.tag != ACL_GROUP_OBJ && e.tag != ACL_GROUP) || !member_of(uid, e.id)) continue;
    if (e.writes) return true;
    // Membership in a group without write permission shuts out the others' entry too. With mode
    // 0602, a member of the file's group gets false and a stranger gets true.
    in_a_group = true;
  }
  return !in_a_group && others_write(list);
}

}  // namespace

std::string JournalDigest(std::string_view journal) {
  Sha256 sha;
  sha.add(journal);
  return sha.hex();
}

std::string MarkBytes(const UnitMark& mark) {
  std::string bytes = mark.journal;
  // Appended as a character, since a string literal would end at the NUL and add nothing.
  bytes += '\0';
  bytes += kUnit;
  bytes += std::to_string(mark.file) + " " + mark.digest;
  return bytes;
}

Marked ReadMark(int fd, UnitMark& mark) {
  // Room for a path of 4096 bytes plus the rest of a mark, which takes at most 91: the NUL, "unit
  // ", 20 digits, a blank and 64 hex digits. A longer value fails with ERANGE and counts as no
  // mark.
  char bytes[4096 + 128];
  const ssize_t n = file_calls().fgetxattr(fd, kAttribute, bytes, sizeof bytes);
  if (n < 0) {
    mark = UnitMark{};
    return errno == ENODATA || errno == ERANGE ? Marked::None : Marked::Unsupported;
  }
  return parse_mark(std::string_view(bytes, static_cast<size_t>(n)), mark);
}

bool SetMark(int fd, const UnitMark& mark) {
  const std::string bytes = MarkBytes(mark);
  // Flags of 0 create the attribute or replace one already there.
  return file_calls().fsetxattr(fd, kAttribute, bytes.data(), bytes.size(), 0) == 0;
}

bool ClearMark(int fd) {
  // An attribute that is already absent counts as success, so clearing twice is harmless.
  return file_calls().fremovexattr(fd, kAttribute) == 0 || errno == ENODATA;
}

bool MayWrite(uid_t uid, int data_fd, const struct stat& data) {
  // `data` must be the status of the file behind `data_fd`, as it supplies the ids for the owner's
  // and group's entries.
  return may_write(uid, data.st_uid, entries(data_fd, data));
}

bool WrittenByWriters(int journal_fd, const struct stat& journal, int data_fd,
                      const struct stat& data) {
  const std::vector<Entry> file = entries(data_fd, data);
  // The journal's owner is tested whatever his own entry says, since an owner can change the
  // permissions. This is also why his entry simply passes in the loop below.
  if (!may_write(journal.st_uid, data.st_uid, file)) return false;
  if (others_write(file)) return true;
  // A group that may write the journal may write the file only when the file lets it.
  const auto group_writes = [&](gid_t gid) {
    return std::any_of(file.begin(), file.end(), [&](const Entry& e) {
      return (e.tag == ACL_GROUP_OBJ || e.tag == ACL_GROUP) && e.id == gid && e.writes;
    });
  };
  // One writing entry that the file does not match is enough to refuse. If group 50 has write on
  // the journal (0660) but only read on the file (0640), group_writes(50) is false and so is the
  // result. Others with write on the journal fail as well, because by now the file is known to be
  // closed to others.
  for (const Entry& e : entries(journal_fd, journal)) {
    if (!e.writes) continue;
    const bool writer = e.tag == ACL_USER_OBJ ? true
                        : e.tag == ACL_USER   ? may_write(e.id, data.st_uid, file)
                        : e.tag == ACL_OTHER  ? false
                                              : group_writes(e.id);
    if (!writer) return false;
  }
  return true;
}

namespace {

// The permissions of the entry of `tag` in `acl` (the first one), or none.
acl_permset_t perms_of(acl_t acl, acl_tag_t tag) {
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t t;
    acl_permset_t perms;
    if (::acl_get_tag_type(entry, &t) == 0 && t == tag && ::acl_get_permset(entry, &perms) == 0)
      return perms;
  }
  return nullptr;
}

// Adds to `acl` an entry naming `id` (of `tag`) with the permissions of its entry of `like`.
void add_named(acl_t* acl, acl_tag_t tag, id_t id, acl_tag_t like) {
  // The list is passed by address because acl_create_entry may move its storage and update the
  // handle. Without an entry of `like` nothing is added.
  const acl_permset_t perms = perms_of(*acl, like);
  acl_entry_t entry;
  if (!perms || ::acl_create_entry(acl, &entry) != 0) return;
  ::acl_set_tag_type(entry, tag);
  ::acl_set_qualifier(entry, &id);
  ::acl_set_permset(entry, perms);
}

}  // namespace

void ShareAccessList(int journal_fd, int data_fd, const struct stat& data) {
  struct stat journal {};
  // A file with nothing beyond its mode, or a failed query, leaves the journal's permissions as
  // they are.
  if (::acl_extended_fd(data_fd) != 1 || ::fstat(journal_fd, &journal) != 0) return;
  acl_t acl = ::acl_get_fd(data_fd);
  if (!acl) return;
  // The owner's entry carries no id, so on the journal it would mean the journal's owner. If the
  // file belongs to 1000 and the journal to 1001, user 1000 gets a named entry with the same
  // permissions.
  if (journal.st_uid != data.st_uid) add_named(&acl, ACL_USER, data.st_uid, ACL_USER_OBJ);
  // Order matters: the file's group must be copied into a named entry before the group entry is
  // overwritten with the others' permissions. For a file of group 50 and a journal of group 60,
  // group 50 keeps its rights by name and group 60 gets what others have.
  if (journal.st_gid != data.st_gid) {
    add_named(&acl, ACL_GROUP, data.st_gid, ACL_GROUP_OBJ);
    // The journal's own group reaches it as the others reach the file.
    if (const acl_permset_t others = perms_of(acl, ACL_OTHER)) {
      acl_entry_t entry;
      for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
           which = ACL_NEXT_ENTRY) {
        acl_tag_t t;
        if (::acl_get_tag_type(entry, &t) == 0 && t == ACL_GROUP_OBJ)
          ::acl_set_permset(entry, others);
      }
    }
  }
  // A list with named entries is valid only with a mask, which is computed here as the union of
  // the named entries and the group entry. It therefore has to follow all the changes above.
  if (::acl_calc_mask(&acl) == 0) ::acl_set_fd(journal_fd, acl);
  ::acl_free(acl);
}

}  // namespace qx::apps
