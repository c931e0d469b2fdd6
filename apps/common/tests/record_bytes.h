// Record files as the tests of the entry programs write and read them byte for byte: records
// given as their text (status first, without CR LF), stored in CP932 with CR LF.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::apps::test {

// Waits until the clock's coarse tick has left that of the file's last change: a list read in that
// tick is read again at its next show (a change in the same tick could leave the times alone), so
// a test that shows a list twice over an unchanged file lets the tick pass first.
inline void PassTickOf(const std::filesystem::path& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
  for (struct timespec now{};
       ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
       (now.tv_sec < st.st_ctim.tv_sec ||
        (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec));) {
  }
}

inline std::u16string u16(std::string_view s) { return qx::text::from_utf8(s); }
inline std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

using Lines = std::vector<std::string>;

// A text padded with blanks to `bytes` CP932 bytes.
inline std::string Pad(const std::string& s, size_t bytes) {
  const size_t have = qx::text::to_cp932(u16(s)).value().size();
  return s + std::string(bytes > have ? bytes - have : 0, ' ');
}

// The bytes of a file of these records.
inline std::string FileBytes(const Lines& records) {
  std::string out;
  for (const auto& r : records) out += qx::text::to_cp932(qx::text::from_utf8(r)).value() + "\r\n";
  return out;
}

// Writes a file of these records, replacing what was there.
inline void WriteRaw(const std::filesystem::path& path, const Lines& records) {
  std::ofstream(path, std::ios::binary) << FileBytes(records);
}

// The file's records of `length` bytes (CR LF included), CP932 decoded, one a line without their
// CR LF. A torn tail is left out.
inline Lines Records(const std::filesystem::path& path, int length) {
  const std::string bytes = qx::testing::ReadBytes(path);
  Lines out;
  const size_t n = static_cast<size_t>(length);
  for (size_t at = 0; at + n <= bytes.size(); at += n)
    out.push_back(u8(qx::text::from_cp932(bytes.substr(at, n - 2))));
  return out;
}

// Active and deleted records of a file of `length`-byte records, each checked to be a whole
// record with its status and CR LF, and CP932 throughout.
inline std::pair<int, int> Census(const std::filesystem::path& path, int length) {
  const std::string bytes = qx::testing::ReadBytes(path);
  const std::string name = path.filename().string();
  const size_t n = static_cast<size_t>(length);
  EXPECT_EQ(bytes.size() % n, 0u) << name;
  int active = 0, deleted = 0;
  for (size_t at = 0; at + n <= bytes.size(); at += n) {
    const std::string rec = bytes.substr(at, n);
    EXPECT_TRUE(rec[0] == '1' || rec[0] == '0') << name << " at " << at;
    EXPECT_EQ(rec.substr(n - 2), "\r\n") << name << " at " << at;
    EXPECT_EQ(qx::text::to_cp932(qx::text::from_cp932(rec)).value_or(""), rec)
        << name << " at " << at;
    (rec[0] == '1' ? active : deleted)++;
  }
  return {active, deleted};
}

}  // namespace qx::apps::test
