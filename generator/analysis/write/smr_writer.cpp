#include "generator/analysis/write/smr_writer.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/read_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/basic/variant.h"

namespace qx::analysis {

namespace fs = std::filesystem;
using text::Left;
using text::Mid;
using text::UCase;

namespace {

constexpr int kExclamation = 48;

using column_values::Text;

ustring OrDash(const ustring& s) { return s.empty() ? ustring(u"-") : s; }

// One main-screen row as the two files need it.
struct ItemRow {
  ustring prefix, abbreviation, in_out, type_code, length, digits, auto_enter, align, fixed,
      char_class, format, selection_list, pre_check, block;

  explicit ItemRow(const Row& row)
      : prefix(Text(row[kPrefix])),
        abbreviation(Text(row[kObjAbbr])),
        in_out(Text(row[kInOutM])),
        type_code(TypeNameToCode(Text(row[kTypeNm]))),
        length(Text(row[kLength1])),
        digits(Text(row[kLength2])),
        auto_enter(Text(row[kAutoEnt])),
        align(Text(row[kAlign])),
        fixed(Text(row[kFixed])),
        char_class(Text(row[kClass])),
        format(Text(row[kFormatCh])),
        selection_list(Text(row[kSlistPrm])),
        pre_check(Text(row[kPreCheck])),
        block(Text(row[kBlockNo])) {}

  ustring Name() const { return prefix + u"_" + abbreviation; }
  bool IsVirtual() const {
    return prefix.empty() || (prefix.size() >= 2 && UCase(prefix)[1] == u'V');
  }
  // Columns 1 to 10, shared by both files.
  ustring Common() const {
    return Name() + u" " + in_out + u" " + type_code + u" " + length + u" " + OrDash(digits) +
           u" " + auto_enter + u" " + align + u" " + fixed + u" " + char_class + u" " +
           OrDash(format);
  }
};

// The columns a reader cuts at blanks: the screen's column, the caption a report names each by,
// and whether the statement loses its place when the column is empty.
struct CheckedColumn {
  ustring ItemRow::*field;
  Column column;
  ustring_view caption;
  bool required;
};
const CheckedColumn kCheckedColumns[] = {
    {&ItemRow::prefix, kPrefix, u"種別", false},
    {&ItemRow::abbreviation, kObjAbbr, u"略称", false},
    {&ItemRow::in_out, kInOutM, u"入出力区分", true},
    {&ItemRow::type_code, kTypeNm, u"表示形式", true},
    {&ItemRow::length, kLength1, u"表示の長さ", true},
    {&ItemRow::digits, kLength2, u"桁数", false},
    {&ItemRow::auto_enter, kAutoEnt, u"自動エンター", true},
    {&ItemRow::align, kAlign, u"左揃え、右揃えの指定", true},
    {&ItemRow::fixed, kFixed, u"固定フォーマット", true},
    {&ItemRow::char_class, kClass, u"基本フォーマット", true},
    {&ItemRow::format, kFormatCh, u"フォーマット", false},
    {&ItemRow::selection_list, kSlistPrm, u"選択リスト", false},
    {&ItemRow::pre_check, kPreCheck, u"入力チェック前処理", false},
    {&ItemRow::block, kBlockNo, u"ブロック", true},
};

// A column that would not read back as written: where it is and what the report says of it.
struct RowFault {
  int line;
  Column column;
  ustring text;
};

// One fault per column that would not read back as written, in row order.
std::vector<RowFault> RowFaults(const std::vector<ItemRow>& rows) {
  std::vector<RowFault> faults;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ItemRow& row = rows[i];
    for (const CheckedColumn& column : kCheckedColumns) {
      const ustring& value = row.*column.field;
      const ustring where = u"項目 " + row.Name() + u" の" + ustring(column.caption);
      ustring text;
      // A blank splits the column into two tokens, a line break the line or the module's string;
      // a character the code page lacks would be written as another.
      switch (column_values::UnreadableCode(value)) {
        case 530: text = where + u"に空白または改行があります。"; break;
        case 531: text = where + u"にシフトJIS (CP932) にない文字があります。"; break;
        default:
          if (column.required && value.empty()) text = where + u"が指定されていません。";
      }
      if (!text.empty()) faults.push_back({static_cast<int>(i), column.column, std::move(text)});
    }
  }
  return faults;
}

std::vector<ustring> SummaryTableLines(const RunLog& log, const FormInHand& form,
                                       const std::vector<ItemRow>& rows) {
  const MainScreenPort& screen = log.screen();
  const SmrOptions& o = form.Smr;
  const SmrDetails& d = form.Details;
  std::vector<ustring> lines;
  lines.push_back(u"Project = " + Text(screen.Head(kProject)));
  // The counts are held as row indexes; an empty block width reads back as none, like "0".
  lines.push_back(u"MaxDetails = " + DecimalText(d.DataC + 1) + u" " + DecimalText(d.BodyC + 1) +
                  u" " + DecimalText(d.EDataC + 1) + u" " + DecimalText(d.EBodyC + 1) + u" " +
                  DecimalText(d.BodyB + 1) + u" 1 " + DecimalText(d.DenbunC + 1) + u" " +
                  DecimalText(d.EDenbunC + 1) + u" " +
                  (d.BodyWid.empty() ? ustring(u"0") : d.BodyWid) + u" 0");
  lines.push_back(u"AppType = " + Text(screen.Head(kAppTypeN)));
  const std::pair<ustring_view, const ustring*> options[] = {
      {u"Height", &o.Height},           {u"FontName", &o.FontName},
      {u"FontSize", &o.FontSize},       {u"CheckOpt", &o.CheckOpt},
      {u"VirtualCtrl", &o.VirtualCtrl}, {u"InitValDerived", &o.InitValDerived},
      {u"NullZero", &o.NullZero},       {u"TermCheck", &o.TermCheck},
      {u"BrightOn", &o.BrightOn},       {u"LongItemN", &o.LongItemN},
      {u"WidCompati", &o.WidCompati},   {u"NotYetInput", &o.NotYetInput},
      {u"SprsHdClr", &o.SprsHdClr},     {u"InitValTag", &o.InitValTag},
      {u"Auxili", &o.Auxili},           {u"TabKey", &o.TabKey},
      {u"RRelCheck", &o.RRelCheck},     {u"BdEdHigher", &o.BdEdHigher},
      {u"ItemColor", &o.ItemColor},     {u"InitValOpt", &o.InitValOpt},
      {u"HeadInFirst", &o.HeadInFirst}, {u"UniScrl", &o.UniScrl},
      {u"NullDeUp", &o.NullDeUp},       {u"CursorScrl", &o.CursorScrl},
      {u"CursorRR", &o.CursorRR},       {u"No2Scroll", &o.No2Scroll},
  };
  for (const auto& [key, value] : options) lines.push_back(ustring(key) + u" = " + *value);
  lines.push_back(u"TitleStr = \"" + o.TitleStr + u"\"");
  lines.push_back(u"SpecID = \"" + o.SpecID + u"\"");
  lines.push_back(u"FileSys = \"" + o.FileSys + u"\"");
  if (form.Kadeon) lines.push_back(u"ModelNo = \"" + o.ModelNo + u"\"");
  for (const ItemRow& row : rows)
    lines.push_back((row.IsVirtual() ? u"VObj = " : u"Obj = ") + row.Common() + u" " +
                    OrDash(row.selection_list) + u" " + OrDash(row.pre_check) + u" " +
                    OrDash(row.block));
  for (size_t k = 0; k < form.FuncKeyTable.size(); ++k) {
    const ustring& event = form.FuncKeyTable[k];
    if (event.empty() || event == u"-") continue;
    const int n = static_cast<int>(k) + 1;
    lines.push_back((n <= 12 ? u"F" + DecimalText(n) : u"SF" + DecimalText(n - 12)) + u" = " +
                    event);
  }
  return lines;
}

// The tab of SS_TAB the item is on, as two characters; "-" when on none.
ustring TabNumber(const FormInHand& form, const ustring& name) {
  const ustring wanted = UCase(name);
  for (const ustring& entry : form.SSTabItemList)
    if (UCase(Mid(entry, 3)) == wanted) return Left(entry, 2);
  return u"-";
}

// The object letter by the control's class; "o" for an item whose input cannot be checked.
ustring ObjectLetter(const ItemRow& row, const ustring& cls) {
  if (row.pre_check == u"X") return u"o";
  if (cls == u"LABEL") return u"O";
  if (cls == u"COMBOBOX2") return u"I";
  if (cls == u"CHECKBOX") return u"K";
  if (cls == u"LISTBOX") return u"L";
  return IsOptionClass(cls) ? u"R" : u"-";
}

ustring DoubledQuotes(const ustring& s) {
  ustring out;
  for (char16_t c : s) {
    out += c;
    if (c == u'"') out += c;
  }
  return out;
}

std::vector<ustring> ModuleLines(const FormInHand& form, const std::vector<ItemRow>& rows) {
  std::vector<ustring> statements;
  for (const ItemRow& row : rows) {
    const ustring name = row.Name();
    const ustring cls = ObjClassGet(form, name);
    const ustring text = row.Common() + u" " + TabNumber(form, name) + u" " + row.block;
    const ustring letter = ObjectLetter(row, cls);
    // A lone option button carries no index: it still is one item.
    const int elements = IsOptionClass(cls) ? std::max(1, ObjMaxIndexGet(form, name) + 1) : 1;
    for (int k = 0; k < elements; ++k)
      statements.push_back(DoubledQuotes(text + u" " + (k == 0 ? letter : text::LCase(letter))));
  }
  const ustring& base = form.FormBaseName;
  const int n = static_cast<int>(statements.size());
  std::vector<ustring> lines = {u"Attribute VB_Name = \"" + base + u"0002\"", u"Option Explicit",
                                u"'プログラム総括情報プロシジャ", u"",
                                u"Sub QX_PSIR_" + base + u"() 'Generated."};
  // Sized by the statements themselves, so the array always holds what follows.
  if (n > 0) lines.push_back(u"   ReDim QX_PSI$(" + DecimalText(n - 1) + u")");
  lines.push_back(u"   QX_PSIC = " + DecimalText(n));
  for (int i = 0; i < n; ++i)
    lines.push_back(u"   QX_PSI$(" + DecimalText(i) + u") = \"" +
                    statements[static_cast<size_t>(i)] + u"\"");
  lines.push_back(u"End Sub");
  lines.push_back(u"");
  return lines;
}

// The host path of a file to write. A link or anything but a regular file in its place is
// refused, so that the writing never replaces what someone put there on purpose; `reason` says
// why.
std::optional<fs::path> WritableTarget(const StartSettings& settings, const ustring& windows_path,
                                       ustring& reason) {
  const auto file = winapi::HostPath(windows_path, settings.Paths, &reason);
  if (!file) return std::nullopt;
  if (struct stat st; ::lstat(file->c_str(), &st) == 0) {
    reason = S_ISLNK(st.st_mode) ? ustring(u"リンクです。") : NotRegularReason(st.st_mode);
    if (!reason.empty()) return std::nullopt;
  }
  return file;
}

// A report's text with the system's reason beside it.
ustring WithReason(const ustring& text, const ustring& reason) {
  return reason.empty() ? text : text + u"\r\n(" + reason + u")";
}

}  // namespace

bool SmrWrite(RunLog& log, const FormInHand& form) {
  std::vector<ItemRow> rows;
  for (const Row& row : log.screen().Rows()) rows.emplace_back(row);

  // The developer is asked to correct the rows: the screen stays, with the cursor on the first.
  if (const std::vector<RowFault> faults = RowFaults(rows); !faults.empty()) {
    ustring text;
    for (const RowFault& fault : faults) text += fault.text + u"\r\n";
    text += kCorrectTheRowsNote;
    MsgReport(log, text, kExclamation);
    log.screen().RefuseCell(faults.front().line, faults.front().column);
    return false;
  }

  // The table and the module are replaced together or not at all: a table with the window's
  // edits beside the module of the old one would disagree with it. A failure leaves both as they
  // were and the answer is false: the screen, which alone holds the edits, stays for F12 once the
  // cause is mended; a run without a window ends aborted.
  const ustring module = log.Project.SummaryModuleStem + u".PSI";
  const struct {
    const ustring& path;
    ustring_view key;  // the settings key naming the file's folder
  } targets[] = {{log.Project.SummaryTablePath, u"SmrPath"}, {module, u"ModPath"}};
  const auto refuse = [&](size_t at, const ustring& reason) {
    MsgReport(log,
              WithReason(u"INI ファイルの " + ustring(targets[at].key) + u" の指定 " +
                             ShownPath(log.Settings, targets[at].path) + u" に誤りがあります。",
                         reason),
              kExclamation);
    return false;
  };
  // Each file that cannot be a target is named, for both to be mended at once.
  std::optional<fs::path> files[2];
  bool targets_hold = true;
  for (size_t k = 0; k < 2; ++k) {
    ustring reason;
    files[k] = WritableTarget(log.Settings, targets[k].path, reason);
    if (!files[k]) targets_hold = refuse(k, reason);
  }
  if (!targets_hold) return false;
  const std::string table = TextBytes(SummaryTableLines(log, form, rows)),
                    statements = TextBytes(ModuleLines(form, rows));
  ustring reason;
  size_t failed = 0;
  // The module is generated: nobody is to edit it by hand.
  if (!ReplaceFiles({{*files[0], table, false}, {*files[1], statements, true}}, &reason, &failed))
    return refuse(failed, reason);
  return true;
}

}  // namespace qx::analysis
