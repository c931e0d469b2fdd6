// The standard entry-screen module: one library that drives every entry screen from its
// description (def.h) and the application's hooks (hooks.h).
//
// An application declares a screen as data and wires its form:
//
//   static const ScreenDef def = ...;              // names, statements, options, policy
//   static Hooks hooks = ...;                      // its hook routines
//   FormBinding b{&form, &timer, &rest, &mode, &message, &scroll, {&code, &name}, {&total},
//                 {u"BD_Qty", u"BD_Price"}};
//   static Screen screen(def, hooks, b);           // lives for the process
//   WireForm(screen);                              // Load, Timer, Activate, Resize, Unload
//
// Item positions and control indexes are the runtime's (runtime.h). The steps are free
// functions over Screen& under their own names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/def.h"
#include "screen/hooks.h"

namespace qx::screen {

// The controls the application's form hands over. They belong to the form and outlive its
// unloads; the rows 1 .. LastRow1 of the detail lines are made by every load.
struct FormBinding {
  qx::forms::Form* form = nullptr;
  qx::forms::Timer* TM_StartUp = nullptr;
  qx::forms::TextBox* TX_CursorRest = nullptr;
  qx::forms::Control* TX_Mode = nullptr;     // a text box or a label
  qx::forms::Control* TX_Message = nullptr;  // a text box or a label
  qx::forms::VScrollBar* VS_Scrl = nullptr;  // null: none
  std::vector<qx::forms::Control*> head;     // entry controls in control-index order
  std::vector<qx::forms::Control*> tail;
  std::vector<std::u16string> body;  // names of the line control arrays, one per column; element
                                     // 0 is on the form
};

enum class Section { Head, Body, Tail };

struct Screen {
  Screen(const ScreenDef& def, const Hooks& hooks, FormBinding form);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  const ScreenDef& def;
  const Hooks& hooks;
  FormBinding form;
  ScreenBlock pp;
  std::vector<ItemDef> items;         // head, lines, tail, a spare, the save row
  std::vector<std::u16string> names;  // the item-name table, in statement order
  std::vector<int> ColorCodes;        // one per position; 0 unless a hook fills it
  ItemValue LastCheck;                // answer of the last CHECK or relation hook
  bool loaded = false;                // between a load and its unload
  bool scroll_written = false;        // the scroll bar's Change comes from the program's own write

  // Statements per section (head, one line, tail), counted from the description.
  int head_items = 0, line_items = 0, tail_items = 0;
  // Load state: the entry controls in control-index order, row 0's Tops while laying out, and
  // whether this load's first Resize has been seen.
  std::vector<qx::forms::Control*> controls;
  std::vector<float> row0_top;
  bool resized = false;
  // A character the reading's name item took (0: none): its piece is added once it stands in
  // the name.
  char16_t typed_key = 0;
  // The characters arriving come from an input-method commit (the last key was 229): the
  // commit's reading stands for all of them, so none adds a piece of its own.
  bool ime_typing = false;
  // On while a mode change carries out a choice: the one the select step's answer asks for, the
  // one a check asked for (QX_ChOprtLater), or a change out of select mode, whose key is the
  // choice. Its CURRENT hook then shows the record chosen; every other CURRENT (a mode command, a
  // restore) shows the record shown again, so that a choice whose change was declined or refused
  // is never shown by a later one.
  bool loading_choice = false;
  // Set by a navigation or CURRENT hook that found no record and has told the clerk why in a box
  // of its own: the screen's standard box that there is none is not shown for that answer.
  bool none_told = false;
  // The entry the last check refused, or a relation it takes part in, as its box still shows it:
  // the item's position and the text refused (-1: none). Enter on that very entry, unchanged since,
  // says nothing new, so it beeps rather than showing the same box again; a change of the text,
  // another check or the cursor on another item clears it.
  int refused_pos = -1;
  std::u16string refused_text;
  // On while the screen goes on of its own after a write (an update's or a delete's answer: to
  // append mode, or to the next record), not at the clerk's command: an APPENDC hook that refuses
  // it, or a move that finds no record, for a reason the write's own box has told (or one told
  // before) adds no box of its own.
  bool after_write = false;
  // Set by a form OPEN hook whose open goes on off the window's thread: each tick of the start-up
  // timer, armed again while it answers false, asks it until it answers true (the open done).
  // Until then the rest of the first tick (the items' OPEN hooks, the ready flag, the starting
  // command) waits, and the window paints and takes its events, none of which acts.
  std::function<bool()> open_done;
  int open_polls = 0;  // how often the timer asked it
  // The desktop asked to close the window while the open went on: its end command runs once the
  // screen is ready, as it would have had the open kept the window busy.
  bool close_asked = false;
};

// ---- the screens of the process -----------------------------------------------------------------

// The loaded screen of that ScreenName; null when none.
Screen* FindScreen(std::u16string_view screen_name);
// The screen that owns this control record; null when none.
Screen* ScreenOf(const ScreenBlock& pp);

// ---- items by name ------------------------------------------------------------------------------

// Index of the item in the item-name table (case-blind); -1 for an unknown name.
int NameIndex(const Screen& s, std::u16string_view name);
Section SectionOf(const Screen& s, int name_index);
// The item's position; a line item's in `line`.
int PositionOf(const Screen& s, int name_index, int line = 0);
// The item-name index of the item at position `pos` (any line).
int NameIndexAt(const Screen& s, int pos);
// HV_, BV_, EV_ and TV_ items have no control.
bool IsVirtual(const Screen& s, int name_index);
// The record of a named item (a line item in `line`); throws for an unknown name.
ItemDef& ItemOf(Screen& s, std::u16string_view name, int line = -1);
// Whether a program's write recolours the item under the screen's policy.
bool Recolours(const Screen& s, const ItemDef& item);

// ---- form handlers ------------------------------------------------------------------------------

void OnLoad(Screen& s);
void OnTimer(Screen& s);
void OnActivate(Screen& s);
void OnResize(Screen& s);
void OnUnload(Screen& s, int& cancel);
// Attaches the handlers above (and the QueryUnload hook, when there is one) to the form.
// Also the body scroll bar's Change and the entry controls' KeyDown (keydown.h).
void WireForm(Screen& s);

// Clears the screen for a new entry.
void QX_ClearScreen(Screen& s);
// Copies the definition of item position `source` to position `target`.
void QX_CopyItemDef(Screen& s, int target, int source);

// ---- the support library ------------------------------------------------------------------------

// Drops the form's key-filter registrations.
void PurgeKeyFilter(Screen& s);
// Registers the screen's Alt-key buttons, in the description's order.
void RegisterAltKeys(Screen& s);
// Purges the key filter and releases a kept input-method context: the screen is ending.
void ReleaseScreen(Screen& s);

// ---- per-item routines --------------------------------------------------------------------------

// A line item's value in `line`.
ItemValue Get_(Screen& s, std::u16string_view item, int line);
// The item's value as the fixed-width record field `field` (passed in with its current contents)
// of the item's display length, in bytes.
void GetText_(Screen& s, std::u16string_view item, std::u16string& field);
void GetText_(Screen& s, std::u16string_view item, int line, std::u16string& field);
// Sets the item from a text with a status and shows it.
void Set_(Screen& s, std::u16string_view item, std::u16string_view text, int status = 6);
void Set_(Screen& s, std::u16string_view item, int line, std::u16string_view text, int status = 6);

}  // namespace qx::screen
