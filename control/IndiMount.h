// A mount reached through an INDI server, holding the mount function in place of a
// serial port. The guiding commands keep their meaning: a correction is one timed
// guide pulse of the correction's length (the driver ends it itself), and a manual
// move is a motion at the mount's slowest (guide) slew rate from its start until its
// stop. Each axis knows what the program last made it do, as with a serial mount.
//
// The device takes the mount function once it offers timed guiding. The server going
// away, the device disconnecting or a guide request refused mark the mount lost: the
// data window's guiding rows say "port lost" and the port message says what happened;
// nothing more is sent until the mount is assigned again.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/SerialInterface.h"

class DataWindow;
class IndiClient;
struct IndiEvent;

class IndiMount {
public:
    // client: the server connection (not owned); dataWindow: where states and faults
    // are shown (not owned, may be null).
    IndiMount(IndiClient* client, DataWindow* dataWindow);

    // Gives the device the mount function: it is asked to connect, and carries the
    // commands once it offers timed guiding. A lost mount is usable again.
    void Assign(const std::string& device);
    const std::string& GetDeviceName() const { return deviceName; }
    // The device gives up the mount function: its motions are stopped first.
    void Release();
    // Assigned, connected, offering timed guiding, and not lost.
    bool HoldsMount() const;
    bool GetLost() const { return lost; }
    // The devices of the server that offer timed guiding, in name order.
    std::vector<std::string> GuidingDevices() const;

    // Takes what the server reported since the last call.
    void HandleEvents();
    void HandleEvent(const IndiEvent& event);
    // The observer closes the connection: the motions under way are stopped first (the
    // stops go out before the connection closes), then the mount function is lost.
    void ServerClosed(const std::string& server);

    // --- Guiding commands, as SerialInterface's of the same names -------------------
    bool SendAutoGuideCorrection(SerialInterface::CompassDirection direction);
    // One timed guide pulse of that many ticks.
    bool SendTimedCorrection(SerialInterface::CompassDirection direction, int ticks);
    void SendIndefiniteGuide(SerialInterface::CompassDirection direction);
    void KillIndefiniteGuide(SerialInterface::CompassDirection direction);
    // Pulses whose time is up leave their axis still; with flush, every pulse.
    void ProcessDuePulses(bool flush);
    void StopAllMotion();
    bool GetGuidingNS() const { return axisNS.motion != AxisMotion::kStill; }
    bool GetGuidingEW() const { return axisEW.motion != AxisMotion::kStill; }
    // The tick at which the first pulse under way ends; false when none runs.
    bool NextPulseEnd(uint32_t& tick) const;

private:
    enum class AxisMotion { kStill, kPulse, kMoving };
    struct AxisState {
        AxisMotion motion = AxisMotion::kStill;
        SerialInterface::CompassDirection direction = SerialInterface::kNorth;
        uint32_t pulseEndTick = 0;
    };
    AxisState& AxisOf(SerialInterface::CompassDirection direction);
    void SendMotion(SerialInterface::CompassDirection axisOf, bool on, SerialInterface::CompassDirection direction);
    void SelectGuideSlewRate();
    void StopAxis(SerialInterface::CompassDirection axisOf);
    void DrawAxisState(SerialInterface::CompassDirection axisOf);
    void NoteDeviceProperty(const IndiEvent& event);
    void WatchAssignedDevice(const IndiEvent& event);
    // Marks the mount lost and says why: first line of the message, second line.
    void MarkLost(const std::string& what, const std::string& which);
    void ReportServerFault(const std::string& what, const std::string& which);
    // On stderr and as the data window's port message, with a beep.
    void ReportFault(const std::string& what, const std::string& which);

    IndiClient* client;
    DataWindow* dataWindow;
    std::string deviceName;
    bool deviceConnected = false;
    bool lost = false;
    AxisState axisNS;
    AxisState axisEW;
    // The properties each device of the server offers.
    std::map<std::string, std::set<std::string>> deviceProperties;
    // The slew rate element of the assigned device used for manual moves.
    std::string guideSlewRate;
};
