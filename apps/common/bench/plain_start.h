// Benchmarks only: the peer of a program's start in its window. A start that reads only the ends of
// its files is weighed against the least any window of its screen costs, made in the same process
// in the same way: a plain Qt window holding a widget of the same kind, place, text and font for
// each of the form's controls, from its making until painted once. A start that reads a whole file
// (a count of its live records) has the peer read the same file whole too. A process such as
// `grep -c` is no fair peer here: its exec and exit weigh more than its work on a cached file, and
// they grow with the machine's load where a window made in a running process does not.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/pairs.h"
#include "apps/common/bench/qt_window.h"
#include "platform/forms/forms.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/view.h"

namespace qx::bench {

// What a screen shows, as its program lays it out: taken once from the program's own form, made
// but never shown, so that the program is gone before the timing starts.
class PlainScreen {
 public:
  explicit PlainScreen(const forms::Form& f) {
    QtApp();
    const int bar = qt::menu_bar_height(f);
    size_ = QSize(qt::px(f.Width()), qt::px(f.Height()) + bar);
    for (const qt::Placed& pl : qt::stacking(f)) {
      const forms::Control& c = *pl.control;
      Widget w{c.kind(), qt::qstr(c.Caption()), pl.rect.translated(0, bar), qt::font(c.font()), {}};
      if (c.kind() == forms::Kind::TextBox)
        w.text = qt::qstr(static_cast<const forms::TextBox&>(c).Text());
      if (c.kind() == forms::Kind::ListBox) {
        const auto& list = static_cast<const forms::ListBox&>(c);
        for (int i = 0; i < list.ListCount(); ++i) w.items << qt::qstr(list.List(i));
      }
      widgets_.push_back(std::move(w));
    }
  }

  // The window made, shown and painted once: its time, nothing when it was not painted. The files
  // in `whole` are read through first, as a start that reads them whole does; with a `record`
  // length their live records are counted too.
  std::optional<Steady::duration> Start(const std::vector<std::string>& whole = {},
                                        int record = 0) const {
    const Steady::time_point t0 = Steady::now();
    for (const std::string& file : whole)
      if (LiveRecords(file, record) < 0) return {};
    QWidget window;
    window.resize(size_);
    for (const Widget& w : widgets_) {
      QWidget* made = Make(w, &window);
      made->setFont(w.font);
      made->setGeometry(w.rect);
    }
    PaintCounter paints(&window);
    window.show();
    QElapsedTimer t;
    t.start();
    while (paints.paints == 0 && t.elapsed() < 5000) QCoreApplication::processEvents();
    if (paints.paints == 0) return {};
    return Steady::now() - t0;
  }

 private:
  struct Widget {
    forms::Kind kind;
    QString text;
    QRect rect;
    QFont font;
    QStringList items;
  };

  static QWidget* Make(const Widget& w, QWidget* parent) {
    switch (w.kind) {
      case forms::Kind::TextBox: return new QLineEdit(w.text, parent);
      case forms::Kind::Label: return new QLabel(w.text, parent);
      case forms::Kind::CommandButton: return new QPushButton(w.text, parent);
      case forms::Kind::CheckBox: return new QCheckBox(w.text, parent);
      case forms::Kind::OptionButton: return new QRadioButton(w.text, parent);
      case forms::Kind::ListBox: {
        auto* l = new QListWidget(parent);
        l->addItems(w.items);
        return l;
      }
      case forms::Kind::ComboBox: return new QComboBox(parent);
      case forms::Kind::VScrollBar: return new QScrollBar(Qt::Vertical, parent);
      case forms::Kind::Frame: return new QGroupBox(w.text, parent);
      default: return new QFrame(parent);
    }
  }

  // The records of `file` (of `record` bytes; none: 0) whose status byte marks them live, the
  // file read whole; -1 when it cannot be read.
  static long LiveRecords(const std::string& file, int record) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return -1;
    std::vector<char> buf(static_cast<size_t>(record > 0 ? record : 64) * 1024);
    long live = 0;
    size_t got = 0;
    while ((got = std::fread(buf.data(), 1, buf.size(), in)) > 0)
      for (size_t at = 0; record > 0 && at < got; at += static_cast<size_t>(record))
        live += buf[at] == '1';
    std::fclose(in);
    return live;
  }

  QSize size_;
  std::vector<Widget> widgets_;
};

}  // namespace qx::bench
