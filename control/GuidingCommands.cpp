// The mount's guiding commands and the queue of messages sent a few ticks later.
//
// Each axis knows what the program last made it do: still, moving one way, or
// unknown when a command may not have reached the mount whole. Every way a reason to
// move ends (a key released, a pulse's time up, guiding cleared, the end of the run)
// comes through StopAxisNow or the queue, which send the stop of the direction that
// actually moves: a mount that obeys per-direction stops ("#:Qn#" halts northward
// motion only) is never left moving the other way.
#include <algorithm>
#include <cstring>

#include "control/IndiMount.h"
#include "control/SerialInterface.h"
#include "platform/Events.h"

namespace {

constexpr const char* kGuideRateCommand = "#:RG#";
constexpr const char* kStopAllCommand = "#:Q#";
constexpr const char* kSV203InitializeCommand = "BD0 SV1 M0 PS1 SV8 M0 PS8\r";

struct DirectionCommands {
    const char* move;
    const char* stop;
};

// Indexed by CompassDirection.
constexpr DirectionCommands kCommands[] = {
    {"#:Mn#", "#:Qn#"},
    {"#:Me#", "#:Qe#"},
    {"#:Ms#", "#:Qs#"},
    {"#:Mw#", "#:Qw#"},
};

using Direction = SerialInterface::CompassDirection;

bool IsDirection(Direction d) { return d >= SerialInterface::kNorth && d <= SerialInterface::kWest; }
bool IsNorthSouth(Direction d) { return d == SerialInterface::kNorth || d == SerialInterface::kSouth; }

bool IsNorthSouthStop(const char* text) { return std::strcmp(text, "#:Qn#") == 0 || std::strcmp(text, "#:Qs#") == 0; }
bool IsEastWestStop(const char* text) { return std::strcmp(text, "#:Qe#") == 0 || std::strcmp(text, "#:Qw#") == 0; }

}  // namespace

void SerialInterface::InitializeSV203() {
    for (size_t i = 0; i < portFunctions.size(); ++i) {
        int fd = OpenPortWith(i, kSV203Ftn);
        if (fd >= 0) WriteString(fd, kSV203InitializeCommand);
    }
}

SerialInterface::AxisState& SerialInterface::AxisOf(CompassDirection d) { return IsNorthSouth(d) ? axisNS : axisEW; }

const SerialInterface::AxisState& SerialInterface::AxisOf(CompassDirection d) const {
    return IsNorthSouth(d) ? axisNS : axisEW;
}

// Only the first open mount port ever gets the commands.
int SerialInterface::MountDescriptor() const {
    for (size_t i = 0; i < portFunctions.size(); ++i) {
        int fd = OpenPortWith(i, kAutoGuideFtn);
        if (fd >= 0) return fd;
    }
    return -1;
}

// A command that did not go out whole leaves the axis unknown, unless the port is
// gone: a lost mount takes no more commands, and its axes count as still.
bool SerialInterface::CommandMissing(int fd, bool sent) const {
    const int port = PortHolding(fd);
    return !sent && !(port >= 0 && GetPortLost(port));
}

void SerialInterface::WriteAxisCommand(int fd, AxisState& axis, const char* text) {
    if (CommandMissing(fd, WriteString(fd, text))) axis.motion = AxisMotion::kUnknown;
}

bool SerialInterface::IndiMountHolds() const { return indiMount != nullptr && indiMount->HoldsMount(); }

bool SerialInterface::GetGuidingNS() const {
    return axisNS.motion != AxisMotion::kStill || (IndiMountHolds() && indiMount->GetGuidingNS());
}

bool SerialInterface::GetGuidingEW() const {
    return axisEW.motion != AxisMotion::kStill || (IndiMountHolds() && indiMount->GetGuidingEW());
}

bool SerialInterface::SendAutoGuideCorrection(CompassDirection d) { return SendTimedCorrection(d, kCorrectionTicks); }

bool SerialInterface::SendTimedCorrection(CompassDirection d, int ticks) {
    ticks = std::max(ticks, 1);
    if (IndiMountHolds()) return indiMount->SendTimedCorrection(d, ticks);
    if (!IsDirection(d)) return false;
    AxisState& axis = AxisOf(d);
    const int fd = MountDescriptor();
    if (fd < 0 || axis.motion != AxisMotion::kStill) return false;
    axis = AxisState{AxisMotion::kMoving, d};
    WriteAxisCommand(fd, axis, kGuideRateCommand);
    WriteAxisCommand(fd, axis, kCommands[d].move);
    QueueStopInDueOrder(fd, static_cast<long>(TickCount()) + ticks, kCommands[d].stop);
    return true;
}

void SerialInterface::SendIndefiniteGuide(CompassDirection d) {
    if (IndiMountHolds()) return indiMount->SendIndefiniteGuide(d);
    if (!IsDirection(d)) return;
    // The key takes the axis over: a pulse under way no longer ends by itself.
    DropQueuedStops(IsNorthSouth(d));
    const int fd = MountDescriptor();
    if (fd < 0) return;
    AxisState& axis = AxisOf(d);
    if (axis.motion == AxisMotion::kMoving && axis.direction == d) {
        DrawAxisState(d);
        return;
    }
    if (axis.motion != AxisMotion::kStill) StopAxisNow(fd, d);
    axis = AxisState{AxisMotion::kMoving, d};
    WriteAxisCommand(fd, axis, kGuideRateCommand);
    WriteAxisCommand(fd, axis, kCommands[d].move);
    DrawAxisState(d);
}

void SerialInterface::KillIndefiniteGuide(CompassDirection d) {
    if (IndiMountHolds()) return indiMount->KillIndefiniteGuide(d);
    if (!IsDirection(d)) return;
    const int fd = MountDescriptor();
    if (fd < 0 || AxisOf(d).motion == AxisMotion::kStill) return;
    DropQueuedStops(IsNorthSouth(d));
    StopAxisNow(fd, d);
    DrawAxisState(d);
}

void SerialInterface::StopAxisNow(int fd, CompassDirection axisOf) {
    AxisState& axis = AxisOf(axisOf);
    const char* stop = axis.motion == AxisMotion::kMoving ? kCommands[axis.direction].stop : kStopAllCommand;
    // A stop that does not go out whole leaves the axis unknown: the next stop is
    // then the one that halts everything, both axes.
    const bool missing = CommandMissing(fd, WriteString(fd, stop));
    if (!missing && stop == kStopAllCommand) axisNS.motion = axisEW.motion = AxisMotion::kStill;
    axis.motion = missing ? AxisMotion::kUnknown : AxisMotion::kStill;
}

// An INDI mount is stopped too, and so is a serial mount that moved before the INDI
// mount took the function over.
void SerialInterface::StopAllMotion() {
    if (indiMount != nullptr) indiMount->StopAllMotion();
    ProcessFutureMessages(true);
    const int fd = MountDescriptor();
    if (fd < 0) return;
    for (CompassDirection d : {kNorth, kEast}) {
        if (AxisOf(d).motion == AxisMotion::kStill) continue;
        StopAxisNow(fd, d);
        DrawAxisState(d);
    }
}

void SerialInterface::DropQueuedStops(bool northSouth) {
    std::erase_if(futureMessages, [northSouth](const FutureMessage& m) {
        return northSouth ? IsNorthSouthStop(m.GetText()) : IsEastWestStop(m.GetText());
    });
}

void SerialInterface::DrawAxisState(CompassDirection axisOf) {
    const AxisState& axis = AxisOf(axisOf);
    const bool moving = axis.motion == AxisMotion::kMoving;
    if (IsNorthSouth(axisOf))
        DrawNSState(moving, !moving || axis.direction == kNorth);
    else
        DrawEWState(moving, !moving || axis.direction == kEast);
}

void SerialInterface::CreateFutureMessage(int fd, long dueTick, const char* text) {
    futureMessages.emplace_back(fd, dueTick, text);
}

// Pulses of different lengths may end in another order than they began: a stop goes
// in after every message due no later than it, so that the queue stays in due order
// (pulses of one length simply go to the end).
void SerialInterface::QueueStopInDueOrder(int fd, long dueTick, const char* text) {
    const FutureMessage stop(fd, dueTick, text);
    auto at = std::find_if(futureMessages.begin(), futureMessages.end(), [&](const FutureMessage& m) {
        return static_cast<int32_t>(static_cast<uint32_t>(m.GetDueTick()) - static_cast<uint32_t>(stop.GetDueTick())) >
               0;
    });
    futureMessages.insert(at, stop);
}

// Messages go out in queue order: a message that is not yet due holds back every
// later one (all are created 5 ticks ahead, so queue order is due order). A queued
// stop ends its pulse: the axis is still once it has gone out whole.
void SerialInterface::ProcessFutureMessages(bool flush) {
    if (indiMount != nullptr) indiMount->ProcessDuePulses(flush);
    uint32_t now = TickCount();
    while (!futureMessages.empty()) {
        const FutureMessage& first = futureMessages.front();
        if (!flush && !first.IsDue(now)) return;
        const int fd = first.GetPortDescriptor();
        const bool missing = CommandMissing(fd, WriteString(fd, first.GetText()));
        const bool northSouth = IsNorthSouthStop(first.GetText());
        if (northSouth || IsEastWestStop(first.GetText())) {
            AxisState& axis = northSouth ? axisNS : axisEW;
            axis.motion = missing ? AxisMotion::kUnknown : AxisMotion::kStill;
            DrawAxisState(northSouth ? kNorth : kEast);
        }
        futureMessages.pop_front();
    }
}
