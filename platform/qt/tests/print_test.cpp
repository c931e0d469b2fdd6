// The hard copy of a form in a real (offscreen) window, where no printer exists: a PDF file in
// the program folder.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <filesystem>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <cstring>

#include "platform/qt/convert.h"
#include "platform/qt/demo/demo_form.h"
#include "platform/qt/print.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"

namespace qx::qt {
namespace {

using namespace forms;

// The first picture of a PDF file, as its RGB pixels (a null image when there is none that
// Flate compression keeps whole).
QImage pdf_picture(const QByteArray& pdf) {
  static const QRegularExpression head(
      QStringLiteral("/Subtype /Image\\s*/Width (\\d+)\\s*/Height (\\d+)\\s*/BitsPerComponent 8\\s*"
                     "/ColorSpace /DeviceRGB[^>]*/Filter /FlateDecode\\s*>>\\s*stream\\r?\\n"));
  const auto m = head.match(QString::fromLatin1(pdf));
  if (!m.hasMatch()) return {};
  const int width = m.captured(1).toInt(), height = m.captured(2).toInt();
  const qsizetype start = m.capturedEnd(), end = pdf.indexOf("endstream", start);
  if (end < 0) return {};
  // qUncompress takes the zlib stream after the length it expects, four bytes big-endian.
  const quint32 size = static_cast<quint32>(width) * static_cast<quint32>(height) * 3;
  QByteArray zipped;
  for (int shift = 24; shift >= 0; shift -= 8)
    zipped.append(static_cast<char>((size >> shift) & 0xFF));
  zipped.append(pdf.mid(start, end - start));
  const QByteArray rgb = qUncompress(zipped);
  if (static_cast<quint32>(rgb.size()) != size) return {};
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), rgb.constData() + static_cast<qsizetype>(y) * width * 3,
                static_cast<size_t>(width) * 3);
  return image;
}

// What makes a PDF file one a reader opens and shows the window as drawn: its header, its end
// mark, and the window's picture pixel for pixel.
::testing::AssertionResult shows_window(const QString& path, const QImage& window) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return ::testing::AssertionFailure() << "cannot open " << path.toStdString();
  const QByteArray bytes = file.readAll();
  if (!bytes.startsWith("%PDF-")) return ::testing::AssertionFailure() << "no PDF header";
  if (!bytes.trimmed().endsWith("%%EOF")) return ::testing::AssertionFailure() << "no end mark";
  const QImage picture = pdf_picture(bytes);
  if (picture.isNull()) return ::testing::AssertionFailure() << "no picture kept whole";
  if (picture != window.convertToFormat(QImage::Format_RGB888))
    return ::testing::AssertionFailure()
           << "the picture (" << picture.width() << "x" << picture.height()
           << ") is not the window's (" << window.width() << "x" << window.height() << ")";
  return ::testing::AssertionSuccess();
}

class HardCopyTest : public ::testing::Test {
 protected:
  Session s;
  FrontEnd fe{s};
  demo::DemoForm& d = demo::build(s);
  QTemporaryDir folder;
  QWidget* w = nullptr;

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    fe.default_printer([] { return false; });
    s.app().Path = ustr(folder.path());
    s.call([&] { d.form->Show(); });
    test::settle(s, fe);
    w = fe.window(*d.form);
    ASSERT_NE(w, nullptr);
  }
  PrintResult PrintForm() {
    PrintResult r;
    s.call([&] { r = d.form->PrintForm(); });
    return r;
  }
};

TEST_F(HardCopyTest, WithoutAPrinterTheWindowIsSavedAsAPdfInTheProgramFolder) {
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  const PrintResult r = PrintForm();
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);

  ASSERT_TRUE(r.printed()) << qstr(r.error).toStdString();
  const QFileInfo saved(qstr(r.saved_to));
  EXPECT_EQ(saved.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
  const auto name = QRegularExpression(QStringLiteral("^hardcopy-(\\d{8}-\\d{6})\\.pdf$"))
                        .match(saved.fileName());
  ASSERT_TRUE(name.hasMatch()) << saved.fileName().toStdString();
  const QDateTime when = QDateTime::fromString(name.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
  EXPECT_TRUE(when >= before && when <= after) << name.captured(1).toStdString();
  EXPECT_TRUE(shows_window(saved.filePath(), w->grab().toImage()));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{saved.fileName()});
  // For a person to look at.
  QDir().mkpath(QStringLiteral(QX_ARTEFACTS_DIR));
  QFile::remove(QStringLiteral(QX_ARTEFACTS_DIR "/hardcopy.pdf"));
  QFile::copy(saved.filePath(), QStringLiteral(QX_ARTEFACTS_DIR "/hardcopy.pdf"));
}

TEST_F(HardCopyTest, AFolderThatCannotBeWrittenIsAnErrorAndLeavesNoFile) {
  s.app().Path = ustr(folder.filePath(QStringLiteral("無い")));
  const PrintResult r = PrintForm();
  EXPECT_FALSE(r.printed());
  EXPECT_EQ(r.saved_to, u"");
  EXPECT_TRUE(qstr(r.error).startsWith(QStringLiteral("ファイル "))) << qstr(r.error).toStdString();
  EXPECT_TRUE(qstr(r.error).endsWith(QStringLiteral(" に書き込めません。")))
      << qstr(r.error).toStdString();
  EXPECT_TRUE(
      QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// A program folder named by bytes that are not UTF-8, beside the folder Qt's reading of the name
// would make of it: the copy goes to the program's folder, is shown by the name's escape, and the
// other folder gets nothing.
TEST_F(HardCopyTest, AProgramFolderWhoseNameIsNotUtf8GetsTheCopyAndItsTwinNothing) {
  const std::filesystem::path base(QFile::encodeName(folder.path()).toStdString());
  const std::filesystem::path named = base / "d\xFF", twin = base / "d\xEF\xBF\xBD";
  std::filesystem::create_directory(named);
  std::filesystem::create_directory(twin);
  // Qt's own clean-up cannot name the first folder.
  struct Gone {
    std::filesystem::path p;
    ~Gone() {
      std::error_code ignored;
      std::filesystem::remove_all(p, ignored);
    }
  } gone{named};
  s.app().Path = text::from_host(named.native());
  const PrintResult r = PrintForm();
  ASSERT_TRUE(r.printed()) << qstr(r.error).toStdString();
  EXPECT_TRUE(qstr(r.saved_to).startsWith(folder.path() + QStringLiteral("/d<FF>/hardcopy-")))
      << qstr(r.saved_to).toStdString();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(named), {}), 1);
  EXPECT_TRUE(std::filesystem::is_empty(twin));
}

TEST_F(HardCopyTest, CopiesOfTheSameSecondKeepEachOther) {
  const QDateTime when(QDate(2026, 12, 15), QTime(9, 5, 7));
  const QPixmap shot = w->grab();
  const PrintResult first = save_picture(shot, QStringLiteral("デモ"),
                                         QFile::encodeName(folder.path()).toStdString(), when);
  const PrintResult second = save_picture(shot, QStringLiteral("デモ"),
                                          QFile::encodeName(folder.path()).toStdString(), when);
  EXPECT_EQ(QFileInfo(qstr(first.saved_to)).fileName(),
            QStringLiteral("hardcopy-20261215-090507.pdf"));
  EXPECT_EQ(QFileInfo(qstr(second.saved_to)).fileName(),
            QStringLiteral("hardcopy-20261215-090507-2.pdf"));
  EXPECT_TRUE(shows_window(qstr(first.saved_to), shot.toImage()));
  EXPECT_TRUE(shows_window(qstr(second.saved_to), shot.toImage()));
}

}  // namespace
}  // namespace qx::qt
