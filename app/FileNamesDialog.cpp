#include "app/FileNamesDialog.h"

#include <string>

#include "app/FileProcs.h"
#include "app/PrefFile.h"
#include "platform/Dialogs.h"
#include "platform/TextUtils.h"
#include "platform/Toolbox.h"

namespace {

constexpr int16_t kFileNamesDialogId = 130;
constexpr int16_t kOkItem = 1;
constexpr int16_t kHeaderItem = 2;
constexpr int16_t kRestartItem = 3;
constexpr int16_t kTelescopeItem = 5;
constexpr int16_t kObserverItem = 6;

ControlHandle Item(DialogPtr dialog, int16_t number) {
    ControlHandle item = nullptr;
    GetDialogItem(dialog, number, nullptr, &item, nullptr);
    return item;
}

void SetItemText(ControlHandle item, const std::string& text) {
    Str255 s;
    CtoPascal(text.c_str(), s);
    SetDialogItemText(item, s);
}

std::string ItemText(ControlHandle item) {
    Str255 s = {0};
    GetDialogItemText(item, s);
    return PascalToString(s);
}

}  // namespace

FileNamesAnswer RunFileNamesDialog(StringPtr header) {
    FileNamesAnswer answer;
    DialogPtr dialog = GetNewDialog(kFileNamesDialogId, nullptr, kInFront);
    if (dialog == nullptr) return answer;
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    SetDialogDefaultItem(dialog, kOkItem);
    ControlHandle restart = Item(dialog, kRestartItem);
    SetDialogItemText(Item(dialog, kHeaderItem), header);
    SetControlValue(restart, 1);
    PrefFile prefs;
    std::string telescope, observer;
    prefs.ReadTelescope(telescope);
    prefs.ReadObserver(observer);
    SetItemText(Item(dialog, kTelescopeItem), telescope);
    SetItemText(Item(dialog, kObserverItem), observer);
    int16_t item = 0;
    do {
        ModalDialog(nullptr, &item);
        if (item == kRestartItem) SetControlValue(restart, GetControlValue(restart) ? 0 : 1);
    } while (item != kOkItem && !QuitRequested());
    // The dialog has no Cancel: a quit that ends it changes nothing.
    if (item == kOkItem) {
        answer.confirmed = true;
        answer.restartNumbering = GetControlValue(restart) != 0;
        GetDialogItemText(Item(dialog, kHeaderItem), header);
        prefs.WriteTelescope(ItemText(Item(dialog, kTelescopeItem)));
        prefs.WriteObserver(ItemText(Item(dialog, kObserverItem)));
    }
    DisposeDialog(dialog);
    return answer;
}
