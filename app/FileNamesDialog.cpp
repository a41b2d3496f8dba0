/*
 * Runs dialog 130 modally. It fills the header field from the caller's string, turns the restart
 * box on, and fills the telescope and observer fields from the preferences. The loop ends on OK or
 * on a quit. Only OK copies the header field back into the caller's string and writes both fields
 * to the preferences.
 */
#include "app/FileNamesDialog.h"

#include <string>

#include "app/DialogItems.h"
#include "app/FileProcs.h"
#include "app/PrefFile.h"
#include "platform/Dialogs.h"
#include "platform/TextUtils.h"
#include "platform/Toolbox.h"

namespace {

// These must match the items RegisterFileNamesDialog lays out; item 4 is a label and is never
// read.
constexpr int16_t kFileNamesDialogId = 130;
constexpr int16_t kOkItem = 1;
constexpr int16_t kHeaderItem = 2;
constexpr int16_t kRestartItem = 3;
constexpr int16_t kTelescopeItem = 5;
constexpr int16_t kObserverItem = 6;

}  // namespace

FileNamesAnswer RunFileNamesDialog(StringPtr header) {
    FileNamesAnswer answer;
    DialogPtr dialog = GetNewDialog(kFileNamesDialogId, nullptr, kInFront);
    if (dialog == nullptr) return answer;
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    SetDialogDefaultItem(dialog, kOkItem);
    ControlHandle restart = DialogItemHandle(dialog, kRestartItem);
    SetDialogItemText(DialogItemHandle(dialog, kHeaderItem), header);
    SetControlValue(restart, 1);
    PrefFile prefs;
    std::string telescope, observer;
    prefs.ReadTelescope(telescope);
    prefs.ReadObserver(observer);
    SetDialogItemString(dialog, kTelescopeItem, telescope);
    SetDialogItemString(dialog, kObserverItem, observer);
    int16_t item = 0;
    do {
        ModalDialog(nullptr, &item);
        // The loop flips the check box itself: each click on item 3 turns its value from 1 to 0 or
        // from 0 to 1.
        if (item == kRestartItem) SetControlValue(restart, GetControlValue(restart) ? 0 : 1);
    } while (item != kOkItem && !QuitRequested());
    // The dialog has no Cancel: a quit that ends it changes nothing.
    if (item == kOkItem) {
        answer.confirmed = true;
        answer.restartNumbering = GetControlValue(restart) != 0;
        GetDialogItemText(DialogItemHandle(dialog, kHeaderItem), header);
        prefs.WriteTelescope(DialogItemString(dialog, kTelescopeItem));
        prefs.WriteObserver(DialogItemString(dialog, kObserverItem));
    }
    DisposeDialog(dialog);
    return answer;
}
