/*
 * Translates between the form library's values and Qt's: lengths, colours, fonts, pictures,
 * shortcuts, dialog texts and file paths go out to Qt, while key events and chosen paths come
 * back. For a key event, shift_state and key_code give the mask and the key's code, and typed_char
 * takes both to find the character. Fonts and pictures are kept in static maps that have no lock,
 * so these functions belong on the GUI thread, with the application object already made.
 */
#include "platform/qt/convert.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <dirent.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <tuple>

namespace qx::qt {

using namespace forms;

// Rounds to the nearest pixel, so px(twips(n)) gives n again, while a length that is not a whole
// number of pixels does not survive the way to pixels and back.
int px(int twips) { return static_cast<int>(std::lround(twips / double(kTwipsPerPixel))); }
int twips(int pixels) { return pixels * kTwipsPerPixel; }

namespace {

// The system colours (COLOR_SCROLLBAR = 0 ... COLOR_INFOBK = 24) as the roles of Qt's palette that
// play the same part.
QColor system_color(int index) {
  // Read at each call, so a change of the desktop's palette takes effect at the next paint.
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case 0: return pal.color(QPalette::Midlight);  // scroll bar
    case 1:
    case 12: return pal.color(QPalette::Dark);  // desktop, app workspace
    case 2:
    case 13: return pal.color(QPalette::Highlight);  // active caption, highlight
    case 3: return pal.color(QPalette::Mid);         // inactive caption
    case 5: return pal.color(QPalette::Base);        // window
    case 6:
    case 21: return pal.color(QPalette::Shadow);     // frame, 3D dark shadow
    case 7: return pal.color(QPalette::WindowText);  // menu text
    case 8: return pal.color(QPalette::Text);        // window text
    case 9:
    case 14: return pal.color(QPalette::HighlightedText);           // caption text
    case 15: return pal.color(QPalette::Button);                    // button face
    case 16: return pal.color(QPalette::Dark);                      // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return pal.color(QPalette::ButtonText);                // button text
    case 19: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case 20: return pal.color(QPalette::Light);        // button highlight
    case 22: return pal.color(QPalette::Midlight);     // 3D light
    case 23: return pal.color(QPalette::ToolTipText);  // info text
    case 24: return pal.color(QPalette::ToolTipBase);  // info background
    default: return pal.color(QPalette::Window);       // menu, borders, others
  }
}

}  // namespace

// A top byte of 0x80 marks a system colour with its index in the low byte: 0x8000000F is index 15,
// the button face. Otherwise red is the lowest byte, then green, then blue, so 0x000080FF is red
// 255, green 128, blue 0.
QColor color(Color c) {
  // Cuts to 32 bits first, since a negative value widened to a 64-bit long would carry ones above
  // the bits tested here.
  const auto v = static_cast<unsigned long>(c) & 0xFFFFFFFFul;
  if ((v & 0xFF000000ul) == 0x80000000ul) return system_color(static_cast<int>(v & 0xFFu));
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

namespace {

QStringList families_for(const QString& name) {
  // Windows face names, in their full-width and Latin spellings, beside the font used in their
  // place. A fixed-pitch face must map to a fixed-pitch one, or text lined up in columns shifts.
  static const struct {
    const char16_t* windows;
    const char* here;
  } map[] = {
      {u"ＭＳ ゴシック", "IPAGothic"},
      {u"MS Gothic", "IPAGothic"},
      {u"ＭＳ Ｐゴシック", "IPAPGothic"},
      {u"MS PGothic", "IPAPGothic"},
      {u"MS UI Gothic", "IPAPGothic"},
      {u"ＭＳ 明朝", "IPAMincho"},
      {u"MS Mincho", "IPAMincho"},
      {u"ＭＳ Ｐ明朝", "IPAPMincho"},
      {u"MS PMincho", "IPAPMincho"},
      // The Japanese system font is fixed pitch: full-width forms ("１９９４", "．") take two
      // cells.
      {u"System", "IPAGothic"},
  };
  for (const auto& m : map)
    if (name.compare(QString::fromUtf16(m.windows), Qt::CaseInsensitive) == 0)
      return {QString::fromLatin1(m.here), QStringLiteral("IPAGothic")};
  // The Western faces: a plain sans; Japanese text falls back to IPA.
  static const QStringList plain = {QStringLiteral("DejaVu Sans"), QStringLiteral("IPAPGothic"),
                                    QStringLiteral("IPAGothic")};
  if (name.isEmpty() || name.compare(u"MS Sans Serif", Qt::CaseInsensitive) == 0) return plain;
  // The named face goes first and is used if it is installed; Qt turns to the others for a missing
  // face or glyph.
  return QStringList{name} + plain;
}

}  // namespace

QFont font(const Font& f) {
  // Each paint asks again for the few fonts a program uses: a font made once keeps Qt's resolved
  // face and metrics with it (QFont is shared, so the copy handed out is cheap).
  using Key = std::tuple<ustring, double, bool, bool, bool>;
  static std::map<Key, QFont> made;
  // The key must hold each field read below. A new attribute left out of it would give two
  // different fonts the same cached one.
  Key key{f.name, f.size, f.bold, f.italic, f.underline};
  if (auto it = made.find(key); it != made.end()) return it->second;
  QFont q;
  q.setFamilies(families_for(qstr(f.name)));
  // Points to pixels at 96 to the inch, whatever the screen's own density: 9 points give 12
  // pixels. The floor of 1 is there because Qt refuses a pixel size of zero or less.
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * 96.0 / 72.0))));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setStyleHint(QFont::SansSerif);
  return made.emplace(std::move(key), q).first->second;
}

// Returns the font unchanged when the text fits, else a condensed copy. For a text 100 wide in a
// width of 80 it tries a stretch of 80 percent, then 78, and so on, never below 50. Text too long
// even then gets the narrowest font tried, so the caller must still expect an overflow.
QFont fitted(const QFont& f, const QString& text, int width) {
  if (width <= 0 || text.isEmpty()) return f;
  const int full = QFontMetrics(f).horizontalAdvance(text);
  if (full <= width) return f;
  QFont narrow = f;
  // Widths do not shrink in exact proportion (hinting, rounding): step down until the line fits.
  for (int stretch = std::max(50, 100 * width / full); stretch >= 50; stretch -= 2) {
    narrow.setStretch(stretch);
    if (QFontMetrics(narrow).horizontalAdvance(text) <= width) return narrow;
  }
  return narrow;
}

QFont ui_font() {
  QFont q;
  q.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
  q.setPixelSize(12);  // 9 points, the Japanese system's menu and dialog size
  return q;
}

namespace {

// A picture file read by its bytes: Qt would open a name of other bytes than UTF-8 as another.
// A front end's resource (":/...") is Qt's own.
void load_file(QImage& image, const std::string& path) {
  if (path.starts_with(":/")) {
    image.load(QString::fromStdString(path));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  // An unreadable file leaves the image null, which is how callers see the failure.
  if (!in) return;
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
}

}  // namespace

// Looks first by store entry, then by source, and decodes only when both miss. A name the store
// does not hold, or a call without a store, is tried as a built-in resource and then as a file.
// The result is null if nothing could be loaded.
QImage picture(const PictureStore* store, ustring_view name) {
  if (name.empty()) return {};
  // A stored picture by its entry and the store's version, so that a paint finds it without
  // copying its bytes; after any change of the store it is looked up again by its bytes below.
  static std::map<std::pair<unsigned, const PictureStore::Entry*>, QImage> by_entry;
  const PictureStore::Entry* e = store ? store->Find(name) : nullptr;
  if (e) {
    // The version is part of the key because an entry's address can stay the same while its
    // contents change.
    if (auto it = by_entry.find({store->version(), e}); it != by_entry.end()) return it->second;
    // Entries of earlier versions can never match again, so emptying the map at 256 is what gets
    // rid of them.
    if (by_entry.size() >= 256) by_entry.clear();
  }
  // Decoded images by their source, so that drawing a picture again decodes nothing; a picture
  // the program replaces under the same name comes from other bytes and is decoded afresh.
  static std::map<std::string, QImage> decoded;
  // The prefix keeps a path, raw bytes and a plain name with the same characters apart, and
  // selects the way of loading below.
  std::string source;
  if (e)
    source = e->data.empty() ? "file:" + e->path : "data:" + e->data;
  else
    source = "name:" + text::to_utf8(name);
  if (auto it = decoded.find(source); it != decoded.end()) {
    // Links the entry to the image already decoded, so that the next paint stops at the first map.
    if (e) by_entry.emplace(std::pair{store->version(), e}, it->second);
    return it->second;
  }
  QImage image;
  if (source.starts_with("data:")) {
    // Skips the five characters of the prefix. The size is passed along because picture bytes can
    // contain zeros.
    image.loadFromData(reinterpret_cast<const uchar*>(source.data() + 5),
                       static_cast<int>(source.size() - 5));
  } else if (source.starts_with("file:")) {
    load_file(image, source.substr(5));
  } else if (!image.load(QStringLiteral(":/pictures/") + qstr(name))) {
    load_file(image, text::to_host(name));
  }
  if (decoded.size() >= 256) decoded.clear();  // a program swapping many pictures: start over
  // source is moved from here and must not be read afterwards. The image is shared, not copied,
  // between the map and the caller.
  decoded.emplace(std::move(source), image);
  if (e) by_entry.emplace(std::pair{store->version(), e}, image);
  return image;
}

QIcon picture_icon(ustring_view name) {
  const QImage image = picture(nullptr, name);
  return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QString plain_lines(ustring_view s) {
  QString out = qstr(s);
  // Pairs go first; replacing lone returns before them would turn each \r\n into two line breaks.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

int shift_state(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? ShiftMask : 0) | ((m & Qt::ControlModifier) ? CtrlMask : 0) |
         ((m & Qt::AltModifier) ? AltMask : 0);
}

namespace {

// Codes of the punctuation keys, by the character they carry on a US layout, unshifted or shifted.
int punctuation_code(char16_t c) {
  // Shifted signs of the digit row give the digit's key, so '!' yields the code of '1'. The yen
  // sign shares 220 with the backslash, whose place it takes on Japanese keyboards.
  static const struct {
    char16_t plain, shifted;
    int code;
  } keys[] = {{';', ':', 186},  {'=', '+', 187},  {',', '<', 188},  {'-', '_', 189},
              {'.', '>', 190},  {'/', '?', 191},  {'`', '~', 192},  {'[', '{', 219},
              {'\\', '|', 220}, {']', '}', 221},  {'\'', '"', 222}, {'!', '!', '1'},
              {'@', '@', '2'},  {'#', '#', '3'},  {'$', '$', '4'},  {'%', '%', '5'},
              {'^', '^', '6'},  {'&', '&', '7'},  {'*', '*', '8'},  {'(', '(', '9'},
              {')', ')', '0'},  {0xA5, 0xA5, 220}};
  for (const auto& k : keys)
    if (c == k.plain || c == k.shifted) return k.code;
  return 0;
}

}  // namespace

// Gives the Windows virtual key code for a Qt key, or 0 when there is none. Letters, digits and
// function keys go by range, named keys by the switch, and the rest by the character they carry.
int key_code(const QKeyEvent& e) {
  const int k = e.key();
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  // Qt has one set of digit keys and marks the keypad by a modifier, while Windows has separate
  // codes: 5 on the keypad becomes 101, 5 on the main row stays 53.
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return keypad ? 96 + (k - Qt::Key_0) : k;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, with Shift in the mask.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Execute: return VK_EXECUTE;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Print: return 44;
    case Qt::Key_Help: return 47;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Henkan: return 28;
    case Qt::Key_Muhenkan: return 29;
    case Qt::Key_Zenkaku_Hankaku:
    case Qt::Key_Kanji: return 25;
    case Qt::Key_Asterisk:
      // Away from the keypad the sign belongs to a punctuation or digit key, so it leaves the
      // switch for the lookup by character.
      if (keypad) return 106;
      break;
    case Qt::Key_Plus:
      if (keypad) return 107;
      break;
    case Qt::Key_Minus:
      if (keypad) return 109;
      break;
    case Qt::Key_Period:
      if (keypad) return 110;
      break;
    case Qt::Key_Slash:
      if (keypad) return 111;
      break;
    default: break;
  }
  const QString t = e.text();
  if (t.size() == 1) return punctuation_code(t.at(0).unicode());
  // For an event without a single character of text, the key value itself serves, as Qt's values
  // below 0x80 are the ASCII characters.
  if (k > 0 && k < 0x80) return punctuation_code(static_cast<char16_t>(k));
  return 0;
}

// Gives the character a key press types, or 0 for none. Alt is tested first, so Alt combinations
// type nothing even with Ctrl held.
char16_t typed_char(const QKeyEvent& e, int key, int shift) {
  if (shift & AltMask) return 0;
  if (shift & CtrlMask) {
    // Ctrl with a letter gives its control code: C is 3, V is 22 and X is 24, the values
    // TextEditor::character acts on.
    if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(key - 'A' + 1);
    switch (key) {
      case 219: return 27;
      case 220: return 28;
      case 221: return 29;
      case VK_RETURN: return 10;
      case VK_BACK: return 127;
      default: return 0;
    }
  }
  // These keys go by code and not by the event's text, so that Enter is 13 on the main keys and
  // the keypad alike.
  switch (key) {
    case VK_RETURN: return 13;
    case VK_BACK: return 8;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case VK_SPACE: return u' ';
    default: break;
  }
  const QString t = e.text();
  // A key with no text, or with several characters at once, types nothing here.
  if (t.size() != 1) return 0;
  const char16_t c = t.at(0).unicode();
  if (c < 0x20 || c == 0x7F) return 0;
  return text::normalize_input(c);
}

// Builds the label shown for a shortcut, with the modifiers in the fixed order Ctrl, Shift, Alt:
// VK_F1 + 4 with Ctrl reads Ctrl+F5. Key 0 means no shortcut and gives an empty text.
QString shortcut_text(Shortcut s) {
  if (s.key == 0) return {};
  QString t;
  if (s.shift & CtrlMask) t += QStringLiteral("Ctrl+");
  if (s.shift & ShiftMask) t += QStringLiteral("Shift+");
  if (s.shift & AltMask) t += QStringLiteral("Alt+");
  if (s.key >= VK_F1 && s.key <= VK_F1 + 23)
    return t + QStringLiteral("F%1").arg(s.key - VK_F1 + 1);
  if ((s.key >= 'A' && s.key <= 'Z') || (s.key >= '0' && s.key <= '9'))
    return t + QChar(static_cast<char16_t>(s.key));
  switch (s.key) {
    case VK_DELETE: return t + QStringLiteral("Del");
    case VK_INSERT: return t + QStringLiteral("Ins");
    case VK_BACK: return t + QStringLiteral("BkSp");
    default: return t + QStringLiteral("#%1").arg(s.key);
  }
}

QString dialog_start(const FileDialogRequest& request) {
  const QString name = qstr(request.file_name);
  // A name that already holds a separator brings its own directory, so InitDir is ignored.
  if (request.InitDir.empty() || name.contains(u'/') || name.contains(u'\\')) return name;
  QString dir = qstr(request.InitDir);
  // Adds the slash only where it is lacking. With an empty file name the result is the directory
  // alone, ending in its separator.
  if (!dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'/';
  return dir + name;
}

QString file_filters(ustring_view filter) {
  QStringList out;
  const QStringList parts = qstr(filter).split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      patterns << t.toLower();
      // Both cases are listed because file names here can differ by case alone. A pattern without
      // letters, such as *.*, is listed once.
      if (t.toUpper() != t.toLower()) patterns << t.toUpper();
    }
    out << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return out.join(QStringLiteral(";;"));
}

// Finds the real bytes of a path in which Qt put U+FFFD for bytes it could not decode. Such a part
// cannot be encoded back, so its directory is read for the entry that decodes to the same text. A
// path without that character is simply encoded.
std::optional<std::string> host_path_of(const QString& path) {
  constexpr QChar kReplaced(0xFFFD);
  if (!path.contains(kReplaced)) return QFile::encodeName(path).toStdString();
  std::string at = path.startsWith(u'/') ? "/" : "";
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    std::string name;
    if (!part.contains(kReplaced)) {
      name = QFile::encodeName(part).toStdString();
    } else {
      // An empty path so far means a relative one, searched from the current directory. The
      // pointer closes the directory on each way out, the early returns included.
      std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(at.empty() ? "." : at.c_str()), ::closedir);
      if (!dir) return std::nullopt;
      int found = 0;
      while (const dirent* e = ::readdir(dir.get())) {
        if (QFile::decodeName(QByteArray(e->d_name)) != part) continue;
        // Copies the bytes, as the next readdir may overwrite the entry.
        name = e->d_name;
        ++found;
      }
      // Two names with different undecodable bytes can look the same once decoded. With no match
      // or several there is no telling which file was meant, so no path is returned.
      if (found != 1) return std::nullopt;
    }
    // Puts no second slash after the root and none before the first part of a relative path.
    if (!at.empty() && at.back() != '/') at += '/';
    at += name;
  }
  return at;
}

// The & marks the next letter as the button's Alt key in Qt. An answer outside the seven known
// ones shows its number.
QString box_button_text(int answer) {
  switch (answer) {
    case vbOK: return QStringLiteral("OK");
    case vbCancel: return QStringLiteral("キャンセル");
    case vbAbort: return QStringLiteral("中止(&A)");
    case vbRetry: return QStringLiteral("再試行(&R)");
    case vbIgnore: return QStringLiteral("無視(&I)");
    case vbYes: return QStringLiteral("はい(&Y)");
    case vbNo: return QStringLiteral("いいえ(&N)");
    default: return QString::number(answer);
  }
}

}  // namespace qx::qt
