#include "platform/qt/print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>

#include "platform/qt/convert.h"

namespace qx::qt {

using namespace forms;

namespace {

// Draws the picture on the device's first page; false when the device would not open.
bool draw(QPagedPaintDevice& device, const QPixmap& shot) {
  const QSizeF size = shot.deviceIndependentSize();
  device.setPageOrientation(size.width() > size.height() ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
  QPainter p;
  if (!p.begin(&device)) return false;
  // Screen pixels are 1/96 inch; a form larger than the page is shrunk to fit it.
  const QRect page = p.viewport();
  double scale = device.logicalDpiX() / 96.0;
  if (size.width() > 0 && size.height() > 0)
    scale = std::min({scale, page.width() / size.width(), page.height() / size.height()});
  // Text must stay sharp: no lossy compression of the picture.
  p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::LosslessImageRendering);
  p.drawPixmap(QRectF(0, 0, size.width() * scale, size.height() * scale), shot, QRectF(shot.rect()));
  return p.end();
}

}  // namespace

PrintResult print_picture(const QPixmap& shot, const QString& title) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  if (!printer.isValid() || !draw(printer, shot))
    return {ustr(QStringLiteral("プリンタ %1 に印刷できません。").arg(printer.printerName())), {}};
  return {};
}

PrintResult save_picture(const QPixmap& shot, const QString& title, const QString& folder,
                         const QDateTime& when) {
  const QDir dir(folder);
  const QString stem = QStringLiteral("hardcopy-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString path = dir.filePath(stem + QStringLiteral(".pdf"));
  for (int n = 2; QFileInfo::exists(path); ++n)
    path = dir.filePath(stem + QStringLiteral("-%1.pdf").arg(n));
  bool drawn = false;
  {
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    pdf.setCreator(title);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    drawn = draw(pdf, shot);
  }  // the writer closes the file here
  const QString shown = QDir::toNativeSeparators(path);
  if (!drawn || QFileInfo(path).size() == 0) {
    QFile::remove(path);
    return {ustr(QStringLiteral("ファイル %1 に書き込めません。").arg(shown)), {}};
  }
  return {{}, ustr(shown)};
}

}  // namespace qx::qt
