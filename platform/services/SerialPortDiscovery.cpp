/*
 * Builds the serial-port list from three sources in a fixed order: ports added by hand, paths from
 * a colon-separated environment variable, then a scan of the kernel's tty class folder. The scan
 * keeps names that parse as a known kind plus a number and have a node in the device folder. A
 * ttyS entry must also have a device link and a nonzero UART type. Survivors are sorted by kind
 * and number. AppendUnlisted enforces both the limit and first-place-wins for duplicates, and
 * LastingName maps a path to a by-id link that resolves to the same device.
 */
#include "platform/services/SerialPortDiscovery.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The kinds of machine port, in listing order.
constexpr const char* kPortKinds[] = {"ttyUSB", "ttyACM", "ttyAMA", "ttyS"};
constexpr int kPortKindCount = sizeof kPortKinds / sizeof kPortKinds[0];

struct MachinePort {
    int kind;
    int number;
    std::string name;
};

// "ttyUSB12" -> kind of ttyUSB, number 12; false for any other name.
bool ParsePortName(const std::string& name, MachinePort& port) {
    for (int k = 0; k < kPortKindCount; ++k) {
        std::string_view prefix = kPortKinds[k];
        // The name must be longer than the prefix, so a bare "ttyS" matches no kind.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        int number = 0;
        auto [end, ec] = std::from_chars(first, last, number);
        // Every character after the prefix must be consumed: "ttyUSB1a" stops at 'a', fails here
        // and then matches no later kind either.
        if (ec != std::errc() || end != last) continue;
        port = {k, number, name};
        return true;
    }
    return false;
}

// The UART type the kernel reports for a 16550-style port; 0 means no UART there.
// The class folder's "type" file says it without opening the device; when that file
// cannot be read the device itself is asked.
int UartType(const fs::path& classEntry, const fs::path& devicePath) {
    std::ifstream typeFile(classEntry / "type");
    int type = -1;
    // A readable type file decides even when it says 0; the device is opened only when the file is
    // missing or not a number.
    if (typeFile >> type) return type;
    // O_NONBLOCK keeps the open from waiting on modem lines, and O_NOCTTY stops the port becoming
    // the controlling terminal.
    int fd = open(devicePath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return 0;
    serial_struct info{};
    int result = ioctl(fd, TIOCGSERIAL, &info);
    close(fd);
    return result == 0 ? info.type : 0;
}

// Placeholder 16550 entries (the kernel makes several whether or not a UART answers)
// have no device behind them or report no UART type.
bool HasHardware(const MachinePort& port, const fs::path& classEntry, const fs::path& devicePath) {
    // Only ttyS entries are checked further; the other kinds count as present once their device
    // node exists.
    if (std::string_view(kPortKinds[port.kind]) != "ttyS") return true;
    std::error_code ec;
    // An error from exists yields false, so an unreadable entry is treated like a placeholder.
    if (!fs::exists(classEntry / "device", ec)) return false;
    return UartType(classEntry, devicePath) != 0;
}

void AppendUnlisted(std::vector<SerialPortEntry>& list, const SerialPortEntry& entry, size_t limit) {
    // Once the list is full every later entry is dropped, and an empty path is never listed.
    if (list.size() >= limit || entry.path.empty()) return;
    for (const SerialPortEntry& e : list)
        if (e.path == entry.path) return;
    list.push_back(entry);
}

}  // namespace

std::vector<std::string> SplitPathList(const std::string& text) {
    std::vector<std::string> paths;
    size_t start = 0;
    // The <= lets the piece after the last colon be handled: for "a::b" the pieces are "a", an
    // empty one that is skipped, and "b". For "" nothing is pushed.
    while (start <= text.size()) {
        size_t colon = text.find(':', start);
        if (colon == std::string::npos) colon = text.size();
        if (colon > start) paths.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    return paths;
}

std::vector<SerialPortEntry> SerialPortDiscovery::ListMachinePorts() const {
    std::vector<MachinePort> found;
    std::error_code ec;
    // An error opening or advancing the folder ends the scan quietly, keeping the ports found so
    // far.
    for (fs::directory_iterator it(sysClassTty_, ec), end; !ec && it != end; it.increment(ec)) {
        MachinePort port;
        std::string name = it->path().filename().string();
        if (!ParsePortName(name, port)) continue;
        fs::path devicePath = fs::path(devFolder_) / name;
        std::error_code existsError;
        if (!fs::exists(devicePath, existsError)) continue;
        if (!HasHardware(port, it->path(), devicePath)) continue;
        found.push_back(port);
    }
    std::sort(found.begin(), found.end(), [](const MachinePort& a, const MachinePort& b) {
        // Numeric order within a kind puts ttyUSB2 before ttyUSB10, unlike name order.
        return a.kind != b.kind ? a.kind < b.kind : a.number < b.number;
    });
    std::vector<SerialPortEntry> ports;
    for (const MachinePort& p : found) ports.push_back({(fs::path(devFolder_) / p.name).string(), ""});
    return ports;
}

std::vector<SerialPortEntry> SerialPortDiscovery::ListPorts(size_t limit) const {
    std::vector<SerialPortEntry> ports;
    for (const SerialPortEntry& e : given_) AppendUnlisted(ports, e, limit);
    if (const char* env = std::getenv(kEnvironmentVariable))
        for (const std::string& path : SplitPathList(env)) AppendUnlisted(ports, {path, ""}, limit);
    // The machine is not scanned at all when the hand-given and environment paths already fill the
    // limit.
    if (scanMachine_ && ports.size() < limit)
        for (const SerialPortEntry& e : ListMachinePorts()) AppendUnlisted(ports, e, limit);
    return ports;
}

void SerialPortDiscovery::AddGivenPort(const std::string& path, const std::string& label) {
    given_.push_back({path, label});
}

void SerialPortDiscovery::SetSystemFolders(const std::string& sysClassTty, const std::string& devFolder) {
    sysClassTty_ = sysClassTty;
    devFolder_ = devFolder;
}

std::string SerialPortDiscovery::LastingName(const std::string& path) const {
    std::error_code deviceError;
    // Links are resolved, so a by-id link and the node it points to compare equal below; a path
    // that does not exist sets deviceError.
    const fs::path device = fs::canonical(path, deviceError);
    if (!deviceError) {
        std::error_code listError;
        for (const auto& link : fs::directory_iterator(fs::path(devFolder_) / "serial" / "by-id", listError)) {
            std::error_code linkError;
            const fs::path target = fs::canonical(link.path(), linkError);
            // The first by-id link resolving to the same device wins; a missing by-id folder gives
            // no links.
            if (!linkError && target == device) return link.path().string();
        }
    }
    const std::string resolved = deviceError ? path : device.string();
    // A pseudo terminal, named directly or reached through a link, gives empty. Any other path is
    // returned as given, not in resolved form.
    return resolved.rfind("/dev/pts/", 0) == 0 ? std::string() : path;
}

SerialPortDiscovery& SerialPorts() {
    static SerialPortDiscovery discovery;
    return discovery;
}
