// The empty rental-slip form in a real (offscreen) window, saved for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include "apps/video-rental/form.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"

namespace qx::video_rental {
namespace {

using namespace qx::forms;
using qx::qt::px;

TEST(QtForm, EmptyFormDrawsItsCaptionsAndHeadings) {
  Session s;
  qx::qt::FrontEnd fe(s);
  fe.clock([] { return std::int64_t{0}; });
  Form& form = BuildForm(s);
  s.call([&] { form.Show(); });
  QCoreApplication::processEvents();
  s.pump();
  fe.refresh();
  QWidget* w = fe.window(form);
  ASSERT_NE(w, nullptr);

  const QImage shot = qx::qt::test::save(w, "kobix-empty");

  const int menu = qx::qt::menu_bar_height(form);
  EXPECT_GT(menu, 0);
  EXPECT_GE(shot.height(), px(5565) + menu);
  EXPECT_GE(shot.width(), px(8910));
  // Captions and headings, each in its colours: glyphs, not empty boxes.
  const struct {
    const char* what;
    int left, top, width, height;
    bool (*wanted)(QColor);
    int more_than;
  } areas[] = {
      {"伝票番号 in dark red on the grey form", 240, 180, 1092, 252, qx::qt::test::dark_red, 60},
      {"the heading 予納金 on navy", 5040, 720, 975, 315, qx::qt::test::navy, 500},
      {"the heading 予納金 in white glyphs", 5040, 720, 975, 315, qx::qt::test::white, 20},
  };
  for (const auto& a : areas)
    EXPECT_GT(qx::qt::test::colour_pixels(shot, form, a.left, a.top, a.width, a.height, a.wanted),
              a.more_than)
        << a.what;
}

}  // namespace
}  // namespace qx::video_rental
