// The devices the INDI server offers and the properties each of them has, kept from
// the server's events: which devices can guide a mount and which are cameras. A
// driver names what its device is (its interfaces) before the device is connected to
// its hardware, while the guiding and exposure properties only come with the
// connection: either tells. A fresh connection starts from nothing, as the server then
// shows every device again.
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
    void Clear();

    bool Offers(const std::string& device, const std::string& property) const;
    // Devices offering timed guide pulses north-south and east-west, or saying they
    // are guiders, in name order.
    std::vector<std::string> GuidingDevices() const;
    // Devices taking exposures, or saying they are cameras, in name order.
    std::vector<std::string> Cameras() const;

private:
    void NoteInterfaces(const IndiEvent& event);
    std::vector<std::string> DevicesWith(unsigned interfaceBit, const std::vector<const char*>& needed) const;

    std::map<std::string, std::set<std::string>> properties;
    // The interfaces each driver names, as its bits.
    std::map<std::string, unsigned> interfaces;
};
