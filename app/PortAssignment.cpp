/*
 * Sets serial port functions at start-up without the port dialog. Each function runs between
 * BeginPortConfiguration and FinishPortConfiguration: it lists the ports, copies their current
 * functions, changes the wanted entries and hands the list back to be applied. AssignMountPort
 * matches one path, following links, while AssignRememberedPorts matches stored lasting names.
 */
#include "app/PortAssignment.h"

#include "app/DataWindow.h"
#include "app/PrefFile.h"
#include "platform/services/SerialPortDiscovery.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace {

// The same device under two names (a symbolic link in /dev/serial/by-id, say) counts
// as the same port.
bool SamePort(const std::string& listed, const std::string& wanted) {
    if (listed == wanted) return true;
    std::error_code listedError, wantedError;
    // canonical fails for a path that does not exist, so two differently written names count as
    // one port only when both resolve to the same file.
    const auto a = std::filesystem::canonical(listed, listedError);
    const auto b = std::filesystem::canonical(wanted, wantedError);
    return !listedError && !wantedError && a == b;
}

}  // namespace

bool AssignMountPort(SerialInterface& serial, const std::string& path) {
    const int count = serial.BeginPortConfiguration();
    const std::vector<std::string> paths = serial.GetPortPathList();
    std::vector<int32_t> chosen(serial.GetPortFunctions().begin(), serial.GetPortFunctions().end());
    int mount = -1;
    // The first listed port that matches wins, and the loop stops there.
    for (int i = 0; i < count && mount < 0; ++i) {
        if (SamePort(paths[static_cast<size_t>(i)], path)) mount = i;
    }
    if (mount < 0) {
        // The ports stay as they were, as after a dialog confirmed unchanged.
        serial.FinishPortConfiguration(&chosen);
        return false;
    }
    chosen[static_cast<size_t>(mount)] = SerialInterface::kAutoGuideFtn;
    serial.FinishPortConfiguration(&chosen);
    // True only when the port got a descriptor and still holds the mount function once
    // FinishPortConfiguration has applied the list.
    return serial.GetPortDescriptor(mount) >= 0 &&
           serial.GetPortFunctions()[static_cast<size_t>(mount)] == SerialInterface::kAutoGuideFtn;
}

void AssignRememberedPorts(SerialInterface& serial, DataWindow* dataWindow) {
    std::map<std::string, int32_t> kept = PrefFile().ReadPortFunctions();
    // Entries with no function, or with a number that is not a port function, are dropped before
    // matching, so they never reach a port.
    std::erase_if(kept, [](const auto& entry) {
        return entry.second == SerialInterface::kNoFtn || !SerialInterface::IsPortFunction(entry.second);
    });
    if (kept.empty()) return;
    const int count = serial.BeginPortConfiguration();
    const std::vector<std::string> paths = serial.GetPortPathList();
    std::vector<int32_t> chosen(serial.GetPortFunctions().begin(), serial.GetPortFunctions().end());
    for (int i = 0; i < count; ++i) {
        auto found = kept.find(SerialPorts().LastingName(paths[static_cast<size_t>(i)]));
        if (found == kept.end()) continue;
        chosen[static_cast<size_t>(i)] = found->second;
        // Erasing the entry gives each kept function to at most one listed port, and what remains
        // after the loop is exactly the kept ports not found now.
        kept.erase(found);
    }
    serial.FinishPortConfiguration(&chosen);
    for (const auto& [name, function] : kept) {
        std::fprintf(stderr, "scopecam: the port %s of the last run is not here; it stays unassigned (Misc > Serial Ports)\n",
                     name.c_str());
        if (dataWindow) dataWindow->DrawPortMessage("a port of the last run is not here:", name);
    }
}
