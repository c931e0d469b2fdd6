/*
 * Makes a uniquely named folder under the system's temporary directory and removes it when the
 * object goes. The file methods take names relative to that folder.
 */
#include "generator/analysis/testing/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qx::analysis::testing {

TempFolder::TempFolder() {
  // mkdtemp replaces the six X characters in place, so the string must be writable and is kept
  // only afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "qx-analysis-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
  path_ = tmpl;
}

TempFolder::~TempFolder() {
  // The error code overload reports failures without throwing, as a destructor must not throw.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::read(std::string_view name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempFolder::exists(std::string_view name) const {
  std::error_code ec;
  // The link itself is examined, so a link whose target is gone still exists.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ec));
}

}  // namespace qx::analysis::testing
