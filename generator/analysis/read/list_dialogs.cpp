/*
 * Builds two modal list dialogs, fills them from the project and turns the way they were closed
 * into a bool. The show functions fetch a form by name through Dialog, which runs the builder when
 * the session has none yet, then refill its list and block in Show. The handlers answer through
 * the accepted flags in ScreenState: accepting sets the flag and hides the form, while the other
 * closing button just hides it. Handlers keep references to the state, and to the settings for the
 * help title, of the call that built the form, so both must outlive it.
 */
#include "generator/analysis/read/list_dialogs.h"

#include <cmath>
#include <functional>
#include <memory>

#include "generator/analysis/tool/project_in_hand.h"
#include "generator/analysis/tool/screen_state.h"
#include "generator/analysis/tool/start_settings.h"
#include "runtime/runtime.h"

namespace qx::analysis {

namespace {

using forms::CommandButton;
using forms::Form;
using forms::Label;
using forms::ListBox;

// Raised while a resize handler sets the form's height itself, so that the Resize this raises
// does nothing.
class ResizeGuard {
 public:
  explicit ResizeGuard(bool& busy) : busy_(busy) { busy_ = true; }
  // Clearing the flag here covers every way out of the handler, an exception included; a flag left
  // set would turn off all later fitting.
  ~ResizeGuard() { busy_ = false; }
  ResizeGuard(const ResizeGuard&) = delete;
  ResizeGuard& operator=(const ResizeGuard&) = delete;

 private:
  bool& busy_;
};

// Both dialogs lay their list out the same way below a row of buttons: the list fills the form
// under `top` and the form is then fitted to whole list rows.
void ListResize(Form& form, ListBox& list, int top, int margin, int min_form_height,
                const std::shared_ptr<bool>& busy) {
  if (*busy) return;
  ResizeGuard guard(*busy);
  list.Top(top);
  list.Left(0);
  if (form.Height() > min_form_height) {
    // The extra 135 twips are less than one row (195 or 240 with the fonts set here), so fitting a
    // fitted form again changes nothing. With margin 700, a form height of 3870 asks for 3305, the
    // list takes 16 rows of 195 plus borders, 3180, and the form becomes 3880; 3880 leads to 3180
    // again.
    list.Height(ListWholeRowsHeight(list.font(), form.Height() - margin + 135));
    form.Height(list.Height() + margin);
  } else {
    // At or below the minimum the form keeps its height, and the fixed value avoids computing a
    // list height from too small a form.
    list.Height(300);
  }
  list.Width(form.Width() > 120 ? form.Width() - 120 : 120);
}

// Errors of giving the focus are of no consequence here: the list may be hidden or disabled.
void FocusList(ListBox& list) { list.SetFocus(); }

void SelectAll(ListBox& list) {
  for (int i = 0; i < list.ListCount(); ++i) list.Selected(i, true);
  FocusList(list);
}

void BuildFormSlct(const StartSettings& settings, ScreenState& state, Form& f) {
  f.Caption(u"生成処理の対象となるﾌｫｰﾑ系ﾓｼﾞｭｰﾙの選択");
  f.Move(1905, 2235, 5490, 3870);
  f.control_box = false;
  f.min_button = false;
  f.max_button = false;
  f.sizable = false;
  f.KeyPreview(true);

  auto& ok = f.add<CommandButton>(u"OkBtm");
  auto& cancel = f.add<CommandButton>(u"CanBtn");
  auto& all = f.add<CommandButton>(u"AllBtn");
  auto& help = f.add<CommandButton>(u"HelpBtn");
  auto& list = f.add<ListBox>(u"FormList");
  ok.Caption(u"ＯＫ (Enter)");
  cancel.Caption(u"ｷｬﾝｾﾙ (Esc)");
  all.Caption(u"すべて選択");
  help.Caption(u"ヘルプ (F1)");
  int left = 0;
  for (CommandButton* b : {&ok, &cancel, &all, &help}) {
    b->Move(left, 0, 1335, 285);
    left += 1380;
  }
  ok.Default(true);
  cancel.Cancel(true);
  list.MultiSelect(forms::vbMultiSelectExtended);
  list.font().size = 9.75;
  list.Move(0, 300, 5370, 3180);

  const auto show_help = [&settings, &list] {
    runtime::QX_MsgBox(FormSlctHelpText(), forms::vbInformation, FormSlctHelpTitle(settings));
    FocusList(list);
  };
  // Each activation starts from "not accepted", so the cancel handler has no flag to reset.
  f.on_activate = [&state, &list] {
    state.FormSlctAccepted = false;
    FocusList(list);
  };
  const auto accept = [&state, &f] {
    state.FormSlctAccepted = true;
    f.Hide();
  };
  ok.on_click = accept;
  list.on_dbl_click = accept;
  cancel.on_click = [&f] { f.Hide(); };
  all.on_click = [&list] { SelectAll(list); };
  help.on_click = show_help;
  for (CommandButton* b : {&ok, &cancel, &all, &help})
    b->on_mouse_up = [&list](int, int, int, int) { FocusList(list); };
  f.on_key_down = [&list, show_help](int& key, int shift) {
    // The mask test lets Ctrl+A through with Shift or Alt held as well. Zeroing the key, which is
    // passed by reference, keeps the stroke from being handled a second time.
    if (key == 'A' && (shift & forms::CtrlMask)) {
      key = 0;
      SelectAll(list);
    } else if (key == forms::VK_F1) {
      key = 0;
      show_help();
    }
  };
  // The flag sits behind a shared_ptr because the lambda's own captures are const, and copies of
  // the handler then still share one flag.
  f.on_resize = [&f, &list, busy = std::make_shared<bool>(false)] {
    ListResize(f, list, 300, 700, 1000, busy);
  };
}

void BuildOtrList(ScreenState& state, Form& f) {
  f.Caption(u"一般ルーチンの宣言部 (高級イベントルーチン以外) の一覧");
  f.Move(3105, 1815, 8325, 1650);
  f.control_box = false;
  f.min_button = false;
  f.max_button = false;
  f.font().name = u"ＭＳ ゴシック";
  f.font().size = 12;

  auto& ok = f.add<CommandButton>(u"OkButton");
  auto& correct = f.add<CommandButton>(u"CorrectButton");
  auto& prompt = f.add<Label>(u"PromptMsg");
  auto& list = f.add<ListBox>(u"GnrlRoutine");
  // Copies the font set on the form above, so that must come first. ListResize measures rows with
  // the list's own font, here 16 pixels or 240 twips a row.
  for (forms::Control* c : std::initializer_list<forms::Control*>{&ok, &correct, &prompt, &list})
    c->font() = f.font();
  ok.Caption(u"ＯＫ");
  ok.Move(45, 45, 885, 285);
  ok.Default(true);
  correct.Caption(u"修正");
  correct.Move(990, 45, 885, 285);
  correct.Cancel(true);
  prompt.Move(1920, 75, 6315, 255);
  // Sorting means a row's index need not match its place in GnrlRoutine; OtrListShow therefore
  // reads nothing back by index.
  list.Sorted(true);
  list.Move(-15, 360, 8415, 1140);

  f.on_load = [&prompt] {
    prompt.Caption(u"高級イベントルーチン名にスペルミスがないかご確認ください。");
  };
  f.on_activate = [&state, &f, &list] {
    state.OtrListAccepted = false;
    if (list.ListCount() > 0) list.ListIndex(0);
    f.SetFocus();
  };
  ok.on_click = [&state, &f] {
    state.OtrListAccepted = true;
    f.Hide();
  };
  correct.on_click = [&f] { f.Hide(); };
  for (CommandButton* b : {&ok, &correct})
    b->on_mouse_up = [&list](int, int, int, int) { FocusList(list); };
  f.on_resize = [&f, &list, busy = std::make_shared<bool>(false)] {
    ListResize(f, list, 360, 760, 1060, busy);
  };
}

// The build callback runs only when the form is created. On later calls its captured arguments go
// unused, and the handlers keep those of the first call.
Form& Dialog(ustring_view name, const std::function<void(Form&)>& build) {
  forms::Session& session = forms::Session::current();
  if (Form* f = session.form(name)) return *f;
  Form& f = session.create_form(ustring(name));
  build(f);
  return f;
}

}  // namespace

int ListWholeRowsHeight(const forms::Font& font, int height) {
  // A row is the font's height in whole pixels at 96 dots per inch, 15 twips a pixel; the
  // sunken border takes two pixels on each side.
  const int row = static_cast<int>(std::lround(font.size * 96 / 72)) * 15;
  constexpr int kBorders = 60;
  // The division rounds down, and the lower bound of one also covers heights smaller than the
  // borders. For a 9.75 point font a row is 13 pixels or 195 twips, so 3305 gives 16 rows and
  // 3180, while 30 gives one row and 255.
  const int rows = std::max(1, (height - kBorders) / row);
  return rows * row + kBorders;
}

Form& FormSlctDialog(const StartSettings& settings, ScreenState& state) {
  return Dialog(kFormSlctForm, [&](Form& f) { BuildFormSlct(settings, state, f); });
}

bool FormSlctShow(const StartSettings& settings, ProjectInHand& project, ScreenState& state) {
  Form& f = FormSlctDialog(settings, state);
  f.Load();
  auto& list = f.get<ListBox>(u"FormList");
  list.Clear();
  for (const ProjectInHand::FormChoice& e : project.FormList) list.AddItem(e.text);
  // Row i stands for FormList[i], here and when reading back, so this list box must stay unsorted.
  for (int i = 0; i < list.ListCount(); ++i)
    if (project.FormList[static_cast<size_t>(i)].selected) list.Selected(i, true);
  state.FormSlctAccepted = false;
  f.Show(forms::vbModal);
  // The list box can be emptied while Show blocks, for instance by FormSlctHide; the count is then
  // 0 and the project's selection stays as it was.
  const int count = std::min(list.ListCount(), static_cast<int>(project.FormList.size()));
  // This runs after a cancel too, so changed selections reach the project either way and only the
  // result tells the two apart.
  for (int i = 0; i < count; ++i)
    project.FormList[static_cast<size_t>(i)].selected = list.Selected(i);
  return state.FormSlctAccepted;
}

void FormSlctHide() {
  // Hiding must not create a session or a dialog, so it looks the form up directly instead of
  // going through Dialog.
  if (!forms::Session::has_current()) return;
  Form* f = forms::Session::current().form(kFormSlctForm);
  if (!f) return;
  f->Hide();
  f->get<ListBox>(u"FormList").Clear();
}

ustring FormSlctHelpText() {
  return u"生成処理の対象となるフォーム類(一つまたは複数個)を選択してください。\r\n\r\n"
         u"矢印キーの押下やマウスでクリックする操作などで、フォーム類の名前を反転状態にすることで選"
         u"択できます。\r\n"
         u"Shift キーを押しながら操作すると複数の選択が簡単にできます。\r\n"
         u"Ctrl＋ A で全てを選択することができます。\r\n\r\n"
         u"注意事項：一般ルーチンの宣言部の一覧（ZORNIKA "
         u"イベントルーチン以外）を表示してチェックするには、全てを選択することが必要です。";
}

ustring FormSlctHelpTitle(const StartSettings& settings) {
  return settings.Edition == u"ukz" || settings.Edition == u"hhh" ? u"ｕｋｚ のヘルプメッセージ"
                                                                  : u"ZORNIKA のヘルプメッセージ";
}

Form& OtrListDialog(ScreenState& state) {
  Form& f = Dialog(kOtrListForm, [&](Form& form) { BuildOtrList(state, form); });
  f.Load();
  return f;
}

bool OtrListShow(const ProjectInHand& project, ScreenState& state) {
  Form& f = OtrListDialog(state);
  auto& list = f.get<ListBox>(u"GnrlRoutine");
  list.Clear();
  list.AddItems(project.GnrlRoutine);
  // Cleared before Show as well as on activation, so an answer from an earlier showing cannot be
  // returned.
  state.OtrListAccepted = false;
  f.Show(forms::vbModal);
  return state.OtrListAccepted;
}

}  // namespace qx::analysis
