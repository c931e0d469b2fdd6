#include "screen/reading.h"

#include <string>

#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/typing.h"
#include "screen/derive.h"
#include "screen/detail.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace wa = qx::winapi;

namespace {

constexpr char16_t kFullBlank = u'\u3000';

void ReleaseContext(ScreenBlock& pp) {
  if (pp.ImeContext != 0)
    wa::ImmReleaseContext(static_cast<long>(pp.ImeWindow), static_cast<long>(pp.ImeContext));
  pp.ImeContext = 0;
  pp.ImeWindow = 0;
}

// The reading of the input method's last commit, as the Japanese ANSI bytes it answers. An
// error answer counts as no result.
std::u16string CommittedReading(const ScreenBlock& pp) {
  const long himc = static_cast<long>(pp.ImeContext);
  std::string buf;
  const long n = wa::ImmGetCompositionStringA(himc, wa::GCS_RESULTREADSTR, buf, 0);
  if (n <= 0) return {};
  buf.assign(static_cast<size_t>(n), ' ');
  if (wa::ImmGetCompositionStringA(himc, wa::GCS_RESULTREADSTR, buf, n) < 0) return {};
  return qx::text::from_cp932(buf);
}

// A commit's reading that its Change adds: one that is there and more than the single blank a
// double-byte blank reads as (that blank comes as the character's own piece).
bool Counts(const std::u16string& reading) { return !reading.empty() && reading != u" "; }

}  // namespace

bool IsReadingSource(const Screen& s, int ctl) {
  if (!s.def.reading || s.items.empty()) return false;
  const int i = NameIndex(s, s.def.reading->source);
  if (i < 0 || SectionOf(s, i) != Section::Head) return false;
  const auto at = rt::QX_CtIndex(s.pp, PositionOf(s, i));
  return at && *at == ctl;
}

void ReadingGotFocus(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c) return;
  ReleaseContext(pp);  // a context kept without its leaving
  pp.ImeWindow = c->hwnd();
  pp.ImeContext = wa::ImmGetContext(c->hwnd());
}

void ReadingLostFocus(Screen& s) {
  s.typed_key = 0;
  ReleaseContext(s.pp);
}

void ReadingKeyPress(Screen& s, char16_t key) {
  const bool single = (key >= u' ' && key <= u'~') || key == kFullBlank;
  // The characters of a commit with a reading add nothing of their own: its reading stands for
  // them all, once (Latin converted from kana reads as the kana).
  const bool read_whole = s.ime_typing && Counts(CommittedReading(s.pp));
  s.typed_key = single && !read_whole ? key : 0;
}

void ReadingChange(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  const fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c) return;
  if (pp.Ready && qx::text::Trim(rt::typing::TextOf(*c)).empty()) {
    s.typed_key = 0;
    DeriveReading(s, u"");
    return;
  }
  if (pp.WriteGuard) return;
  const std::u16string reading = CommittedReading(pp);
  if (Counts(reading) && pp.ImeKey) {
    pp.ImeKey = false;
    DeriveReading(s, reading);
  }
}

void ReadingTyped(Screen& s, int ctl) {
  const char16_t key = s.typed_key;
  if (key == 0) return;
  s.typed_key = 0;
  const fm::Control* c = rt::ControlAt(s.pp, ctl);
  if (!c || c->kind() != fm::Kind::TextBox) return;
  // The runtime leaves the caret behind the character it took ("　" may stand as two blanks);
  // one it cut off again (the name was full) is not there.
  const auto* box = static_cast<const fm::TextBox*>(c);
  const std::u16string t = box->Text();
  const int caret = box->SelStart();
  if (caret < 1 || caret > static_cast<int>(t.size())) return;
  const char16_t before = t[static_cast<size_t>(caret - 1)];
  if (before != key && !(key == kFullBlank && before == u' ')) return;
  DeriveReading(s, key == kFullBlank ? u" " : std::u16string(1, key));
}

}  // namespace qx::screen
