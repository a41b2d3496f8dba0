// Dialog 142, Misc > INDI Server...: the state of the connection to the INDI server,
// kept up to date while the dialog is open, a HOST or HOST:PORT field, and Connect and
// Disconnect buttons that act at once (the dialog stays open to show what follows).
#pragma once

#include <functional>
#include <string>

constexpr int16_t kIndiServerDialogId = 142;

struct IndiServerDialogActions {
    // The connection's state as the observer reads it ("Not connected"...).
    std::function<std::string()> stateText;
    std::function<void(const std::string& host, int port)> connect;
    std::function<void()> disconnect;
};

// Runs the dialog until Done (or a quit); server fills the field at first.
void RunIndiServerDialog(const std::string& server, const IndiServerDialogActions& actions);
