/*
 * Tracks, for each INDI device, the properties it has defined and the interface bits from its
 * DRIVER_INFO, fed by server events; the guider and camera lists are derived from both on each
 * call. A server connecting or being lost wipes everything, as the server then reports every
 * device afresh.
 */
#include "control/IndiDevices.h"

#include "platform/services/IndiClient.h"

namespace {

// Bits of a driver's DRIVER_INFO.DRIVER_INTERFACE.
constexpr unsigned kCameraInterface = 1u << 1;
constexpr unsigned kGuiderInterface = 1u << 2;

}  // namespace

void IndiDevices::HandleEvent(const IndiEvent& event) {
    using Kind = IndiEvent::Kind;
    switch (event.kind) {
        case Kind::kServerConnected:
        case Kind::kServerLost: Clear(); break;
        case Kind::kPropertyDefined:
            properties[event.device].insert(event.property);
            NoteInterfaces(event);
            break;
        // An updated DRIVER_INFO replaces the interface bits noted for the device.
        case Kind::kPropertyUpdated: NoteInterfaces(event); break;
        case Kind::kPropertyRemoved:
            // A removal for a device never seen is ignored rather than creating an empty entry.
            if (auto found = properties.find(event.device); found != properties.end())
                found->second.erase(event.property);
            break;
        case Kind::kDeviceRemoved:
            properties.erase(event.device);
            // Interface bits go only here or in Clear; removing the DRIVER_INFO property alone
            // keeps them.
            interfaces.erase(event.device);
            break;
        default: break;
    }
}

void IndiDevices::Clear() {
    properties.clear();
    interfaces.clear();
}

void IndiDevices::NoteInterfaces(const IndiEvent& event) {
    if (event.property != "DRIVER_INFO") return;
    for (const IndiElement& element : event.elements)
        if (element.name == "DRIVER_INTERFACE")
            interfaces[event.device] = static_cast<unsigned>(element.number);
}

bool IndiDevices::Offers(const std::string& device, const std::string& property) const {
    auto found = properties.find(device);
    return found != properties.end() && found->second.contains(property);
}

std::vector<std::string> IndiDevices::GuidingDevices() const {
    return DevicesWith(kGuiderInterface, {"TELESCOPE_TIMED_GUIDE_NS", "TELESCOPE_TIMED_GUIDE_WE"});
}

std::vector<std::string> IndiDevices::Cameras() const { return DevicesWith(kCameraInterface, {"CCD_EXPOSURE"}); }

std::vector<std::string> IndiDevices::DevicesWith(unsigned interfaceBit, const std::vector<const char*>& needed) const {
    std::vector<std::string> devices;
    // Only devices with an entry in properties are candidates, taken in the map's name order; each
    // must pass either the property test or the interface-bit test.
    for (const auto& [device, offered] : properties) {
        auto named = interfaces.find(device);
        bool all = true;
        for (const char* property : needed) all = all && offered.contains(property);
        if (all || (named != interfaces.end() && (named->second & interfaceBit) != 0)) devices.push_back(device);
    }
    return devices;
}
