// kobix_sample_data FOLDER: lays the sample customer, video and slip files out in FOLDER,
// leaving files that are there already as they are.
#include <iostream>

#include "apps/video-rental/data_files.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kobix_sample_data FOLDER\n";
    return 2;
  }
  const auto problems = qx::video_rental::WriteSampleData(argv[1]);
  for (const auto& p : problems) std::cerr << qx::text::to_utf8(qx::text::escaped(p)) << '\n';
  return problems.empty() ? 0 : 1;
}
