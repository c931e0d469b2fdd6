// Checks of an entry program's form as designed, for the programs' form tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::apps::test {

// The tab order starts with the entry boxes in item-position order, then the cursor-rest box.
inline void ExpectEntryBoxesThenCursorRest(const qx::forms::Form& form,
                                           std::span<const std::u16string_view> boxes) {
  std::vector<std::u16string_view> want(boxes.begin(), boxes.end());
  want.push_back(u"TX_CursorRest");
  const auto order = form.tab_order();
  ASSERT_GE(order.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(qx::text::to_utf8(order[i]->Name()), qx::text::to_utf8(want[i])) << "tab place " << i;
}

// Every control the clerk is meant to see lies wholly inside the window's client area as designed
// (a message line below its bottom edge would tell the clerk nothing), and a control held by a
// frame or a picture box wholly inside that too; `hidden_on_purpose` names the ones placed out of
// sight by design (and with them whatever they hold).
inline void ExpectEveryControlInsideTheWindow(
    const qx::forms::Form& form, std::initializer_list<std::u16string_view> hidden_on_purpose) {
  using qx::forms::Kind;
  const auto on_purpose = [&](const qx::forms::Control* c) {
    return std::find(hidden_on_purpose.begin(), hidden_on_purpose.end(), c->Name()) !=
           hidden_on_purpose.end();
  };
  for (const qx::forms::Control* c : form.controls()) {
    if (c->kind() == Kind::Timer || c->kind() == Kind::Menu || c->kind() == Kind::CommonDialog ||
        c->kind() == Kind::Line)
      continue;
    // Its place on the window, through the frames that hold it; skipped when it or a holder is
    // hidden or out of sight on purpose.
    bool seen = true;
    int left = c->Left(), top = c->Top();
    for (const qx::forms::Control* h = c; h && seen; h = h->Container()) {
      seen = h->Visible() && !on_purpose(h);
      if (h != c) {
        left += h->Left();
        top += h->Top();
      }
    }
    if (!seen) continue;
    const std::string where = qx::text::to_utf8(c->Name()) + " at " + std::to_string(c->Left()) +
                              "," + std::to_string(c->Top()) + " " + std::to_string(c->Width()) +
                              "x" + std::to_string(c->Height());
    EXPECT_TRUE(left >= 0 && top >= 0 && left + c->Width() <= form.Width() &&
                top + c->Height() <= form.Height())
        << where << " lies outside the window's " << form.Width() << "x" << form.Height();
    if (const qx::forms::Control* h = c->Container()) {
      EXPECT_TRUE(c->Left() >= 0 && c->Top() >= 0 && c->Left() + c->Width() <= h->Width() &&
                  c->Top() + c->Height() <= h->Height())
          << where << " lies outside its holder " << qx::text::to_utf8(h->Name()) << "'s "
          << h->Width() << "x" << h->Height();
    }
  }
}

// A menu entry's key as a help text writes it: "F12", "Ctrl+D", "Ctrl+F1".
inline std::string HelpKeyName(qx::forms::Shortcut key) {
  std::string name;
  if (key.shift & qx::forms::CtrlMask) name += "Ctrl+";
  if (key.shift & qx::forms::ShiftMask) name += "Shift+";
  if (key.shift & qx::forms::AltMask) name += "Alt+";
  if (key.key >= qx::forms::VK_F1 && key.key < qx::forms::VK_F1 + 24)
    return name + "F" + std::to_string(key.key - qx::forms::VK_F1 + 1);
  return name + static_cast<char>(key.key);
}

inline std::vector<std::string> SplitAtSlashes(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(" / ", from)) != std::string::npos; from = at + 3)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// The help text's menu lines ("項目初期化 ..... Ctrl+I", names and keys paired at " / ") name the
// keys the form's menu entries bind, each by a name that begins with the entry's caption; and
// every key a menu entry binds is named on such a line.
inline void ExpectHelpKeysAreTheMenus(const qx::forms::Form& form,
                                      const std::filesystem::path& help_text) {
  std::map<std::string, std::string> captions;  // key -> the caption of the entry it presses
  for (const qx::forms::MenuItem* title : form.menus())
    for (const qx::forms::MenuItem* entry : title->items())
      if (entry->shortcut().key != 0) {
        std::string caption = qx::text::to_utf8(qx::forms::strip_access_keys(entry->Caption()));
        if (caption.ends_with("...")) caption.resize(caption.size() - 3);
        // The brackets that held the access keys, "(Iｱ)" once their marks are gone.
        if (caption.ends_with(")") && caption.rfind('(') != std::string::npos)
          caption.resize(caption.rfind('('));
        captions[HelpKeyName(entry->shortcut())] = caption;
      }
  ASSERT_FALSE(captions.empty());
  std::ifstream in(help_text);
  ASSERT_TRUE(in) << help_text;
  // An optional menu title "編集(E)", the entries' names, a run of dots, their keys.
  const std::regex line(R"(^\s*(?:\S+\([A-Z]\)\s+)?(.+?)\s*\.{3,}\s*(.+?)\s*$)");
  std::set<std::string> named;
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    const std::vector<std::string> names = SplitAtSlashes(m[1].str()),
                                   keys = SplitAtSlashes(m[2].str());
    const bool are_keys =
        std::regex_match(keys.front(), std::regex(R"((Ctrl\+|Shift\+|Alt\+)*(F\d+|[A-Z]))"));
    if (!are_keys) continue;
    ASSERT_EQ(names.size(), keys.size()) << text;
    for (size_t i = 0; i < keys.size(); ++i) {
      named.insert(keys[i]);
      const auto bound = captions.find(keys[i]);
      ASSERT_NE(bound, captions.end()) << keys[i] << " is bound to no menu entry: " << text;
      // The first name of a line carries what the rest share ("先頭 / 前 / 次 / 最終の伝票").
      EXPECT_TRUE(names[i].starts_with(bound->second) || bound->second.starts_with(names[i]) ||
                  bound->second.find(names[i]) != std::string::npos)
          << keys[i] << " presses " << bound->second << ", the help says " << names[i];
    }
  }
  for (const auto& [key, caption] : captions)
    EXPECT_TRUE(named.count(key)) << key << " (" << caption << ") is missing from the help";
}

}  // namespace qx::apps::test
