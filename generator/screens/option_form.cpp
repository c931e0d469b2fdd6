/*
 * Runs the modal dialog that edits a project's per-screen settings. Build creates and wires the
 * controls, Load fills the lists, and Activate copies the stored values into the boxes at each
 * opening. OK passes through Checked before Store writes anything back, while Cancel just hides
 * the form. The handlers share state_: loading holds off click actions, guard holds off Change,
 * overtype is the selection length and remembered is the field that gets the focus back.
 * OptForm_GetEvent opens the dialog from the main screen.
 */
#include "generator/screens/option_form.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "generator/analysis/read/summary_table.h"
#include "generator/screens/item_rules.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "runtime/values.h"
#include "screen/checks.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using analysis::SmrOptions;
using basic::ItemValue;
using text::ustring;
using text::ustring_view;

namespace {

// Colours carry red in the low byte: 0x0000FF is red and 0xFFFF00 is cyan.
constexpr fm::Color kBlack = 0x000000, kRed = 0x0000FF, kCyan = 0x00FFFF00, kGrey = 0x00C0C0C0;

// The member pointer lets Activate and Store walk one table, so a box and its stored option cannot
// drift apart. A box's index in `options` is its row in the table.
struct OptionBox {
  ustring_view name;
  ustring_view caption;
  ustring SmrOptions::*flag;
};

// The 21 option boxes, top to bottom, each with the stored option it edits.
const OptionBox kOptionBoxTable[kOptionBoxes] = {
    {u"VirCtrl", u"ﾊﾞｰﾁｬﾙｺﾝﾄﾛｰﾙの利用", &SmrOptions::VirtualCtrl},
    {u"InitDrvd", u"初期値派生  -------", &SmrOptions::InitValDerived},
    {u"NullZero", u"Null値 - ｾﾞﾛ/空文字", &SmrOptions::NullZero},
    {u"TermCheck", u"強制終了チェック --", &SmrOptions::TermCheck},
    {u"BrightOn", u"ブライト処理  -----", &SmrOptions::BrightOn},
    {u"LongItemN", u"37文字の長い項目名", &SmrOptions::LongItemN},
    {u"WidCompati", u"互換 Wid 関数(IOS)", &SmrOptions::WidCompati},
    {u"NotYetInput", u"Null入力ﾁｪｯｸ前処理", &SmrOptions::NotYetInput},
    {u"SprsHdClr", u"ヘッド部初期化抑止", &SmrOptions::SprsHdClr},
    {u"InitValTag", u"初期値を Tag で指定", &SmrOptions::InitValTag},
    {u"TabKey", u"Tab ｷｰ処理  -------", &SmrOptions::TabKey},
    {u"RRelCheck", u"再計算  RelCheck --", &SmrOptions::RRelCheck},
    {u"BdEdHigher", u"BD/ED は TL より上", &SmrOptions::BdEdHigher},
    {u"ItemColor", u"項目の個別色指定 --", &SmrOptions::ItemColor},
    {u"InitValOpt", u"InitVal の最適化 --", &SmrOptions::InitValOpt},
    {u"HeadInFirst", u"ヘッド部入力先行 --", &SmrOptions::HeadInFirst},
    {u"UniScrl", u"単一スクロール制御", &SmrOptions::UniScrl},
    {u"NullDeUp", u"空の明細行の段上げ", &SmrOptions::NullDeUp},
    {u"CursorScrl", u"ｶｰｿﾙ移動時のｽｸﾛｰﾙ", &SmrOptions::CursorScrl},
    {u"CursorRR", u"右詰項目のｶｰｿﾙ右端", &SmrOptions::CursorRR},
    {u"No2Scroll", u"形式２のｽｸﾛｰﾙ操作", &SmrOptions::No2Scroll},
};

// Under the Kadeon ID these boxes are fixed: the value each takes there.
const std::pair<ustring_view, int> kKadeonFixed[] = {
    {u"NullZero", 0},   {u"TermCheck", 0},   {u"BrightOn", 1}, {u"NotYetInput", 0},
    {u"WidCompati", 0}, {u"InitValTag", 0},  {u"TabKey", 1},   {u"ItemColor", 1},
    {u"InitValOpt", 0}, {u"HeadInFirst", 0}, {u"NullDeUp", 0}, {u"CursorScrl", 0},
    {u"CursorRR", 1}};

// Written in capitals because Checked upper-cases the typed ID before it looks here.
constexpr ustring_view kSpecIds[] = {u"ZORNIKA", u"UKZ", u"HHH", u"BARUN1", u"BARUN2", u"KADEON"};
constexpr ustring_view kNoNullCheckIds[] = {u"BARUN1", u"BARUN2", u"KADEON"};

// The index is the stored code: 0, 1 and 2. Activate and Store both rely on this order.
constexpr ustring_view kFileSystems[] = {u"テキストファイル", u"Jet データベース",
                                         u"ORACLE データベース"};
constexpr ustring_view kExcludedFonts[] = {u"ＭＳ Ｐ明朝", u"@ＭＳ Ｐ明朝", u"ＭＳ Ｐゴシック",
                                           u"@ＭＳ Ｐゴシック"};
constexpr ustring_view kModelNoLabel = u"生成の有無 Doc    ひな型    ｻﾌﾞVbp";
constexpr ustring_view kModelNoLabelKadeon = u"生成の有無 Doc   ひな型     ｻﾌﾞVbp";

// The value of a box's text: blanks are skipped, reading stops at the first other character and
// an empty text reads 0. Held far below any overflow: every limit that reads it is small.
long long NumberOf(ustring_view text) {
  long long v = 0;
  for (char16_t c : text) {
    // "1 2a3" reads as 12: the blank is passed over and the letter ends the number.
    if (c == u' ') continue;
    if (c < u'0' || c > u'9') break;
    // Clamping at each digit keeps the next multiplication by ten inside 64 bits, however long the
    // text is.
    v = std::min(v * 10 + (c - u'0'), 1'000'000'000'000LL);
  }
  return v;
}

// A count read from its box, held to what an int carries.
int CountOf(ustring_view text) {
  // The cap leaves the cast, and the subtraction of 1 in Store, within an int.
  return static_cast<int>(std::min<long long>(NumberOf(text), 1'000'000'000));
}

// Counts digits wherever they stand, so padding blanks do not use up the four places KeyPress
// allows.
int Digits(ustring_view text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
}

ustring NumberText(long long v) { return text::from_utf8(std::to_string(v)); }

// `v` right-aligned in `width` columns; a wider number is shown in full.
ustring RightAligned(ustring_view v, int width) {
  // With width 4, "12" is padded to "    12" and its right four characters are "  12"; for "12345"
  // n becomes 5, so no digit is cut off.
  const long n = std::max<long>(width, static_cast<long>(v.size()));
  return text::Right(text::Space(width) + ustring(v), n);
}
ustring RightAligned(long long v, int width) { return RightAligned(NumberText(v), width); }

ustring WithoutBlanks(ustring_view v) {
  ustring out;
  for (char16_t c : v)
    if (c != u' ') out += c;
  return out;
}

// Character `index` (from 0) of a flag text set to `flag`; a shorter text grows to reach it.
void SetFlagAt(ustring& flags, size_t index, ustring_view flag) {
  while (flags.size() < index) flags += u'0';
  // The padding has brought the text to at least `index` characters. Setting index 3 of "1" first
  // gives "100" and then appends, for "1001"; a longer text has just that one character replaced.
  if (flags.size() == index)
    flags += flag;
  else
    flags.replace(index, 1, flag);
}

template <size_t N>
bool IsIn(ustring_view v, const ustring_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

ustring FlagText(int value) { return value != 0 ? u"1" : u"0"; }

// Only the exact text "1" is on; an empty or any other text is off.
int IsFlagOn(ustring_view flag) { return flag == u"1" ? 1 : 0; }

// ---- building
// ------------------------------------------------------------------------------------

OptionForm::OptionForm(fm::Session& s, analysis::Tool& tool, ScreenNotes& notes,
                       OptionDetail& detail, std::function<sc::Screen*()> screen)
    : s_(s),
      tool_(tool),
      notes_(notes),
      detail_(detail),
      screen_(std::move(screen)),
      form_(std::make_unique<fm::Form>(s, ustring(kOptionForm))) {
  // Build needs form_, which the initialiser list has made. The callback set next captures this,
  // so the detail dialog must not be closed by OK or Cancel once this object is gone.
  Build();
  detail_.closed = [this] { state_.fromOptionD = true; };
}

OptionForm::~OptionForm() = default;

fm::CheckBox& OptionForm::option(ustring_view name) const { return form_->get<fm::CheckBox>(name); }

// Creates every control, keeps plain pointers to those used later and attaches the handlers. The
// controls belong to form_, so the pointers and the references captured in the handlers hold only
// as long as it does.
void OptionForm::Build() {
  fm::Form& f = *form_;
  f.Caption(u"ﾌﾟﾛｼﾞｪｸﾄの各画面の設定");
  f.Move(0, 0, 5850, 5730);
  f.StartUpPosition(fm::vbStartUpOwner);  // a dialog opens over the window it serves
  f.BackColor(kGrey);
  f.font() = fm::Font{u"ＭＳ ゴシック", 9};
  f.sizable = false;
  f.control_box = false;
  f.min_button = false;
  f.max_button = false;
  // Lets the form see F11 and F12 before the control that has the focus.
  f.KeyPreview(true);

  const auto label = [&](ustring name, ustring_view caption, int left, int top, int width,
                         fm::Control* in = nullptr) -> fm::Label& {
    fm::Label& l = f.add<fm::Label>(std::move(name));
    l.Caption(caption);
    l.transparent(true);
    l.font() = f.font();
    l.Move(left, top, width, 240);
    l.Container(in);
    return l;
  };
  const auto text_box = [&](ustring name, int left, int top, int width,
                            fm::Control* in = nullptr) -> fm::TextBox& {
    fm::TextBox& t = f.add<fm::TextBox>(std::move(name));
    t.font() = f.font();
    t.Move(left, top, width, 300);
    t.Container(in);
    return t;
  };
  const auto combo = [&](ustring name, int top, int style) -> fm::ComboBox& {
    fm::ComboBox& c = f.add<fm::ComboBox>(std::move(name));
    c.Style(style);
    c.font() = f.font();
    c.Move(1380, top, 1320, 300);
    // Lists and text boxes record themselves as the field to return to. Check boxes and buttons do
    // not, so after a click on one the focus goes back to the last edited field.
    c.on_got_focus = [this, &c] { state_.remembered = &c; };
    return c;
  };

  fm::Frame& frame = f.add<fm::Frame>(u"Frame1");
  frame.Caption(u"各プロジェクトの設定");
  frame.BackColor(kGrey);
  frame.Move(120, 60, 5610, 900);
  label(u"lblSpecID", u"固有仕様ID", 120, 270, 1080, &frame);
  SpecID = &text_box(u"SpecID", 1200, 240, 1500, &frame);
  label(u"lblTitleStr", u"タイトル", 120, 600, 1080, &frame);
  TitleStr = &text_box(u"TitleStr", 1200, 570, 4260, &frame);
  SpecID->BackColor(kCyan);
  TitleStr->BackColor(kCyan);

  label(u"lblHeightV", u"項目の高さ", 120, 1110, 1200);
  HeightV = &combo(u"HeightV", 1080, fm::vbComboDropdown);
  label(u"lblFontN", u"ﾌｫﾝﾄの種類", 120, 1440, 1200);
  FontN = &combo(u"FontN", 1410, fm::vbComboDropdown);
  FontN->Sorted(true);
  label(u"lblFontSz", u"ﾌｫﾝﾄのｻｲｽﾞ", 120, 1770, 1200);
  FontSz = &combo(u"FontSz", 1740, fm::vbComboDropdown);

  lblModelNo = &label(u"lblModelNo", kModelNoLabel, 120, 2130, 2640);
  for (int i = 0; i < 3; ++i) {
    fm::CheckBox& box = f.add<fm::CheckBox>(u"MsObj", i);
    box.Caption(u"*");
    box.font() = f.font();
    box.Move(1080 + 540 * i, 2400, 360, 240);
    WireCheck(box);
    MsObj[static_cast<size_t>(i)] = &box;
  }
  txtModelNo = &text_box(u"txtModelNo", 2520, 2370, 240);
  txtModelNo->MaxLength(1);

  lblFileSys = &label(u"lblFileSys", u"ﾌｧｲﾙｼｽﾃﾑ", 120, 2790, 1200);
  // Editable, as the editions show a system of their own in it while it is disabled.
  FileSys = &combo(u"FileSys", 2760, fm::vbComboDropdown);

  fraEBody = &f.add<fm::Frame>(u"fraEBody");
  fraEBody->Caption(u"拡張ﾎﾞﾃﾞｨ部");
  fraEBody->BackColor(kGrey);
  fraEBody->Move(120, 3150, 2580, 1080);
  lblEDataC = &label(u"lblEDataC", u"ﾃﾞｰﾀ行数", 120, 300, 900, fraEBody);
  EDataC = &text_box(u"EDataC", 1080, 270, 600, fraEBody);
  EDenbunC = &text_box(u"EDenbunC", 1800, 270, 600, fraEBody);
  lblEBodyC = &label(u"lblEBodyC", u"明細行数", 120, 660, 900, fraEBody);
  EBodyC = &text_box(u"EBodyC", 1080, 630, 360, fraEBody);

  label(u"lblBodyWid", u"ﾎﾞﾃﾞｨ部のﾌﾞﾛｯｸの幅", 120, 4350, 1800);
  BodyWid = &text_box(u"BodyWid", 1980, 4320, 600);

  for (int i = 0; i < kOptionBoxes; ++i) {
    const OptionBox& o = kOptionBoxTable[i];
    fm::CheckBox& box = f.add<fm::CheckBox>(ustring(o.name));
    box.Caption(o.caption);
    box.font() = f.font();
    // The boxes stand without gaps: the last of the 21 starts at 1020 + 175 * 20 = 4520 and ends
    // at 4695, just above the button at 4700. A further box would need the layout moved.
    box.Move(2940, 1020 + 175 * i, 2760, 175);
    WireCheck(box);
    options[static_cast<size_t>(i)] = &box;
  }
  // BoxClicked, Colour and the checks tell the special boxes by these addresses; the lookup by
  // name has to wait until the loop has added them.
  VirCtrl = &option(u"VirCtrl");
  LongItemN = &option(u"LongItemN");
  NotYetInput = &option(u"NotYetInput");
  SprsHdClr = &option(u"SprsHdClr");
  InitValOpt = &option(u"InitValOpt");
  UniScrl = &option(u"UniScrl");

  const auto button = [&](ustring name, ustring_view caption, int left, int top,
                          int width) -> fm::CommandButton& {
    fm::CommandButton& b = f.add<fm::CommandButton>(std::move(name));
    b.Caption(caption);
    b.font() = f.font();
    b.Move(left, top, width, 300);
    b.on_mouse_up = [this](int, int, int, int) { FocusBack(); };
    return b;
  };
  cmdDetail = &button(u"cmdDetail", u"固有仕様の詳細 (F11)", 2940, 4700, 2760);
  cmdDetail->on_click = [this] {
    FocusBack();
    Detail();
  };
  cmdSelect = &button(u"cmdSelect", u"ＯＫ(F12)", 1200, 5040, 1500);
  // The focus goes back first, so that a refusal in Ok can still move it to the field at fault.
  cmdSelect->on_click = [this] {
    FocusBack();
    Ok();
  };
  cmdNoSelect = &button(u"cmdNoSelect", u"ｷｬﾝｾﾙ (Esc)", 3000, 5040, 1500);
  cmdNoSelect->Cancel(true);
  cmdNoSelect->on_click = [this] {
    FocusBack();
    // Nothing has been stored and nothing is undone here: the next opening refills the boxes from
    // the tool.
    form_->Hide();
  };

  WireText(*SpecID, Box::SpecID);
  WireText(*TitleStr, Box::TitleStr);
  WireText(*txtModelNo, Box::ModelNo);
  WireText(*BodyWid, Box::BodyWid);
  WireText(*EDataC, Box::EDataC);
  WireText(*EDenbunC, Box::EDenbunC);
  WireText(*EBodyC, Box::EBodyC);
  // Compared on leaving either box, since a change of one count can make it equal to the other.
  EDataC->on_lost_focus = [this] { ClearEqualDenbun(); };
  EDenbunC->on_lost_focus = [this] { ClearEqualDenbun(); };

  f.on_load = [this] { Load(); };
  f.on_activate = [this] { Activate(); };
  f.on_key_down = [this](int& key, int) {
    // A key taken here is set to 0 so that the focused control does not act on it too. F11 tests
    // the button's state itself, because the key does not pass through the button.
    if (key == fm::VK_F12) {
      key = 0;
      Ok();
    } else if (key == fm::VK_F11) {
      key = 0;
      if (cmdDetail->Enabled()) Detail();
    }
  };
}

void OptionForm::WireCheck(fm::CheckBox& box) {
  box.on_click = [this, &box] { BoxClicked(box); };
  box.on_mouse_up = [this](int, int, int, int) { FocusBack(); };
}

// The seven text boxes share these handlers; the role passed along decides how each one moves,
// filters and formats.
void OptionForm::WireText(fm::TextBox& box, Box role) {
  box.on_got_focus = [this, &box, role] {
    state_.remembered = &box;
    PlaceCaret(box, role);
  };
  box.on_click = [this, &box, role] { PlaceCaret(box, role); };
  box.on_key_down = [this, &box, role](int& key, int shift) { KeyDown(box, role, key, shift); };
  box.on_key_press = [this, &box, role](char16_t& ch) { KeyPress(box, role, ch); };
  box.on_key_up = [this, &box, role](int& key, int) { KeyUp(box, role, key); };
  box.on_change = [this, &box, role] { Change(box, role); };
}

// ---- loading and activation ------------------------------------------------------------------

void OptionForm::Load() {
  state_.overtype = 1;
  // The installed fonts in one call: no input can reach the dialog while it loads.
  std::vector<ustring> fonts{u"(現状のまま)"};
  std::set<ustring> seen;
  for (const ustring& name : s_.screen_fonts()) {
    if (IsIn(name, kExcludedFonts)) continue;
    // A name the session reports twice is listed once.
    if (seen.insert(name).second) fonts.push_back(name);
  }
  // When only the vertical face, with its leading @, of one of these two fonts is reported, the
  // plain name is added so that it can be chosen.
  for (ustring_view font : {ustring_view(u"ＭＳ ゴシック"), ustring_view(u"ＭＳ 明朝")}) {
    const ustring vertical = u"@" + ustring(font);
    if (seen.count(vertical) && !seen.count(ustring(font))) fonts.emplace_back(font);
  }
  FontN->AddItems(std::move(fonts));
  for (ustring_view size : {u"現状", u"8", u"9", u"10", u"12", u"13", u"15", u"18", u"24"})
    FontSz->AddItem(size);
  for (ustring_view height : {u"現状", u"285", u"300", u"360", u"405", u"420"})
    HeightV->AddItem(height);
  for (ustring_view system : kFileSystems) FileSys->AddItem(system);
}

void OptionForm::Activate() {
  // Closing the detail dialog activates this form again. Refilling it then would wipe out edits
  // not yet stored, so that one activation is skipped.
  if (state_.detail_return) {
    state_.detail_return = false;
    return;
  }
  const SmrOptions& o = tool_.Smr;
  const bool hhh = tool_.Edition == u"hhh", vvv = tool_.Edition == u"vvv";
  // The dialog's own writes are neither typing nor clicks: the handlers leave them alone.
  state_.loading = true;
  state_.guard = true;
  state_.overtype = 1;
  HeightV->Text(o.Height);
  FontN->Text(o.FontName);
  FontSz->Text(o.FontSize);
  // In full when the stored width is wider than the box's four columns: OK stores it unchanged.
  const ustring& width = tool_.Details.BodyWid;
  // An unset width shows as four blanks and "120" as " 120".
  BodyWid->Text(width.empty() || width == u"0" ? text::Space(4) : RightAligned(width, 4));
  for (size_t i = 0; i < MsObj.size(); ++i) {
    MsObj[i]->Enabled(true);
    // Mid counts from 1, so box 0 reads the first character of CheckOpt.
    MsObj[i]->Value(IsFlagOn(text::Mid(o.CheckOpt, static_cast<long>(i) + 1, 1)));
  }
  for (size_t i = 0; i < options.size(); ++i) {
    options[i]->Value(IsFlagOn(o.*kOptionBoxTable[i].flag));
    Colour(*options[i]);
  }
  detail_.Load(o.Auxili);
  detail_.EnableAll(true);
  TitleStr->Text(o.TitleStr);
  SpecID->Text(o.SpecID);
  txtModelNo->Text(o.ModelNo);

  // Read after the stored ID was put in the box. The hhh edition is tested first and keeps its own
  // file system even when the ID is KADEON.
  const bool kadeon_shown = text::UCase(SpecID->Text()) == u"KADEON";
  if (hhh) {
    lblModelNo->Caption(kModelNoLabel);
    txtModelNo->Visible(false);
    FileSys->Text(u"KPW 系システム");
    FileSys->Enabled(false);
    lblFileSys->Enabled(false);
    cmdDetail->Enabled(false);
  } else if (vvv || kadeon_shown) {
    lblModelNo->Caption(kModelNoLabelKadeon);
    txtModelNo->Visible(true);
    FileSys->Text(u"CORBA ｼｽﾃﾑ");
    FileSys->Enabled(false);
    lblFileSys->Enabled(false);
    cmdDetail->Enabled(true);
  } else {
    lblModelNo->Caption(kModelNoLabel);
    txtModelNo->Visible(false);
    FileSys->Enabled(true);
    lblFileSys->Enabled(true);
    // Any code other than 1 or 2 shows as the text file system.
    const size_t k = o.FileSys == u"1" ? 1 : o.FileSys == u"2" ? 2 : 0;
    FileSys->Text(kFileSystems[k]);
    cmdDetail->Enabled(false);
  }

  // Has to follow the option loop, because it reads the UniScrl box to choose which counts to
  // show.
  EBodyFieldsFill();
  fraEBody->Enabled(HasEBody());
  // One common scroll needs both parts, the body and the extended body.
  UniScrl->Enabled(HasBody() && HasEBody());

  SpecID->Enabled(!vvv);
  if (vvv) SpecID->Text(u"Kadeon");

  // Worked out afresh, as the vvv edition has just put its own ID in the box.
  const bool kadeon = vvv || text::UCase(SpecID->Text()) == u"KADEON";
  for (const auto& [name, value] : kKadeonFixed) {
    fm::CheckBox& box = option(name);
    // Under KADEON the fixed value replaces the stored one and the box is locked. Store reads
    // locked boxes as well, so OK writes these values. With another ID the stored value stays and
    // the box is merely unlocked.
    if (kadeon) box.Value(value);
    box.Enabled(!kadeon);
    Colour(box);
  }
  lblEBodyC->Caption(kadeon ? u"    明細" : u"明細行数");
  EDenbunC->Visible(kadeon);
  if (!kadeon) detail_.EnableAll(false);
  // Released only now that every box is written; earlier, the form's own writes would run the
  // typing and click handlers.
  state_.guard = false;
  state_.loading = false;

  s_.MousePointer(fm::vbDefault);
  if (state_.fromOptionD)
    state_.fromOptionD = false;
  else
    TitleStr->SetFocus();
}

// Counts are stored one below what is shown: a stored 19 appears as "  20". With UniScrl on, the
// body's counts are shown and the fields locked; turning it off brings back the stored
// extended-body counts. A denbun count equal to the data count shows as blank.
void OptionForm::EBodyFieldsFill() {
  const analysis::SmrDetails& d = tool_.Details;
  const bool uni = UniScrl->Value() != 0;
  const int data = uni ? d.DataC : d.EDataC;
  const int rows = uni ? d.BodyC : d.EBodyC;
  const int denbun = uni ? d.DenbunC : d.EDenbunC;
  // The former value is put back, not false, so a call from within Activate leaves the guard up
  // for the rest of it.
  const bool guard = std::exchange(state_.guard, true);
  EBodyC->Text(RightAligned(rows + 1, 2));
  EDataC->Text(RightAligned(data + 1, 4));
  EDenbunC->Text(denbun == data ? text::Space(4) : RightAligned(denbun + 1, 4));
  state_.guard = guard;
  const bool on = HasEBody() && !uni;
  for (fm::Control* c : {static_cast<fm::Control*>(EBodyC), static_cast<fm::Control*>(EDataC),
                         static_cast<fm::Control*>(EDenbunC), static_cast<fm::Control*>(lblEDataC),
                         static_cast<fm::Control*>(lblEBodyC)})
    c->Enabled(on);
}

// ---- check boxes and buttons -----------------------------------------------------------------

void OptionForm::FocusBack() {
  // No field is remembered until one has had the focus.
  if (state_.loading || !state_.remembered) return;
  state_.remembered->SetFocus();  // refused when it is hidden or disabled: the focus stays
}

void OptionForm::Colour(fm::CheckBox& box) {
  // These two options turn red while checked; the others keep their colour.
  if (&box == SprsHdClr || &box == InitValOpt) box.ForeColor(box.Value() != 0 ? kRed : kBlack);
}

void OptionForm::BoxClicked(fm::CheckBox& box) {
  // A value written by Activate updates the colour only: no message, no refill and no move of the
  // focus.
  if (state_.loading) {
    Colour(box);
    return;
  }
  if (&box == VirCtrl) {
    VirCtrlClicked();
  } else if (&box == UniScrl) {
    // The refill comes first because it enables or disables the very fields the focus may return
    // to.
    EBodyFieldsFill();
    FocusBack();
  } else {
    FocusBack();
    Colour(box);
  }
}

void OptionForm::VirCtrlClicked() {
  // Turning the option off is refused while a row of the main screen still uses it, which shows in
  // a V as the second character of its prefix. Without a main screen there are no rows to look at.
  if (VirCtrl->Value() == 0 && tool_.Screen) {
    for (const analysis::Row& row : tool_.Screen->Rows()) {
      const ItemValue& prefix = row[analysis::kPrefix];
      // Rows without a prefix are passed over, which also keeps null out of CStr.
      if (prefix.is_null() || prefix.is_empty()) continue;
      if (text::Mid(basic::CStr(prefix), 2, 1) != u"V") continue;
      runtime::QX_MsgBox(u"このﾌﾟﾛｼﾞｪｸﾄではﾊﾞｰﾁｬﾙｺﾝﾄﾛｰﾙの利用しているので、ｵﾌ にできません。",
                         fm::vbExclamation, tool_.ProductTitle);
      // Should this write raise a click of its own, the box is on by then and the scan is not
      // repeated. The break keeps it to one message however many rows match.
      VirCtrl->Value(1);
      break;
    }
  }
  FocusBack();
}

void OptionForm::Detail() {
  // Set before the modal Show, as the activation it is meant for comes when the detail dialog goes
  // away.
  state_.detail_return = true;
  detail_.form().Show(fm::vbModal);
  FocusBack();
}

// ---- OK ----------------------------------------------------------------------------------------

void OptionForm::Refuse(ustring_view prompt, fm::Control* focus) {
  runtime::QX_MsgBox(prompt, fm::vbExclamation, tool_.ProductTitle);
  // A null focus leaves the focus where it is, for refusals that belong to no text box.
  if (focus) focus->SetFocus();
}

// All or nothing: a failed check leaves the tool untouched and the dialog open. The note and
// ProjectChanged are set even if the values equal the former ones.
void OptionForm::Ok() {
  if (!Checked()) return;
  Store();
  notes_.OptionsNote = ustring(kOptionsNote);
  tool_.ProjectChanged = true;
  form_->Hide();
}

// Stops at the first failure, so the user sees one message at a time. Store relies on these checks
// and repeats none of them.
bool OptionForm::Checked() {
  // Case and trailing blanks do not matter, so "kadeon " passes; a leading blank does not.
  const ustring id = text::UCase(text::RTrim(SpecID->Text()));
  if (!IsIn(id, kSpecIds)) {
    Refuse(u"固有仕様ID に誤りがあります。", SpecID);
    return false;
  }
  if (IsIn(id, kNoNullCheckIds) && NotYetInput->Value() != 0) {
    Refuse(u"Null入力ﾁｪｯｸ前処理の表示をオフにしてください。", nullptr);
    return false;
  }
  // Without an extended body the counts below do not apply.
  if (!HasEBody()) return true;
  const long long data = NumberOf(EDataC->Text());
  if (data == 0) {
    Refuse(u"ﾃﾞｰﾀ行数として 0 より大きな値を指定してください。", EDataC);
    return false;
  }
  // Both the callback and the screen it returns may be missing; the rows in use then count as 0.
  const sc::Screen* s = screen_ ? screen_() : nullptr;
  const int rows_in_use = s ? s->pp.UsedLines1 : 0;
  // No stored count reads as the single row the main screen shows for it.
  const int body_data_rows = tool_.Details.DataC < 0 ? 1 : tool_.Details.DataC + 1;
  if (!ScreenSizeFits(rows_in_use, tool_.FormBodyCount, body_data_rows, tool_.FormEBodyCount,
                      static_cast<double>(data))) {
    Refuse(u"取り扱える範囲を越えるので、ﾃﾞｰﾀ行数を少なくしてください。", EDataC);
    return false;
  }
  const long long rows = NumberOf(EBodyC->Text());
  if (rows == 0) {
    Refuse(u"明細行数として 0 より大きな値を指定してください。", EBodyC);
    return false;
  }
  // Equal counts pass: 5 detail rows over 5 data rows are accepted, 6 over 5 are refused.
  if (rows > data) {
    Refuse(u"ﾃﾞｰﾀ行数は､明細行数以上にしてください｡", EBodyC);
    return false;
  }
  return true;
}

void OptionForm::Store() {
  SmrOptions& o = tool_.Smr;
  // May be null; the stored options are written all the same and only the calls to the main screen
  // are left out.
  analysis::MainScreenPort* port = tool_.Screen;
  o.Height = HeightV->Text();
  o.FontName = FontN->Text();
  o.FontSize = FontSz->Text();
  // Just the positions of the boxes are set; further characters of CheckOpt stay as they were.
  for (size_t i = 0; i < MsObj.size(); ++i) SetFlagAt(o.CheckOpt, i, FlagText(MsObj[i]->Value()));
  for (size_t i = 0; i < options.size(); ++i)
    o.*kOptionBoxTable[i].flag = FlagText(options[i]->Value());
  for (int i = 0; i < kAuxFlags; ++i)
    SetFlagAt(o.Auxili, static_cast<size_t>(i), FlagText(detail_.Auxili(i).Value()));

  if (port) {
    port->GrowLines1(VirCtrl->Value() != 0);
    if (LongItemN->Value() != 0) {
      port->EnableDetailNameMenu();
      port->DetailNameCaption(u"名前 (F5)");
    } else {
      port->DetailNameCaption(u"名前");
    }
  }
  if (sc::Screen* s = screen_ ? screen_() : nullptr) rt::QX_ScrlMax1(s->pp);

  o.TitleStr = text::RTrim(TitleStr->Text());
  analysis::SpecIdSet(tool_, text::RTrim(SpecID->Text()));
  o.ModelNo = text::RTrim(txtModelNo->Text());
  // A disabled list shows the edition's own system, which is no choice of the developer's.
  if (FileSys->Enabled()) {
    const ustring shown = FileSys->Text();
    // The list is editable, so the comparison is by exact text and anything unlisted is stored as
    // 0.
    o.FileSys = shown == kFileSystems[1] ? u"1" : shown == kFileSystems[2] ? u"2" : u"0";
  }

  analysis::SmrDetails& d = tool_.Details;
  // With one common scroll the body's row counts are taken over and the text boxes are not read.
  if (UniScrl->Value() != 0) {
    d.EDataC = d.DataC;
    d.EBodyC = d.BodyC;
    d.EDenbunC = d.EDataC;
  } else {
    // The text "  20" is stored as 19.
    d.EDataC = CountOf(EDataC->Text()) - 1;
    d.EBodyC = CountOf(EBodyC->Text()) - 1;
    // A blank box is stored as the data count, the sign for none, so EDataC must have been set
    // before this line.
    d.EDenbunC = text::Trim(EDenbunC->Text()).empty() ? d.EDataC : CountOf(EDenbunC->Text()) - 1;
  }
  StoreWidth();
}

void OptionForm::StoreWidth() {
  analysis::SmrDetails& d = tool_.Details;
  const ustring width = WithoutBlanks(BodyWid->Text());
  if (!width.empty() && width != u"0") {
    // Going through the number drops leading zeros: "0120" is stored as "120".
    d.BodyWid = NumberText(NumberOf(width));
    // BodyB is the column count less one, so 0 means a single column. The width is kept and the
    // user is told that it has no effect yet.
    if (d.BodyB == 0)
      runtime::QX_MsgBox(
          u"ボディ部の明細列数を 2 以上にしてください。そうしないとこの指定は無効になります。",
          fm::vbInformation, tool_.ProductTitle);
    return;
  }
  d.BodyWid = u"0";
  // A single column needs no width, so nothing has to be adjusted.
  if (d.BodyB < 1) return;
  runtime::QX_MsgBox(u"ﾎﾞﾃﾞｨ部のﾌﾞﾛｯｸの幅の指定がないので、ボディ部の明細列数を 1 に変更します。",
                     fm::vbInformation, tool_.ProductTitle);
  // The head shows the count itself, "1", while BodyB below stores it as 0.
  if (tool_.Screen) tool_.Screen->Head(analysis::kBodyB, ItemValue(ustring(u"1")));
  // The rows are divided among the former columns: 10 rows (BodyC 9) in 2 columns (BodyB 1) become
  // 5, stored as 4. An odd 5 rows give 2.5, rounded to 2 and stored as 1. BodyB must still hold
  // its old value here.
  d.BodyC = RoundHalfEven(static_cast<double>(d.BodyC + 1) / (d.BodyB + 1)) - 1;
  d.BodyB = 0;
}

// ---- the overtype editing family
// -----------------------------------------------------------------

void OptionForm::Select(fm::TextBox& box, Box role) {
  if (role == Box::ModelNo) {
    box.SelStart(0);
    box.SelLength(1);
    return;
  }
  const int at = box.SelStart();
  box.SelStart(at);
  // In overtype mode the character after the caret is selected, so the next key replaces it; with
  // 0 nothing is selected and the key inserts.
  box.SelLength(state_.overtype);
}

void OptionForm::Caret(fm::TextBox& box, Box role, int at) {
  box.SelStart(at);
  Select(box, role);
}

void OptionForm::PlaceCaret(fm::TextBox& box, Box role) {
  // Text fields are entered at their first character, the right-aligned numbers at their end,
  // where new digits are added.
  const bool at_start = role == Box::SpecID || role == Box::TitleStr || role == Box::ModelNo;
  Caret(box, role, at_start ? 0 : static_cast<int>(box.Text().size()));
}

void OptionForm::KeyDown(fm::TextBox& box, Box role, int& key, int shift) {
  // Insert without shift flips between 1 and 0 for all fields at once. The model number holds one
  // character and is selected whole, so the mode means nothing there.
  if (key == fm::VK_INSERT && shift == 0 && role != Box::ModelNo) {
    state_.overtype = 1 - state_.overtype;
    Select(box, role);
    key = 0;
    return;
  }
  const int at = box.SelStart(), end = static_cast<int>(box.Text().size());
  switch (role) {
    case Box::ModelNo:
      if (key == fm::VK_LEFT || key == fm::VK_UP) {
        key = 0;
        TitleStr->SetFocus();
      } else if (key == fm::VK_RIGHT || key == fm::VK_DOWN || key == fm::VK_RETURN) {
        key = 0;
        // Without an extended body the focus stays, though the key is used up all the same.
        if (HasEBody()) EDataC->SetFocus();
      }
      return;
    case Box::BodyWid:
      // The width box keeps the focus: its arrows only move the caret within it.
      switch (key) {
        case fm::VK_LEFT: Caret(box, role, std::max(at - 1, 0)); break;
        case fm::VK_RIGHT: Caret(box, role, std::min(at + 1, end)); break;
        case fm::VK_RETURN: Caret(box, role, end); break;
        case fm::VK_UP:
        case fm::VK_DOWN: break;
        default: return;
      }
      key = 0;
      return;
    case Box::SpecID:
    case Box::TitleStr:
    case Box::EDataC:
    case Box::EDenbunC:
    case Box::EBodyC:
      // Left and right move within the text and pass to the neighbouring field at its ends. Keys
      // not listed return with `key` unchanged and keep their usual effect.
      switch (key) {
        case fm::VK_LEFT:
          if (at > 0)
            Caret(box, role, at - 1);
          else
            Back(role);
          break;
        case fm::VK_RIGHT:
          if (at < end)
            Caret(box, role, at + 1);
          else
            Forward(role);
          break;
        case fm::VK_UP: Back(role); break;
        case fm::VK_DOWN:
        case fm::VK_RETURN: Forward(role); break;
        default: return;
      }
      key = 0;
      return;
  }
}

void OptionForm::KeyPress(fm::TextBox& box, Box role, char16_t& ch) {
  const bool digit = ch >= u'0' && ch <= u'9';
  switch (role) {
    case Box::SpecID:
    case Box::TitleStr:
      if (ch == u'\r') {
        ch = 0;
      } else if (ch == u'\b') {
        ch = 0;
        Caret(box, role, std::max(box.SelStart() - 1, 0));
      }
      return;
    case Box::ModelNo:
      if (digit) return;
      // Enter is dropped silently; any other non-digit, backspace included, beeps.
      if (ch != u'\r') s_.Beep();
      ch = 0;
      return;
    case Box::BodyWid:
    case Box::EDataC:
    case Box::EDenbunC:
    case Box::EBodyC: break;
  }
  if (ch == u'\r') {
    ch = 0;
    return;
  }
  // Backspace empties the whole width at once and leaves the caret at the right end.
  if (role == Box::BodyWid && ch == u'\b') {
    ch = 0;
    Rewrite(box, role, text::Space(4));
    Caret(box, role, 4);
    return;
  }
  // Backspace falls under this in the three count fields: it is refused with a beep.
  if (!digit && ch != u' ') {
    s_.Beep();
    ch = 0;
    return;
  }
  if (role == Box::BodyWid && digit) {
    // The width holds four digits at most: a fifth is refused rather than stored.
    const ustring& t = box.Text();
    // The text as it would stand after the key. Over "1234" with the 2 selected, 9 gives "1934"
    // and passes; with nothing selected it would make five digits and is refused.
    const ustring after = t.substr(0, static_cast<size_t>(box.SelStart())) + ch +
                          t.substr(static_cast<size_t>(box.SelStart() + box.SelLength()));
    if (Digits(after) > 4) {
      s_.Beep();
      ch = 0;
    }
  }
}

void OptionForm::KeyUp(fm::TextBox& box, Box role, int key) {
  // Delete and Home are not taken by KeyDown, so the one-character selection is set up again once
  // they have done their work.
  if (role == Box::ModelNo || ((role == Box::SpecID || role == Box::TitleStr) &&
                               (key == fm::VK_DELETE || key == fm::VK_HOME)))
    Select(box, role);
}

void OptionForm::Change(fm::TextBox& box, Box role) {
  // Writes by the form itself must not be reformatted, or Rewrite would call itself through this
  // handler.
  if (state_.guard) return;
  int width = 4;
  long long limit = 10000;
  switch (role) {
    case Box::SpecID:
    case Box::TitleStr:
    case Box::ModelNo: Select(box, role); return;
    case Box::EBodyC:
      width = 2;
      limit = 100;
      [[fallthrough]];
    case Box::EDataC:
      // Nothing can be entered without an extended body: the field goes back to blanks.
      if (!HasEBody()) {
        Rewrite(box, role, text::Space(width));
        return;
      }
      break;
    case Box::EDenbunC:
      // A blank stays blank here, since reformatting it would turn "none" into 0.
      if (text::Trim(box.Text()).empty()) {
        Select(box, role);
        return;
      }
      break;
    case Box::BodyWid:
      if (text::Trim(box.Text()).empty()) {
        Rewrite(box, role, text::Space(4));
        return;
      }
      break;
  }
  const long long v = NumberOf(box.Text());
  if (v >= limit) {
    s_.Beep();
    // A stored width of more than four digits is left as it stands instead of being cut.
    if (role == Box::BodyWid) {
      Select(box, role);
      return;
    }
  }
  // The remainder keeps the last digits: with limit 100, "123" becomes "23" after the beep. A
  // digit typed behind "  20" makes "  205", rewritten as " 205", so numbers grow from the right.
  Rewrite(box, role, RightAligned(v % limit, width));
}

// Writes the box's own text, the caret staying in its column.
void OptionForm::Rewrite(fm::TextBox& box, Box role, ustring_view text) {
  const int column = box.SelStart();
  const bool guard = std::exchange(state_.guard, true);
  box.Text(text);
  state_.guard = guard;
  // The new text may be shorter than the old one, so the column is held to its end.
  Caret(box, role, std::min(column, static_cast<int>(box.Text().size())));
}

void OptionForm::Forward(Box role) {
  switch (role) {
    case Box::SpecID: TitleStr->SetFocus(); return;
    case Box::TitleStr:
      // SetFocus answers false for a hidden field; the model number is then passed over and the
      // data count is next.
      if (!txtModelNo->SetFocus() && HasEBody()) EDataC->SetFocus();
      return;
    case Box::EDataC:
      // The denbun field is visible under KADEON only and is skipped otherwise.
      if (EDenbunC->Visible())
        EDenbunC->SetFocus();
      else
        EBodyC->SetFocus();
      return;
    case Box::EDenbunC: EBodyC->SetFocus(); return;
    case Box::ModelNo:
    case Box::BodyWid:
    case Box::EBodyC: return;
  }
}

// Mirrors Forward; the fields that end the chain or handle their own arrows do nothing.
void OptionForm::Back(Box role) {
  switch (role) {
    case Box::TitleStr: SpecID->SetFocus(); return;
    case Box::EDataC:
      if (!txtModelNo->SetFocus()) TitleStr->SetFocus();
      return;
    case Box::EDenbunC: EDataC->SetFocus(); return;
    case Box::EBodyC:
      if (EDenbunC->Visible())
        EDenbunC->SetFocus();
      else
        EDataC->SetFocus();
      return;
    case Box::SpecID:
    case Box::ModelNo:
    case Box::BodyWid: return;
  }
}

// The EDenbunC count equal to the data-row count means none: the box says so by staying blank.
void OptionForm::ClearEqualDenbun() {
  // Compared as trimmed texts, not as numbers, so the padding does not matter.
  if (text::Trim(EDataC->Text()) != text::Trim(EDenbunC->Text())) return;
  const bool guard = std::exchange(state_.guard, true);
  EDenbunC->Text(text::Space(4));
  state_.guard = guard;
}

// ---- the main screen's F7
// --------------------------------------------------------------------------

ItemValue OptForm_GetEvent(sc::Screen& s, MainForm& main, OptionForm& dialog) {
  rt::ScreenBlock& pp = s.pp;
  // The cursor may stand on no item, and the range test keeps at() from throwing.
  if (pp.CurPos >= 0 && pp.CurPos < pp.ItemCount) {
    rt::ItemDef& item = s.items.at(static_cast<size_t>(pp.CurPos));
    if (item.Status == 1) {
      // Raised for this one check of the current item, which comes before the dialog covers the
      // screen.
      pp.Rechecking = true;
      sc::QX_CheckItem(s, rt::QX_ItemValue(item), 6, -1);
      pp.Rechecking = false;
    }
  }
  fm::Session& session = main.form.session();
  // The hourglass lasts until Activate, at the end of its filling, sets the pointer back to
  // normal.
  session.MousePointer(fm::vbHourglass);
  main.CM_OptForm->Enabled(false);
  // Returns once the dialog is hidden, by OK or by Cancel. Both give the same empty result; what
  // OK changed is found in the tool.
  dialog.form().Show(fm::vbModal);
  main.CM_OptForm->Enabled(true);
  session.MousePointer(fm::vbDefault);
  return ItemValue::empty();
}

}  // namespace qx::tool_screens
