// The items' rules: the customer code checked against the customer file and reported after a
// write, the required items, the name's reading, the postal code and the telephone and fax forms.
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/customer/walnu.h"
#include "platform/basic/date.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::customer {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
namespace basic = qx::basic;
using basic::Variant;
using rt::ItemValue;
using I = sc::ItemEvent;

namespace {

ItemValue Code(int n) { return Variant(static_cast<std::int16_t>(n)); }
bool IsNull(const ItemValue& v) { return v.is_null() || v.is_empty(); }

// Drops everything up to and including the first "-", which must stand at index `least` or
// later (counted from 0); false when it stands earlier or there is none.
bool DropGroup(std::u16string_view& rest, size_t least) {
  const size_t dash = rest.find(u'-');
  if (dash == std::u16string_view::npos || dash < least) return false;
  rest.remove_prefix(dash + 1);
  return true;
}

// Required items: empty gives the item's code.
void Required(Walnu& w, std::u16string_view item, int code) {
  w.hooks.on(item, I::Check, [code](sc::ItemCall& c) { return Code(IsNull(c.value) ? code : 0); });
}

void CodeRules(Walnu& w) {
  sc::Hooks& h = w.hooks;
  h.on(u"HD_WalnuCd", I::Check, [&w](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(602);
    const std::u16string key = basic::CStr(c.value);
    switch (c.pp.OperationMode) {
      case rt::kAppend:
        // A file that takes no new customer refuses the code before the rest is typed; the
        // commands still show the stored ones.
        if (!w.customers.takes_new_records()) return Code(603);
        return Code(w.customers.FindKey(key) == qx::apps::rfDone ? 600 : 0);
      case rt::kSelect:
        if (w.customers.FindKey(key) != qx::apps::rfDone) return Code(601);
        w.chosen_code = c.value;
        w.picked = w.customers.position();
        w.picked_code = c.value;
        return Code(0);
      default: return Code(0);
    }
  });
  h.on(u"HD_WalnuCd", I::Term, [](sc::ItemCall& c) {
    rt::QX_ShowMsg(c.pp, basic::CStr(c.value) + u" を登録しました．", 0);
    return c.value;
  });
  h.on(u"HD_WalnuCd", I::NextCtrl, [](sc::ItemCall&) { return Code(-1); });
}

void ReadingRules(Walnu& w) {
  // Each piece typed or converted into the name adds to the reading while the name stands; a
  // blank name clears it.
  w.hooks.on(u"HD_WALNUKN", I::Furigana, [](sc::ItemCall& c) -> ItemValue {
    fm::Control* name = c.control(u"HD_WalnuNm");
    const std::u16string shown = name ? static_cast<fm::TextBox*>(name)->Text() : u"";
    if (qx::text::Trim(shown).empty()) return ItemValue::null();
    const std::u16string reading = IsNull(c.value) ? u"" : basic::CStr(c.value);
    return Variant(reading + std::u16string(c.piece));
  });
}

void AddressRules(Walnu& w) {
  sc::Hooks& h = w.hooks;
  h.on(u"HD_WALNUUB", I::InitVal,
       [](sc::ItemCall&) -> ItemValue { return Variant(std::u16string(u"   -    ")); });
  // An empty postal code is left to the item's own required digit.
  h.on(u"HD_WALNUUB", I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(0);
    const std::u16string text = basic::CStr(c.value);
    return Code(text.size() != 8 || text.find(u' ') != std::u16string::npos ? 700 : 0);
  });
  h.on(u"HD_TODAY", I::InitVal, [](sc::ItemCall&) -> ItemValue { return Variant(basic::Today()); });
}

void PhoneRules(Walnu& w) {
  sc::Hooks& h = w.hooks;
  h.on(u"HD_WALNUTEL", I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(801);
    return Code(IsPhoneNo(basic::CStr(c.value)) ? 0 : 800);
  });
  h.on(u"HD_WALNUFAX", I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(0);
    return Code(IsPhoneNo(basic::CStr(c.value)) ? 0 : 900);
  });
}

}  // namespace

bool IsPhoneNo(std::u16string_view number) {
  std::u16string_view rest = number;
  if (!rest.empty() && rest.front() == u'0' && !DropGroup(rest, 2)) return false;
  if (!DropGroup(rest, 1)) return false;
  return rest.find(u'-') == std::u16string_view::npos && rest.size() == 4;
}

void AddItemRules(Walnu& w) {
  CodeRules(w);
  Required(w, u"HD_WalnuNm", 1100);
  Required(w, u"HD_WALNUKN", 1000);
  Required(w, u"HD_WALNUJU1", 1200);
  Required(w, u"HD_TANTOU", 1300);
  ReadingRules(w);
  AddressRules(w);
  PhoneRules(w);
}

}  // namespace qx::customer
