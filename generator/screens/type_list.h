// The type column's pick list: the display-type names an item definition takes, opened by F4 or
// the type heading on the current row's type cell, handing the chosen name back through the
// screen block's SlistResult.
#pragma once

#include <memory>

#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "platform/forms/forms.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {

class TypeNameList {
 public:
  // Built at once, loaded at its first show and only hidden between uses.
  TypeNameList(forms::Session& s, const analysis::Tool& tool, MainForm& main,
               screen::Screen& screen);
  ~TypeNameList();
  TypeNameList(const TypeNameList&) = delete;
  TypeNameList& operator=(const TypeNameList&) = delete;

  forms::Form& form() const { return *form_; }
  forms::ListBox& SL_List() const { return *list_; }
  forms::CommandButton& CM_Select() const { return *select_; }
  forms::CommandButton& CM_NoSelect() const { return *no_select_; }

  // The SLIST hook of the type column: shows the list modally and answers what it handed back
  // (Null: nothing chosen).
  basic::ItemValue TypeNm_SList();

 private:
  void Place();   // position, entries and preselection, at every activation
  void Choose();  // the selected name to SlistResult when the list was opened on a type cell
  forms::Control* RowTypeCell() const;
  bool Vvv() const { return tool_.Edition == u"vvv"; }

  const analysis::Tool& tool_;
  MainForm& main_;
  screen::Screen& screen_;
  std::unique_ptr<forms::Form> form_;
  forms::ListBox* list_ = nullptr;
  forms::CommandButton* select_ = nullptr;
  forms::CommandButton* no_select_ = nullptr;
  bool chosen_ = false;
};

}  // namespace qx::tool_screens
