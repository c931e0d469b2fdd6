#include "generator/screens/option_detail.h"

#include <string>

namespace qx::tool_screens {

namespace fm = qx::forms;
using text::ustring;
using text::ustring_view;

namespace {

constexpr ustring_view kCaptions[kAuxFlags] = {
    u"Aux1 (サポートシステムとの結合)",     u"Aux2 (ﾌｧﾝｸｼｮﾝｷｰでフォーカス移動)",
    u"Aux3 (Tab ｷｰによるﾙｰﾌﾟ状のｶｰｿﾙ移動)", u"Aux4 (ｸﾗｲｱﾝﾄ ID 取得)",
    u"Aux5 (画面位置情報の取得と設定)",     u"Aux6 (プログラム終了時の通常処理)",
    u"Aux7 (ﾀｲﾄﾙﾊﾞｰの [Ｘ] ﾎﾞﾀﾝの無効化)",  u"Aux8 (表示/非表示制御を項目ごとに)",
    u"Aux9 (初期化時のプロテクト解除)",     u"Aux10 (空の明細行が複数存在してよい)"};

// Aux2 is shown and stored, never changed here; Aux4 to Aux6 only mean something with Aux1.
constexpr int kAux2 = 1;
constexpr int kAux1Followers[] = {3, 4, 5};

// Eleven rows (the note included) and four separators stand above the buttons at 3000.
constexpr int kRow = 225, kSeparator = 75;

}  // namespace

OptionDetail::OptionDetail(fm::Session& s)
    : form_(std::make_unique<fm::Form>(s, ustring(kOptionDetailForm))) {
  fm::Form& f = *form_;
  f.Caption(u"ｋｖ７３システム向け固有仕様の詳細");
  f.Move(0, 0, 4215, 3615);
  f.StartUpPosition(fm::vbStartUpOwner);  // a dialog opens over the window it serves
  f.sizable = false;
  f.control_box = false;
  f.min_button = false;
  f.max_button = false;
  f.ShowInTaskbar(false);

  const fm::Font font{u"ＭＳ ゴシック", 9};
  int top = 90;
  const auto separator = [&](ustring name) {
    fm::Line& line = f.add<fm::Line>(std::move(name));
    line.X1 = 120;
    line.X2 = 3960;
    line.Y1 = line.Y2 = top + kSeparator / 2;
    top += kSeparator;
  };
  for (int i = 0; i < kAuxFlags; ++i) {
    if (i == 3) {
      fm::Label& note = f.add<fm::Label>(u"lblAux1Only");
      note.Caption(u"(以下の３つは、Aux1 がオンのときにだけ有効)");
      note.font() = font;
      note.transparent(true);
      note.Move(240, top, 3840, kRow);
      top += kRow;
    }
    fm::CheckBox& box = f.add<fm::CheckBox>(u"Auxili", i);
    box.Caption(kCaptions[i]);
    box.font() = font;
    box.Alignment(fm::vbRightJustify);  // the caption on the left of its box
    box.Move(240, top, 3720, kRow);
    top += kRow;
    box.on_click = [this] {
      FollowAux1();
      FocusOk();
    };
    box.on_mouse_up = [this](int, int, int, int) { FocusOk(); };
    auxili_[static_cast<size_t>(i)] = &box;
    if (i == 0 || i == 1 || i == 2 || i == 5)
      separator(u"Line" + text::from_utf8(std::to_string(i)));
  }

  select_ = &f.add<fm::CommandButton>(u"cmbSelect");
  select_->Caption(u"ＯＫ(Enter)");
  select_->Move(600, 3000, 1335, 360);
  select_->Default(true);
  select_->on_click = [this] { Ok(); };

  no_select_ = &f.add<fm::CommandButton>(u"cmbNoSelect");
  no_select_->Caption(u"ｷｬﾝｾﾙ (Esc)");
  no_select_->Move(2160, 3000, 1335, 360);
  no_select_->Cancel(true);
  no_select_->on_click = [this] { Cancel(); };

  f.on_activate = [this] {
    opened_with_ = Flags();
    FollowAux1();
    FocusOk();
  };
}

OptionDetail::~OptionDetail() = default;

void OptionDetail::Load(ustring_view flags) {
  for (int i = 0; i < kAuxFlags; ++i) {
    const bool on = static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)] == u'1';
    Auxili(i).Value(on ? 1 : 0);
  }
}

ustring OptionDetail::Flags() const {
  ustring flags;
  for (int i = 0; i < kAuxFlags; ++i) flags += Auxili(i).Value() != 0 ? u'1' : u'0';
  return flags;
}

void OptionDetail::EnableAll(bool on) {
  for (int i = 0; i < kAuxFlags; ++i) Auxili(i).Enabled(on && i != kAux2);
}

void OptionDetail::FollowAux1() {
  const bool aux1 = Auxili(0).Value() != 0;
  for (int i : kAux1Followers) Auxili(i).Enabled(aux1);
  Auxili(kAux2).Enabled(false);
}

void OptionDetail::FocusOk() { select_->SetFocus(); }  // refused while hidden: nothing to do

// The marks wait for the per-screen dialog's OK, which stores them with the rest.
void OptionDetail::Ok() {
  form_->Hide();
  if (closed) closed();
}

// Back to the marks it opened with: the stored flags, or what an earlier OK here left for the
// per-screen dialog to store.
void OptionDetail::Cancel() {
  Load(opened_with_);
  form_->Hide();
  if (closed) closed();
}

}  // namespace qx::tool_screens
