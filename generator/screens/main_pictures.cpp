/*
 * Turns the XPM arrays included below back into XPM source texts and files them in the picture
 * store under names built from the button's control name. AddPictures forms each key with the same
 * name functions the header offers to callers, so a lookup by button name and state meets the key
 * it was stored under.
 */
#include "generator/screens/main_pictures.h"

#include <iterator>
#include <string>

namespace qx::tool_screens {

namespace {

// The XPM files are C arrays of strings; the store wants the text they were written as.
#include "generator/screens/pictures/execute_0.xpm"
#include "generator/screens/pictures/execute_1.xpm"
#include "generator/screens/pictures/execute_2.xpm"
#include "generator/screens/pictures/lamp_0.xpm"
#include "generator/screens/pictures/lamp_1.xpm"
#include "generator/screens/pictures/menurepl_0.xpm"
#include "generator/screens/pictures/menurepl_1.xpm"
#include "generator/screens/pictures/menurepl_2.xpm"
#include "generator/screens/pictures/optform_0.xpm"
#include "generator/screens/pictures/optform_1.xpm"
#include "generator/screens/pictures/optform_2.xpm"
#include "generator/screens/pictures/selectcm_0.xpm"
#include "generator/screens/pictures/selectcm_1.xpm"
#include "generator/screens/pictures/selectcm_2.xpm"
#include "generator/screens/pictures/tobody.xpm"
#include "generator/screens/pictures/toebody.xpm"
#include "generator/screens/pictures/tohead.xpm"
#include "generator/screens/pictures/totail.xpm"

// N comes from the array type, so the row count follows the picture file. Each row is quoted and
// all but the last get a comma. Rows go in unescaped and so must hold no quote or backslash of
// their own.
template <size_t N>
std::string XpmText(const char* (&rows)[N]) {
  std::string text = "/* XPM */\nstatic const char* xpm[] = {\n";
  for (size_t i = 0; i < N; ++i) {
    text += '"';
    text += rows[i];
    text += i + 1 < N ? "\",\n" : "\"\n";
  }
  return text + "};\n";
}

// Raises ASCII a to z only; any other character passes unchanged.
std::u16string Upper(std::u16string_view name) {
  std::u16string s(name);
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

}  // namespace

// CM_SelectCm with state 1 gives QXVB_SELECTCM_1. A name without an underscore is used whole, as
// npos + 1 wraps to 0. The state must be a single digit, since it is added to the character 0.
std::u16string ToolPicture(std::u16string_view button, int state) {
  return u"QXVB_" + Upper(button.substr(button.find(u'_') + 1)) + u"_" +
         std::u16string(1, static_cast<char16_t>(u'0' + state));
}

// Any value but 0 means the error lamp.
std::u16string LampPicture(int lamp) { return lamp == 0 ? u"QXVB_LAMP_0" : u"QXVB_LAMP_1"; }

// CM_ToEBody gives QXVB_TOEBODY; with no state suffix there is one picture to a button.
std::u16string SectionPicture(std::u16string_view button) {
  return u"QXVB_" + Upper(button.substr(button.find(u'_') + 1));
}

void AddPictures(qx::forms::PictureStore& store) {
  const auto tool = [&store](std::u16string_view button, int state, std::string text) {
    store.Add(ToolPicture(button, state), std::move(text));
  };
  tool(u"CM_SelectCm", 0, XpmText(selectcm_0_xpm));
  tool(u"CM_SelectCm", 1, XpmText(selectcm_1_xpm));
  tool(u"CM_SelectCm", 2, XpmText(selectcm_2_xpm));
  tool(u"CM_MenuRepl", 0, XpmText(menurepl_0_xpm));
  tool(u"CM_MenuRepl", 1, XpmText(menurepl_1_xpm));
  tool(u"CM_MenuRepl", 2, XpmText(menurepl_2_xpm));
  tool(u"CM_Execute", 0, XpmText(execute_0_xpm));
  tool(u"CM_Execute", 1, XpmText(execute_1_xpm));
  tool(u"CM_Execute", 2, XpmText(execute_2_xpm));
  tool(u"CM_OptForm", 0, XpmText(optform_0_xpm));
  tool(u"CM_OptForm", 1, XpmText(optform_1_xpm));
  tool(u"CM_OptForm", 2, XpmText(optform_2_xpm));
  store.Add(LampPicture(0), XpmText(lamp_0_xpm));
  store.Add(LampPicture(1), XpmText(lamp_1_xpm));
  store.Add(SectionPicture(u"CM_ToHead"), XpmText(tohead_xpm));
  store.Add(SectionPicture(u"CM_ToBody"), XpmText(tobody_xpm));
  store.Add(SectionPicture(u"CM_ToEBody"), XpmText(toebody_xpm));
  store.Add(SectionPicture(u"CM_ToTail"), XpmText(totail_xpm));
}

}  // namespace qx::tool_screens
