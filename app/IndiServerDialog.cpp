/*
 * Runs dialog 142 modally. Connect and Disconnect act at once through the caller's actions while
 * the dialog stays open. The open dialog and its actions sit in a file-wide record because
 * ModalDialog's filter is given no context of its own. The filter refreshes the state line at
 * every wait, and the record is cleared again before the dialog is disposed.
 */
#include "app/IndiServerDialog.h"

#include "app/DialogItems.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Toolbox.h"
#include "platform/services/IndiClient.h"

namespace {

constexpr int16_t kDoneItem = 1;
constexpr int16_t kConnectItem = 2;
constexpr int16_t kDisconnectItem = 3;
constexpr int16_t kServerItem = 4;
constexpr int16_t kStateItem = 5;

// The dialog up and what it shows: the filter redraws the state when it changes
// (the server's news are taken at every wait, dialogs included).
struct OpenDialog {
    DialogPtr dialog = nullptr;
    const IndiServerDialogActions* actions = nullptr;
    std::string shownState;
};
OpenDialog gOpenDialog;

void ShowState(const std::string& text) {
    // The item is rewritten only when the text changes, so the filter's polling at every wait
    // leaves an unchanged state alone.
    if (text == gOpenDialog.shownState) return;
    gOpenDialog.shownState = text;
    SetDialogItemString(gOpenDialog.dialog, kStateItem, text);
}

bool FollowState(DialogPtr, EventRecord*, int16_t*) {
    if (gOpenDialog.dialog != nullptr) ShowState(gOpenDialog.actions->stateText());
    // Returning false leaves every event to ModalDialog's own handling.
    return false;
}

// A field that names no server is said in the state line, and nothing happens.
void ConnectToField(DialogPtr dialog, const IndiServerDialogActions& actions) {
    std::string host;
    int port = 0;
    // For example, an empty field or a port of 0 fails to parse. The dialog then beeps, shows the
    // hint, and calls no action.
    if (!ParseIndiServer(DialogItemString(dialog, kServerItem), host, port)) {
        SysBeep(1);
        ShowState("Give HOST or HOST:PORT (port 1 to 65535)");
        return;
    }
    actions.connect(host, port);
    ShowState(actions.stateText());
}

}  // namespace

void RunIndiServerDialog(const std::string& server, const IndiServerDialogActions& actions) {
    DialogPtr dialog = GetNewDialog(kIndiServerDialogId, nullptr, kInFront);
    if (dialog == nullptr) return;
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    SetDialogDefaultItem(dialog, kConnectItem);
    SetDialogCancelItem(dialog, kDoneItem);
    SetDialogItemString(dialog, kServerItem, server);
    // This is set before the first ShowState, which writes into gOpenDialog.dialog.
    gOpenDialog = OpenDialog{dialog, &actions, ""};
    ShowState(actions.stateText());
    int16_t item = 0;
    do {
        ModalDialog(FollowState, &item);
        if (item == kConnectItem) ConnectToField(dialog, actions);
        if (item == kDisconnectItem) {
            actions.disconnect();
            ShowState(actions.stateText());
        }
    } while (item != kDoneItem && !QuitRequested());
    // Clearing the record before disposal leaves the filter with no dialog to write into.
    gOpenDialog = OpenDialog{};
    DisposeDialog(dialog);
}
