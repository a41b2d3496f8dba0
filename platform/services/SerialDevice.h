// The device calls behind the serial ports: open, exclusive use, terminal settings,
// modem-control lines, write and close. Everything the program does to a serial port
// goes through the one SerialDevice in use, so that a test can put a recorder in
// place of the real calls (pseudo terminals carry bytes but have no DTR or RTS).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Modem-control line bits, the values of the terminal driver's words.
constexpr int kModemLineDTR = 0x002;
constexpr int kModemLineRTS = 0x004;
constexpr int kModemLineCTS = 0x020;
constexpr int kModemLineDSR = 0x100;

// A port's terminal settings as the driver keeps them. Opaque: only the device calls
// and the helpers below look inside.
struct TerminalSettings {
    unsigned char bytes[128] = {};
};

// What a device call came to: done, or the operating system's error number saying why
// not. Tests as true when the call worked.
struct DeviceResult {
    int error = 0;  // errno of the failed call; 0 when it worked
    explicit operator bool() const { return error == 0; }
};

// Turns settings into raw mode (no echo, no line editing, no character translation),
// 8 data bits, no parity, one stop bit, no hardware (RTS/CTS) and no software
// (XON/XOFF) flow control, the modem-status lines ignored (local line), the given
// speed in both directions, and a read that returns after minBytes bytes or
// timeoutTenths tenths of a second. Whatever the settings held before is overridden,
// so a port another program left with two stop bits or flow control on works the
// same. False for a speed the driver does not know.
bool MakeRawSettings(TerminalSettings& settings, int baud, int minBytes, int timeoutTenths);

// Inspection of settings, for checks.
int SettingsInputSpeed(const TerminalSettings& settings);
int SettingsOutputSpeed(const TerminalSettings& settings);
bool SettingsAreRaw(const TerminalSettings& settings);          // no echo, no canonical input, no output processing
int SettingsDataBits(const TerminalSettings& settings);
int SettingsStopBits(const TerminalSettings& settings);         // 1 or 2
bool SettingsHaveParity(const TerminalSettings& settings);
bool SettingsHaveHardwareFlowControl(const TerminalSettings& settings);  // RTS/CTS
bool SettingsHaveSoftwareFlowControl(const TerminalSettings& settings);  // any of XON, XOFF, restart on any character
bool SettingsIgnoreModemStatus(const TerminalSettings& settings);        // local line: no wait for the carrier
bool SettingsEqual(const TerminalSettings& a, const TerminalSettings& b);
// Changes the line format bits of settings, for tests that need a port left in
// another state: two stop bits, hardware and software flow control, the modem-status
// lines obeyed (local off).
void SetSettingsLineFormat(TerminalSettings& settings, bool twoStopBits, bool hardwareFlow, bool softwareFlow,
                           bool local);

// A port's device is gone: a USB serial adapter pulled out, or the other end of a
// pseudo terminal closed. Writes and line changes then fail with these errors.
bool ErrorMeansPortGone(int error);
// Why a port could not be used, in a few words for the observer: the system's text
// for the error, with what to do about a refused permission.
std::string PortErrorText(int error);

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Opens a terminal device for reading and writing without waiting for the carrier
    // and without making it the process's controlling terminal. The descriptor is
    // non-blocking. On failure minus the error number (always below 0).
    virtual int Open(const char* path) = 0;
    // Exclusive use: no further open of the device succeeds while it is held.
    virtual DeviceResult SetExclusive(int fd) = 0;
    // Gives exclusive use up again.
    virtual DeviceResult ClearExclusive(int fd) = 0;
    virtual DeviceResult GetSettings(int fd, TerminalSettings& settings) = 0;
    // Applies settings at once.
    virtual DeviceResult SetSettings(int fd, const TerminalSettings& settings) = 0;
    // Applies settings once everything written so far has gone out, so that the last
    // bytes still leave at the speed and format they were written for.
    virtual DeviceResult SetSettingsAfterOutput(int fd, const TerminalSettings& settings) = 0;
    // Waits until everything written so far has gone out on the line.
    virtual DeviceResult DrainOutput(int fd) = 0;
    // The modem-control word: kModemLine* bits.
    virtual DeviceResult GetModemLines(int fd, int& word) = 0;
    virtual DeviceResult SetModemLines(int fd, int word) = 0;
    // One write; the count taken by the driver, or minus the error number.
    virtual long Write(int fd, const void* bytes, size_t count) = 0;
    virtual DeviceResult Close(int fd) = 0;
};

// The real calls of the operating system's terminal driver.
class PosixSerialDevice : public SerialDevice {
public:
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
};

// The device in use: the operating system's unless another was put in its place.
SerialDevice& CurrentSerialDevice();
// Puts a device in place of the operating system's (not owned; it must outlive its
// use); null puts the operating system's back. Returns the one that was in use, or
// null when that was the operating system's.
SerialDevice* UseSerialDevice(SerialDevice* device);
