// A program's item statements parsed as the screen's first load parses them, for the programs'
// statement tests.
#pragma once

#include <string>
#include <vector>

#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "runtime/tests/fixture.h"

namespace qx::apps::test {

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
  std::vector<qx::runtime::ItemDef> items;
  std::vector<std::u16string> names;
};

}  // namespace qx::apps::test
