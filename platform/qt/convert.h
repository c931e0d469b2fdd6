// What the front end translates between the toolkit model and Qt: twips and pixels, the stored BGR
// colours, font names, strings, and keys.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>
#include <optional>
#include <string>

#include "platform/forms/forms.h"

class QKeyEvent;

namespace qx::qt {

// Layout is in twips, drawn at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;
int px(int twips);
int twips(int pixels);

// A stored colour (0x00BBGGRR, or a system colour 0x800000xx) as Qt draws it.
QColor color(forms::Color c);

// The Qt font for a model font: "ＭＳ ゴシック" and "System" as IPAGothic, Western faces as a plain
// sans (with a Japanese fall-back), sizes in points at 96 dpi.
QFont font(const forms::Font& f);
// The font of menus and message boxes.
QFont ui_font();
// `f` narrowed (never below half its width) so that one line of `text` fits `width` pixels: the
// forms were laid out for Japanese faces narrower than IPAGothic at the same size, and a caption
// cut at a control's edge cannot be read. Unchanged when the text fits.
QFont fitted(const QFont& f, const QString& text, int width);

// The picture a model property names: one the program carries in its Qt resources under
// ":/pictures/", else the file of that path. Null when there is neither.
QIcon picture_icon(forms::ustring_view name);
// A picture by name: the program's picture store first (null: none), then the Qt resource
// ":/pictures/<name>", then a file of that name. A null image when none of them gives one.
QImage picture(const forms::PictureStore* store, forms::ustring_view name);

// What a window shows: a name's bytes that are no character show as their escapes ("d<FF>",
// text::escaped).
inline QString qstr(forms::ustring_view s) {
  if (text::carries_bytes(s)) {
    const forms::ustring shown = text::escaped(s);
    return QString::fromUtf16(shown.data(), static_cast<qsizetype>(shown.size()));
  }
  return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline forms::ustring ustr(const QString& s) { return s.toStdU16String(); }

// Line breaks of message texts (CR LF, LF or CR) as Qt's "\n".
QString plain_lines(forms::ustring_view s);

// A caption with its access-key marks for Qt's mnemonic drawing, which underlines the character
// after every single "&" (so both access keys of "終了(&F&ｼ)" show).
inline QString mnemonic_text(forms::ustring_view caption) { return qstr(caption); }

// ---- keys ----

// The model's key code (VK_...) for a Qt key (0: none).
int key_code(const QKeyEvent& e);
// ShiftMask / CtrlMask / AltMask of the event's modifiers.
int shift_state(Qt::KeyboardModifiers m);
// The character a key press types (0: none), as the model's KeyPress takes it: control
// characters for Ctrl+letter, Enter, Backspace and Esc; nothing while Alt is held.
char16_t typed_char(const QKeyEvent& e, int key, int shift);
// How a menu shows its entry's shortcut ("Ctrl+I", "F11", "Shift+F2").
QString shortcut_text(forms::Shortcut s);

// A file dialog's filter "Text (*.txt)|*.txt|All|*.*" as Qt's "Text (*.txt) (*.txt *.TXT);;All
// (*.*)": names match without regard to case, since the programs write their file names in any
// case.
QString file_filters(forms::ustring_view filter);

// Where a file dialog opens: the request's file name, in its InitDir when it has one and the
// name carries no folder of its own.
QString dialog_start(const forms::FileDialogRequest& request);

// The host bytes of a path a Qt dialog answered. Qt reads names as UTF-8 with replacement, so a
// name of other bytes ("p\xFF.vbp") comes back with U+FFFD in it, and written back as UTF-8 it
// would name another file ("p\xEF\xBF\xBD.vbp"). Each such part is looked up among its folder's
// entries: the one entry Qt shows that way. None when no entry or several do (then nobody can tell
// which was chosen).
std::optional<std::string> host_path_of(const QString& path);

// The button captions of a Japanese message box (vbOK ... vbNo).
QString box_button_text(int answer);

}  // namespace qx::qt
