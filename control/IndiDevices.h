// The devices the INDI server offers and the properties each of them has, kept from
// the server's events: which devices can guide a mount (timed guide pulses on both
// axes) and which are cameras. A fresh connection starts from nothing, as the server
// then shows every device again.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct IndiEvent;

class IndiDevices {
public:
    void HandleEvent(const IndiEvent& event);
    // Forgets every device (the connection was closed).
    void Clear() { properties.clear(); }

    bool Offers(const std::string& device, const std::string& property) const;
    // Devices offering timed guide pulses north-south and east-west, in name order.
    std::vector<std::string> GuidingDevices() const;
    // Devices taking exposures, in name order.
    std::vector<std::string> Cameras() const;

private:
    std::vector<std::string> DevicesOffering(const std::vector<const char*>& needed) const;

    std::map<std::string, std::set<std::string>> properties;
};
