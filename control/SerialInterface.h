// The one object through which the program talks to hardware outside the computer:
// a telescope mount that takes text guiding commands, an SV203 servo/I-O board that
// takes text pin commands, and a long-exposure webcam's exposure and amplifier
// switches wired to the DTR and RTS lines of a port. The observer gives each port a
// function in the port dialog; every operation walks the ports in order and acts on
// those whose function matches. Until the port dialog is first confirmed no port is
// open and every operation does nothing.
//
// The members are spread over files by topic: SerialInterface.cpp (ports: listing,
// opening, closing, writing), PortDialog.cpp (the port dialog), GuidingCommands.cpp
// (mount commands and the queue of timed messages), ExposureControl.cpp (exposure and
// amplifier switches, the video phase).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "control/FutureMessage.h"
#include "platform/services/SerialDevice.h"
#include "platform/services/SerialPortDiscovery.h"

class DataWindow;
class IndiDevices;
class IndiMount;

class SerialInterface {
public:
    // What a port is used for. A value is the number of the item chosen in the port's
    // popup in the port dialog; 2, 4, 9 and 12 are dividers of that popup, and a port
    // set to one of them is opened but never addressed.
    enum SerialPortFtn : int32_t {
        kNoFtn = 1,                          // nothing; the port is not opened
        kAutoGuideFtn = 3,                   // mount guiding commands
        kExposureDTRFtn = 5,                 // exposure on DTR, asserted while exposing
        kExposureDTRInvertedFtn = 6,         // exposure on DTR, dropped while exposing
        kAmpDTRFtn = 7,                      // amplifier on DTR, asserted while off
        kAmpDTRInvertedFtn = 8,              // amplifier on DTR, dropped while off
        kExposureDTRAmpRTSFtn = 10,          // exposure on DTR, amplifier on RTS, asserted in the long-exposure state
        kExposureDTRAmpRTSInvertedFtn = 11,  // as 10, dropped in the long-exposure state
        kSV203Ftn = 13,                      // an SV203 board: exposure on pin 8, amplifier on pin 1
    };

    // Whether value is one of the functions above (not a divider, nor out of range).
    static bool IsPortFunction(int32_t value);

    enum CompassDirection : int32_t { kNorth = 0, kEast = 1, kSouth = 2, kWest = 3 };

    static constexpr int kMaxPorts = 8;
    static constexpr long kPathBufferSize = 1024;
    static constexpr int16_t kPortDialogId = 132;
    // Ticks from a guiding correction's move command to its stop command.
    static constexpr int kCorrectionTicks = 5;
    // Microseconds of one video frame (29.97 frames a second), and the video phase's
    // step and largest value.
    static constexpr uint32_t kVideoPeriodMicros = 33367;
    static constexpr int kVideoPhaseStep = 250;
    static constexpr int kMaxVideoPhase = 33250;

    // dataWindow: where guiding, exposure and amplifier states are shown (not owned).
    explicit SerialInterface(DataWindow* dataWindow);
    // Sends every queued message at once, then restores and closes every port.
    ~SerialInterface();
    SerialInterface(const SerialInterface&) = delete;
    SerialInterface& operator=(const SerialInterface&) = delete;

    // --- Ports ---------------------------------------------------------------------

    // The port dialog: lists the ports afresh and lets the observer give each a
    // function. On OK a port whose function stays is left open as it is (no line
    // changes, so a camera on the lines or a mount controller does not notice);
    // a port whose function changed is closed, opened afresh and brought to rest.
    // Cancel leaves every port as it was. Due guiding stops go out while the dialog
    // is open.
    void Configure();
    // The first part of the port dialog's work: lists the ports and fits the function
    // list to them. Open ports keep their function at their new place in the list; an
    // open port no longer listed is closed (its queued messages sent first). Returns
    // the number of ports listed.
    int BeginPortConfiguration();
    // The last part: chosen holds one popup value per listed port (OK), or is null
    // (Cancel, which changes nothing). On OK every port whose function changed, or
    // that was lost, is closed (its queued messages sent and its output drained
    // first) and, unless now unused, opened afresh; a port that cannot be opened is
    // reported with its reason (data window and standard error) and ends unused. The
    // ports opened afresh are brought to rest. Forgets the paths.
    void FinishPortConfiguration(const std::vector<int32_t>* chosen);

    // Takes a snapshot of the serial ports the discovery lists (at most kMaxPorts).
    // matched: whether the request for RS-232-style ports could be made. 0 on success.
    int FindRS232Ports(std::vector<SerialPortEntry>* services, bool& matched);
    // Fills the port paths from a snapshot, each cut to bufferSize - 1 characters;
    // 0 when at least one path was read, else 5.
    int GetPortPaths(const std::vector<SerialPortEntry>& services, long bufferSize);
    // Opens path exclusively in raw 9600-baud 8N1 mode without flow control, the
    // modem-status lines ignored, with DTR and RTS asserted, and records its
    // descriptor and former settings as port which's. On failure the device is closed
    // again and the result holds the error of the step that failed.
    DeviceResult OpenPort(const char* path, int which);
    // which: -1, every port. Stops the mount first (queued stops and moving axes), then
    // for each open port: waits until its output has gone out, restores its settings,
    // gives up exclusive use and closes it.
    void Close(int which);
    // Writes the text's bytes in one write, unless fd is a lost port's; true when the
    // driver took them all. A write that fails because the device is gone marks the
    // port lost.
    bool WriteString(int fd, const char* text);
    // True when no listed port carries the mount.
    bool NoAutoGuideSerialPort();

    // --- Guiding commands ------------------------------------------------------------

    // Writes "BD0 SV1 M0 PS1 SV8 M0 PS8\r" to every SV203 port: both pins set, the
    // exposure off and the amplifier on.
    void InitializeSV203();
    // A pulse: the move now, the stop queued kCorrectionTicks ahead. Nothing when the
    // axis is already moving or there is no mount port; true when the pulse went out.
    bool SendAutoGuideCorrection(CompassDirection direction);
    // The same with a length of its own: the move now, its stop queued ticks ahead
    // (at least one tick). Precise guiding sizes each pulse to the error.
    bool SendTimedCorrection(CompassDirection direction, int ticks);
    // A move that lasts until KillIndefiniteGuide (arrow key down). The key takes the
    // axis over: the queued stops of the axis are dropped, a move of the same
    // direction simply goes on, and a move the other way (or of unknown direction)
    // is stopped before the new one starts.
    void SendIndefiniteGuide(CompassDirection direction);
    // Stops whatever the axis of direction is moving (arrow key up): the stop of the
    // direction that moves, or "#:Q#" when that is not known. Nothing when it is still.
    void KillIndefiniteGuide(CompassDirection direction);
    void CreateFutureMessage(int fd, long dueTick, const char* text);
    // Sends the queued messages that are due, in order; with flush, all of them.
    void ProcessFutureMessages(bool flush);
    // Stops every axis that moves, at once: the queued stops go out, then any axis
    // still moving gets its stop. For the end of a run and for lost control.
    void StopAllMotion();

    // --- Exposure control --------------------------------------------------------------

    bool GetExposureOn() const { return exposureOn; }
    bool GetAmpOff() const { return ampOff; }
    int GetVideoPhase() const { return videoPhase; }
    void IncreaseVideoPhase();
    void DecreaseVideoPhase();
    void TurnExposureOn();
    // force: act even when the exposure is not on.
    void TurnExposureOff(bool force);
    void TurnAmpOff();
    // force: act even when the amplifier is not off.
    void TurnAmpOn(bool force);
    // Spins on the microsecond clock until the next video period has begun and then
    // until videoPhase microseconds of it have passed.
    void WaitForVideoPhase();

    // --- Observation ---------------------------------------------------------------------

    const std::vector<SerialPortFtn>& GetPortFunctions() const { return portFunctions; }
    // -1 for a port that is not open (or was never opened, or was lost).
    int GetPortDescriptor(int port) const;
    // The port's device went away while it was open (a write or line change failed
    // with EIO or ENXIO): nothing more is sent to it, and the data window's rows of
    // its function say "port lost", until the port dialog assigns it again.
    bool GetPortLost(int port) const;
    const std::vector<std::string>& GetPortPathList() const { return portPaths; }
    const std::vector<std::string>& GetPortLabelList() const { return portLabels; }
    const std::deque<FutureMessage>& GetFutureMessages() const { return futureMessages; }
    // Whether an axis moves (or may move: its state is unknown).
    bool GetGuidingNS() const;
    bool GetGuidingEW() const;

    // --- A mount through INDI -----------------------------------------------------------

    // While mount (not owned; null for none) holds the mount function, the guiding
    // commands go to it instead of the serial mount port.
    void SetIndiMount(IndiMount* mount) { indiMount = mount; }
    // The INDI server's devices (not owned; null for none): those that can guide are
    // listed in the port dialog after the serial ports, as "INDI: <name>", and take
    // only the mount function.
    void SetIndiDevices(const IndiDevices* devices) { indiDevices = devices; }
    // The INDI devices the open port dialog lists (empty when none is open).
    const std::vector<std::string>& GetIndiPortRows() const { return indiPortRows; }

private:
    // A port the program holds: the path it was opened from, its descriptor (-1 when
    // not open), its settings from before, and whether its device went away.
    struct HeldPort {
        std::string path;
        int32_t fd = -1;
        TerminalSettings savedSettings;
        bool lost = false;
    };

    // The descriptor of port i when it is open, not lost, carries function and is
    // among the ports addressed now, else -1.
    int OpenPortWith(size_t i, SerialPortFtn function) const;
    // The same whatever the function.
    int UsablePortDescriptor(size_t i) const;
    // Moves the held ports to their places in the new list (by path); closes those
    // no longer listed.
    void KeepHeldPortsListed();
    void RememberPortFunctions(const std::vector<int32_t>& chosen) const;
    void FitFunctionsToPorts(size_t count);
    // Applies the chosen functions; returns, by port, which were opened afresh.
    std::vector<bool> OpenChosenPorts(const std::vector<int32_t>& chosen);
    void BringFreshPortsToRest(const std::vector<bool>& fresh);
    // Sends the queued messages of one descriptor now, in order; the others stay.
    void SendQueuedMessagesOf(int fd);
    // Drains, restores and closes port i's descriptor (queued messages are the
    // caller's business); the port is then not held.
    void ReleasePort(size_t i);
    void ReportOpenFailure(const std::string& path, int error);
    // The port holding fd, or -1.
    int PortHolding(int fd) const;
    // Looks at the error of a write or line change on port i: a device that is gone
    // marks the port lost.
    void NoteDeviceError(int port, int error);
    void MarkPortLost(size_t i);
    // Tells the data window which of its device rows have a lost port.
    void ShowLostRows();
    void FreePortPaths();
    // The text shown beside port i's popup: its path, and its label when it has one.
    std::string PortDisplayText(size_t i) const;
    void DrawPortPaths(size_t count);
    // The guiding INDI devices that fit in the dialog after count serial ports.
    void ListIndiPortRows(size_t count);
    int16_t IndiRowFunction(const std::string& device) const;
    void DrawIndiPortRows(size_t count);
    // At OK: the device whose row holds the mount function takes it; without one, an
    // INDI mount listed gives it up.
    void ApplyIndiPortRows(const std::vector<int32_t>& chosen);

    // One pass over the ports for a switch; true when some port carried it.
    bool SwitchExposure(bool exposing);
    bool SwitchAmplifier(bool off);
    void SetModemLines(int fd, int word);
    void ChangeModemLine(int fd, int line, bool asserted);
    static bool CarriesExposure(SerialPortFtn function);
    static bool CarriesAmplifier(SerialPortFtn function);

    void DrawNSState(bool active, bool north);
    void DrawEWState(bool active, bool east);

    // What an axis of the mount does, as far as the commands sent to it say: still,
    // moving one way (by a key or by a pulse whose stop is queued), or unknown (a
    // command may not have arrived whole).
    enum class AxisMotion { kStill, kMoving, kUnknown };
    struct AxisState {
        AxisMotion motion = AxisMotion::kStill;
        CompassDirection direction = kNorth;
    };
    AxisState& AxisOf(CompassDirection direction);
    const AxisState& AxisOf(CompassDirection direction) const;
    // The first open port that carries the mount, or -1.
    int MountDescriptor() const;
    // Whether a command written to fd failed to reach a device that is still there.
    bool CommandMissing(int fd, bool sent) const;
    // Writes a mount command; the axis becomes unknown when it did not go out whole.
    void WriteAxisCommand(int fd, AxisState& axis, const char* text);
    // Sends the stop of what the axis does now and marks it still.
    void StopAxisNow(int fd, CompassDirection axisOf);
    void DropQueuedStops(bool northSouth);
    void QueueStopInDueOrder(int fd, long dueTick, const char* text);
    void DrawAxisState(CompassDirection axisOf);
    bool IndiMountHolds() const;

    DataWindow* dataWindow;
    IndiMount* indiMount = nullptr;
    const IndiDevices* indiDevices = nullptr;
    std::vector<std::string> indiPortRows;
    std::vector<std::string> portPaths;
    std::vector<HeldPort> heldPorts;  // by port index
    std::vector<SerialPortFtn> portFunctions;
    std::deque<FutureMessage> futureMessages;
    bool exposureOn = false;
    bool ampOff = false;
    AxisState axisNS;
    AxisState axisEW;
    int32_t videoPhase = 0;
    // Beside each path, what the port is when discovery knows it (simulated devices).
    std::vector<std::string> portLabels;
    // While not empty, only the ports marked here are addressed (the ports opened
    // afresh, while they are brought to rest).
    std::vector<bool> addressedPorts;
};
