// dervalt_sample_data FOLDER: lays the sample code files and change file out in FOLDER, leaving
// files that are there already as they are.
#include <iostream>

#include "apps/personnel/sample_data.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dervalt_sample_data FOLDER\n";
    return 2;
  }
  const auto problems = qx::personnel::WriteSampleData(argv[1]);
  for (const auto& p : problems) std::cerr << qx::text::to_utf8(qx::text::escaped(p)) << '\n';
  return problems.empty() ? 0 : 1;
}
