// A program's item statements parsed as the screen's first load parses them, for the programs'
// statement tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "runtime/tests/fixture.h"

namespace qx::apps::test {

// A statement's columns, split at every blank.
inline std::vector<std::u16string_view> Columns(std::u16string_view s) {
  std::vector<std::u16string_view> cols;
  for (size_t start = 0;;) {
    const size_t blank = s.find(u' ', start);
    cols.push_back(s.substr(start, blank - start));
    if (blank == std::u16string_view::npos) return cols;
    start = blank + 1;
  }
}

// How a statement's item name must match its box's name.
enum class NameCase { Exact, Blind };

inline std::string Named(std::u16string_view name, NameCase c) {
  return qx::text::to_utf8(c == NameCase::Blind ? qx::text::UCase(name) : std::u16string(name));
}

// Every statement has thirteen columns, none empty, and names the box of its position.
inline void ExpectStatementsNameTheBoxes(const std::vector<std::u16string>& statements,
                                         std::span<const std::u16string_view> boxes, NameCase c) {
  ASSERT_EQ(statements.size(), boxes.size());
  for (size_t i = 0; i < statements.size(); ++i) {
    SCOPED_TRACE(qx::text::to_utf8(statements[i]));
    // Single blanks only: an empty column would shift every later one.
    const auto cols = Columns(statements[i]);
    ASSERT_EQ(cols.size(), 13u);
    for (std::u16string_view col : cols) EXPECT_FALSE(col.empty());
    EXPECT_EQ(Named(cols[0], c), Named(boxes[i], c));
  }
}

// `Statements` answers the program's statements.
template <const std::vector<std::u16string>& (*Statements)()>
class ItemStatementsFixture : public qx::runtime::test::RuntimeTest {
 protected:
  // Parses every statement as the screen's first load does: trimmed, one blank appended.
  void ParseAll() {
    Run([&] {
      for (const std::u16string& s : Statements()) {
        std::u16string statement = qx::text::Trim(s) + u" ";
        std::u16string name;
        items.emplace_back();
        qx::runtime::QX_ObjParse(items.back(), static_cast<int>(items.size()) - 1, statement, name);
        names.push_back(name);
      }
    });
  }

  // After ParseAll: no fault was reported, and each item's box on `form` is the one of its
  // position, takes its length plus four and its alignment; every item is a text box of block 1
  // without a Tab number. `also` checks what one program adds for item i.
  void ExpectBoxesFitTheItems(
      qx::forms::Form& form, std::span<const std::u16string_view> boxes, NameCase c,
      const std::function<void(size_t, const qx::forms::TextBox&)>& also = {}) {
    EXPECT_TRUE(driver.boxes().empty()) << Prompts().front();
    ASSERT_EQ(items.size(), boxes.size());
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(qx::text::to_utf8(names[i]));
      EXPECT_EQ(Named(names[i], c), Named(boxes[i], c));
      const auto& box = form.get<qx::forms::TextBox>(names[i]);
      EXPECT_EQ(box.MaxLength(), items[i].DispLen + 4);
      EXPECT_EQ(box.Alignment() == qx::forms::vbRightJustify, items[i].Align == 1);
      EXPECT_EQ(items[i].Block, 1);
      EXPECT_EQ(items[i].TabNo, -1);
      EXPECT_EQ(items[i].ObjType, qx::runtime::kTextBox);
      if (also) also(i, box);
    }
  }

  std::vector<qx::runtime::ItemDef> items;
  std::vector<std::u16string> names;
};

}  // namespace qx::apps::test
