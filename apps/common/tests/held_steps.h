// A fill's steps outside its passes over the records, each held once begun until the windows next
// repaint: a step that kept the windows from their events would wait for a repaint that never
// comes while it runs.
#pragma once

#include "apps/common/picklist.h"
#include "platform/testing/driver.h"

namespace qx::apps::test {

class StepsHeldUntilARepaint {
 public:
  explicit StepsHeldUntilARepaint(qx::testing::Driver& driver) : driver_(driver) {
    FillPauses::HoldSteps();
    driver_.on_keep_drawn([this] {
      if (FillPauses::StepsHeld() == 0) return;
      ++repaints;
      FillPauses::ReleaseSteps();
    });
  }
  ~StepsHeldUntilARepaint() {
    driver_.on_keep_drawn({});
    FillPauses::EndHold();
  }
  StepsHeldUntilARepaint(const StepsHeldUntilARepaint&) = delete;
  StepsHeldUntilARepaint& operator=(const StepsHeldUntilARepaint&) = delete;

  // Repaints that came while a step waited.
  int repaints = 0;

 private:
  qx::testing::Driver& driver_;
};

}  // namespace qx::apps::test
