/*
 * Answers the removal's questions about paths, the platform and folder access, and turns progress
 * and pointer requests into the values its windows show. The folder helpers share one slash rule,
 * `EnsureSlash`, which `IsFolderWritable` needs before it can append its test name. `ProgressText`
 * prints what `ProgressPercent` computes, while `ProgressBarFraction` applies its own limits to
 * the same fraction. State between calls lives in `PointerCounter` alone.
 */
#include "removal/support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "platform/winapi/system.h"

namespace qx::removal {

ustring WindowsFolder() {
  // Named, never made: the removal changes nothing outside the copy it removes.
  const auto folder = winapi::WindowsFolder(nullptr, false);
  if (!folder) return {};
  ustring s = text::from_host(folder->native());
  EnsureTrailingBackslash(s);
  return s;
}

ustring SystemFolder() { return WindowsFolder(); }

ustring CutAtNul(ustring_view s) {
  const long at = InStrNoCase(1, s, ustring_view(u"\0", 1));
  return at <= 0 ? ustring(s) : ustring(s.substr(0, static_cast<size_t>(at - 1)));
}

namespace {
template <class S>
void EnsureSlash(S& s) {
  // Blanks at the end are looked past first: "inst/  " stays as it is, "inst  " becomes "inst/",
  // and an empty text becomes "/".
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  if (end > 0 && s[end - 1] == '/') return;
  s.resize(end);
  s.push_back('/');
}
}  // namespace

void EnsureTrailingBackslash(ustring& s) { EnsureSlash(s); }
void EnsureTrailingBackslash(std::string& s) { EnsureSlash(s); }

long InStrNoCase(long start, ustring_view s, ustring_view find, int compare) {
  if (compare == 0) return text::InStr(start, s, find);
  return text::InStr(start, text::UCase(s), text::UCase(find));
}

bool PathExists(const std::string& path) {
  std::string p = path;
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  // Non-blocking so that a FIFO in the file's place cannot hang the test.
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // The type is read from the open descriptor, so the answer is about the very file that was
  // opened.
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

bool IsFolderWritable(const std::string& folder) {
  std::string name = folder;
  EnsureTrailingBackslash(name);
  name += ".gorvina-write-test-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  ::close(fd);
  // mkstemp made this name itself (O_EXCL), so deleting it touches nothing of anyone else.
  ::unlink(name.c_str());
  return true;
}

bool IsWin95() { return winapi::IsWin95(); }
bool IsPlatformNt() { return (winapi::GetWinPlatform() & 1) != 0; }
bool IsNtWithShell() { return false; }

int PointerCounter::SetPointer(int code) {
  // The count stops at the 16-bit maximum and at 0, so surplus calls neither overflow it nor make
  // it negative. Other codes set the pointer and leave the count alone.
  if (code == kPointerHourglass || code == kPointerDefault) {
    if (code == kPointerHourglass) {
      if (count_ < std::numeric_limits<std::int16_t>::max()) ++count_;
    } else if (count_ > 0) {
      --count_;
    }
    pointer_ = count_ > 0 ? kPointerHourglass : kPointerDefault;
  } else {
    pointer_ = code;
  }
  return pointer_;
}

FormPlace CenterProgressForm(long screen_width, long screen_height, long form_width,
                             long form_height) {
  // With a height of 11520 and a form of 3000, 9792 is usable and the top is 4896 - 1500 = 3396;
  // the true middle would give 4260.
  const long usable = static_cast<long>(std::nearbyint(screen_height * 0.85));
  return {usable / 2 - form_height / 2, screen_width / 2 - form_width / 2};
}

int ProgressPercent(float fraction) {
  const float scaled = 100.0f * fraction;
  const double p = std::floor(static_cast<double>(scaled) + 0.5);
  if (!(p >= 0)) return 0;  // NaN too
  // A fraction of 0 lands here and shows 1, so the empty state's 0 needs a clearly negative
  // fraction such as -1.
  if (p <= 1) return 1;
  if (p >= 100) return 100;
  return static_cast<int>(p);
}

ustring ProgressText(float fraction) {
  return text::from_utf8(std::to_string(ProgressPercent(fraction))) + u"%";
}

float ProgressBarFraction(float fraction) {
  if (fraction < -0.0051f)
    fraction = 0;
  else if (fraction < 0.0051f)
    fraction = 0.0051f;
  if (fraction <= 0) return 0;
  return fraction > 1 ? 1.0f : fraction;
}

}  // namespace qx::removal
