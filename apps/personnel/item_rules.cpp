// The items' rules: the before and after codes checked against their code files, the after code
// taken over from the before code and its change coloured, the names looked up, the pay bounds
// and the appointment lines' sheet.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "apps/common/master_record.h"
#include "apps/personnel/dervalt.h"
#include "apps/personnel/picklists.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/modes.h"
#include "runtime/runtime.h"

namespace qx::personnel {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
namespace basic = qx::basic;
using basic::Variant;
using rt::ItemValue;
using I = sc::ItemEvent;

namespace {

ItemValue Code(int n) { return Variant(static_cast<std::int16_t>(n)); }
ItemValue Bool(bool b) { return Variant(b); }
bool IsNull(const ItemValue& v) { return v.is_null() || v.is_empty(); }

constexpr fm::Color kWhite = 0xFFFFFF;

// One code group: its code file, its items on both sides and the check code of a code missing
// from the file.
struct GroupItems {
  Group group;
  std::u16string_view what;  // the code as the clerk knows it
  std::u16string_view file;
  Field name;
  const char16_t* code_a;
  const char16_t* name_a;
  const char16_t* code_b;
  const char16_t* name_b;
  int not_found;
};

constexpr std::array<GroupItems, 4> kGroups{{
    {kBranch, u"部店コード", BranchRecord::kFile, BranchRecord::kName, u"HD_ButencA", u"HD_ButennA",
     u"HD_ButencB", u"HD_ButennB", 110},
    {kQualification, u"資格コード", QualificationRecord::kFile, QualificationRecord::kName,
     u"HD_SikakucA", u"HD_SikakunA", u"HD_SikakucB", u"HD_SikakunB", 120},
    {kGrade, u"職級職種コード", GradeRecord::kFile, GradeRecord::kName, u"HD_SyokucA",
     u"HD_SyokunA", u"HD_SyokucB", u"HD_SyokunB", 130},
    {kPost, u"役職コード", PostRecord::kFile, PostRecord::kName, u"HD_YakucA", u"HD_YakunA",
     u"HD_YakucB", u"HD_YakunB", 140},
}};

// The last part of a path: the message line names a file by it.
std::u16string FileName(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// 0 when the file holds the live record of the code (left in the file's buffer), else the
// group's code. No code is no record.
ItemValue FileCheck(Dervalt& d, const GroupItems& g, const ItemValue& code) {
  if (IsNull(code)) return Code(g.not_found);
  qx::apps::MasterFile& file = d.CodeFile(g.group);
  const std::u16string key = basic::Format(code);
  if (file.FindKey(key) == qx::apps::rfDone) return Code(0);
  // From the first record the file does not hold whole (shifted, damaged in place, a stray line
  // end) no code can be read: the code may well be right, and the box says why it cannot be
  // checked rather than that it is wrong.
  if (const std::int32_t shift = file.shifted_from(); shift > 0) {
    const std::u16string record = qx::text::from_utf8(std::to_string(shift));
    const std::u16string code = std::u16string(g.what) + u" " + qx::text::Trim(key);
    d.unreadable_code = u"ファイル " + file.path() + u" は " + record +
                        u" 番目のレコードから正しく読めません。そこから後のコードは読めないため、" +
                        code +
                        u" を確かめられません。ファイルを直すまでは、一覧（F3）にあるコードを入力し"
                        u"てください。";
    d.unreadable_code_line = code + u" を確かめられません（" + FileName(file.path()) + u" は " +
                             record +
                             u" 番目から正しく読めません）。一覧（F3）のコードを入力してください。";
    return Code(kUnreadableCode);
  }
  return Code(g.not_found);
}

// Gives the after code and its name the colour code and paints both (their statuses keep their
// colours). The screen repaints the code after its check and the name after a new derivation with
// the same code, so the colour stays.
void MarkChange(sc::ItemCall& c, const GroupItems& g, int code) {
  for (const char16_t* item : {g.code_b, g.name_b}) {
    rt::ItemDef& def = c.def(item);
    c.screen.ColorCodes.at(static_cast<size_t>(def.Pos)) = code;
    rt::QX_SetColor(c.pp, def, code);
  }
}

// Both sides share one handle: the first open hook of the pair opens the file and the second finds
// it open; the first close hook closes it and the second finds nothing to close.
void OpenAndClose(Dervalt& d, const GroupItems& g) {
  auto opened = std::make_shared<bool>(false);
  for (const char16_t* item : {g.code_a, g.code_b}) {
    d.hooks.on(item, I::Open, [&d, g, opened](sc::ItemCall&) {
      if (!*opened) {
        *opened = true;
        d.CodeFile(g.group).OpenFile(d.PathOf(g.file));
      }
      return ItemValue();
    });
    d.hooks.on(item, I::Close, [&d, g, opened](sc::ItemCall&) {
      if (*opened) {
        *opened = false;
        d.CodeFile(g.group).CloseFile();
      }
      return Bool(true);
    });
  }
}

void BeforeCodeRules(Dervalt& d, const GroupItems& g) {
  d.hooks.on(g.code_a, I::Check, [&d, g](sc::ItemCall& c) { return FileCheck(d, g, c.value); });
}

void AfterCodeRules(Dervalt& d, const GroupItems& g) {
  sc::Hooks& h = d.hooks;
  const auto flag = static_cast<size_t>(g.group);
  h.on(g.code_b, I::Init, [&d, g, flag](sc::ItemCall& c) {
    for (const char16_t* item : {g.code_b, g.name_b}) {
      c.screen.ColorCodes.at(static_cast<size_t>(c.def(item).Pos)) = 0;
      if (fm::Control* ctl = c.control(item)) ctl->BackColor(kWhite);
    }
    d.empty_entry[flag] = true;
    return ItemValue();
  });
  h.on(g.code_b, I::Check, [&d, g, flag](sc::ItemCall& c) -> ItemValue {
    MarkChange(c, g, 0);
    if (d.empty_entry[flag] && IsNull(c.value)) {
      d.empty_entry[flag] = false;
      return ItemValue();
    }
    const ItemValue before = c.get(g.code_a);
    if (IsNull(c.value)) c.value = before;
    const ItemValue answer = FileCheck(d, g, c.value);
    // A Null on either side is no change.
    if (IsNull(c.value) || IsNull(before)) return answer;
    const auto order = basic::Compare(c.value, before);
    if (order && *order != 0) MarkChange(c, g, kChangeCode);
    return answer;
  });
  h.on(g.code_b, I::Slist, [&d, g](sc::ItemCall& c) {
    d.CodeList(g.group).ShowModal();
    return c.pp.SlistResult;
  });
}

// The names come from the code files by their own codes, never from a record another item left in
// the shared buffer.
void NameRules(Dervalt& d, const GroupItems& g) {
  for (const auto& side : {std::pair{g.code_a, g.name_a}, std::pair{g.code_b, g.name_b}}) {
    const char16_t* code = side.first;
    const char16_t* name = side.second;
    const bool blank_is_null = name == std::u16string_view(u"HD_ButennB");
    d.hooks.on(name, I::Derived, [&d, g, code, blank_is_null](sc::ItemCall& c) -> ItemValue {
      const ItemValue text =
          qx::apps::MasterText(d.CodeFile(g.group), c.get(code), g.name.offset, g.name.width);
      if (blank_is_null && !IsNull(text) && qx::text::Trim(basic::CStr(text)).empty())
        return ItemValue::null();
      return text;
    });
  }
}

// The pay amounts lie within 100,000 and 300,000 yen; each has a code for either side.
void PayRules(Dervalt& d) {
  struct Pay {
    const char16_t* item;
    int below, above;
  };
  for (const Pay& p :
       {Pay{u"HD_Syokunou", 210, 211}, Pay{u"HD_Honnin", 220, 221}, Pay{u"HD_Yakufu", 230, 231}})
    d.hooks.on(p.item, I::Check, [p](sc::ItemCall& c) {
      if (IsNull(c.value)) return Code(0);
      const double x = basic::CDbl(c.value);
      return Code(x < 100000 ? p.below : x > 300000 ? p.above : 0);
    });
}

// The appointment lines: the line that takes the focus is the one the sheet answers.
void AppointmentRules(Dervalt& d) {
  for (const auto& side : {std::pair{u"HD_MongonA", u"A"}, std::pair{u"HD_MongonB", u"B"}}) {
    const char16_t* item = side.first;
    const char16_t* line = side.second;
    d.hooks.on(item, I::Skip, [&d, line](sc::ItemCall&) {
      d.asking_line = line;
      return Bool(false);
    });
    d.hooks.on(item, I::Slist, [&d](sc::ItemCall& c) {
      d.Sheet().ShowModal();
      return c.pp.SlistResult;
    });
  }
}

}  // namespace

void AddItemRules(Dervalt& d) {
  for (const GroupItems& g : kGroups) {
    OpenAndClose(d, g);
    BeforeCodeRules(d, g);
    AfterCodeRules(d, g);
    NameRules(d, g);
  }
  PayRules(d);
  AppointmentRules(d);
}

}  // namespace qx::personnel
