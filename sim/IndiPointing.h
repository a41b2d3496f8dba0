// The simulated sky placed by a telescope on an INDI server: the field follows the
// device's right ascension and declination (EQUATORIAL_EOD_COORD) as a camera on that
// telescope would see them, at a pixel scale in arc seconds a pixel. It reads the
// server through a connection of its own, so that the sky is a world apart from the
// program that guides the telescope; Offset takes what the connection has queued and
// never waits for the network.
//
// The field is placed where the telescope points at its first report, and again at the
// end of every slew (a goto) and after any jump of more than a degree between two
// reports (a sync, the first true position after a driver's zeros), so that a
// telescope sent somewhere shows a field of stars there rather than thousands of
// pixels away. Guide pulses and manual motions are neither: the field follows them.
//
// Right ascension grows eastwards; its change is scaled by the cosine of the
// declination. West of the pier the telescope simulator runs its declination axis the
// other way round (a north pulse lowers the declination); the field's north follows the
// axis there, so that a north pulse moves the field north on either side of the pier,
// as a mount whose north raises the declination.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sim/SkyPointing.h"

class IndiClient;
struct IndiEvent;

class IndiPointing : public SkyPointing {
public:
    static constexpr double kDefaultArcsecPerPixel = 1.0;
    // The longest time between two reports of the pointing the sky asks the device
    // for, so that the field moves a guide pulse's worth of pixels at a time.
    static constexpr double kLongestReportMillis = 100.0;

    // Connects to the server at host:port and follows device there.
    IndiPointing(const std::string& host, int port, const std::string& device, double arcsecPerPixel);
    // Follows device through a connection opened by the caller (not owned; may be null
    // for events handed in with HandleEvent only).
    IndiPointing(IndiClient* client, const std::string& device, double arcsecPerPixel);
    ~IndiPointing() override;

    MountPosition Offset() override;
    // One report of the server, as Offset takes them.
    void HandleEvent(const IndiEvent& event);

    // The telescope has reported where it points.
    bool HasPointing() const { return latest_.has_value(); }
    const std::string& Device() const { return device_; }

private:
    struct Equatorial {
        double raHours = 0.0;
        double decDegrees = 0.0;
    };
    void TakeCoordinates(const IndiEvent& event);
    void TakePierSide(const IndiEvent& event);
    void AskForFrequentReports(const IndiEvent& event);
    // The field's move from one report to the next.
    MountPosition StepBetween(const Equatorial& from, const Equatorial& to) const;

    std::unique_ptr<IndiClient> ownClient_;
    IndiClient* client_;
    std::string device_;
    double arcsecPerPixel_;
    std::optional<Equatorial> latest_;
    MountPosition offset_;
    bool slewing_ = false;
    bool pierWest_ = false;
    bool connectAsked_ = false;
};
