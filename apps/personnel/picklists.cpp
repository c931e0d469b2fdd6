/*
 * Builds the modal forms from which the clerk picks a value: one code list per after code, and a
 * sheet with two reason lines. MakeCodeList turns a group into a look and a pair of record fields,
 * then hands them to the shared PickList with callbacks on the code file. A click on a map label
 * and the sheet's select button take the same path: they write the value to SlistResult and then
 * hide the form, which ends the modal show.
 */
#include "apps/personnel/picklists.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "apps/personnel/data_files.h"
#include "platform/basic/date.h"
#include "platform/text/text.h"
#include "screen/picklist.h"

namespace qx::personnel {

namespace fm = qx::forms;
using qx::apps::AfterChoice;
using qx::apps::Column;
using qx::apps::PickList;
using qx::apps::PickListLayout;
using qx::apps::PickListRules;
using qx::text::ustring;

namespace {

constexpr fm::Color kGrey = 0x00C0C0C0;
constexpr fm::Color kWindowColour = 0x80000005;  // the system's window background
// Colour values hold blue, green and red from the high byte down, so 0x80 in the lowest byte is a
// half-strength red.
constexpr fm::Color kDarkRed = 0x00000080;

// The tab positions of the after codes, which own the lists.
constexpr int kButencBCtl = 15;
// Positions count from 0 in the order of ItemStatements: HD_SikakucB is the eighteenth statement,
// hence 17. Adding or removing a statement ahead of these codes shifts their numbers.
constexpr int kSikakucBCtl = 17;
constexpr int kSyokucBCtl = 19;
constexpr int kYakucBCtl = 21;

// Lines "code + blanks + name" of the file's active records, in file order.
std::function<qx::text::Lines()> CodeLines(qx::apps::MasterFile& file, Field code, int blanks,
                                           Field name) {
  // The file is held by reference and the columns by value, so the function may outlive this call
  // but not the file. The lines are built anew at each call.
  return [&file, code, blanks, name] {
    return qx::apps::ActiveLinesAside(file, [&](ustring& line, const auto& r) {
      AppendColumn(line, r, code);
      line.append(static_cast<size_t>(blanks), u' ');
      AppendColumn(line, r, name);
      return true;
    });
  };
}

// The branch map: the outline of the region in line segments, and a label per branch that
// hands back its branch code at a click.
struct Place {
  const char16_t* caption;
  int left, top, width;
  const char16_t* code;
};
// The order gives the labels their numbers, from Label1 for 本店 to Label11 for 高知. A twelfth place
// would become Label12, the name the branch list's code heading already has.
constexpr Place kPlaces[] = {
    {u"本店", 6000, 1200, 615, u"001"}, {u"大津", 6120, 1560, 615, u"002"},
    {u"京都", 5520, 1560, 615, u"003"}, {u"大阪", 5160, 1920, 615, u"004"},
    {u"神戸", 4560, 1800, 615, u"005"}, {u"名古屋", 6840, 1440, 855, u"006"},
    {u"広島", 2280, 1800, 615, u"100"}, {u"岡山", 3840, 1680, 615, u"101"},
    {u"徳島", 4200, 2640, 615, u"200"}, {u"愛媛", 2520, 2760, 615, u"202"},
    {u"高知", 3360, 3000, 615, u"201"},
};

struct Point {
  int x, y;
};
// Two closed outlines: the main island from the west end to the east coast (24 corners), and the
// southern island (13 corners); one line control per side, 37 in all.
constexpr Point kMainIsland[] = {
    {2160, 1200}, {2760, 840},  {3480, 720},  {4200, 720},  {4800, 600},  {5400, 480},
    {6000, 600},  {6600, 840},  {7200, 960},  {7680, 1200}, {7680, 1800}, {7440, 2040},
    {7080, 1920}, {6840, 2160}, {6480, 2520}, {6000, 2760}, {5640, 2520}, {5280, 2400},
    {4920, 2280}, {4440, 2280}, {3840, 2160}, {3240, 2280}, {2640, 2280}, {2160, 1800},
};
constexpr Point kSouthIsland[] = {
    {2400, 2640}, {2880, 2520}, {3480, 2520}, {4080, 2520}, {4680, 2520},
    {5040, 2640}, {5040, 3000}, {4680, 3240}, {4200, 3480}, {3720, 3720},
    {3240, 3600}, {2760, 3480}, {2400, 3120},
};

// Draws one line control per side. The caller's n carries the number on from one outline to the
// next, so the main island gets Line1 to Line24 and the southern one Line25 to Line37, with no
// name used twice.
template <size_t N>
void Outline(fm::Form& form, const Point (&corners)[N], int& n) {
  for (size_t i = 0; i < N; ++i) {
    const Point& a = corners[i];
    // The remainder closes the shape: on the southern island the last corner has i = 12, and 13 %
    // 13 = 0 leads its side back to the first corner.
    const Point& b = corners[(i + 1) % N];
    auto& line = form.add<fm::Line>(u"Line" + qx::text::from_utf8(std::to_string(++n)));
    line.X1 = a.x;
    line.Y1 = a.y;
    line.X2 = b.x;
    line.Y2 = b.y;
  }
}

void AddBranchMap(Dervalt& d, PickList& list) {
  fm::Form& form = list.form();
  int n = 0;
  Outline(form, kMainIsland, n);
  Outline(form, kSouthIsland, n);
  int i = 0;
  for (const Place& p : kPlaces) {
    auto& label = form.add<fm::Label>(u"Label" + qx::text::from_utf8(std::to_string(++i)));
    label.Caption(p.caption);
    label.font().size = 12.75;
    label.border(true);
    label.Alignment(fm::vbCenter);
    label.transparent(true);
    label.Move(p.left, p.top, p.width, 375);
    // The code is the form's own: it is not looked up in the branch file.
    label.on_click = [&d, &form, code = p.code] {
      // The value goes in before the form hides, because hiding lets the waiting caller go on to
      // read it.
      d.screen->pp.SlistResult = qx::runtime::ItemValue(ustring(code));
      form.Hide();
    };
  }
}

}  // namespace

// Joins the rows of kLooks and kColumns at index g, so both tables must keep the order branch,
// qualification, grade, post. The list's callbacks keep a reference to the group's code file, and
// the map's labels keep one to d.
std::unique_ptr<PickList> MakeCodeList(Dervalt& d, Group g) {
  struct Look {
    const char16_t* name;
    const char16_t* caption;
    qx::apps::Box area;
    fm::Color back;
    qx::apps::Box list;
    int filled_height;
    int button_top, select_left, cancel_left;
    const char16_t* name_heading;
    int name_left;
    int ctl;
  };
  // The branch form is wide enough for the map, so its buttons stand to the right of the list,
  // which ends at 240 + 1812 = 2052, with the first button at 2280. On the other forms they stand
  // below it: the qualification list ends at 420 + 1950 = 2370 and its buttons start at 2520.
  static constexpr Look kLooks[] = {
      {u"frmButencB",
       u"部店一覧",
       {435, 2040, 7800, 4035},
       kWindowColour,
       {240, 480, 1812, 2664},
       0,
       240,
       2280,
       3480,
       u"部店名",
       1080,
       kButencBCtl},
      {u"frmSikakucB",
       u"資格一覧",
       {180, 2265, 2280, 3075},
       kGrey,
       {240, 420, 1815, 1950},
       1944,
       2520,
       240,
       1200,
       u"資格名",
       840,
       kSikakucBCtl},
      {u"frmSyokucB",
       u"職級職種一覧",
       {180, 2265, 2280, 3075},
       kGrey,
       {240, 420, 1815, 1950},
       1944,
       2520,
       240,
       1200,
       u"職級職種名",
       840,
       kSyokucBCtl},
      {u"frmYakucB",
       u"役職一覧",
       {180, 2265, 2280, 3270},
       kGrey,
       {240, 420, 1815, 2190},
       2184,
       2760,
       240,
       1200,
       u"役職名",
       1080,
       kYakucBCtl},
  };
  const Look& look = kLooks[g];

  struct Columns {
    Field code;
    int blanks;
    Field name;
  };
  static constexpr Columns kColumns[] = {
      {BranchRecord::kCode, 3, BranchRecord::kName},
      {QualificationRecord::kCode, 2, QualificationRecord::kName},
      {GradeRecord::kCode, 4, GradeRecord::kName},
      {PostRecord::kCode, 3, PostRecord::kName},
  };
  const auto [code, blanks, name] = kColumns[g];

  // The map's labels are Label1 to Label11, so the headings of the branch list go after them.
  const bool map = g == kBranch;
  // CodeLines puts the code first in each line, and two settings here rest on that: sorting the
  // lines sorts them by code, and code_start with code_bytes finds the code again at the head of
  // the chosen line.
  PickListLayout layout{
      .name = look.name,
      .caption = look.caption,
      .area = look.area,
      .back_color = look.back,
      .font_size = 12,
      .list = look.list,
      .sorted = true,
      .filled_height = look.filled_height,
      .select = {look.select_left, look.button_top, 855, 375},
      .cancel = {look.cancel_left, look.button_top, 855, 375},
      .select_caption = u"選択",
      .cancel_caption = u"ｷｬﾝｾﾙ",
      .headings = {{u"ｺｰﾄﾞ", 240, map ? u"Label12" : u""},
                   {look.name_heading, look.name_left, map ? u"Label13" : u""}},
      .code_start = 1,
      .code_bytes = code.width,
  };
  qx::apps::MasterFile& file = d.CodeFile(g);
  PickListRules rules{
      .write_count = [&file] { return file.write_count(); },
      .seen = [&file] { return file.CountAppended(); },
      .lines = CodeLines(file, code, blanks, name),
      .valid = qx::apps::CursorOn(look.ctl),
      .after = AfterChoice::Hide,
  };
  auto list = std::make_unique<PickList>(d.session, d.screen->pp, d.form, layout, std::move(rules));
  // The release after a choice, the cancel and the buttons' release: the shared handlers.
  qx::screen::WirePickList(d.screen->pp, list->form(), list->chosen());
  if (map) AddBranchMap(d, *list);
  return list;
}

// ---- the appointment sheet ----

struct AppointmentSheet::Impl {
  explicit Impl(Dervalt& dv) : d(dv), form(dv.session, u"frmSyoub") {}

  Dervalt& d;
  fm::Form form;
};

namespace {

fm::Label& SheetLabel(fm::Form& form, int n, const char16_t* caption, int left, int top, int width,
                      double size) {
  auto& label = form.add<fm::Label>(u"Label" + qx::text::from_utf8(std::to_string(n)));
  label.Caption(caption);
  label.font().size = size;
  label.font().bold = true;
  label.ForeColor(kDarkRed);
  label.transparent(true);
  // Only the sheet's heading, at 18.75, is over 13 and gets the taller box; the labels at size 12
  // get 255.
  label.Move(left, top, width, size > 13 ? 375 : 255);
  return label;
}

fm::TextBox& SheetBox(fm::Form& form, const char16_t* name, const char16_t* text, int left, int top,
                      int width) {
  auto& box = form.add<fm::TextBox>(name);
  box.Text(text);
  box.BorderStyle(0);
  box.BackColor(kGrey);
  box.Move(left, top, width, 270);
  return box;
}

}  // namespace

// Builds the form and its controls once. The handlers keep references to d, the form and its
// controls, so the program must outlive the sheet.
AppointmentSheet::AppointmentSheet(Dervalt& d) : impl_(std::make_unique<Impl>(d)) {
  fm::Form& form = impl_->form;
  form.Caption(u"賞罰情報 (VAMRUE)");
  form.BackColor(kGrey);
  form.Move(990, 3315, 6360, 2955);
  form.sizable = form.control_box = form.min_button = form.max_button = false;
  form.ShowInTaskbar(false);
  form.font().size = 12;

  SheetLabel(form, 1, u"[賞罰情報]", 240, 120, 2055, 18.75);
  SheetLabel(form, 2, u"賞罰発生年月日：", 240, 720, 2055, 12);
  SheetBox(form, u"Syoubday", u"YYYY-MM-DD", 2400, 720, 1455);
  SheetLabel(form, 3, u"賞罰：", 240, 1080, 735, 12);
  SheetBox(form, u"Syoubc", u"99", 2400, 1080, 375);
  SheetLabel(form, 4, u":", 2820, 1080, 135, 12);
  SheetBox(form, u"Syoubn", u"賞罰", 3000, 1080, 1575);
  SheetLabel(form, 5, u"事由：", 240, 1440, 735, 12);
  // The starting text numbers its own places: three characters, then figures counting on from 4 up
  // to the twentieth full-width character.
  auto& line_a =
      SheetBox(form, u"JiyuuA", u"事由上４５６７８９０１２３４５６７８９０", 1080, 1440, 4935);
  auto& line_b =
      SheetBox(form, u"JiyuuB", u"事由下４５６７８９０１２３４５６７８９０", 1080, 1800, 4935);

  auto& select = form.add<fm::CommandButton>(u"CM_SelectCm");
  select.Caption(u"選択");
  select.Default(true);
  select.Move(360, 2400, 1575, 375);
  auto& cancel = form.add<fm::CommandButton>(u"CM_NoSelect");
  cancel.Caption(u"ｷｬﾝｾﾙ");
  cancel.Cancel(true);
  cancel.Move(2400, 2400, 1575, 375);

  // Only the first show: the sheet is hidden between uses, never unloaded.
  form.on_load = [&form] {
    // The day is read at the load, so a sheet shown again later still holds the earlier date or
    // whatever was typed over it.
    const qx::basic::Ymd t = qx::basic::ymd(qx::basic::Today());
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    form.get<fm::TextBox>(u"Syoubday").Text(qx::text::from_utf8(text));
  };
  select.on_click = [&d, &form, &line_a, &line_b] {
    // asking_line is read at the click, so it must be set before the sheet is shown. "A" takes the
    // upper line; any other value takes the lower one.
    const fm::TextBox& reason = d.asking_line == u"A" ? line_a : line_b;
    d.screen->pp.SlistResult = qx::runtime::ItemValue(reason.Text());
    form.Hide();
  };
  cancel.on_click = [&d, &form] { qx::screen::PickListCancel(d.screen->pp, form); };
  cancel.on_mouse_up = [&select](int, int, int, int) { qx::screen::PickButtonRelease(select); };
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
AppointmentSheet::~AppointmentSheet() = default;

void AppointmentSheet::ShowModal() { impl_->form.Show(fm::vbModal); }

fm::Form& AppointmentSheet::form() { return impl_->form; }

}  // namespace qx::personnel
