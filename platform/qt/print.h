// Inside of the front end: the hard copy of a form's window, on paper or in a PDF file.
#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QString>
#include <string>

#include "platform/forms/forms.h"

namespace qx::qt {

// The picture on the default printer: at its size on the screen (96 dpi), shrunk when the page
// is smaller, on a page turned as the picture is.
forms::PrintResult print_picture(const QPixmap& shot, const QString& title);

// The picture as the PDF file hardcopy-YYYYMMDD-HHMMSS.pdf (the time `when`) in `folder`, laid
// out as on paper on an A4 page. A file of that name already there is kept: the new one takes
// "-2", "-3" ... before ".pdf". The result names the file, or says why it could not be written.
// `folder` is the host's bytes, so the file lands in the program's folder whatever its name.
forms::PrintResult save_picture(const QPixmap& shot, const QString& title,
                                const std::string& folder, const QDateTime& when);

}  // namespace qx::qt
