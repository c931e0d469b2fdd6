// The item-name dictionary tool Hovak2: its window, the screen that runs it, the dictionary and
// reserved-word files and the state of the entry list. One object for the life of the program.
//
//   Hovak hovak(session, folder, command_line);  // folder: where KeyWd.Dct and the help lie
//   hovak.Show();                   // loads the window; the first timer tick opens the dictionary
//
// The list List1 is the screen's only way to an entry: every entry shown is reached through its
// list line, and the list key and place always name the entry the screen shows (or the one just
// appended). A line knows its entry's place, so of two entries with the same code the one picked
// is the one shown and written.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "apps/common/entry_program.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"
#include "runtime/runtime.h"
#include "screen/screen.h"
#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/entry_list.h"

namespace qx::item_dictionary {

// What List1 shows.
enum ListView { kCodeView = 0, kReadingView = 1 };

// The form's back colour in each mode.
inline constexpr qx::forms::Color kAppendColour = 0x8080FF;
inline constexpr qx::forms::Color kUpdateColour = 0x808000;

// The help context of the help command.
inline constexpr long kHelpContext = 600;

class Hovak {
 public:
  // `command_line` names the dictionary (empty: the program folder's Hovak.Dct); the reserved
  // words and the help lie in `folder`.
  Hovak(qx::forms::Session& session, std::filesystem::path folder, std::u16string command_line);
  ~Hovak();
  Hovak(const Hovak&) = delete;
  Hovak& operator=(const Hovak&) = delete;

  // Loads and shows the window.
  void Show();

  qx::forms::Session& session;
  const std::filesystem::path folder;
  const std::u16string command_line;
  // The first look at the dictionary, begun before the window is built; the start's read takes it.
  std::shared_ptr<HeadAhead> head_ahead;

 private:
  // The window goes with the program object, so no handler outlives the screen it calls.
  std::unique_ptr<qx::forms::Form> window_;

 public:
  qx::forms::Form& form;
  qx::forms::ListBox& list;  // List1

  DictionaryFile dictionary;
  KeywordFile keywords;
  // The dictionary's line ends checked after the start (a shift told when reached).
  std::unique_ptr<qx::apps::LineEndChecks> line_ends;
  // List1's lines of each view, kept while the file is only written by this program, so a
  // switch back reads the file again only when another program changed it. The list box draws
  // the shown view's.
  EntryList lists[2];
  EntryList& entries() { return lists[view]; }
  EntryList& other_entries() { return lists[1 - view]; }

  // ---- the list's state ----
  // The key of the entry to show, without trailing blanks, and its place; empty and 0 when no
  // line is selected.
  std::u16string list_key;
  int32_t list_place = 0;
  ListView view = kCodeView;
  // Set while the program moves the list's selection itself: its Click then does nothing.
  bool click_suppressed = false;
  // The line the last delete removed, until the step that follows it; -1 when none.
  int deleted_line = -1;
  // Set by MnBack and MnForward: the next previous or next step moves ten lines.
  bool ten_lines = false;
  // Set while the start's code view is read aside (the screen not ready yet), and how many fills
  // it has begun.
  bool opening = false;
  int fill_tries = 0;
  // The start's one read of the dictionary, which both views and the finds' indexes come from.
  std::shared_ptr<StartRead> start_read;

  // Read by the screen at every call: a hook added here before the first timer tick is used.
  qx::screen::Hooks hooks;
  std::unique_ptr<qx::screen::Screen> screen;

  // Until `pending` is false, the window kept drawn: a wait for the start's read, which goes on
  // aside. False when the clerk pressed Esc meanwhile, if `cancel` lets Esc end the wait.
  bool WaitDrawn(const std::function<bool()>& pending, bool cancel);
  // Whether line `index` of List1 is there: a line of an order still coming is waited for with
  // the window kept drawn. False when there is no such line, or Esc ended the wait.
  bool WaitForLine(int index);
  // Ticks while an order is still coming, so that the window draws its lines as they come.
  qx::forms::Timer* lines_coming = nullptr;

  // Selects line `index` of List1 (-1: none) without its Click doing anything.
  void SelectLine(int index);
  // The selected line without trailing blanks; empty when none is selected.
  std::u16string SelectedLine() const;
  // The list key and place become those of the selected line (none selected: none).
  void TakeSelected();
  // Lines of List1 replaced under the selection (another program changed the file while the
  // start read it): the selection goes back to the line of the entry it named, or to none.
  void KeepSelectedEntry();
  // The entry at the list place becomes the current entry and is put on the screen, while it is
  // live and its field of the shown view is still the list key. False else, and for no key.
  bool ShowEntry();

  // Copies between the dictionary's record buffer and the screen. Neither reads nor writes the
  // file.
  void ToDB();
  void FromDB();

  // A box under the program's title.
  void Box(std::u16string_view text, int icon) const;

  // The program's single-copy lock, over the dictionary named on the command line as the file at
  // its path is now: taken again after another program put a new file there. Ends the program,
  // with its box, when another copy holds it.
  void HoldDictionary();

 private:
  qx::winapi::InstanceLock instance_lock_;
  friend void AddFormHooks(Hovak& h);
};

// A list line or key as the list and the finds compare them: without trailing blanks, in small
// letters.
std::u16string Folded(std::u16string_view text);

// The hook tables: the form's hooks (the dictionary and its list, the mode colours, messages,
// help and version) and the items' rules (the three checks, prompts, the reserved words).
void AddFormHooks(Hovak& h);
void AddItemRules(Hovak& h);

// The program's message module: the dictionary's own questions in front of the standard list.
qx::runtime::MessageModule DictionaryMessages();

}  // namespace qx::item_dictionary
