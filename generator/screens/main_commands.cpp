#include "generator/screens/main_commands.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "screen/cursor.h"
#include "screen/lines.h"
#include "screen/modes.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;
using text::ustring;

namespace {

// Columns of a body row.
constexpr int kNameColumn = 1;
constexpr int kClassColumn = 10;
// The columns the full name column covers, the last one included.
constexpr int kLastCoveredColumn = 9;

// The six columns the full name column covers, and the display-only length beside them.
constexpr std::u16string_view kCoveredItems[] = {u"InOutM",  u"TypeNm", u"Length1",
                                                 u"AutoEnt", u"Align",  u"Fixed"};
constexpr std::u16string_view kCoveredLength2 = u"Length2";
// The application type, which the full project name covers.
constexpr std::u16string_view kCoveredHead = u"AppTypeN";

bool IsNull(const ItemValue& v) {
  return v.is_null() || v.is_empty() || (v.is_string() && text::Trim(basic::CStr(v)).empty());
}
ustring Prefix(const ItemValue& v) {
  return IsNull(v) ? ustring() : text::UCase(text::Trim(basic::CStr(v)));
}
// A virtual item's prefix has "V" for its second letter (HV, BV, EV, TV).
bool IsVirtualPrefix(const ustring& prefix) { return prefix.size() >= 2 && prefix[1] == u'V'; }
// The line shows a control of the analysed form: it can be neither deleted nor cleared.
bool IsControlLine(const ustring& prefix) { return !prefix.empty() && !IsVirtualPrefix(prefix); }

ustring PrefixOf(sc::Screen& s, int line) {
  if (line < 0 || line > s.pp.LastLine1) return {};
  return Prefix(sc::Get_(s, u"BD_Prefix", line));
}

bool Refuse() {
  fm::Beep();
  return false;
}

bool VirtualItemsOn(const analysis::Tool& tool) { return tool.Smr.VirtualCtrl == u"1"; }

// Whether a virtual line may be opened at `line`, whose prefix is `prefix`: a control's line
// takes one above it only where its section begins.
bool InsertAllowed(sc::Screen& s, int line, const ustring& prefix) {
  if (!IsControlLine(prefix)) return true;
  if (line <= 0) return false;
  const ustring above = PrefixOf(s, line - 1);
  return above.empty() || above != prefix;
}

// Each shown row's name box.
template <typename F>
void ForEachNameBox(sc::Screen& s, MainForm& main, F&& f) {
  for (int row = 0; row <= s.pp.LastShown1; ++row)
    if (fm::Control* c = main.form.control(u"BD_ObjAbbr", row); c && c->kind() == fm::Kind::TextBox)
      f(static_cast<fm::TextBox&>(*c));
}

void ShowNameBoxes(sc::Screen& s, MainForm& main, int width, int z) {
  ForEachNameBox(s, main, [&](fm::TextBox& box) {
    box.Width(width);
    box.ZOrder(z);
    box.SelStart(0);
    box.SelLength(1);
  });
}

void SetCoveredInOut(sc::Screen& s, std::u16string_view six, std::u16string_view length2,
                     std::u16string_view head) {
  for (std::u16string_view item : kCoveredItems) sc::QX_InOutModeM(s, item, six);
  sc::QX_InOutModeM(s, kCoveredLength2, length2);
  sc::QX_InOutModeM(s, kCoveredHead, head);
}

// The first line in use whose prefix is one of `prefixes`; -1 when none.
int FirstLineOf(sc::Screen& s, std::initializer_list<std::u16string_view> prefixes) {
  for (int line = 0; line < s.pp.UsedLines1 && line <= s.pp.LastLine1; ++line) {
    const ustring prefix = PrefixOf(s, line);
    for (std::u16string_view p : prefixes)
      if (prefix == p) return line;
  }
  return -1;
}

ItemValue JumpTo(sc::Screen& s, int line) {
  rt::ScreenBlock& pp = s.pp;
  if (line < 0 || pp.RowCtls1 <= 0) {
    fm::Beep();
    return ItemValue(false);
  }
  sc::QX_VScroll(s, line, true);
  // The scroll stops at the last lines, so the section may begin on a lower row than the first.
  int row = line - pp.TopLine1;
  if (row < 0 || row > pp.LastShown1) row = 0;
  sc::QX_CursorForward(s, pp.Body1Ctl + row * pp.RowCtls1);
  pp.FocusMoved = true;
  return ItemValue(false);
}

}  // namespace

ItemValue DetailF_GetEvent(sc::Screen& s, MainForm& main) {
  rt::ScreenBlock& pp = s.pp;
  if (!main.MN_DetailF->Enabled()) {
    fm::Beep();
    return ItemValue();
  }
  if (main.BD_ObjAbbr->Width() != kNamePartWidth) {
    main.CS_TypeNm->Visible(true);
    main.CM_DetailF->Width(kNameHeadPartWidth);
    main.CM_DetailF->ZOrder(1);
    main.HD_Project->Width(kNamePartWidth);
    main.HD_Project->ZOrder(1);
    ShowNameBoxes(s, main, kNamePartWidth, 1);
    SetCoveredInOut(s, u"0003", u"0002", u"0003");
    main.MN_DetailF->Caption(kShowWholeNames);
  } else {
    main.CS_TypeNm->Visible(false);
    main.CM_DetailF->Width(kNameHeadFullWidth);
    main.CM_DetailF->ZOrder(0);
    // The whole name shows over the application type, which the designed order puts in front.
    main.HD_Project->Width(kNameFullWidth);
    main.HD_Project->ZOrder(0);
    ShowNameBoxes(s, main, kNameFullWidth, 0);
    if (pp.RowCtls1 > 0 && pp.CurCtl >= pp.Body1Ctl && pp.CurCtl < pp.TailCtl) {
      const int k = (pp.CurCtl - pp.Body1Ctl) % pp.RowCtls1;
      if (k <= kLastCoveredColumn && k != kNameColumn)
        rt::QX_FocusTo(pp, pp.CurCtl - k + kClassColumn);
    }
    SetCoveredInOut(s, u"0001", u"0000", u"0001");
    // The covered application type would go on taking keys unseen.
    const int app_type = sc::NameIndex(s, u"HD_AppTypeN");
    if (const auto ctl =
            app_type < 0 ? std::nullopt : rt::QX_CtIndex(pp, sc::PositionOf(s, app_type));
        ctl && *ctl == pp.CurCtl)
      sc::QX_CursorForward(s, pp.CurCtl);
    main.MN_DetailF->Caption(kShowPartNames);
  }
  return ItemValue(true);
}

ItemValue ToHead_GetEvent(sc::Screen& s) {
  const int first = FirstLineOf(s, {u"HD", u"HV"});
  return JumpTo(s, first == 0 ? 0 : -1);
}
ItemValue ToBody_GetEvent(sc::Screen& s) { return JumpTo(s, FirstLineOf(s, {u"BD"})); }
ItemValue ToEBody_GetEvent(sc::Screen& s) { return JumpTo(s, FirstLineOf(s, {u"ED"})); }
ItemValue ToTail_GetEvent(sc::Screen& s) { return JumpTo(s, FirstLineOf(s, {u"TL"})); }

ItemValue DeleteDe_GetEvent(const ItemValue& prefix) {
  return ItemValue(!IsControlLine(Prefix(prefix)) || Refuse());
}

ItemValue ClearDe_GetEvent(const ItemValue& prefix) { return DeleteDe_GetEvent(prefix); }

ItemValue InsertDe_GetEvent(sc::Screen& s, const analysis::Tool& tool, int line,
                            const ItemValue& prefix) {
  if (!VirtualItemsOn(tool)) return ItemValue(Refuse());
  return ItemValue(InsertAllowed(s, line, Prefix(prefix)) || Refuse());
}

ItemValue EditMn_GetEvent(sc::Screen& s, const analysis::Tool& tool, MainForm& main,
                          const ItemValue& code) {
  const rt::ScreenBlock& pp = s.pp;
  if (sc::HookInt(code) != 0 || pp.EntryLine < 0 || pp.CurLine < 0 || pp.CurLine > pp.LastLine1)
    return ItemValue();
  const int line = pp.CurLine;
  const ustring prefix = PrefixOf(s, line);
  if (IsControlLine(prefix)) {
    main.MN_ClearDe->Enabled(false);
    main.MN_DeleteDe->Enabled(false);
  }
  // The same test as the hook's: an entry that is offered is not refused when chosen.
  if (!VirtualItemsOn(tool) || !InsertAllowed(s, line, prefix) ||
      IsNull(sc::Get_(s, u"BD_ObjAbbr", line)))
    main.MN_InsertDe->Enabled(false);
  return ItemValue();
}

void AddMainCommands(sc::Hooks& hooks, analysis::Tool& tool, MainForm& main) {
  hooks.on_command(u"DetailF",
                   [&main](sc::FormCall& call) { return DetailF_GetEvent(call.screen, main); });
  hooks.on_command(u"ToHead", [](sc::FormCall& call) { return ToHead_GetEvent(call.screen); });
  hooks.on_command(u"ToBody", [](sc::FormCall& call) { return ToBody_GetEvent(call.screen); });
  hooks.on_command(u"ToEBody", [](sc::FormCall& call) { return ToEBody_GetEvent(call.screen); });
  hooks.on_command(u"ToTail", [](sc::FormCall& call) { return ToTail_GetEvent(call.screen); });
  hooks.on_command(u"InsertDe", [&tool](sc::FormCall& call) {
    return InsertDe_GetEvent(call.screen, tool, call.line, call.code);
  });
  hooks.on_command(u"DeleteDe", [](sc::FormCall& call) { return DeleteDe_GetEvent(call.code); });
  hooks.on_command(u"ClearDe", [](sc::FormCall& call) { return ClearDe_GetEvent(call.code); });
  hooks.on_command(u"EditMn", [&tool, &main](sc::FormCall& call) {
    return EditMn_GetEvent(call.screen, tool, main, call.code);
  });
}

}  // namespace qx::tool_screens
