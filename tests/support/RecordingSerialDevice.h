// A serial device for tests: every call goes to the operating system's terminal
// driver, except the modem-control lines, which pseudo terminals do not have. Those
// are kept here per descriptor, and every word written is recorded. Writes are
// recorded with the clock time they were made at, and the calls that end a port's use
// in the order made. Chosen steps can be made to fail with a chosen error.
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/services/SerialDevice.h"

class RecordingSerialDevice : public PosixSerialDevice {
public:
    struct ModemWrite {
        int fd;
        int word;
    };
    struct WriteRecord {
        int fd;
        std::string bytes;
        uint64_t micros;  // the clock when the write was made
    };
    enum class Step { kOpen, kExclusive, kGetSettings, kSetSettings, kSetModemLines };
    // The calls that end the use of a port.
    enum class Call { kDrainOutput, kSetSettingsAfterOutput, kClearExclusive, kClose };
    struct CallRecord {
        int fd;
        Call call;
        friend bool operator==(const CallRecord&, const CallRecord&) = default;
    };

    // Installs itself as the device in use; the destructor puts the previous back.
    RecordingSerialDevice();
    ~RecordingSerialDevice() override;
    RecordingSerialDevice(const RecordingSerialDevice&) = delete;
    RecordingSerialDevice& operator=(const RecordingSerialDevice&) = delete;

    int Open(const char* path) override;
    DeviceResult SetExclusive(int fd) override;
    DeviceResult ClearExclusive(int fd) override;
    DeviceResult GetSettings(int fd, TerminalSettings& settings) override;
    DeviceResult SetSettings(int fd, const TerminalSettings& settings) override;
    DeviceResult SetSettingsAfterOutput(int fd, const TerminalSettings& settings) override;
    DeviceResult DrainOutput(int fd) override;
    DeviceResult GetModemLines(int fd, int& word) override;
    DeviceResult SetModemLines(int fd, int word) override;
    long Write(int fd, const void* bytes, size_t count) override;
    DeviceResult Close(int fd) override;

    // The word a descriptor's lines hold now (what was last set, or SetLines).
    int Lines(int fd) const;
    void SetLines(int fd, int word) { lines_[fd] = word; }
    const std::vector<ModemWrite>& ModemWrites() const { return modemWrites_; }
    // The words written to one descriptor, in order (failed writes are not words).
    std::vector<int> ModemWordsOf(int fd) const;
    // Every write attempted, also those the driver refused.
    const std::vector<WriteRecord>& Writes() const { return writes_; }
    // The calls that ended ports' use, in order.
    const std::vector<CallRecord>& EndingCalls() const { return endingCalls_; }
    void ClearRecords();

    // Makes a step fail for a path (the descriptor opened from it) with error.
    void FailFor(const std::string& path, Step step, int error = EINVAL) { failures_[{path, step}] = error; }
    void ClearFailures() { failures_.clear(); }
    // Makes reading the modem lines fail for every descriptor (with an error that
    // does not mean the device is gone).
    void FailModemReads(bool fail) { failModemReads_ = fail; }
    // The descriptors closed, in order.
    const std::vector<int>& ClosedDescriptors() const { return closed_; }

private:
    // The error a step is made to fail with for the descriptor's path; 0 when it works.
    int FailureOf(int fd, Step step) const;

    SerialDevice* previous_;
    std::map<int, int> lines_;
    std::map<int, std::string> pathOf_;
    std::map<std::pair<std::string, Step>, int> failures_;
    std::vector<ModemWrite> modemWrites_;
    std::vector<WriteRecord> writes_;
    std::vector<CallRecord> endingCalls_;
    std::vector<int> closed_;
    bool failModemReads_ = false;
};
