/*
 * Implements the serial-port device calls and their helpers on top of the POSIX terminal
 * interface. Terminal settings travel as an opaque byte record: each change or inspection copies
 * it into a termios and, for a change, back again, so callers never handle termios.
 * PosixSerialDevice turns each virtual call into one system call and reports 0 or errno through
 * DeviceResult, or minus errno for Open and Write. A single process-wide pointer lets a test
 * device stand in for the real one until null is put back.
 */
#include "platform/services/SerialDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

// The header writes the kModemLine* bits as plain numbers, and GetModemLines and SetModemLines
// pass the word straight to the driver, so the build stops wherever the driver uses other bits.
static_assert(kModemLineDTR == TIOCM_DTR && kModemLineRTS == TIOCM_RTS && kModemLineCTS == TIOCM_CTS &&
                  kModemLineDSR == TIOCM_DSR,
              "modem-line bits must be the driver's");
// Load and Store copy sizeof(termios) bytes, so a larger termios would run past the 128-byte
// record.
static_assert(sizeof(termios) <= sizeof(TerminalSettings::bytes), "termios must fit the opaque record");

namespace {

// The record holds a termios as bytes; copies in and out keep the types apart.
termios Load(const TerminalSettings& s) {
    termios t;
    std::memcpy(&t, s.bytes, sizeof t);
    return t;
}

void Store(TerminalSettings& s, const termios& t) { std::memcpy(s.bytes, &t, sizeof t); }

// Only the eight listed rates have a code. Any other rate gives B0, which MakeRawSettings refuses;
// for example, 14400 returns false.
speed_t SpeedCode(int baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}

// Reverses SpeedCode by trying each known rate in turn. A code outside the list, B0 included,
// gives 0.
int BaudOf(speed_t code) {
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        if (SpeedCode(baud) == code) return baud;
    return 0;
}

}  // namespace

bool MakeRawSettings(TerminalSettings& settings, int baud, int minBytes, int timeoutTenths) {
    speed_t speed = SpeedCode(baud);
    if (speed == B0) return false;
    // Starts from the caller's settings, so any field that neither cfmakeraw nor the lines below
    // touch keeps its earlier value.
    termios t = Load(settings);
    cfmakeraw(&t);
    t.c_cc[VMIN] = static_cast<cc_t>(minBytes);
    t.c_cc[VTIME] = static_cast<cc_t>(timeoutTenths);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // 8N1 without flow control whatever an earlier program left: a second stop bit
    // or RTS/CTS flow would garble or hold back the commands, XOFF from a device
    // that never sends XON would stop the output for good, and without CLOCAL a
    // line without a carrier could hold up opening and writing.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    Store(settings, t);
    return true;
}

int SettingsInputSpeed(const TerminalSettings& settings) {
    termios t = Load(settings);
    return BaudOf(cfgetispeed(&t));
}

int SettingsOutputSpeed(const TerminalSettings& settings) {
    termios t = Load(settings);
    return BaudOf(cfgetospeed(&t));
}

// Raw here means only that none of these local, output and input flags is set. Other bits are not
// looked at.
bool SettingsAreRaw(const TerminalSettings& settings) {
    termios t = Load(settings);
    return (t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 && (t.c_oflag & OPOST) == 0 &&
           (t.c_iflag & (ICRNL | INLCR | IGNCR | IXON)) == 0;
}

// Any CSIZE value other than CS5, CS6 or CS7 counts as 8.
int SettingsDataBits(const TerminalSettings& settings) {
    switch (Load(settings).c_cflag & CSIZE) {
        case CS5: return 5;
        case CS6: return 6;
        case CS7: return 7;
        default: return 8;
    }
}

int SettingsStopBits(const TerminalSettings& settings) { return (Load(settings).c_cflag & CSTOPB) ? 2 : 1; }

bool SettingsHaveParity(const TerminalSettings& settings) { return (Load(settings).c_cflag & PARENB) != 0; }

bool SettingsHaveHardwareFlowControl(const TerminalSettings& settings) {
    return (Load(settings).c_cflag & CRTSCTS) != 0;
}

bool SettingsHaveSoftwareFlowControl(const TerminalSettings& settings) {
    return (Load(settings).c_iflag & (IXON | IXOFF | IXANY)) != 0;
}

bool SettingsIgnoreModemStatus(const TerminalSettings& settings) { return (Load(settings).c_cflag & CLOCAL) != 0; }

void SetSettingsLineFormat(TerminalSettings& settings, bool twoStopBits, bool hardwareFlow, bool softwareFlow,
                           bool local) {
    termios t = Load(settings);
    // Sets the bits when on and clears them when off. softwareFlow touches only IXON and IXOFF, so
    // an IXANY bit already present stays as it was.
    auto put = [](tcflag_t& flags, tcflag_t bits, bool on) { flags = on ? (flags | bits) : (flags & ~bits); };
    put(t.c_cflag, CSTOPB, twoStopBits);
    put(t.c_cflag, CRTSCTS, hardwareFlow);
    put(t.c_iflag, IXON | IXOFF, softwareFlow);
    put(t.c_cflag, CLOCAL, local);
    Store(settings, t);
}

// Only EIO and ENXIO count as the device gone; any other error leaves the port considered present.
bool ErrorMeansPortGone(int error) { return error == EIO || error == ENXIO; }

std::string PortErrorText(int error) {
    if (error == EACCES || error == EPERM) return "permission denied: add yourself to the dialout group";
    return std::strerror(error);
}

// Compares the flag words, control characters and speeds rather than the whole record, so bytes
// outside these fields, such as padding, do not matter.
bool SettingsEqual(const TerminalSettings& a, const TerminalSettings& b) {
    termios x = Load(a);
    termios y = Load(b);
    return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
           x.c_lflag == y.c_lflag && std::memcmp(x.c_cc, y.c_cc, sizeof x.c_cc) == 0 &&
           cfgetispeed(&x) == cfgetispeed(&y) && cfgetospeed(&x) == cfgetospeed(&y);
}

namespace {

// The outcome of a call that returns 0 or -1 with errno set.
DeviceResult Outcome(int status) { return DeviceResult{status == 0 ? 0 : errno}; }

}  // namespace

int PosixSerialDevice::Open(const char* path) {
    // Minus errno lets the descriptor and the error share one int. With O_NONBLOCK the open does
    // not wait for a carrier.
    int fd = open(path, O_RDWR | O_NONBLOCK | O_NOCTTY);
    return fd >= 0 ? fd : -errno;
}

DeviceResult PosixSerialDevice::SetExclusive(int fd) { return Outcome(ioctl(fd, TIOCEXCL)); }

DeviceResult PosixSerialDevice::ClearExclusive(int fd) { return Outcome(ioctl(fd, TIOCNXCL)); }

DeviceResult PosixSerialDevice::GetSettings(int fd, TerminalSettings& settings) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return DeviceResult{errno};
    Store(settings, t);
    return {};
}

DeviceResult PosixSerialDevice::SetSettings(int fd, const TerminalSettings& settings) {
    termios t = Load(settings);
    return Outcome(tcsetattr(fd, TCSANOW, &t));
}

DeviceResult PosixSerialDevice::SetSettingsAfterOutput(int fd, const TerminalSettings& settings) {
    termios t = Load(settings);
    // TCSADRAIN holds the change until the queued output has been sent.
    return Outcome(tcsetattr(fd, TCSADRAIN, &t));
}

DeviceResult PosixSerialDevice::DrainOutput(int fd) { return Outcome(tcdrain(fd)); }

DeviceResult PosixSerialDevice::GetModemLines(int fd, int& word) { return Outcome(ioctl(fd, TIOCMGET, &word)); }

DeviceResult PosixSerialDevice::SetModemLines(int fd, int word) { return Outcome(ioctl(fd, TIOCMSET, &word)); }

long PosixSerialDevice::Write(int fd, const void* bytes, size_t count) {
    // Makes one write only, so continuing after a partial count is left to the caller. On the
    // non-blocking descriptor a full buffer comes back as minus EAGAIN.
    long written = write(fd, bytes, count);
    return written >= 0 ? written : -errno;
}

DeviceResult PosixSerialDevice::Close(int fd) { return Outcome(close(fd)); }

namespace {
PosixSerialDevice gPosixSerialDevice;
// Null means the operating system's device is in use; a substitute is not owned by this file.
SerialDevice* gSubstitute = nullptr;
}  // namespace

SerialDevice& CurrentSerialDevice() { return gSubstitute ? *gSubstitute : gPosixSerialDevice; }

// Swaps the substitute and returns the one it replaced, so a test can restore it afterwards.
SerialDevice* UseSerialDevice(SerialDevice* device) {
    SerialDevice* previous = gSubstitute;
    gSubstitute = device;
    return previous;
}
