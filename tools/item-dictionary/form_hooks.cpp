// The form's hooks: the dictionary opened into its list, the entry of the list key shown, the
// moves over the list by one or ten lines, append, update and delete keeping the list in step,
// the two list views, the mode colours, the check messages, help and the version box.
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/common/entry_program.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "tools/item-dictionary/hovak.h"

namespace qx::item_dictionary {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using qx::basic::Variant;
using rt::ItemValue;
using E = sc::FormEvent;

namespace {

constexpr fm::Color kRed = 255;
constexpr int kListHeight = 2670;

ItemValue Bool(bool b) { return Variant(b); }
ItemValue Int(int n) { return Variant(static_cast<std::int16_t>(n)); }

void ModeColour(Hovak& h, fm::Color colour) {
  if (h.form.BackColor() != colour) h.form.BackColor(colour);
}

// Fills List1 with the key field of the shown view of every live entry.
void FillList(Hovak& h) {
  std::vector<std::u16string> lines;
  int32_t cursor = 0;
  for (;;) {
    h.dictionary.ScanRec(cursor);
    if (cursor <= 0) break;
    lines.push_back(h.view == kReadingView ? h.dictionary.reading() : h.dictionary.code());
  }
  h.list.Clear();
  h.list.AddItems(std::move(lines));
}

// The dictionary named on the command line opened into the code view, its first line selected;
// a dictionary that cannot be used has shown its box and ends the program.
void Open(Hovak& h) {
  if (h.dictionary.OpenFile(DictCommandLine(h.command_line, qx::text::from_utf8(h.folder.string()))) !=
      qx::apps::rfDone)
    fm::End();
  h.deleted_line = -1;
  h.form.get<fm::MenuItem>(u"MN_EisuujiE").Enabled(false);
  h.form.get<fm::MenuItem>(u"MN_YomikatE").Enabled(true);
  h.list.Height(kListHeight);
  FillList(h);
  if (h.list.ListCount() > 0) h.SelectLine(0);
}

std::u16string CheckText(const ItemValue& code) {
  struct Text {
    int code;
    std::u16string_view text;
  };
  static constexpr Text kTexts[] = {
      {400, u"「読み」が指定されていません。"},
      {402, u"「読み」が重複しています。"},
      {500, u"「項目名」が指定されていません。"},
      {502, u"「項目名」が重複しています。"},
      {600, u"英数字の「コード」が指定されていません。"},
      {601, u"先頭の文字は、英字にしてください。"},
      {602, u"英数字の「コード」が重複しています。"},
      {603, u"英数字の「コード」が予約語と重なっています。"}};
  if (qx::basic::IsNumeric(code)) {
    const double n = qx::basic::CDbl(code);
    for (const Text& t : kTexts)
      if (n == t.code) return std::u16string(t.text);
  }
  return u"登録されていないメッセージ（" + qx::basic::CStr(code) + u"）。";
}

}  // namespace

void AddFormHooks(Hovak& h) {
  sc::Hooks& k = h.hooks;
  k.on(E::BeginPrg, [&h](sc::FormCall&) {
    qx::apps::EndIfAnotherCopyRuns(h.instance_lock_, h.folder, "hovak2");
    return ItemValue();
  });
  k.on(E::Open, [&h](sc::FormCall&) {
    Open(h);
    return ItemValue();
  });
  k.on(E::Select, [&h](sc::FormCall&) {
    h.list_key = h.SelectedLine();
    return Int(rt::kUpdate);
  });
  k.on(E::Current, [&h](sc::FormCall&) { return Bool(h.ShowEntry(h.list_key)); });
  k.on(E::AppendC, [&h](sc::FormCall&) {
    ModeColour(h, kAppendColour);
    return Bool(true);
  });
  k.on(E::UpdateC, [&h](sc::FormCall&) {
    ModeColour(h, kUpdateColour);
    return Bool(true);
  });
  k.on(E::ErrorMsg, [](sc::FormCall& c) {
    fm::Beep();
    rt::QX_ShowMsg(c.pp, CheckText(c.code), kRed);
    return ItemValue();
  });
}

}  // namespace qx::item_dictionary
