// Small POSIX helpers shared by the stand-ins and the tool's file layer.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/text/text.h"

namespace qx::winapi {

// The system's text for an errno value, as the boxes show it.
inline text::ustring system_reason(int err) { return text::from_utf8(std::strerror(err)); }

// Puts `text` where the caller asked for a reason (none: dropped).
inline void set_reason(text::ustring* reason, text::ustring text) {
  if (reason) *reason = std::move(text);
}

// Writes all of `bytes`, again after an interrupted or short write. False on an error (errno).
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace qx::winapi
