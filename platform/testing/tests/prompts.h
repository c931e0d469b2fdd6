// The texts of the message boxes a driven program showed, for tests of any layer.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/text/text.h"

namespace qx::testing {

// The prompts of the boxes shown so far, in order, in UTF-8.
inline std::vector<std::string> Prompts(const Driver& d) {
  std::vector<std::string> out;
  for (const auto& b : d.boxes()) out.push_back(text::to_utf8(b.box.prompt));
  return out;
}

// A key pressed, the answers of the boxes it brings queued first.
inline void PressAnswering(Driver& d, int key, const std::vector<int>& answers, int mask = 0) {
  for (int a : answers) d.answer_box(a);
  d.key(key, mask);
}

}  // namespace qx::testing
