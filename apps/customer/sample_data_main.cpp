// walnu_sample_data FOLDER: lays the sample customer file out in FOLDER, leaving a file that is
// there already as it is.
#include <iostream>

#include "apps/customer/sample_data.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: walnu_sample_data FOLDER\n";
    return 2;
  }
  const auto problems = qx::customer::WriteSampleData(argv[1]);
  for (const auto& p : problems) std::cerr << qx::text::to_utf8(qx::text::escaped(p)) << '\n';
  return problems.empty() ? 0 : 1;
}
