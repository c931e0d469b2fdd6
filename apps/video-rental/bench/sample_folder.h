// The sample customers and videos, laid out in a folder of their own for one benchmark run.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "apps/video-rental/data_files.h"

namespace qx::video_rental::bench {

struct SampleFolder {
  explicit SampleFolder(const std::string& prefix)
      : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
    WriteSampleData(path);
  }
  ~SampleFolder() { std::filesystem::remove_all(path); }
  SampleFolder(const SampleFolder&) = delete;
  SampleFolder& operator=(const SampleFolder&) = delete;
  const std::filesystem::path path;
};

}  // namespace qx::video_rental::bench
