// The program's dialogs read and set their items by number; these take the item's
// handle and its text as a std::string.
#pragma once

#include <string>

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

inline ControlHandle DialogItemHandle(DialogPtr dialog, int16_t number) {
    ControlHandle item = nullptr;
    GetDialogItem(dialog, number, nullptr, &item, nullptr);
    return item;
}

inline std::string DialogItemString(DialogPtr dialog, int16_t number) {
    Str255 s = {0};
    GetDialogItemText(DialogItemHandle(dialog, number), s);
    return PascalToString(s);
}

// The text up to its first NUL, as a field shows a C string.
inline void SetDialogItemString(DialogPtr dialog, int16_t number, const std::string& text) {
    Str255 s;
    CopyCStringToPascal(text.c_str(), s);
    SetDialogItemText(DialogItemHandle(dialog, number), s);
}
