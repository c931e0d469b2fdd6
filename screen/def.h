// The description of one entry screen: everything in which one screen differs from another is a
// value here (names, layout, item-definition statements, options, key bindings, derivation
// sequences, relation checks) or a policy value for the steps where screens behave differently.
// The application's hooks are a separate table (hooks.h).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::screen {

// Item names compare without regard to case: a statement may spell `BD_SLISTPRM` where the
// control is `BD_SlistPrm`.
struct CaseBlindLess {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// Snapping the controls of detail row 0 to the shown row pitch (twips): a control Top below the
// row top moves to Body1Top + shown_pitch * (CLng(dy + half) \ design_pitch).
struct RowSnap {
  int design_pitch = 360;
  int shown_pitch = 345;
  double half = 180;
};

// A function key of the screen's key step (Shift 0 only).
struct KeyBinding {
  int key_code = 0;       // VK_F1 .. VK_F12
  std::u16string button;  // a command button's name; empty: the end command
};

// One step of a derivation sequence, in generated order.
struct DeriveStep {
  enum class Kind { Derive, Name, EachItem };
  Kind kind = Kind::Derive;
  std::u16string text;                   // Derive: the derived item; Name: the new DerivingItem
  std::array<int, 3> flags{-1, -1, -1};  // EachItem
};
using Sequence = std::vector<DeriveStep>;

// What the statements do not say about one item.
struct ItemRules {
  Sequence changed;             // what an accepted change of the item re-derives
  bool recalc_lines = false;    // a changed value re-checks every line in use
  std::u16string initial_text;  // initial value when the item has no INITVAL hook
  int record_width = 0;         // width of its record field when not its display length
};

// One relation check over several items; its marker is Chr(index + 1).
struct RelationDef {
  std::u16string hook;                // key of its RELCHECK hook
  std::vector<std::u16string> items;  // in the hook's order
};

// A reading item fed piece by piece from a name item while the name is typed: each typed
// single-byte character, a single-byte blank for a typed "　", and the reading of each text the
// input method commits. The pieces go through the reading item's FURIGANA hook, which appends
// them (ItemCall::piece) to the reading; a name typed blank clears the reading. Both are head
// items with controls.
struct ReadingDef {
  std::u16string source;  // the name item
  std::u16string target;  // the reading item, with the FURIGANA hook
};

// ---- policy values ------------------------------------------------------------------------------

enum class StartCommand { Append, Select };
// Who marks the screen ready: the first tick, or one of the application's hooks (pp.Ready).
enum class ReadyBy { FirstTick, Hook };
// Which detail lines a clear resets: every line every time, or every line at the first clear and
// afterwards the lines in use and one more.
enum class ClearLines { All, UsedPlusOne };
// Which items the program's writes recolour: every item, or text-box and list items only.
enum class Recolour { Always, TextAndList };
// How an item becomes a record field: a left-aligned text wider than the item handed back whole,
// or every field cut to its width with dates in the screen's date format.
enum class RecordText { Whole, Fixed };

struct ScreenPolicy {
  StartCommand start = StartCommand::Append;
  ReadyBy ready = ReadyBy::FirstTick;
  ClearLines clear_lines = ClearLines::UsedPlusOne;
  Recolour recolour = Recolour::Always;
  bool code2_display = false;        // answer 2 of SELECT/APPEND/UPDATE/DELETE and the select-mode
                                     // execute mean display mode
  bool colour_focused_item = false;  // arrival paints FocusBackColor, leaving restores
  bool head_first = false;           // arrival in the lines or tail from the head checks the head
  RecordText record_text = RecordText::Whole;
  // Each item shows the whole text value it holds (ItemDef::WholeText): a value read from a file
  // a person edits is never shown cut or formatted into another one.
  bool whole_text = false;
};

// ---- the description ----------------------------------------------------------------------------

struct ScreenDef {
  std::u16string title;        // QX_Title: caption of the runtime's message boxes
  std::u16string form_file;    // "KOBIX.FRM"
  std::u16string form_name;    // "FR_ビデオ貸出業務"
  std::u16string screen_name;  // "ビデオ貸出業務": the key the screen is found by
  // The runtime version the screen was generated for; a runtime of another version refuses it.
  std::u16string version{qx::runtime::kVersion};

  // Detail lines: -1 for a screen of head items only. The other layout constants (positions,
  // controls per row, tail) follow from the statements and the form's controls.
  int LastLine1 = -1;
  int LastRow1 = -1;

  // The ObjStatement lines in order: HD_/HV_ head, BD_/BV_ line 0, TL_/TV_ tail; others skipped.
  std::vector<std::u16string> statements;

  // Options.
  qx::forms::Color FocusBackColor = 0xFFFFFF;
  bool RightCaretEnd = true;
  bool ScrollToUsed = false;
  int timer_ms = 1;                             // TM_StartUp interval at load
  std::optional<RowSnap> snap;                  // row pitches of a screen with detail lines
  std::vector<std::u16string> alt_key_buttons;  // registered for Alt keys, in this order
  std::vector<KeyBinding> keys;                 // empty: the function keys bind nothing
  std::vector<std::u16string> open_at_load;     // items whose OPEN hook the load calls
  // Items whose pick list opens on arrival: a command that sends the cursor there (OnSlistButton)
  // has their arrival call the SLIST hook.
  std::vector<std::u16string> slist_on_arrival;

  // Derivations and relations.
  Sequence head_after_init;     // closing step of the head initialisation
  Sequence head_after_recheck;  // closing step of the head re-check
  Sequence line_derive;         // whole-line derivation of CurLine
  std::map<std::u16string, ItemRules, CaseBlindLess> items;
  std::vector<RelationDef> relations;
  std::optional<ReadingDef> reading;  // none: no item feeds a reading

  ScreenPolicy policy;
};

}  // namespace qx::screen
