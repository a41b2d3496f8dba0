#include "control/IndiDevices.h"

#include "platform/services/IndiClient.h"

void IndiDevices::HandleEvent(const IndiEvent& event) {
    using Kind = IndiEvent::Kind;
    switch (event.kind) {
        case Kind::kServerConnected:
        case Kind::kServerLost: properties.clear(); break;
        case Kind::kPropertyDefined: properties[event.device].insert(event.property); break;
        case Kind::kPropertyRemoved:
            if (auto found = properties.find(event.device); found != properties.end())
                found->second.erase(event.property);
            break;
        case Kind::kDeviceRemoved: properties.erase(event.device); break;
        default: break;
    }
}

bool IndiDevices::Offers(const std::string& device, const std::string& property) const {
    auto found = properties.find(device);
    return found != properties.end() && found->second.contains(property);
}

std::vector<std::string> IndiDevices::GuidingDevices() const {
    return DevicesOffering({"TELESCOPE_TIMED_GUIDE_NS", "TELESCOPE_TIMED_GUIDE_WE"});
}

std::vector<std::string> IndiDevices::Cameras() const { return DevicesOffering({"CCD_EXPOSURE"}); }

std::vector<std::string> IndiDevices::DevicesOffering(const std::vector<const char*>& needed) const {
    std::vector<std::string> devices;
    for (const auto& [device, offered] : properties) {
        bool all = true;
        for (const char* property : needed) all = all && offered.contains(property);
        if (all) devices.push_back(device);
    }
    return devices;
}
