#include "screen/hardcopy.h"

#include <string>

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

constexpr fm::Color kNoticeBlue = 0xFF0000;  // the prompts' colour: the next prompt clears it

// The file's own name, without its folder (either separator).
std::u16string FileName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int QX_Hardcopy(Screen& s) {
  if (rt::QX_Message(s.pp, u"Hardcopy")) return 0;
  fm::Form& form = *s.form.form;
  // The screen repaints where the question stood before its picture is taken.
  fm::DoEvents();
  form.MousePointer(fm::vbHourglass);
  const fm::PrintResult printed = form.PrintForm();
  form.MousePointer(fm::vbArrow);
  if (!printed.printed()) {
    // The box reads the error being handled; none is once it is answered.
    rt::QX_ErrText = printed.error;
    rt::QX_Message(s.pp, u"HardcopyError");
    rt::QX_ErrText.clear();
    return 0;
  }
  if (!printed.saved_to.empty())
    rt::QX_ShowMsg(s.pp, u"ハードコピーを " + FileName(printed.saved_to) + u" に保存しました。",
                   kNoticeBlue);
  return 0;
}

void OnHardcopyMenu(Screen& s) {
  if (s.pp.Ready) QX_Hardcopy(s);
}

}  // namespace qx::screen
