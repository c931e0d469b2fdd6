// The empty rental-slip form in a real (offscreen) window, saved for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "apps/video-rental/form.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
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

  QDir().mkpath(QStringLiteral(QX_ARTEFACTS_DIR));
  const QImage shot = w->grab().toImage();
  shot.save(QStringLiteral(QX_ARTEFACTS_DIR "/kobix-empty.png"));

  const int menu = qx::qt::menu_bar_height(form);
  EXPECT_GT(menu, 0);
  EXPECT_GE(shot.height(), px(5565) + menu);
  EXPECT_GE(shot.width(), px(8910));
  auto count = [&](int left, int top, int width, int height, auto&& wanted) {
    int n = 0;
    for (int x = px(left); x < px(left + width); ++x)
      for (int y = px(top) + menu; y < px(top + height) + menu; ++y) n += wanted(shot.pixelColor(x, y));
    return n;
  };
  // "伝票番号" in dark red glyphs on the grey form.
  EXPECT_GT(count(240, 180, 1092, 252, [](QColor c) { return c.red() > 100 && c.green() < 60; }), 60);
  // The column heading "予納金": navy with white glyphs.
  EXPECT_GT(count(5040, 720, 975, 315, [](QColor c) { return c.blue() > 100 && c.red() < 40; }), 500);
  EXPECT_GT(count(5040, 720, 975, 315, [](QColor c) { return c.red() > 200 && c.blue() > 200; }), 20);
}

}  // namespace
}  // namespace qx::video_rental
