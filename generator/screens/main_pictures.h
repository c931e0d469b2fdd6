// The main window's own pictures: the tool buttons (released, pressed, disabled), the two lamps
// and the section-jump buttons, kept as XPM texts in pictures/ and named in the picture store.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/forms.h"

namespace qx::tool_screens {

// Elements of a tool button's picture store.
inline constexpr int kReleased = 0, kPressed = 1, kDisabled = 2;

// Adds every picture of the main window to the store (again: replaced, not doubled).
void AddPictures(qx::forms::PictureStore& store);
// The store name of a tool button's picture (`button` CM_SelectCm ... CM_OptForm).
std::u16string ToolPicture(std::u16string_view button, int state);
// The normal lamp (0) or the error lamp (1).
std::u16string LampPicture(int lamp);
// The face of a section-jump button (`button` CM_ToHead ... CM_ToTail).
std::u16string SectionPicture(std::u16string_view button);

}  // namespace qx::tool_screens
