// What the controls and forms do on their own: arrays, lists, buttons, text editing, form life.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"

namespace qx::forms {
namespace {

using qx::testing::Driver;
using qx::testing::Lines;

struct Controls : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  TextBox& a = f.add<TextBox>(u"A");
  TextBox& b = f.add<TextBox>(u"B");

  void show() {
    d.run([&] { f.Show(); });
    d.clear_log();
  }
};

TEST_F(Controls, ArrayElementsLoadedAtRunTimeTakeTheModelsHandlersWithTheirIndex) {
  TextBox& row0 = f.add<TextBox>(u"BD_Code", 0);
  row0.Move(100, 1080, 900, 360);
  row0.MaxLength(12);
  row0.BorderStyle(0);
  std::vector<int> arrivals;
  row0.on_got_focus = [&](int index) { arrivals.push_back(index); };
  row0.on_key_press = [](int, char16_t& ch) { ch = text::UCase(std::u16string(1, ch))[0]; };
  show();
  TextBox& row2 = f.Load(row0, 2);
  EXPECT_FALSE(row2.Visible());
  EXPECT_EQ(row2.Top(), 1080);
  EXPECT_EQ(row2.MaxLength(), 12);
  EXPECT_EQ(row2.BorderStyle(), 0);
  EXPECT_EQ(b.BorderStyle(), 1);                     // fixed single unless told
  EXPECT_EQ(row2.TabIndex(), 3);                     // last in the tab order
  EXPECT_EQ(&f.get<TextBox>(u"bd_code", 2), &row2);  // names match without case
  EXPECT_THROW(f.Load(row0, 2), std::invalid_argument);
  row2.Visible(true);
  d.click(row0).click(row2).type(u"ab");
  EXPECT_EQ(arrivals, (std::vector<int>{0, 2}));
  EXPECT_EQ(row2.Text(), u"AB");
  EXPECT_EQ(d.log_of({"GotFocus"}), (Lines{"GotFocus BD_Code(0)", "GotFocus BD_Code(2)"}));
  f.Unload(row2);
  EXPECT_EQ(f.control(u"BD_Code", 2), nullptr);
  EXPECT_EQ(s.ActiveControl(), nullptr);
  EXPECT_THROW(f.Unload(row0), std::invalid_argument);  // made at design time
}

TEST_F(Controls, UnloadingTheFormDropsRunTimeElementsAndLoadRunsAgain) {
  TextBox& row0 = f.add<TextBox>(u"BD_X", 0);
  int loads = 0;
  f.on_load = [&] {
    ++loads;
    f.Load(row0, 1);
  };
  show();
  Form& main = s.create_form(u"Main");  // keeps the program alive
  main.add<TextBox>(u"M");
  d.run([&] {
    main.Show();
    f.Unload();
    f.Show();
  });
  EXPECT_EQ(loads, 2);
  EXPECT_NE(f.control(u"BD_X", 1), nullptr);
}

TEST_F(Controls, QueryUnloadAndUnloadMayCancelAndSeeTheUnloadMode) {
  int mode = -1, refuse = 1;
  f.on_query_unload = [&](int& cancel, int m) {
    mode = m;
    cancel = refuse;
  };
  f.on_unload = [&](int& cancel) { cancel = 1; };
  show();
  d.close(f);
  EXPECT_EQ(mode, vbFormControlMenu);
  EXPECT_TRUE(f.loaded());
  refuse = 0;
  d.run([&] { EXPECT_FALSE(f.Unload()); });
  EXPECT_EQ(mode, vbFormCode);
  EXPECT_TRUE(f.loaded());
  f.on_unload = nullptr;
  d.close(f, vbAppWindows);
  EXPECT_EQ(mode, vbAppWindows);
  EXPECT_FALSE(f.loaded());
  EXPECT_TRUE(d.ended());
}

TEST_F(Controls, TheSessionEndAsksEveryFormFirstAndUnloadsThemOnlyWhenNoneRefuses) {
  Form& other = s.create_form(u"Other");
  other.add<TextBox>(u"O");
  int refuse = 1;
  for (Form* form : {&f, &other}) {
    form->on_query_unload = [this, form, &other, &refuse](int& cancel, int m) {
      s.note("ask " + text::to_utf8(form->Name()) + " " + std::to_string(m));
      cancel = form == &other ? refuse : 0;
    };
    form->on_unload = [this, form](int&) { s.note("unload " + text::to_utf8(form->Name())); };
  }
  show();
  d.run([&] { other.Show(); });
  d.clear_log();
  EXPECT_FALSE(d.end_session());
  EXPECT_EQ(d.log(), (Lines{"QueryUnload F 2", "ask F 2", "QueryUnload Other 2", "ask Other 2"}));
  EXPECT_TRUE(f.loaded());
  EXPECT_TRUE(other.loaded());
  refuse = 0;
  d.clear_log();
  EXPECT_TRUE(d.end_session(vbAppTaskManager));
  EXPECT_EQ(d.log(), (Lines{"QueryUnload F 3", "ask F 3", "QueryUnload Other 3", "ask Other 3",
                            "Unload F", "unload F", "Unload Other", "unload Other", "End"}));
  EXPECT_TRUE(d.ended());
}

TEST_F(Controls, AProgramThatEndsInItsUnloadQueryLetsTheSessionEnd) {
  f.on_query_unload = [](int& cancel, int) {
    cancel = 1;
    End();
  };
  show();
  EXPECT_TRUE(d.end_session());
  EXPECT_TRUE(d.ended());
}

TEST_F(Controls, ResizeComesAtTheFirstShowAndWhenTheSizeChanges) {
  show();
  d.resize(f, 5000, 4000).resize(f, 5000, 4000);
  d.run([&] { f.WindowState(vbMinimized); });
  EXPECT_EQ(d.log(), (Lines{"Resize F", "Resize F"}));
  EXPECT_EQ(f.Width(), 5000);
}

TEST_F(Controls, TheUsersMinimiseMaximiseAndRestoreSetWindowStateAndRaiseResize) {
  f.on_resize = [&] { s.note("state " + std::to_string(f.WindowState())); };
  show();
  d.window_state(f, vbMinimized).window_state(f, vbMinimized).window_state(f, vbMaximized);
  d.window_state(f, vbNormal);
  EXPECT_EQ(d.log(), (Lines{"Resize F", "state 1", "Resize F", "state 2", "Resize F", "state 0"}));
  // Behind a modal form the window takes no such command.
  Form& m = s.create_form(u"M");
  m.add<TextBox>(u"MT");
  d.in_modal([&](Driver& x) {
    x.window_state(f, vbMinimized);
    m.Hide();
  });
  d.run([&] { m.Show(vbModal); });
  EXPECT_EQ(f.WindowState(), vbNormal);
}

TEST_F(Controls, ModalShowReturnsWhenTheFormIsHiddenAndAgainOnTheNextShow) {
  Form& m = s.create_form(u"M");
  ListBox& l = m.add<ListBox>(u"SL_List");
  l.AddItem(u"甲");
  l.AddItem(u"乙");
  CommandButton& ok = m.add<CommandButton>(u"CM_SelectCm");
  ok.Default(true);
  std::u16string picked;
  ok.on_click = [&] {
    picked = l.Text();
    m.Hide();
  };
  int loads = 0, activations = 0;
  m.on_load = [&] { ++loads; };
  m.on_activate = [&] {
    ++activations;
    l.SetFocus();
  };
  f.add_menu(u"MN_T", u"T");
  show();
  d.in_modal([&](Driver& x) { x.key(VK_DOWN).key(VK_DOWN).key(VK_RETURN); });
  d.in_modal([&](Driver& x) { x.pick(l, 0).click(ok); });
  d.run([&] { m.Show(vbModal); });
  EXPECT_EQ(picked, u"乙");
  d.run([&] { m.Show(vbModal); });
  EXPECT_EQ(picked, u"甲");
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(activations, 2);
  EXPECT_EQ(s.ActiveControl(), &a);
}

// A modal form whose Activate handler hides it (a list cancelled while it was filled) returns
// from its show without waiting for input.
TEST_F(Controls, AModalFormHiddenByItsOwnActivationReturnsAtOnce) {
  Form& m = s.create_form(u"M");
  m.add<TextBox>(u"T");
  m.on_activate = [&] { m.Hide(); };
  show();
  d.run([&] { m.Show(vbModal); });
  EXPECT_FALSE(m.Visible());
  EXPECT_EQ(s.ActiveControl(), &a);
}

// A dialog's first show after its load puts it by its StartUpPosition: centred over the form
// active then, or on the screen, and never off the screen; later shows leave it where it stands.
TEST_F(Controls, TheFirstShowPlacesAFormByItsStartUpPosition) {
  f.Move(3000, 1500, 6000, 4500);
  show();
  struct Case {
    const char* name;
    int position;
    int width, height;
    int left, top;  // after the first show
  };
  const int sw = s.ScreenWidth(), sh = s.ScreenHeight();
  const Case cases[] = {
      {"manual", vbStartUpManual, 2000, 1000, 150, 90},
      {"over its owner", vbStartUpOwner, 2000, 1000, 5000, 3250},
      {"on the screen", vbStartUpScreen, 2000, 1000, (sw - 2000) / 2, (sh - 1000) / 2},
      {"kept on the screen", vbStartUpOwner, sw + 600, 1000, 0, 3250},
  };
  char16_t n = u'0';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form& dialog = s.create_form(std::u16string(u"D") + n++);
    dialog.Move(150, 90, c.width, c.height);
    dialog.StartUpPosition(c.position);
    d.run([&] { dialog.Show(); });
    EXPECT_EQ(dialog.Left(), c.left);
    EXPECT_EQ(dialog.Top(), c.top);
    d.run([&] {
      dialog.Hide();
      dialog.Move(30, 60);
      f.SetFocus();
      dialog.Show();
    });
    EXPECT_EQ(dialog.Left(), 30);
    EXPECT_EQ(dialog.Top(), 60);
    d.run([&] { dialog.Unload(); });
  }
}

TEST_F(Controls, AModalFormWithNothingQueuedFailsTheTestInsteadOfHanging) {
  Form& m = s.create_form(u"M");
  m.add<TextBox>(u"T");
  show();
  EXPECT_THROW(d.run([&] { m.Show(vbModal); }), std::logic_error);
}

TEST_F(Controls, DefaultAndCancelButtonsTakeEnterAndEscape) {
  CommandButton& ok = f.add<CommandButton>(u"OK");
  CommandButton& no = f.add<CommandButton>(u"No");
  ok.Default(true);
  no.Cancel(true);
  show();
  d.key(VK_RETURN).key(VK_ESCAPE);
  EXPECT_EQ(d.log_of({"Click", "KeyDown", "KeyPress"}), (Lines{"Click OK", "Click No"}));
  d.clear_log();
  d.click(no).key(VK_RETURN).key(VK_SPACE);  // a focused button takes Enter and Space itself
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click No", "Click No", "Click No"}));
}

TEST_F(Controls, CheckAndOptionButtonsClickWhenTheirValueChanges) {
  CheckBox& k = f.add<CheckBox>(u"K");
  Frame& fr = f.add<Frame>(u"Fr");
  OptionButton& o1 = f.add<OptionButton>(u"O", 0);
  OptionButton& o2 = f.add<OptionButton>(u"O", 1);
  OptionButton& other = f.add<OptionButton>(u"P");
  o1.Container(&fr);
  o2.Container(&fr);
  show();
  d.click(k);
  EXPECT_EQ(k.Value(), 1);
  k.Value(1);
  o1.Value(true);
  other.Value(true);
  d.click(o2);
  EXPECT_FALSE(o1.Value());
  EXPECT_TRUE(o2.Value());
  EXPECT_TRUE(other.Value());  // another container, another group
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click K", "Click O(0)", "Click P", "Click O(1)"}));
}

TEST_F(Controls, ListIndexWriteClicksOnlyWhenItChangesAndAPickAlwaysClicks) {
  ListBox& l = f.add<ListBox>(u"L");
  l.Sorted(true);
  for (auto* item : {u"ﾊﾞﾅﾅ", u"apple", u"Cherry", u"りんご"}) l.AddItem(item);
  EXPECT_EQ(l.List(0), u"apple");
  EXPECT_EQ(l.List(1), u"Cherry");
  EXPECT_EQ(l.List(2), u"りんご");  // code-page byte order
  EXPECT_EQ(l.List(3), u"ﾊﾞﾅﾅ");
  show();
  l.ListIndex(1);
  l.ListIndex(1);
  d.pick(l, 1);
  l.RemoveItem(0);
  EXPECT_EQ(l.ListIndex(), 0);
  EXPECT_THROW(l.ListIndex(9), std::out_of_range);
  d.type(u"ﾊ");  // the first character selects
  EXPECT_EQ(l.ListIndex(), 2);
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click L", "Click L", "Click L"}));
}

// A list box over a program's source of lines keeps the contract of one holding them: its count
// and lines are the source's, picks, keys and characters select as over its own lines, and the
// program's word of a line come or gone moves ListIndex and NewIndex as AddItem and RemoveItem do.
TEST_F(Controls, AListBoxOverASourceBehavesAsOneHoldingItsLines) {
  struct Source : ListSource {
    std::vector<std::u16string> lines;
    int count() const override { return static_cast<int>(lines.size()); }
    std::u16string_view line(int i) const override { return lines[static_cast<size_t>(i)]; }
  } source;
  source.lines = {u"apple", u"Cherry", u"りんご", u"ﾊﾞﾅﾅ"};
  ListBox& l = f.add<ListBox>(u"L");
  l.Sorted(true);
  l.AddItem(u"own");
  l.Source(&source);
  EXPECT_EQ(l.ListCount(), 4);
  EXPECT_EQ(l.ListIndex(), -1);
  EXPECT_EQ(l.List(2), u"りんご");
  EXPECT_EQ(l.List(4), u"");
  EXPECT_THROW(l.AddItem(u"x"), std::logic_error);
  EXPECT_THROW(l.RemoveItem(0), std::logic_error);
  show();
  d.pick(l, 1);
  EXPECT_EQ(l.Text(), u"Cherry");
  d.key(VK_END);
  EXPECT_EQ(l.ListIndex(), 3);
  d.type(u"a");
  EXPECT_EQ(l.ListIndex(), 0);
  source.lines.insert(source.lines.begin(), u"Aardvark");
  l.SourceInserted(0);
  EXPECT_EQ(l.ListIndex(), 1);
  EXPECT_EQ(l.NewIndex(), 0);
  source.lines.erase(source.lines.begin() + 1);
  l.SourceRemoved(1);
  EXPECT_EQ(l.ListIndex(), -1);
  EXPECT_EQ(l.ListCount(), 4);
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click L", "Click L", "Click L"}));
  l.Source(nullptr);
  EXPECT_EQ(l.ListCount(), 0);
}

// A program filling a list at once gets exactly what adding the items one by one gives: the same
// order (among equal texts, the order of adding), the same selection and NewIndex.
TEST_F(Controls, AddingItemsAtOnceLandsThemWhereAddingThemOneByOneWould) {
  using Items = std::vector<std::u16string>;
  struct Case {
    const char* name;
    bool sorted;
    Items before;
    int selected;  // ListIndex before the fill
    Items added;
    Items expect;
    int new_index;
  } cases[] = {
      {"into an empty list", true, {}, -1, {u"c", u"a", u"b"}, {u"a", u"b", u"c"}, 1},
      {"equal texts keep their order",
       true,
       {u"x", u"a"},
       1,
       {u"a", u"A", u"x", u"a"},
       {u"a", u"a", u"A", u"a", u"x", u"x"},
       3},
      // ヂ is 83 61: its trail byte folds like a letter, so it sorts as ア (83 41).
      {"a trail byte folds too",
       true,
       {u"ア"},
       0,
       {u"ヂ", u"ア", u"イ"},
       {u"ア", u"ヂ", u"ア", u"イ"},
       3},
      {"byte order, half-width kana last",
       true,
       {u"ﾊﾞﾅﾅ"},
       0,
       {u"りんご", u"Cherry", u"apple"},
       {u"apple", u"Cherry", u"りんご", u"ﾊﾞﾅﾅ"},
       0},
      {"an unsorted list appends", false, {u"z"}, 0, {u"b", u"a"}, {u"z", u"b", u"a"}, 2},
      {"nothing added", true, {u"q"}, 0, {}, {u"q"}, 0},
      {"given in order, into an empty list",
       true,
       {},
       -1,
       {u"a", u"A", u"b"},
       {u"a", u"A", u"b"},
       2},
      {"given in order after those there, an equal text after",
       true,
       {u"b", u"a"},
       0,
       {u"B", u"c", u"c"},
       {u"a", u"b", u"B", u"c", u"c"},
       4},
  };
  int n = 0;
  for (const Case& k : cases) {
    ListBox& batch = f.add<ListBox>(u"Batch", n);
    ListBox& single = f.add<ListBox>(u"Single", n++);
    for (ListBox* l : {&batch, &single}) {
      l->Sorted(k.sorted);
      for (const auto& item : k.before) l->AddItem(item);
      l->ListIndex(k.selected);
    }
    std::u16string was_selected = batch.Text();
    batch.AddItems(k.added);
    for (const auto& item : k.added) single.AddItem(item);
    Items got;
    for (int i = 0; i < batch.ListCount(); ++i) got.emplace_back(batch.List(i));
    EXPECT_EQ(got, k.expect) << k.name;
    EXPECT_EQ(batch.NewIndex(), k.new_index) << k.name;
    EXPECT_EQ(batch.Text(), was_selected) << k.name;
    for (int i = 0; i < single.ListCount(); ++i) EXPECT_EQ(single.List(i), got[i]) << k.name;
    EXPECT_EQ(single.NewIndex(), batch.NewIndex()) << k.name;
    EXPECT_EQ(single.ListIndex(), batch.ListIndex()) << k.name;
  }
}

// A list long enough to be filled in parts side by side: the same list as adding the items to a
// list that already holds one, among equal keys in the order given, and NewIndex on the last.
TEST_F(Controls, ALongListFilledAtOnceIsInTheOrderOfAMerge) {
  std::vector<std::u16string> items;
  for (int i = 0; i < 70001; ++i)
    items.push_back(std::u16string(i % 2 ? u"x" : u"X") + static_cast<char16_t>(u'0' + i * 7 % 10) +
                    (i % 3 ? u"ア" : u"y") + static_cast<char16_t>(u'0' + i % 5));
  items.back() = u"x9ア9 the last";
  ListBox& parts = f.add<ListBox>(u"Parts");
  ListBox& merged = f.add<ListBox>(u"Merged");
  for (ListBox* l : {&parts, &merged}) l->Sorted(true);
  merged.AddItem(u"～");
  merged.AddItems(items);
  parts.AddItems(items);
  EXPECT_EQ(parts.List(parts.NewIndex()), u"x9ア9 the last");
  parts.AddItem(u"～");
  ASSERT_EQ(parts.ListCount(), merged.ListCount());
  for (int i = 0; i < parts.ListCount(); ++i) ASSERT_EQ(parts.List(i), merged.List(i)) << i;
}

// Lines laid out for a sorted list are in the stable order of their keys, whatever runs they come
// in: codes up or down (one wrapped round to the front), equal keys in a run down, a few runs with
// keys equal across them, letters of either case, kanji and half-width kana, characters without a
// code, a line the start of another, lines in no order; short and long enough for parts.
TEST(ListOrder, LinesLaidOutAreInTheStableOrderOfTheirKeys) {
  using Items = std::vector<std::u16string>;
  const auto code = [](size_t n) {
    std::u16string s = u"000000";
    for (size_t i = 6; i-- > 0; n /= 10) s[i] = static_cast<char16_t>(u'0' + n % 10);
    return s + u"  2024-04-01  顧客";
  };
  const auto shapes = [&](size_t n) {
    std::vector<std::pair<std::string, Items>> made;
    Items up, down, wrapped_up, wrapped_down, equal_down, runs, cases, odd, prefixes, scattered,
        many_runs, short_first = {code(n / 2) + u"a", code(n / 2 + 1) + u"a"};
    for (size_t i = 1; i <= n; ++i) {
      up.push_back(code(i));
      down.push_back(code(n + 1 - i));
      wrapped_up.push_back(code(i % n));
      wrapped_down.push_back(code((n + 1 - i) % n));
      equal_down.push_back(code((n - i) / 3) + (i % 2 ? u"a" : u"A"));
      runs.push_back(code(i % (n / 3 + 1)) + (i % 2 ? u"x" : u""));
      cases.push_back((i % 2 ? u"b" : u"B") + code((n - i) / 2));
      const char16_t odd_chars[] = {u'ｱ', u'ア', u'\\', u'\u00A5', u'\xD83D', u'~', u'亜', u'a'};
      odd.push_back(std::u16string(1, odd_chars[(n - i) * 8 / n]) + code(i));
      prefixes.push_back(std::u16string(n - i < 40 ? n - i : 40, u'z'));
      scattered.push_back(code(i * 7919 % n));
      many_runs.push_back(code((16 - (i - 1) * 17 / n) * n + i));
      short_first.push_back(code(i) + u"A");
    }
    made = {{"up", up},
            {"down", down},
            {"wrapped up", wrapped_up},
            {"wrapped down", wrapped_down},
            {"equal keys down", equal_down},
            {"runs", runs},
            {"cases", cases},
            {"odd characters", odd},
            {"prefixes", prefixes},
            {"scattered", scattered},
            {"17 runs", many_runs},
            {"a short run, then a long one with its keys", short_first}};
    return made;
  };
  for (const size_t n : {size_t{2}, size_t{3}, size_t{200}, size_t{70001}})
    for (const auto& [what, items] : shapes(n)) {
      text::Lines lines;
      for (const std::u16string& item : items) lines.push_back(item);
      std::vector<std::string> key_bytes(items.size());
      std::vector<std::string_view> keys;
      for (size_t k = 0; k < items.size(); ++k) {
        AppendListKey(key_bytes[k], items[k]);
        keys.push_back(key_bytes[k]);
      }
      const std::vector<size_t> expect = text::StableByteOrder(keys);
      std::vector<size_t> order;
      const text::Lines laid_out = ListControl::InListOrder(lines, true, order);
      ASSERT_EQ(order, expect) << what << ", " << n;
      for (size_t k = 0; k < items.size(); ++k)
        ASSERT_EQ(laid_out[k], items[expect[k]]) << what << ", " << n << ", line " << k;
    }
}

// A list sorted only after some items went in is out of order; later items land as they would
// one by one.
TEST_F(Controls, AddingItemsAtOnceToAListSortedLateMatchesOneByOne) {
  ListBox& batch = f.add<ListBox>(u"Batch");
  ListBox& single = f.add<ListBox>(u"Single");
  for (ListBox* l : {&batch, &single}) {
    for (auto* item : {u"m", u"c", u"x"}) l->AddItem(item);
    l->Sorted(true);
  }
  batch.AddItems({u"d", u"y", u"a"});
  for (auto* item : {u"d", u"y", u"a"}) single.AddItem(item);
  ASSERT_EQ(batch.ListCount(), single.ListCount());
  for (int i = 0; i < batch.ListCount(); ++i) EXPECT_EQ(batch.List(i), single.List(i)) << i;
  EXPECT_EQ(batch.NewIndex(), single.NewIndex());
}

TEST_F(Controls, ComboListOpensWithF4AndArrowsMoveItsSelection) {
  ComboBox& cb = f.add<ComboBox>(u"CB");
  cb.AddItem(u"ﾃﾞｰﾀｴﾝﾄﾘ");
  cb.AddItem(u"ﾃﾞｰﾀ更新");
  std::vector<int> keys;
  cb.on_key_down = [&](int& k, int) { keys.push_back(k); };
  show();
  d.click(cb).key(VK_F4);
  EXPECT_FALSE(cb.dropped());  // the click opened it, F4 closed it
  d.key(VK_DOWN).key(VK_DOWN);
  EXPECT_EQ(cb.Text(), u"ﾃﾞｰﾀ更新");
  EXPECT_EQ(keys, (std::vector<int>{VK_F4, VK_DOWN, VK_DOWN}));
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click CB", "Click CB"}));
  cb.Text(u"ﾃﾞｰﾀｴﾝﾄﾘ");
  EXPECT_EQ(cb.ListIndex(), 0);
}

TEST_F(Controls, EditableComboTakesTypedText) {
  ComboBox& cb = f.add<ComboBox>(u"CB");
  cb.Style(vbComboDropdown);
  cb.AddItem(u"285");
  show();
  d.pick(cb, 0).type(u"0");
  EXPECT_EQ(cb.Text(), u"2850");
  EXPECT_EQ(d.log_of({"Change", "Click"}), (Lines{"Click CB", "Change CB"}));
}

TEST_F(Controls, TextBoxEditingKeys) {
  struct Case {
    const char16_t* text;
    int sel_start, sel_length;
    std::function<void(Driver&)> keys;
    const char16_t* expect;
    int caret;
  } cases[] = {
      {u"abc", 3, 0, [](Driver& x) { x.key(VK_BACK); }, u"ab", 2},
      {u"abc", 0, 0, [](Driver& x) { x.key(VK_DELETE); }, u"bc", 0},
      {u"abc", 1, 1, [](Driver& x) { x.key(VK_DELETE); }, u"ac", 1},
      {u"abc", 0, 0, [](Driver& x) { x.key(VK_END).type(u"d"); }, u"abcd", 4},
      {u"abc", 3, 0, [](Driver& x) { x.key(VK_HOME).key(VK_RIGHT).type(u"-"); }, u"a-bc", 2},
      {u"abc", 2, 0, [](Driver& x) { x.key(VK_HOME, ShiftMask).type(u"z"); }, u"zc", 1},
      {u"abc", 1, 0, [](Driver& x) { x.key(VK_LEFT).key(VK_LEFT).type(u"q"); }, u"qabc", 1},
  };
  show();
  for (auto& k : cases) {
    a.Text(k.text);
    a.SelStart(k.sel_start);
    a.SelLength(k.sel_length);
    k.keys(d);
    EXPECT_EQ(a.Text(), k.expect) << text::to_utf8(k.expect);
    EXPECT_EQ(a.SelStart(), k.caret) << text::to_utf8(k.expect);
  }
}

// Shift moves the caret alone: the selection's other end stays, so a selection shrinks as well.
TEST_F(Controls, ShiftedKeysMoveOnlyTheCaretEndOfTheSelection) {
  struct Case {
    const char* name;
    std::function<void(Driver&)> keys;
    int sel_start, sel_length, caret;
  } cases[] = {
      {"left, left, right",
       [](Driver& x) {
         x.key(VK_LEFT, ShiftMask).key(VK_LEFT, ShiftMask).key(VK_RIGHT, ShiftMask);
       },
       2, 1, 2},
      {"right, right, left",
       [](Driver& x) {
         x.key(VK_RIGHT, ShiftMask).key(VK_RIGHT, ShiftMask).key(VK_LEFT, ShiftMask);
       },
       3, 1, 4},
      {"across the anchor",
       [](Driver& x) {
         x.key(VK_RIGHT, ShiftMask).key(VK_LEFT, ShiftMask).key(VK_LEFT, ShiftMask);
       },
       2, 1, 2},
      {"end, then home", [](Driver& x) { x.key(VK_END, ShiftMask).key(VK_HOME, ShiftMask); }, 0, 3,
       0},
      {"then a plain left", [](Driver& x) { x.key(VK_END, ShiftMask).key(VK_LEFT); }, 3, 0, 3},
  };
  show();
  for (auto& k : cases) {
    a.Text(u"abcdef");
    a.SelStart(3);
    k.keys(d);
    EXPECT_EQ(a.SelStart(), k.sel_start) << k.name;
    EXPECT_EQ(a.SelLength(), k.sel_length) << k.name;
    EXPECT_EQ(a.caret(), k.caret) << k.name;
  }
}

TEST_F(Controls, MaxLengthCountsBytesForTypingAndPasteButNotForTheProgram) {
  a.MaxLength(4);
  show();
  d.type(u"ab漢字");
  EXPECT_EQ(a.Text(), u"ab漢");
  a.Text(u"");
  s.clipboard().SetText(u"12漢字");
  d.key('V', CtrlMask);
  EXPECT_EQ(a.Text(), u"12漢");
  a.Text(u"123456");
  EXPECT_EQ(a.Text(), u"123456");
}

// A box already at its MaxLength: the selection's bytes are freed by the paste that replaces it.
TEST_F(Controls, APasteOverASelectionInAFullBoxReplacesTheSelection) {
  const struct {
    const char* name;
    const char16_t* text;
    int start, length;
    const char16_t* clip;
    const char16_t* want;
  } cases[] = {
      {"AsWide", u"abcd", 1, 2, u"xy", u"axyd"},
      {"WiderCutToTheSelection", u"abcd", 1, 2, u"xyz", u"axyd"},
      {"Narrower", u"abcd", 0, 3, u"x", u"xd"},
      {"DoubleByteOverTwoSingle", u"abcd", 2, 2, u"漢", u"ab漢"},
      {"TheWholeText", u"ab漢", 0, 3, u"1234", u"1234"},
  };
  a.MaxLength(4);
  show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    a.Text(c.text);
    a.SelStart(c.start);
    a.SelLength(c.length);
    s.clipboard().SetText(c.clip);
    d.key('V', CtrlMask);
    EXPECT_EQ(a.Text(), c.want);
  }
}

TEST_F(Controls, LockedBoxTakesNoEditsButRaisesItsKeyEvents) {
  a.Text(u"abc");
  a.Locked(true);
  show();
  d.type(u"x").key(VK_DELETE).key(VK_BACK);
  EXPECT_EQ(a.Text(), u"abc");
  EXPECT_EQ(d.log_of({"KeyPress"}).size(), 2u);
}

TEST_F(Controls, OwnClipboardKeysAndInputNormalisation) {
  show();
  d.type(u"a\u00A5b");  // a typed yen sign is the code page's backslash
  EXPECT_EQ(a.Text(), u"a\\b");
  a.SelStart(0);
  a.SelLength(2);
  d.key('C', CtrlMask);
  EXPECT_EQ(s.clipboard().GetText(), u"a\\");
  d.key('X', CtrlMask);
  EXPECT_EQ(a.Text(), u"b");
  s.clipboard().SetText(u"x\r\ny");
  d.key('V', CtrlMask);
  EXPECT_EQ(a.Text(), u"xb");  // a single-line box takes the first line
  EXPECT_EQ(d.beeps(), 0);
  d.type(u"\u20AC");  // no form in the code page: refused before any KeyPress
  EXPECT_EQ(a.Text(), u"xb");
  EXPECT_EQ(d.beeps(), 1);
  EXPECT_TRUE(s.clipboard().GetFormat(vbCFText));
  s.clipboard().Clear();
  EXPECT_FALSE(s.clipboard().GetFormat(vbCFText));
}

TEST_F(Controls, KeyPreviewLetsTheFormSeeKeysFirst) {
  f.KeyPreview(true);
  f.on_key_down = [](int& k, int) {
    if (k == VK_F1) k = 0;
  };
  f.on_key_press = [](char16_t& ch) {
    if (ch == u'!') ch = 0;
  };
  show();
  d.key(VK_F1).key(VK_F2).type(u"a");
  EXPECT_EQ(d.log_of({"KeyDown", "KeyPress"}),
            (Lines{"KeyDown F 112 0", "KeyDown F 113 0", "KeyDown A 113 0", "KeyDown F 65 0",
                   "KeyDown A 65 0", "KeyPress F 'a'", "KeyPress A 'a'"}));
}

TEST_F(Controls, ImeCommitIsOneProcessKeyThenItsCharacters) {
  show();
  d.ime(u"山田", u"ﾔﾏﾀﾞ");
  EXPECT_EQ(a.Text(), u"山田");
  EXPECT_EQ(s.ime_reading(), u"ﾔﾏﾀﾞ");
  EXPECT_EQ(
      d.log_of({"KeyDown", "KeyPress", "Change"}),
      (Lines{"KeyDown A 229 0", "KeyPress A '山'", "Change A", "KeyPress A '田'", "Change A"}));
}

// A voicing mark a typing tool sends as a key of its own, after its kana, makes one character
// with it, as the voiced kana typed over that kana; a mark with nothing to join stays a mark.
TEST_F(Controls, AVoicingMarkTypedAfterItsKanaMakesOneCharacterWithIt) {
  struct Case {
    const char16_t* text;
    int caret;
    const char16_t* mark;
    const char16_t* held;
    int caret_after;
  } cases[] = {
      {u"か", 1, u"\u3099", u"が", 1},     {u"ハ", 1, u"\u309A", u"パ", 1},
      {u"は", 1, u"\u3099", u"ば", 1},     {u"ほ", 1, u"\u309A", u"ぽ", 1},
      {u"かき", 1, u"\u3099", u"がき", 1}, {u"ウ", 1, u"\u3099", u"ヴ", 1},
      {u"う", 1, u"\u3099", u"ヴ", 1},     {u"ゝ", 1, u"\u3099", u"ゞ", 1},
      {u"ｶ", 1, u"\u3099", u"ｶﾞ", 2},      {u"ﾎ", 1, u"\u309A", u"ﾎﾟ", 2},
      {u"か", 1, u"\u309A", u"か゜", 2},   {u"ｶ", 1, u"\u309A", u"ｶ゜", 2},
      {u"a", 1, u"\u3099", u"a゛", 2},     {u"か", 0, u"\u3099", u"゛か", 1},
      {u"ワ", 1, u"\u3099", u"ワ゛", 2},   {u"が", 1, u"\u3099", u"が゛", 2},
      {u"か", 1, u"\u309B", u"か゛", 2},  // the spacing mark is a character of its own
  };
  show();
  for (const Case& k : cases) {
    SCOPED_TRACE(text::to_utf8(ustring(k.text) + u" + " + k.mark));
    a.Text(k.text);
    a.SelStart(k.caret);
    d.type(k.mark);
    EXPECT_EQ(a.Text(), k.held);
    EXPECT_EQ(a.SelStart(), k.caret_after);
    EXPECT_EQ(a.SelLength(), 0);
  }
  // As the tool sends them: the kana, then the mark, each a key of its own.
  a.Text(u"");
  d.clear_log();
  d.type(u"か").type(u"\u3099").type(u"ぱ");
  EXPECT_EQ(a.Text(), u"がぱ");
  EXPECT_EQ(d.log_of({"KeyPress"}),
            (Lines{"KeyPress A 'か'", "KeyPress A 'が'", "KeyPress A 'ぱ'"}));
  // A full box takes it: the voiced kana is as wide as its kana.
  a.MaxLength(4);
  a.Text(u"かさ");
  a.SelStart(2);
  d.type(u"\u3099");
  EXPECT_EQ(a.Text(), u"かざ");
  // Typed over (the character after the kana selected): that character kept, and selected again.
  a.MaxLength(0);
  for (const auto& [shown, held, caret] :
       {std::tuple{u"かき", u"がき", 1}, std::tuple{u"ｶｷ", u"ｶﾞｷ", 2}}) {
    a.Text(shown);
    a.SelStart(1);
    a.SelLength(1);
    d.type(u"\u3099");
    EXPECT_EQ(a.Text(), held);
    EXPECT_EQ(a.SelStart(), caret);
    EXPECT_EQ(a.SelLength(), 1);
  }
  // An editable combo box joins them as a text box does.
  ComboBox& cb = f.add<ComboBox>(u"CB");
  cb.Style(vbComboDropdown);
  d.click(cb).type(u"か").type(u"\u3099").type(u"ﾊ").type(u"\u309A");
  EXPECT_EQ(cb.Text(), u"がﾊﾟ");
  d.click(a);
  // The program refuses it: the kana stays as it was, the caret after it.
  a.on_key_press = [](char16_t& ch) { ch = 0; };
  a.Text(u"た");
  a.SelStart(1);
  d.type(u"\u3099");
  EXPECT_EQ(a.Text(), u"た");
  EXPECT_EQ(a.SelStart(), 1);
  EXPECT_EQ(a.SelLength(), 0);
}

TEST_F(Controls, SendKeysNotation) {
  show();
  a.Text(u"abcdef");
  d.run([&] { SendKeys(u"{END}{BS 2}+x~{F4}%e^{HOME}"); });
  EXPECT_EQ(a.Text(), u"abcdX");
  EXPECT_EQ(d.log_of({"Key"}), (Lines{"Key 35 0", "Key 8 0", "Key 8 0", "Key 88 1", "Key 13 0",
                                      "Key 115 0", "Key 69 4", "Key 36 2"}));
  EXPECT_THROW(SendKeys(u"{NOPE}"), std::invalid_argument);
}

TEST_F(Controls, AccessKeysOfACaption) {
  EXPECT_EQ(access_keys(u"終了(&F&ｼ)"), u"Fｼ");
  EXPECT_EQ(access_keys(u"A && B(&X)"), u"X");
  EXPECT_EQ(strip_access_keys(u"終了(&F&ｼ)"), u"終了(Fｼ)");
  EXPECT_EQ(box_buttons(vbYesNoCancel + vbExclamation), (std::vector<int>{vbYes, vbNo, vbCancel}));
  EXPECT_EQ(box_cancel_answer(vbOKCancel + vbQuestion), vbCancel);
  EXPECT_EQ(box_cancel_answer(vbCritical), vbOK);
}

TEST_F(Controls, MenuEntryChosenThroughItsTitlesAndNotWhenDisabledOnOpening) {
  MenuItem& title = f.add_menu(u"MN_DataMn", u" データ(&D&ﾃ)");
  MenuItem& first = f.add_menu(u"MN_First", u"先頭(&F&ｾ)", &title, {VK_F1, 0});
  f.add_menu(u"Bar", u"-", &title);
  bool data_mode = false;
  title.on_click = [&] { first.Enabled(data_mode); };
  show();
  d.menu(first);
  data_mode = true;
  d.menu(first);
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click MN_DataMn", "Click MN_DataMn", "Click MN_First"}));
  EXPECT_EQ(title.items().size(), 2u);
  EXPECT_TRUE(title.items()[1]->separator());
}

TEST_F(Controls, AProgramWriteThatChangesACheckBoxsValueRaisesItsClickOnce) {
  CheckBox& box = f.add<CheckBox>(u"C");
  int clicks = 0;
  box.on_click = [&] { ++clicks; };
  show();
  d.run([&] { box.Value(1); });
  EXPECT_EQ(clicks, 1);
  d.run([&] { box.Value(1); });  // no change: no Click
  EXPECT_EQ(clicks, 1);
  d.run([&] { box.Value(0); });
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click C", "Click C"}));
}

}  // namespace
}  // namespace qx::forms
