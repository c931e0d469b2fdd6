#include "platform/qt/print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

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
  p.drawPixmap(QRectF(0, 0, size.width() * scale, size.height() * scale), shot,
               QRectF(shot.rect()));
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

PrintResult save_picture(const QPixmap& shot, const QString& title, const std::string& folder,
                         const QDateTime& when) {
  // Opened here by its bytes: Qt would name a folder "d\xFF" as "d\xEF\xBF\xBD".
  const std::string stem = (folder.empty() || folder.back() == '/' ? folder : folder + "/") +
                           "hardcopy-" +
                           when.toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
  std::string path = stem + ".pdf";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  for (int n = 2; fd < 0 && errno == EEXIST; ++n) {
    path = stem + "-" + std::to_string(n) + ".pdf";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  const ustring shown = text::from_host(path);
  if (fd < 0) return {u"ファイル " + shown + u" に書き込めません。", {}};
  QFile file;
  bool drawn = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
  if (!drawn) ::close(fd);
  if (drawn) {
    QPdfWriter pdf(&file);
    pdf.setTitle(title);
    pdf.setCreator(title);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    drawn = draw(pdf, shot);
  }  // the writer ends the document here
  file.close();
  struct stat st {};
  if (!drawn || ::stat(path.c_str(), &st) != 0 || st.st_size == 0) {
    ::unlink(path.c_str());
    return {u"ファイル " + shown + u" に書き込めません。", {}};
  }
  return {{}, shown};
}

}  // namespace qx::qt
