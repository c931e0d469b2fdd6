// Benchmarks only: a key search as a whole process, the way a user would run one from a shell.
// Prints 1 and exits 0 when an active record has the key, else prints 0 and exits 1 (as grep -c).
// A sixth argument "i" compares the key without letter case, as the files keyed so do.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/common/record_file.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
  const bool ignore_case = argc == 7 && std::strcmp(argv[6], "i") == 0;
  if (argc != 6 && !ignore_case) {
    std::fprintf(stderr, "usage: %s FILE RECORD-LENGTH KEY-OFFSET KEY-WIDTH KEY [i]\n", argv[0]);
    return 2;
  }
  const qx::apps::RecordLayout layout{std::atoi(argv[2]),
                                      {std::atoi(argv[3]), std::atoi(argv[4]), ignore_case}};
  qx::apps::MasterFile file(layout);
  // An index is of no use to one search: its read would cost as much again.
  file.KeepsNoIndex();
  if (file.OpenFile(qx::text::from_utf8(argv[1])) != qx::apps::rfDone) return 2;
  const bool found = file.FindKey(qx::text::from_utf8(argv[5])) == qx::apps::rfDone;
  std::printf("%d\n", found ? 1 : 0);
  std::fflush(stdout);
  std::_Exit(found ? 0 : 1);
}
