// The port dialog: the observer gives each listed serial port a function. Every run
// lists the ports afresh, so a port added or removed between two dialogs shows up or
// drops out. Ports open at the dialog stay open through it; at OK only the ports whose
// function changed are closed and opened again.
#include <algorithm>

#include "app/DataWindow.h"
#include "app/PrefFile.h"
#include "control/IndiDevices.h"
#include "control/IndiMount.h"
#include "control/SerialInterface.h"
#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"

namespace {

constexpr int16_t kOKItem = 1;
constexpr int16_t kCancelItem = 2;
// Port i's popup is item kFirstPopupItem + i.
constexpr int16_t kFirstPopupItem = 3;

// Where each port's path is written, beside its popup.
constexpr int kPathLeft = 10;
constexpr int kFirstPathBaseline = 55;
constexpr int kPathSpacing = 30;
constexpr int kPathTextSize = 9;
constexpr int kDialogTextSize = 12;

// The serial interface whose dialog is up: its due guiding stops go out while the
// observer chooses, as they would from the idle cycle.
SerialInterface* gConfiguringInterface = nullptr;

bool SendDueMessages(DialogPtr, EventRecord*, int16_t*) {
    if (gConfiguringInterface == nullptr) return false;
    // The data window is drawn into when a stop goes out; the dialog keeps its port.
    GrafPtr dialogPort = nullptr;
    GetPort(&dialogPort);
    gConfiguringInterface->ProcessFutureMessages(false);
    SetPort(dialogPort);
    return false;
}

ControlHandle PopupOf(DialogPtr dialog, size_t port) {
    ControlHandle item = nullptr;
    GetDialogItem(dialog, static_cast<int16_t>(kFirstPopupItem + port), nullptr, &item, nullptr);
    return item;
}

}  // namespace

void SerialInterface::Configure() {
    size_t count = static_cast<size_t>(BeginPortConfiguration());
    DialogPtr dialog = GetNewDialog(kPortDialogId, nullptr, kInFront);
    if (dialog == nullptr) {
        FinishPortConfiguration(nullptr);
        return;
    }
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    ListIndiPortRows(count);
    const size_t rows = count + indiPortRows.size();
    for (size_t i = rows; i < static_cast<size_t>(kMaxPorts); ++i)
        HideDialogItem(dialog, static_cast<int16_t>(kFirstPopupItem + i));
    for (size_t i = 0; i < count; ++i) SetControlValue(PopupOf(dialog, i), static_cast<int16_t>(portFunctions[i]));
    for (size_t j = 0; j < indiPortRows.size(); ++j)
        SetControlValue(PopupOf(dialog, count + j), IndiRowFunction(indiPortRows[j]));

    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    DrawPortPaths(count);
    DrawIndiPortRows(count);

    // Hits on the popups are the popups' own business.
    int16_t itemHit = 0;
    gConfiguringInterface = this;
    while (itemHit != kOKItem && itemHit != kCancelItem) ModalDialog(SendDueMessages, &itemHit);
    gConfiguringInterface = nullptr;

    if (itemHit == kOKItem) {
        std::vector<int32_t> chosen;
        for (size_t i = 0; i < count; ++i) chosen.push_back(GetControlValue(PopupOf(dialog, i)));
        FinishPortConfiguration(&chosen);
        std::vector<int32_t> indiChosen;
        for (size_t j = 0; j < indiPortRows.size(); ++j) indiChosen.push_back(GetControlValue(PopupOf(dialog, count + j)));
        ApplyIndiPortRows(indiChosen);
    } else {
        FinishPortConfiguration(nullptr);
    }
    indiPortRows.clear();
    DisposeDialog(dialog);
}

void SerialInterface::ListIndiPortRows(size_t count) {
    indiPortRows.clear();
    if (indiDevices == nullptr || indiMount == nullptr) return;
    for (const std::string& device : indiDevices->GuidingDevices())
        if (count + indiPortRows.size() < static_cast<size_t>(kMaxPorts)) indiPortRows.push_back(device);
}

int16_t SerialInterface::IndiRowFunction(const std::string& device) const {
    const bool holds = indiMount->GetDeviceName() == device && !indiMount->GetLost();
    return static_cast<int16_t>(holds ? kAutoGuideFtn : kNoFtn);
}

// Any other function given to an INDI device is said, and counts as none.
void SerialInterface::ApplyIndiPortRows(const std::vector<int32_t>& chosen) {
    std::string mount;
    bool otherFunction = false;
    for (size_t j = 0; j < chosen.size() && j < indiPortRows.size(); ++j) {
        if (chosen[j] == kAutoGuideFtn && mount.empty()) mount = indiPortRows[j];
        otherFunction |= chosen[j] != kAutoGuideFtn && chosen[j] != kNoFtn;
    }
    if (otherFunction && dataWindow) dataWindow->DrawPortMessage("an INDI device takes only", "the mount function");
    if (!mount.empty()) {
        if (mount != indiMount->GetDeviceName() || indiMount->GetLost()) indiMount->Assign(mount);
        return;
    }
    for (const std::string& device : indiPortRows)
        if (device == indiMount->GetDeviceName()) indiMount->Release();
}

void SerialInterface::DrawIndiPortRows(size_t count) {
    TextSize(kPathTextSize);
    for (size_t j = 0; j < indiPortRows.size(); ++j) {
        Str255 text;
        CopyCStringToPascal("INDI: " + indiPortRows[j], text);
        MoveTo(kPathLeft, kFirstPathBaseline + kPathSpacing * static_cast<int>(count + j));
        DrawString(text);
    }
    TextSize(kDialogTextSize);
}

int SerialInterface::BeginPortConfiguration() {
    FreePortPaths();
    std::vector<SerialPortEntry> services;
    bool matched = false;
    if (FindRS232Ports(&services, matched) == 0 && matched) GetPortPaths(services, kPathBufferSize);
    FitFunctionsToPorts(portPaths.size());
    KeepHeldPortsListed();
    ShowLostRows();
    return static_cast<int>(portPaths.size());
}

// Without changes the ports open at the dialog stay as they are. Only the ports whose
// function changed (or that were lost) are closed, so that the lines of the others do
// not flicker; and only the ports opened afresh are brought to rest.
void SerialInterface::FinishPortConfiguration(const std::vector<int32_t>* chosen) {
    std::vector<bool> fresh;
    if (chosen) {
        fresh = OpenChosenPorts(*chosen);
        RememberPortFunctions(*chosen);
    }
    FreePortPaths();
    if (std::find(fresh.begin(), fresh.end(), true) != fresh.end()) BringFreshPortsToRest(fresh);
    if (chosen) ShowLostRows();
}

// The functions chosen go to the preferences under each port's lasting name (a port
// that could not be opened keeps its choice for the next run); pseudo terminals, gone
// with their programs, are not kept.
void SerialInterface::RememberPortFunctions(const std::vector<int32_t>& chosen) const {
    PrefFile prefs;
    for (size_t i = 0; i < portPaths.size(); ++i) {
        const std::string name = SerialPorts().LastingName(portPaths[i]);
        if (!name.empty()) prefs.WritePortFunction(name, i < chosen.size() ? chosen[i] : kNoFtn);
    }
}

// A port keeps the function it had at the last dialog while it is listed at the same
// place; new places start unused.
void SerialInterface::FitFunctionsToPorts(size_t count) { portFunctions.resize(count, kNoFtn); }

// An open port is found again by its path, wherever the new list puts it, and takes
// its function along; the place it left keeps no function. An open port no longer
// listed (a device unplugged, say) is closed after its queued messages.
void SerialInterface::KeepHeldPortsListed() {
    const size_t count = portPaths.size();
    std::vector<HeldPort> held(count);
    std::vector<SerialPortFtn> functions = portFunctions;
    std::vector<SerialPortFtn> previous = portFunctions;
    previous.resize(heldPorts.size(), kNoFtn);
    for (size_t old = 0; old < heldPorts.size(); ++old)
        if (heldPorts[old].fd >= 0 && old < count) functions[old] = kNoFtn;
    for (size_t old = 0; old < heldPorts.size(); ++old) {
        if (heldPorts[old].fd < 0) continue;
        auto listed = std::find(portPaths.begin(), portPaths.end(), heldPorts[old].path);
        size_t place = static_cast<size_t>(listed - portPaths.begin());
        if (listed == portPaths.end() || held[place].fd >= 0) {
            SendQueuedMessagesOf(heldPorts[old].fd);
            ReleasePort(old);
            continue;
        }
        held[place] = heldPorts[old];
        functions[place] = previous[old];
    }
    heldPorts = std::move(held);
    portFunctions = std::move(functions);
}

// A port stays untouched when it is open, not lost, and keeps its function. Any other
// port is closed if it was open (its queued messages sent first: they are the stops of
// moves under way) and opened afresh unless it is now unused. A port that cannot be
// opened is reported (the last failure stays in the data window) and recorded as
// unused, so the next dialog shows it so.
std::vector<bool> SerialInterface::OpenChosenPorts(const std::vector<int32_t>& chosen) {
    const size_t count = portPaths.size();
    heldPorts.resize(count);
    std::vector<bool> fresh(count, false);
    bool failed = false;
    for (size_t i = 0; i < count; ++i) {
        const int32_t value = i < chosen.size() ? chosen[i] : kNoFtn;
        HeldPort& port = heldPorts[i];
        if (port.fd >= 0 && !port.lost && value == portFunctions[i]) continue;
        if (port.fd >= 0) {
            SendQueuedMessagesOf(port.fd);
            ReleasePort(i);
        }
        portFunctions[i] = kNoFtn;
        if (value == kNoFtn) continue;
        DeviceResult opened = OpenPort(portPaths[i].c_str(), static_cast<int>(i));
        if (!opened) {
            ReportOpenFailure(portPaths[i], opened.error);
            failed = true;
            continue;
        }
        portFunctions[i] = static_cast<SerialPortFtn>(value);
        fresh[i] = true;
    }
    // The message of an earlier failure goes once every port chosen has opened.
    if (!failed && dataWindow) dataWindow->DrawPortMessage("", "");
    return fresh;
}

// The ports opened afresh get the SV203 start-up line, exposure off and amplifier on.
// Where a port kept from before carries the same switch, the fresh ports follow that
// switch's present state instead, so that the ports never disagree (a long exposure
// running on the kept port goes on, and the flags stay true to it). A fresh mount port
// is not moving: an axis left busy by a lost mount is freed.
void SerialInterface::BringFreshPortsToRest(const std::vector<bool>& fresh) {
    bool keptExposure = false;
    bool keptAmplifier = false;
    bool keptMount = false;
    bool freshMount = false;
    for (size_t i = 0; i < fresh.size() && i < portFunctions.size(); ++i) {
        if (fresh[i]) {
            freshMount |= portFunctions[i] == kAutoGuideFtn;
            continue;
        }
        if (GetPortDescriptor(static_cast<int>(i)) < 0) continue;
        keptExposure |= CarriesExposure(portFunctions[i]);
        keptAmplifier |= CarriesAmplifier(portFunctions[i]);
        keptMount |= portFunctions[i] == kAutoGuideFtn;
    }
    // A mount opened afresh is told to stop whatever the program's last commands to
    // the mount port may have left it doing.
    if (freshMount && !keptMount) {
        const bool moving = GetGuidingNS() || GetGuidingEW();
        axisNS.motion = axisEW.motion = moving ? AxisMotion::kUnknown : AxisMotion::kStill;
        if (moving) {
            const int fd = MountDescriptor();
            if (fd >= 0) StopAxisNow(fd, kNorth);
            axisNS.motion = axisEW.motion = AxisMotion::kStill;
            DrawNSState(false, true);
            DrawEWState(false, true);
        }
    }
    addressedPorts = fresh;
    InitializeSV203();
    if (keptExposure && exposureOn) {
        SwitchExposure(true);
    } else {
        TurnExposureOff(true);
    }
    if (keptAmplifier && ampOff) {
        SwitchAmplifier(true);
    } else {
        TurnAmpOn(true);
    }
    addressedPorts.clear();
}

void SerialInterface::SendQueuedMessagesOf(int fd) {
    std::deque<FutureMessage> others;
    std::deque<FutureMessage> own;
    for (FutureMessage& message : futureMessages)
        (message.GetPortDescriptor() == fd ? own : others).push_back(std::move(message));
    if (own.empty()) {
        futureMessages = std::move(others);
        return;
    }
    futureMessages = std::move(own);
    ProcessFutureMessages(true);
    futureMessages = std::move(others);
}

void SerialInterface::FreePortPaths() {
    portPaths.clear();
    portLabels.clear();
}

std::string SerialInterface::PortDisplayText(size_t i) const {
    std::string text = portPaths[i];
    if (i < portLabels.size() && !portLabels[i].empty()) text += " (" + portLabels[i] + ")";
    return text;
}

// Drawn once when the dialog appears; the dialog's own redrawing leaves it alone.
void SerialInterface::DrawPortPaths(size_t count) {
    TextSize(kPathTextSize);
    for (size_t i = 0; i < count; ++i) {
        Str255 text;
        CopyCStringToPascal(PortDisplayText(i), text);
        MoveTo(kPathLeft, kFirstPathBaseline + kPathSpacing * static_cast<int>(i));
        DrawString(text);
    }
    TextSize(kDialogTextSize);
}
