/*
 * Stands in for the POSIX serial device so tests can see and steer what the program does with its
 * ports. Construction installs it and keeps the device it replaced, and destruction puts that one
 * back. Open remembers each descriptor's path, so failures scripted by path reach the descriptor
 * opened from it. The modem lines live in a per-descriptor map instead of the driver. Calls that
 * end a port's use are logged in order, and Close forgets the descriptor's path and lines.
 */
#include "tests/support/RecordingSerialDevice.h"

#include <cerrno>

#include "platform/Events.h"
#include "platform/Toolbox.h"
#include "platform/services/Clock.h"

RecordingSerialDevice::RecordingSerialDevice() : previous_(UseSerialDevice(this)) {}

RecordingSerialDevice::~RecordingSerialDevice() { UseSerialDevice(previous_); }

// Failures are looked up by path, not descriptor, so one set before the port opens still applies;
// a descriptor not opened through this device has no path and never fails.
int RecordingSerialDevice::FailureOf(int fd, Step step) const {
    auto path = pathOf_.find(fd);
    if (path == pathOf_.end()) return 0;
    auto failure = failures_.find({path->second, step});
    return failure == failures_.end() ? 0 : failure->second;
}

int RecordingSerialDevice::Open(const char* path) {
    auto failure = failures_.find({path, Step::kOpen});
    // A negative result such as -EINVAL, which callers see as no descriptor, and nothing is
    // remembered for it.
    if (failure != failures_.end()) return -failure->second;
    int fd = PosixSerialDevice::Open(path);
    if (fd >= 0) {
        pathOf_[fd] = path;
        // Each fresh open starts with all lines clear, also when a descriptor number is reused.
        lines_[fd] = 0;
    }
    return fd;
}

DeviceResult RecordingSerialDevice::SetExclusive(int fd) {
    if (int error = FailureOf(fd, Step::kExclusive)) return DeviceResult{error};
    return PosixSerialDevice::SetExclusive(fd);
}

DeviceResult RecordingSerialDevice::ClearExclusive(int fd) {
    // Logged before the driver is called, so the call is recorded even when the driver refuses it;
    // these ending calls cannot be scripted to fail.
    endingCalls_.push_back({fd, Call::kClearExclusive});
    return PosixSerialDevice::ClearExclusive(fd);
}

DeviceResult RecordingSerialDevice::GetSettings(int fd, TerminalSettings& settings) {
    if (int error = FailureOf(fd, Step::kGetSettings)) return DeviceResult{error};
    return PosixSerialDevice::GetSettings(fd, settings);
}

DeviceResult RecordingSerialDevice::SetSettings(int fd, const TerminalSettings& settings) {
    if (int error = FailureOf(fd, Step::kSetSettings)) return DeviceResult{error};
    return PosixSerialDevice::SetSettings(fd, settings);
}

DeviceResult RecordingSerialDevice::SetSettingsAfterOutput(int fd, const TerminalSettings& settings) {
    endingCalls_.push_back({fd, Call::kSetSettingsAfterOutput});
    return PosixSerialDevice::SetSettingsAfterOutput(fd, settings);
}

DeviceResult RecordingSerialDevice::DrainOutput(int fd) {
    endingCalls_.push_back({fd, Call::kDrainOutput});
    return PosixSerialDevice::DrainOutput(fd);
}

DeviceResult RecordingSerialDevice::GetModemLines(int fd, int& word) {
    // Applies to every descriptor at once, whatever fd is.
    if (failModemReads_) return DeviceResult{EINVAL};
    word = Lines(fd);
    return {};
}

DeviceResult RecordingSerialDevice::SetModemLines(int fd, int word) {
    if (int error = FailureOf(fd, Step::kSetModemLines)) return DeviceResult{error};
    // Recorded only after the scripted-failure check, so a failed write never becomes a word or
    // changes the lines.
    modemWrites_.push_back({fd, word});
    lines_[fd] = word;
    return {};
}

// The clock is read without moving it, so that recording does not change the timing
// of what is recorded.
long RecordingSerialDevice::Write(int fd, const void* bytes, size_t count) {
    // Null when the clock in use is not a VirtualClock, and then the real microsecond time is
    // taken.
    auto* virtualClock = dynamic_cast<VirtualClock*>(CurrentClock());
    uint64_t now = virtualClock ? virtualClock->PeekMicros() : MicrosecondsNow();
    writes_.push_back({fd, std::string(static_cast<const char*>(bytes), count), now});
    return PosixSerialDevice::Write(fd, bytes, count);
}

DeviceResult RecordingSerialDevice::Close(int fd) {
    endingCalls_.push_back({fd, Call::kClose});
    closed_.push_back(fd);
    // Once closed, the descriptor number carries neither its path's failures nor its lines, so
    // Lines gives 0 until it is opened again.
    pathOf_.erase(fd);
    lines_.erase(fd);
    return PosixSerialDevice::Close(fd);
}

int RecordingSerialDevice::Lines(int fd) const {
    auto it = lines_.find(fd);
    return it == lines_.end() ? 0 : it->second;
}

std::vector<int> RecordingSerialDevice::ModemWordsOf(int fd) const {
    std::vector<int> words;
    for (const ModemWrite& w : modemWrites_)
        if (w.fd == fd) words.push_back(w.word);
    return words;
}

// Scripted failures, held lines and known paths survive; only the logs are emptied.
void RecordingSerialDevice::ClearRecords() {
    modemWrites_.clear();
    writes_.clear();
    endingCalls_.clear();
    closed_.clear();
}
