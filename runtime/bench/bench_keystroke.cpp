// One keystroke into the video-rental screen: KeyDown, KeyPress with its preparation of the
// control, the control's insertion and the Change that takes the text into the item.
#include <benchmark/benchmark.h>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "runtime/tests/screen_form.h"
#include "runtime/tests/typing_form.h"

namespace {

using namespace qx::runtime;
using namespace qx::runtime::test;

// The video code of the detail lines, the item typed into (only the current item takes part).
constexpr const char16_t* kVideoCode = u"BD_ビデオコード 3101 code 8 - A L N U - - 1 -";
constexpr int kVideoCodeColumn = 1;

void BM_Keystroke(benchmark::State& state) {
  qx::forms::Session session;
  qx::testing::Driver driver(session);
  EntryForm e(driver, VideoRentalLayout());
  TypingForm f(e);
  ScreenBlock& s = e.screen;
  f.DefineColumn(kVideoCodeColumn, kVideoCode);
  session.logging(false);

  const int video_code = s.Body1Ctl + kVideoCodeColumn;  // line 0
  qx::forms::TextBox& box = f.box(video_code);
  driver.click(box);
  for (auto _ : state) {
    state.PauseTiming();
    box.SelStart(0);
    box.SelLength(1);
    state.ResumeTiming();
    driver.type(u"A");
  }
  if (box.Text() != u"A       ") state.SkipWithError("the key did not reach the item");
}
BENCHMARK(BM_Keystroke);

}  // namespace
