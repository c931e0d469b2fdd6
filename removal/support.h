// The removal program's small routines that keep a meaning on this host: path texts, the write
// test, the platform tests, the mouse-pointer counter, the progress window's place and the
// percent rule of its bar. Paths here are host paths: "/" is the separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace qx::removal {

using text::ustring;
using text::ustring_view;

// The Windows folder stand-in with its trailing "/"; "" when it cannot be had. The System folder
// has no counterpart of its own and is the same folder.
ustring WindowsFolder();
ustring SystemFolder();

// The text up to its first NUL (the whole text when it has none).
ustring CutAtNul(ustring_view s);

// The text ends in "/" afterwards; trailing blanks before an already present "/" stay.
void EnsureTrailingBackslash(ustring& s);
void EnsureTrailingBackslash(std::string& s);

// 1-based position of `find` in `s` from `start`, 0 when absent; compare mode 0 is exact,
// anything else compares both in upper case.
long InStrNoCase(long start, ustring_view s, ustring_view find, int compare = 1);

// True when the path names a regular file that can be opened for reading (a trailing "/" dropped).
bool PathExists(const std::string& path);

// True when a file can be made in the folder: a file of a unique name, made only by this test and
// deleted again, so nothing is left and nothing that was there is touched.
bool IsFolderWritable(const std::string& folder);

// The platform tests over the setup toolkit's answer (the stand-in answers 2). There is no new
// shell of the NT kind here, so `IsNtWithShell` is always false.
bool IsWin95();
bool IsPlatformNt();
bool IsNtWithShell();

inline constexpr int kPointerDefault = 0, kPointerHourglass = 11;

// `SetPointer`: callers that want the hourglass are counted; the answer is the screen's pointer.
class PointerCounter {
 public:
  int SetPointer(int code);
  int count() const { return count_; }

 private:
  std::int16_t count_ = 0;
  int pointer_ = kPointerDefault;
};

// `CenterProgressForm`: where the progress window goes (twips): centred across, a little above
// the middle.
struct FormPlace {
  long top = 0;
  long left = 0;
};
FormPlace CenterProgressForm(long screen_width, long screen_height, long form_width,
                             long form_height);

// `DrawProgress`'s rules as data: the percent shown (0 to 100), its text ("37%"), and the share of
// the box's width the bar covers (0: the empty state; a sliver near 0; never above 1).
int ProgressPercent(float fraction);
ustring ProgressText(float fraction);
float ProgressBarFraction(float fraction);

}  // namespace qx::removal
