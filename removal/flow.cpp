/*
 * Builds the two windows of a removal and drives the run from the first question to the closing
 * box. The constructor prepares pictures, forms and handlers; Start then loads the backdrop, whose
 * load handler calls Run, so the whole run happens inside that one load. Run settles the folder
 * and the titles, ShowBackdrop lays out the screen for the product, and Remove ties the progress
 * window to a Remover through hooks. While the Remover works, its event pauses let in a click on
 * the stop button or a request to close.
 */
#include "removal/flow.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qx::removal {

using namespace qx::forms;

namespace {

// Colours are written blue, green, red from the high byte down, so 0x0000FF is red and 0xFF0000 is
// blue; the "#RRGGBB" strings of the pictures run the other way.
constexpr Color kCyan = 0xFFFF00, kBlue = 0xFF0000, kRed = 0x0000FF, kBlack = 0x000000,
                kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kBarColour = 0x808000;

// An XPM picture of w x h pixels; `pixel` answers the key of each pixel's colour.
std::string Xpm(int w, int h, const std::vector<std::pair<char, const char*>>& colours,
                const std::function<char(int x, int y)>& pixel) {
  // The header row gives width, height, number of colours and 1 character per pixel, so each key
  // must be a single, distinct character.
  std::string out = "/* XPM */\nstatic const char* xpm[] = {\n\"" + std::to_string(w) + " " +
                    std::to_string(h) + " " + std::to_string(colours.size()) + " 1\",\n";
  for (const auto& [key, rgb] : colours) out += std::string("\"") + key + " c " + rgb + "\",\n";
  for (int y = 0; y < h; ++y) {
    out += '"';
    for (int x = 0; x < w; ++x) out += pixel(x, y);
    // Each pixel row but the last ends in a comma, since the text follows the syntax of a C array.
    out += y + 1 < h ? "\",\n" : "\"\n";
  }
  return out + "};\n";
}

// A wallpaper tile: a framed panel with slanted stripes, so the shifted rows read as brickwork.
std::string Tile(const char* ground, const char* stripe, const char* edge) {
  // The size matches the 3615 x 915 twips that BuildBackdrop gives the wall images, so change both
  // together.
  constexpr int w = 3615 / TwipsPerPixel, h = 915 / TwipsPerPixel;
  return Xpm(w, h, {{'.', ground}, {'s', stripe}, {'e', edge}}, [](int x, int y) {
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return 'e';
    // Stripes are 6 pixels wide and repeat every 24: x + y = 24 leaves 0 and is stripe, x + y = 30
    // leaves 6 and is ground.
    return (x + y) % 24 < 6 ? 's' : '.';
  });
}

// A logo plate: a bordered band with a row of diamonds across its middle.
std::string Logo(const char* ground, const char* mark, const char* edge) {
  constexpr int w = 3540 / TwipsPerPixel, h = 1035 / TwipsPerPixel;
  return Xpm(w, h, {{'.', ground}, {'m', mark}, {'e', edge}}, [](int x, int y) {
    if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) return 'e';
    // Diamonds repeat every 34 pixels, and cx runs from -17 to 16 around each centre. A pixel is
    // marked when its horizontal and vertical distances add up to less than 14: at x = 17 on the
    // middle row the sum is 0, at x = 31 it is 14 and the ground shows again.
    const int cx = x % 34 - 17, cy = y - h / 2;
    return (cx < 0 ? -cx : cx) + (cy < 0 ? -cy : cy) < 14 ? 'm' : '.';
  });
}

}  // namespace

void AddRemovalPictures(PictureStore& store) {
  store.Add(kZornikaWallPicture, Tile("#CCFFFF", "#66CCFF", "#3399CC"));
  store.Add(kQuellorWallPicture, Tile("#FFFFCC", "#FFCC66", "#CC9933"));
  store.Add(kLogoMainPicture, Logo("#FFFFFF", "#0033CC", "#000080"));
  store.Add(kLogoSecondPicture, Logo("#FFFFFF", "#CC3300", "#800000"));
}

std::string InstallFolderArgument(const forms::AppInfo& app) {
  return app.Arguments.empty() ? std::string() : text::to_host(app.Arguments.front());
}

// Both forms exist before either is loaded, because Run on the backdrop later reaches for the
// progress form. The handlers keep `this`, so the flow must outlive their use.
RemovalFlow::RemovalFlow(Session& s, std::string argument) : s_(s), argument_(std::move(argument)) {
  AddRemovalPictures(s_.pictures());
  BuildBackdrop();
  BuildProgress();
}

// Sets the backdrop's starting state; ShowBackdrop later moves and resizes most of it to fit the
// screen and the product.
void RemovalFlow::BuildBackdrop() {
  Form& f = s_.create_form(u"frmSetup1");
  setup_ = &f;
  f.control_box = f.min_button = f.max_button = f.sizable = false;
  f.BackColor(kCyan);
  f.ForeColor(kCyan);
  f.Move(900, 2325, 11880, 8175);
  f.font() = Font{u"ＭＳ ゴシック", 12, true, true};

  auto& title = f.add<Label>(u"MainLabel", 0);
  title.Move(1005, 240, 6495, 525);
  title.Alignment(vbCenter);
  title.transparent(true);
  title.ForeColor(kRed);
  title.font() = Font{u"ＭＳ Ｐゴシック", 26.25, true, true};
  const auto image = [&f](ustring name, int left, int top, int width, int height,
                          ustring_view pic) {
    // The walls get index 0 so that ShowBackdrop can load further tiles from them as a control
    // array. The logos stay single controls and are fetched without an index.
    const int index = name == u"LogoMain" || name == u"LogoSecond" ? -1 : 0;
    auto& i = f.add<Image>(std::move(name), index);
    i.Move(left, top, width, height);
    i.Picture(pic);
  };
  image(u"ZornikaWall", 6660, 1620, 3615, 915, kZornikaWallPicture);
  image(u"QuellorWall", 6660, 2700, 3615, 915, kQuellorWallPicture);
  image(u"LogoMain", 600, 2700, 3540, 1035, kLogoMainPicture);
  image(u"LogoSecond", 660, 3780, 3540, 1035, kLogoSecondPicture);

  f.on_load = [this] { Run(); };
  // An unload asked for by the program's own code passes. Any other way of closing is cancelled
  // first and put to the user, and QuitRemoval does the unloading itself after a yes.
  f.on_query_unload = [this](int& cancel, int mode) {
    if (mode == vbFormCode) return;
    cancel = 1;
    QuitRemoval(*setup_);
  };
}

void RemovalFlow::BuildProgress() {
  Form& f = s_.create_form(u"frmCopy");
  copy_ = &f;
  f.control_box = f.min_button = f.max_button = f.sizable = false;
  f.Move(0, 0, 5910, 1830);
  const Font font{u"ＭＳ ゴシック", 9};
  f.font() = font;

  auto& status = f.add<Label>(u"StatusDlg");
  status.Move(165, 120, 2520, 180);
  auto& dest = f.add<Label>(u"lblDestFile");
  dest.Move(165, 420, 5640, 195);
  auto& bar = f.add<PictureBox>(u"picStatus");
  bar.Move(165, 780, 5592, 384);
  bar.BackColor(kGrey);
  bar.ForeColor(kBarColour);
  auto& stop = f.add<CommandButton>(u"cmdExit");
  stop.Move(2085, 1320, 1665, 420);
  stop.Caption(kStopButtonCaption);
  stop.Default(true);
  stop.Cancel(true);
  // Runs after the last control is added; one added below this loop would miss the font.
  for (Control* c : f.controls()) c->font() = font;

  // The title is read at load time, since it is still empty when the form is built and Run sets it
  // later.
  f.on_load = [this, &dest] {
    dest.Caption(u"");
    copy_->Caption(title_);
  };
  // The click only hands on a request, and the question comes later through the confirm_stop hook.
  // There is no remover until Remove makes one, hence the test.
  stop.on_click = [this] {
    if (remover_) remover_->RequestStop();
  };
  f.on_query_unload = [this](int& cancel, int mode) {
    if (mode == vbFormCode) return;
    cancel = 1;
    QuitRemoval(*copy_);
  };
  f.on_close_command = [this] { QuitRemoval(*copy_); };  // the desktop's close, as before
}

void RemovalFlow::Start() { setup_->Load(); }

// Sets the session's pointer directly and puts the old one back, so the state kept in pointer_ is
// not disturbed by a box.
int RemovalFlow::Ask(const Box& box) {
  // The box shows the ordinary pointer, whatever the run had set.
  const int kept = s_.MousePointer();
  s_.MousePointer(vbDefault);
  const int answer = s_.MsgBox(box.text, box.style, box.title);
  s_.MousePointer(kept);
  return answer;
}

// What the session gets is the code pointer_ answers, so changes of pointer during the run belong
// here and not on the session.
void RemovalFlow::SetPointer(int code) { s_.MousePointer(pointer_.SetPointer(code)); }

// Each refusal ends in End, and the code counts on it not returning: folder_ is dereferenced right
// after the check for an empty one.
void RemovalFlow::Run() {
  if (argument_.empty()) End();
  // The reason for a refusal is not asked for, so a missing folder, a protected one and one
  // without a marker all lead to the same box.
  folder_ = CheckInstallFolder(argument_);
  if (!folder_) {
    Ask(NoMarkerBox());
    End();
  }
  product_name_ = ProductName(folder_->product);
  title_ = RemovalTitle(folder_->product);
  setup_->get<Label>(u"MainLabel", 0).Caption(title_);
  ShowBackdrop();

  // Any answer but yes ends the run, and nothing has been deleted up to the call of Remove.
  if (Ask(StartQuestionBox(product_name_, title_)) != vbYes) {
    s_.DoEvents();
    End();
  }
  if (Ask(AppsClosedQuestionBox(title_)) != vbYes) {
    Ask(CloseAppsFirstBox(product_name_, title_));
    s_.DoEvents();
    s_.DoEvents();
    End();
  }
  if (Ask(ReallyRemoveQuestionBox(product_name_, title_)) != vbYes) {
    s_.DoEvents();
    End();
  }
  // Tested before the progress window appears, so a folder that cannot be written is refused whole
  // instead of failing file by file.
  if (!IsFolderWritable(folder_->path)) {
    Ask(WriteProtectedBox(folder_->Display(), title_));
    Ask(NotCompletedBox(product_name_, title_));
    End();
  }
  Remove();
}

void RemovalFlow::ShowBackdrop() {
  Form& f = *setup_;
  const int sw = s_.ScreenWidth(), sh = s_.ScreenHeight();
  SetPointer(kPointerHourglass);
  f.Caption(u"");
  f.Move(0, 0, sw, sh);
  f.font() = Font{f.font().name, 24, true, false};

  // The title sizes itself to its text (half-width cells of its font).
  auto& title = f.get<Label>(u"MainLabel", 0);
  // A point is 20 twips and a half-width cell is half the font size, hence size * 10: 26.25 points
  // give 262 twips. A caption of 27 cells becomes 27 * 262 + 262 = 7336 wide, one cell being
  // spare.
  const int cell = static_cast<int>(title.font().size * 10);
  title.Width(static_cast<int>(text::byte_width(title.Caption())) * cell + cell);
  title.Move((sw - title.Width()) / 2, static_cast<int>(sh * 0.1));
  // The shadow is a second element of the title's array, placed 30 twips right and down. It is
  // made after the title has moved, because its place is taken from the title's.
  auto& shadow = f.Load(title, 1);
  shadow.ForeColor(kBlack);
  shadow.Move(title.Left() + 30, title.Top() + 30);
  shadow.Visible(true);

  const bool zornika = folder_->product == Product::Zornika;
  auto& tile = f.get<Image>(zornika ? u"ZornikaWall" : u"QuellorWall", 0);
  f.get<Image>(zornika ? u"QuellorWall" : u"ZornikaWall", 0).Visible(false);
  tile.ZOrder(1);

  const int tw = tile.Width(), th = tile.Height();
  // One extra column covers the remainder of the division and one the half tile by which odd rows
  // shift left. For a screen 15360 wide, 15360 / 3615 + 2 = 6 columns, and a shifted row still
  // reaches 6 * 3615 - 1807 = 19883.
  const int columns = sw / tw + 2;
  const int rows = static_cast<int>(sh * 0.7) / th + 1;
  for (int i = 0; i < columns * rows; ++i) {
    // Element 0 is the tile already on the form; the others are loaded under their own index. With
    // 6 columns, i = 8 is row 1, column 2, so it lands at 3615 * 2 - 1807 = 5423 across and 915
    // down.
    Image& t = i == 0 ? tile : f.Load(tile, i);
    const int r = i / columns, c = i % columns;
    t.Move(tw * c - (r % 2 ? tw / 2 : 0), th * r);
    t.Visible(true);
    // The wallpaper lies behind the title and its shadow.
    t.ZOrder(1);
  }

  auto& logo = f.get<Image>(u"LogoMain");
  auto& second = f.get<Image>(u"LogoSecond");
  // The logos stand on a line at 95% of the screen height. Zornika shows one, centred; Quellor
  // shows two, each a tenth of its width away from the middle.
  const int bottom = static_cast<int>(sh * 0.95);
  if (zornika) {
    logo.Move((sw - logo.Width()) / 2, bottom - logo.Height());
    second.Visible(false);
  } else {
    logo.Move(static_cast<int>(sw / 2 - 1.1 * logo.Width()), bottom - logo.Height());
    second.Move(static_cast<int>(sw / 2 + 0.1 * second.Width()), bottom - second.Height());
  }
  // Brought to the front last, so the title also covers its shadow.
  title.ZOrder(0);
  f.Show();
}

void RemovalFlow::Remove() {
  s_.DoEvents();
  Form& f = *copy_;
  // Loaded, then centred, then shown, so the window first appears in its final place; its load
  // handler has filled in the caption by then.
  f.Load();
  SetPointer(kPointerHourglass);
  const FormPlace place =
      CenterProgressForm(s_.ScreenWidth(), s_.ScreenHeight(), f.Width(), f.Height());
  f.Move(static_cast<int>(place.left), static_cast<int>(place.top));
  SetPointer(kPointerDefault);
  f.Show();
  auto& stop = f.get<CommandButton>(u"cmdExit");
  auto& dest = f.get<Label>(u"lblDestFile");
  auto& bar = f.get<PictureBox>(u"picStatus");
  stop.SetFocus();
  f.get<Label>(u"StatusDlg").Caption(kStatusText);

  RemovalHooks hooks;
  hooks.show_file = [&](const ustring& shown) {
    dest.Caption(shown);
    stop.SetFocus();
  };
  // The removal runs inside an event handler, so the stop button and repainting depend on these
  // pauses.
  hooks.pending_events = [this] { s_.DoEvents(); };
  hooks.confirm_stop = [this] { return Ask(StopQuestionBox(title_)) == vbYes; };
  hooks.draw_progress = [&bar](float fraction) {
    bar.BackColor(kWhite);
    bar.ForeColor(kBarColour);
    bar.Progress(ProgressBar{ProgressBarFraction(fraction), ProgressText(fraction)});
  };
  // Stored in the member before Run starts, because the stop button reaches the remover through
  // it. It is kept afterwards for remover() to answer.
  remover_ = std::make_unique<Remover>(*folder_, std::move(hooks), WindowsFolder());
  const RunEnd end = remover_->Run();
  // A leftover group or folder is reported only after a full run; a stopped one never tried to
  // remove them.
  if (end == RunEnd::Completed) {
    if (!remover_->group_removed()) Ask(GroupNotRemovedBox(GroupName(folder_->product), title_));
    if (!remover_->folder_removed()) Ask(FolderNotRemovedBox(folder_->DisplayNoSlash(), title_));
  }
  f.Unload();
  // A stop leaves the removal unfinished: the run ends as a refused one does.
  Ask(end == RunEnd::Completed ? CompletedBox(product_name_, title_)
                               : NotCompletedBox(product_name_, title_));
  setup_->Hide();
  End();
}

// Can run nested inside a pause of the Remover. A no returns there and the removal goes on; a yes
// ends the program, and files deleted so far stay deleted.
void RemovalFlow::QuitRemoval(Form& from) {
  if (Ask(QuitQuestionBox(title_)) != vbYes) return;
  // Whatever fails on the way out is of no account: the program ends here.
  try {
    // The progress window is unloaded only when the request came from it and it is still loaded.
    if (&from != setup_ && copy_->loaded()) copy_->Unload();
    setup_->SetFocus();
  } catch (const std::exception&) {
  }
  Ask(QuitDoneBox(product_name_, title_));
  try {
    setup_->Unload();
  } catch (const std::exception&) {
  }
  End();
}

}  // namespace qx::removal
