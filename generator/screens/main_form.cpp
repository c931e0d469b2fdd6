/*
 * Turns tables of names, captions and twip positions into the main window's controls, in one pass
 * of the constructor. Small helpers add a box or a label to the form and return a reference, whose
 * address the constructor keeps in the matching member; the form holds the controls and the
 * members only point at them. The tables and the pointer lists in the constructor are paired by
 * position, so a change to one needs the same change in the other. The menus go in last and are
 * then looked up by name. No event handler is attached here.
 */
#include "generator/screens/main_form.h"

#include <iterator>
#include <string>
#include <vector>

#include "generator/screens/main_pictures.h"
#include "platform/forms/menu_design.h"

namespace qx::tool_screens {

using namespace qx::forms;

namespace {

// The bytes run blue, green, red from the high end: 0x800000 is therefore dark blue, and 0xE0FFFF
// a light yellow.
constexpr Color kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kNavy = 0x800000, kTotalBack = 0xE0FFFF;
// Below and right of the visible area: the picture stores and the boxes the user never sees.
constexpr int kAway = 30000;

// Place and size are in twips, relative to the form.
struct BoxDesign {
  std::u16string_view name;
  int left, top, width, height;
};

// The constructor picks these by number, 0 to 5. The combo box HD_AppTypeN is not among them: it
// is added by hand between entries 1 and 2, so an entry's number here is not its control index
// from HD_DataC on.
constexpr BoxDesign kHeadBoxes[] = {
    {u"HD_Project", 360, 660, 975, 315}, {u"HD_ProjExt", 1320, 660, 435, 315},
    {u"HD_DataC", 5340, 660, 525, 315},  {u"HD_DenbunC", 5880, 660, 525, 315},
    {u"HD_BodyC", 6900, 660, 330, 315},  {u"HD_BodyB", 7260, 660, 210, 315},
};

// Row 0 of the body: the left and width of each column, in column order.
constexpr int kRow0Top = 1380, kRowHeight = 285;
// The order must match kMainBodyColumns and the pointer list in the constructor. Neighbours
// overlap by 15 or 30 twips, so no gap shows between cells: BD_Prefix ends at 60 + 315 = 375 while
// BD_ObjAbbr starts at 360. The 975 of BD_ObjAbbr is also kNamePartWidth, the partial width of the
// name toggle; keep the two equal.
constexpr BoxDesign kBodyBoxes[] = {
    {u"BD_Prefix", 60, kRow0Top, 315, kRowHeight},
    {u"BD_ObjAbbr", 360, kRow0Top, 975, kRowHeight},
    {u"BD_ObjExt", 1320, kRow0Top, 435, kRowHeight},
    {u"BD_InOutM", 1740, kRow0Top, 555, kRowHeight},
    {u"BD_TypeNm", 2280, kRow0Top, 690, kRowHeight},
    {u"BD_Length1", 2940, kRow0Top, 495, kRowHeight},
    {u"BD_Length2", 3420, kRow0Top, 495, kRowHeight},
    {u"BD_AutoEnt", 3900, kRow0Top, 210, kRowHeight},
    {u"BD_Align", 4080, kRow0Top, 210, kRowHeight},
    {u"BD_Fixed", 4260, kRow0Top, 210, kRowHeight},
    {u"BD_Class", 4440, kRow0Top, 210, kRowHeight},
    {u"BD_PreCheck", 4620, kRow0Top, 210, kRowHeight},
    {u"BD_BlockNo", 4800, kRow0Top, 210, kRowHeight},
    {u"BD_FormatCh", 4995, kRow0Top, 2280, kRowHeight},
    {u"BD_SlistPrm", 7260, kRow0Top, 210, kRowHeight},
};

// The name is the control's name, not the box it describes: the label DataC stands beside the box
// HD_DataC.
struct LabelDesign {
  std::u16string_view name, caption;
  int left, top, width, height;
};

// Captions of the head; each reaches to the box it names.
constexpr LabelDesign kHeadLabels[] = {
    {u"AppTypeN", u"ｱﾌﾟﾘの型", 1860, 720, 855, 240},
    {u"DataC", u"ﾃﾞｰﾀ行数", 4500, 720, 840, 240},
    {u"BodyC", u"明細行数", 6060, 720, 840, 240},
};

// Column headings over the body, each as wide as its column.
constexpr LabelDesign kHeadingLabels[] = {
    {u"Prefix", u"種", 60, 1140, 300, 240},
    {u"InOutM", u"入出", 1740, 1140, 540, 240},
    {u"Length", u"項目長", 2940, 1140, 960, 240},
    {u"AutoEnt", u"E", 3900, 1140, 180, 240},
    {u"Align", u"A", 4080, 1140, 180, 240},
    {u"Fixed", u"F", 4260, 1140, 180, 240},
    {u"Class", u"C", 4440, 1140, 180, 240},
    {u"DefCheck", u"P", 4620, 1140, 180, 240},
    {u"Block", u"B", 4800, 1140, 195, 240},
    {u"FormatCh", u"フォーマット", 4995, 1140, 2265, 240},
    {u"SlistPrm", u"S", 7260, 1140, 210, 240},
};

// `store` names the control array that holds the button's three state pictures; the pictures
// themselves are fetched by `name`.
struct ToolButtonDesign {
  std::u16string_view name, store, tip;
  int left;
};

// Two pointer lists in the constructor follow this order, one for the buttons and one for their
// stores.
constexpr ToolButtonDesign kToolButtons[] = {
    {u"CM_SelectCm", u"IM_SelectCm", u"ﾌﾟﾛｼﾞｪｸﾄ選択", 360},
    {u"CM_MenuRepl", u"IM_MenuRepl", u"ﾒﾆｭｰ置換", 780},
    {u"CM_Execute", u"IM_Execute", u"ﾌﾟﾛｸﾞﾗﾑ生成", 1200},
    {u"CM_OptForm", u"IM_OptForm", u"ﾌﾟﾛｼﾞｪｸﾄの各画面の設定", 1620},
};

// There is no caption field because these buttons show a picture; the tip carries the words.
struct SectionButtonDesign {
  std::u16string_view name, tip;
  int left;
};

constexpr SectionButtonDesign kSectionButtons[] = {
    {u"CM_ToHead", u"ヘッド項目を表示", 4980},
    {u"CM_ToBody", u"ボディ項目を表示", 5730},
    {u"CM_ToEBody", u"拡張ボディ項目を表示", 6480},
    {u"CM_ToTail", u"テール項目を表示", 7230},
};

// Each title comes with its entries in display order, and a caption of "-" makes a separator. The
// constructor looks entries up by these names, so a renamed entry must be renamed there too.
std::vector<MenuTitleDesign> Menus() {
  return {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了    F10"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｺ)", Ctrl('I')},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", Ctrl('Z')},
        {u"MN_ClearDe", u"明細行初期化(&B&ﾒ)", Ctrl('L')},
        {u"MN_DeleteDe", u"明細行削除(&D&ｻ)", Ctrl('M')},
        {u"MN_InsertDe", u"明細行挿入(&N&ｿ)", Ctrl('N')},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", Key(VK_F11)},
        {u"Bar21", u"-"},
        {u"MN_DetailF", u"項目名の全体表示(&Z&ｶ)", Key(VK_F5), false},
        {u"Bar22", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", Ctrl('X')},
        {u"MN_Copy", u"コピー(&C&ｺ)", Ctrl('C')},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", Ctrl('V')}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Slist", u"候補の一覧(&S&ｺ)...", Key(VK_F4)},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"ﾌﾟﾛｸﾞﾗﾑ生成(&G&ｷ)", Key(VK_F12)},
        {u"MN_MenuRepl", u"ﾒﾆｭｰ置換(&M&ﾒ)...", Key(VK_F6)},
        {u"Bar33", u"-"},
        {u"MN_SelectCm", u"ﾌﾟﾛｼﾞｪｸﾄ選択(&P&ｾ)...", Key(VK_F9)}}},
      {{u"MnOption", u"ｵﾌﾟｼｮﾝ(&T&ｵ)"},
       {{u"MN_OptForm", u"ﾌﾟﾛｼﾞｪｸﾄの各画面の設定(&P&ﾛ)...", Key(VK_F7)},
        {u"MN_FuncDef", u"ﾌｧﾝｸｼｮﾝｷｰの設定(&F&ﾌ)...", Key(VK_F8)}}},
      {{u"MnHelpTitle", u"ヘルプ(&H&ﾍ)"},
       {{u"MN_Help", u"ヘルプ表示(&I&ｶ)...", Key(VK_F1)},
        {u"MN_VerInf", u"バージョン情報(&A&ﾊ)..."}}},
  };
}

// With the default index of -1 the box stands alone; the body columns pass 0 to become the first
// element of a control array.
TextBox& AddBox(Form& f, const BoxDesign& d, int index = -1) {
  auto& b = f.add<TextBox>(std::u16string(d.name), index);
  b.Move(d.left, d.top, d.width, d.height);
  return b;
}

// Transparent, so that the form's grey shows behind the text.
Label& AddLabel(Form& f, const LabelDesign& d) {
  auto& l = f.add<Label>(std::u16string(d.name));
  l.Move(d.left, d.top, d.width, d.height);
  l.Caption(d.caption);
  l.transparent(true);
  return l;
}

}  // namespace

MainForm::MainForm(Session& session) : form(session, std::u16string(kMainFormName)) {
  Form& f = form;
  // 15 twips past the designed 7905 x 5040, so that the status bar (495 high at 4560), with its
  // lamp and message line, lies wholly inside.
  f.Move(1500, 1785, 7905, 5055);
  f.BackColor(kGrey);
  f.font() = Font{u"ＭＳ ゴシック", 12};
  f.max_button = false;
  AddPictures(session.pictures());

  // Entry controls first, in control-index order, so that the design tab order is theirs.
  HD_Project = &AddBox(f, kHeadBoxes[0]);
  HD_ProjExt = &AddBox(f, kHeadBoxes[1]);
  // Added here, between HD_ProjExt and HD_DataC, to take control index 2 as kMainHeadControls
  // lists it.
  HD_AppTypeN = &f.add<ComboBox>(u"HD_AppTypeN");
  HD_AppTypeN->Move(2715, 660, 1680, 315);
  HD_AppTypeN->Style(vbComboDropdownList);
  HD_DataC = &AddBox(f, kHeadBoxes[2]);
  HD_DenbunC = &AddBox(f, kHeadBoxes[3]);
  // Hidden but still added, since it holds control index 4: without it the body would no longer
  // start at 7. Its place, 5880 to 6405, also runs into the BodyC label, which starts at 6060.
  HD_DenbunC->Visible(false);
  HD_BodyC = &AddBox(f, kHeadBoxes[4]);
  HD_BodyB = &AddBox(f, kHeadBoxes[5]);
  // Entry c receives the box of kBodyBoxes[c]; BD_TypeNm must stay at 4, the value of kTypeColumn.
  TextBox** body[] = {&BD_Prefix,  &BD_ObjAbbr,  &BD_ObjExt,  &BD_InOutM,   &BD_TypeNm,
                      &BD_Length1, &BD_Length2,  &BD_AutoEnt, &BD_Align,    &BD_Fixed,
                      &BD_Class,   &BD_PreCheck, &BD_BlockNo, &BD_FormatCh, &BD_SlistPrm};
  for (size_t c = 0; c < std::size(kBodyBoxes); ++c) *body[c] = &AddBox(f, kBodyBoxes[c], 0);
  // The tail's index of 157 counts ten body rows, 7 + 15 * 10; with row 0 alone, only 22 entry
  // controls stand before this one.
  TL_RecordL = &f.add<TextBox>(u"TL_RecordL");
  TL_RecordL->Move(3300, 4200, 615, 285);
  TL_RecordL->BackColor(kTotalBack);

  // The tool bar with its four image buttons and the project's name.
  FM_ToolBar = &f.add<PictureBox>(u"FM_ToolBar");
  FM_ToolBar->Move(0, 0, 7905, 495);
  FM_ToolBar->BackColor(kGrey);
  Image** tools[] = {&CM_SelectCm, &CM_MenuRepl, &CM_Execute, &CM_OptForm};
  for (size_t i = 0; i < std::size(kToolButtons); ++i) {
    const ToolButtonDesign& d = kToolButtons[i];
    auto& image = f.add<Image>(std::u16string(d.name));
    // From here the position counts from the tool bar's corner, not the form's.
    image.Container(FM_ToolBar);
    image.Move(d.left, 60, 360, 330);
    image.ToolTipText(d.tip);
    // Taken straight from the picture source, because the stores are filled only further down.
    image.Picture(ToolPicture(d.name, kReleased));
    *tools[i] = &image;
  }
  FM_PictureProject = &f.add<PictureBox>(u"FM_PictureProject");
  FM_PictureProject->Container(FM_ToolBar);
  FM_PictureProject->Move(3720, 90, 4005, 285);
  FM_ProjectLabel = &f.add<Label>(u"FM_ProjectLabel");
  // Nested two deep: 0, 0 here is 3720, 90 on the form.
  FM_ProjectLabel->Container(FM_PictureProject);
  FM_ProjectLabel->Move(0, 0, 4005, 285);

  AppTypeN = &AddLabel(f, kHeadLabels[0]);
  DataC = &AddLabel(f, kHeadLabels[1]);
  BodyC = &AddLabel(f, kHeadLabels[2]);

  // Column headings: two buttons and the labels, hidden until a project is chosen.
  CM_DetailF = &f.add<CommandButton>(u"CM_DetailF");
  // Spans both name columns, up to 375 + 1380 = 1755, where BD_ObjExt ends. The width equals
  // kNameHeadPartWidth, so the window starts out in the partial state.
  CM_DetailF->Move(375, 1140, 1380, 240);
  CM_DetailF->Caption(u"名前 (F5)");
  CS_TypeNm = &f.add<CommandButton>(u"CS_TypeNm");
  CS_TypeNm->Move(2295, 1140, 660, 240);
  CS_TypeNm->Caption(u"型");
  // Same order as kHeadingLabels, which also sets the number of turns of the loop.
  Label** headings[] = {&Prefix, &InOutM,   &Length, &AutoEnt,  &Align,   &Fixed,
                        &Class,  &DefCheck, &Block,  &FormatCh, &SlistPrm};
  for (size_t i = 0; i < std::size(kHeadingLabels); ++i) {
    Label& l = AddLabel(f, kHeadingLabels[i]);
    l.Visible(false);
    *headings[i] = &l;
  }

  VS_Scrl = &f.add<VScrollBar>(u"VS_Scrl");
  VS_Scrl->Move(7560, 1140, 255, 2055);

  // Section jumps: pictures and tool tips only, shown while the lines overflow the rows.
  CommandButton** sections[] = {&CM_ToHead, &CM_ToBody, &CM_ToEBody, &CM_ToTail};
  for (size_t i = 0; i < std::size(kSectionButtons); ++i) {
    const SectionButtonDesign& d = kSectionButtons[i];
    auto& b = f.add<CommandButton>(std::u16string(d.name));
    b.Move(d.left, 4170, 615, 300);
    // A command button shows its picture only in the graphical style.
    b.Style(vbButtonGraphical);
    b.Picture(SectionPicture(d.name));
    b.ToolTipText(d.tip);
    b.Visible(false);
    *sections[i] = &b;
  }

  // Ends at 1680 + 1620 = 3300, exactly where the TL_RecordL box begins.
  RecordL = &AddLabel(f, {u"RecordL", u"項目長(文字数)計", 1680, 4260, 1620, 240});

  // The status bar: the lamp and the message line.
  FM_Panel3D1 = &f.add<PictureBox>(u"FM_Panel3D1");
  FM_Panel3D1->Move(0, 4560, 7905, 495);
  FM_Panel3D1->BackColor(kGrey);
  Lamp = &f.add<Image>(u"Lamp");
  Lamp->Container(FM_Panel3D1);
  Lamp->Move(60, 60, 300, 300);
  // Starts on picture 0, the normal state.
  Lamp->Picture(LampPicture(0));
  FM_PictureStatus = &f.add<PictureBox>(u"FM_PictureStatus");
  FM_PictureStatus->Container(FM_Panel3D1);
  FM_PictureStatus->Move(420, 90, 7365, 285);  // 420, 4650 on the form
  TX_Message = &f.add<Label>(u"TX_Message");
  TX_Message->Container(FM_PictureStatus);
  TX_Message->Move(0, 0, 7365, 285);

  // The start-up panel over the head and the body.
  TX_StartMsg = &f.add<TextBox>(std::u16string(kStartPanelName));
  TX_StartMsg->Move(0, 2040, 7905, 1455);
  TX_StartMsg->MultiLine(true);
  TX_StartMsg->BackColor(kNavy);
  TX_StartMsg->ForeColor(kWhite);
  TX_StartMsg->font() = Font{u"ＭＳ ゴシック", 14.25, true};

  // Picture stores under the visible area.
  for (int i = 0; i < 2; ++i) {
    auto& lamp = f.add<Image>(u"IM_Lamp", i);
    lamp.Move(kAway, kAway, 300, 300);
    lamp.Visible(false);
    lamp.Picture(LampPicture(i));
    IM_Lamp[i] = &lamp;
  }
  // One store for each entry of kToolButtons, in the same order; a swap here would give a button
  // another's pictures when it is pressed.
  std::array<Image*, 3>* stores[] = {&IM_SelectCm, &IM_MenuRepl, &IM_Execute, &IM_OptForm};
  for (size_t b = 0; b < std::size(kToolButtons); ++b) {
    for (int i = 0; i < 3; ++i) {
      auto& image = f.add<Image>(std::u16string(kToolButtons[b].store), i);
      image.Move(kAway, kAway, 360, 330);
      image.Visible(false);
      // `i` is both the array element and the picture state: 0 released, 1 pressed, 2 disabled.
      // The lookup uses the button's name, not the store's.
      image.Picture(ToolPicture(kToolButtons[b].name, i));
      (*stores[b])[i] = &image;
    }
  }

  // Out of sight: the cursor-rest box, the mode box, the timer and the file dialog.
  TX_CursorRest = &f.add<TextBox>(u"TX_CursorRest");
  // Moved away rather than hidden, because an invisible control cannot take the focus.
  TX_CursorRest->Move(kAway, kAway, 255, 285);
  TX_CursorRest->BorderStyle(0);
  TX_Mode = &f.add<TextBox>(u"TX_Mode");
  TX_Mode->Move(kAway, kAway + 400, 615, 285);
  // Keeps the Tab key from landing on a box the user cannot see.
  TX_Mode->TabStop(false);
  TM_StartUp = &f.add<Timer>(u"TM_StartUp");
  TM_StartUp->Interval(10);
  // Off until other code enables it, so no tick arrives while the window is still being built.
  TM_StartUp->Enabled(false);
  FileName = &f.add<CommonDialog>(u"FileName");

  // Must come before the lookups below, which find the entries by name in the form.
  AddMenus(f, Menus());
  const auto menu = [&f](std::u16string_view name) { return &f.get<MenuItem>(name); };
  MN_Ctrl = menu(u"MN_Ctrl");
  MN_EndCm = menu(u"MN_EndCm");
  MN_EditMn = menu(u"MN_EditMn");
  MN_ClearItm = menu(u"MN_ClearItm");
  MN_UnDoItem = menu(u"MN_UnDoItem");
  MN_ClearDe = menu(u"MN_ClearDe");
  MN_DeleteDe = menu(u"MN_DeleteDe");
  MN_InsertDe = menu(u"MN_InsertDe");
  MN_Cancel = menu(u"MN_Cancel");
  MN_DetailF = menu(u"MN_DetailF");
  MN_Cut = menu(u"MN_Cut");
  MN_Copy = menu(u"MN_Copy");
  MN_Paste = menu(u"MN_Paste");
  MN_Oprt = menu(u"MN_Oprt");
  MN_Slist = menu(u"MN_Slist");
  MN_Execute = menu(u"MN_Execute");
  MN_MenuRepl = menu(u"MN_MenuRepl");
  // The only separator with a member; Bar21, Bar22 and Bar31 can be reached through the form by
  // name.
  Bar33 = menu(u"Bar33");
  MN_SelectCm = menu(u"MN_SelectCm");
  MnOption = menu(u"MnOption");
  MN_OptForm = menu(u"MN_OptForm");
  MN_FuncDef = menu(u"MN_FuncDef");
  MnHelpTitle = menu(u"MnHelpTitle");
  MN_Help = menu(u"MN_Help");
  MN_VerInf = menu(u"MN_VerInf");
}

}  // namespace qx::tool_screens
