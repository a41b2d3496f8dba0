/*
 * Turns one INDI device's reports into the field's offset in pixels. Offset drains the events the
 * client has queued and passes each to HandleEvent, which keeps only definitions and updates for
 * device_ and routes them by property. Coordinates move offset_ by the step since the previous
 * report, the pier side sets the north sense that StepBetween uses, a slow polling period is
 * answered with a faster one, and CONNECTION leads to a single connect request.
 */
#include "sim/IndiPointing.h"

#include <cmath>
#include <numbers>

#include "platform/services/IndiClient.h"

namespace {

constexpr const char* kCoordinates = "EQUATORIAL_EOD_COORD";
constexpr const char* kPierSide = "TELESCOPE_PIER_SIDE";
constexpr const char* kPollingPeriod = "POLLING_PERIOD";
constexpr const char* kPeriodElement = "PERIOD_MS";
constexpr const char* kConnection = "CONNECTION";
// Arc seconds in one hour of right ascension: 15 degrees an hour times 3600.
constexpr double kArcsecPerHourOfRa = 15.0 * 3600.0;
constexpr double kHoursInDay = 24.0;
// No guide pulse or manual motion moves the telescope this far between two reports:
// such a jump is the telescope set somewhere (its first real position after the
// zeros it shows on connecting, a sync, a slew reported seldom).
constexpr double kLargestFollowedStepDegrees = 1.0;

const IndiElement* FindElement(const IndiEvent& event, const char* name) {
    for (const IndiElement& e : event.elements)
        if (e.name == name) return &e;
    return nullptr;
}

bool Carries(const IndiEvent& event) {
    return event.kind == IndiEvent::Kind::kPropertyDefined || event.kind == IndiEvent::Kind::kPropertyUpdated;
}

}  // namespace

IndiPointing::IndiPointing(const std::string& host, int port, const std::string& device, double arcsecPerPixel)
    : ownClient_(std::make_unique<IndiClient>()), client_(ownClient_.get()), device_(device),
      arcsecPerPixel_(arcsecPerPixel) {
    client_->Connect(host, port);
}

IndiPointing::IndiPointing(IndiClient* client, const std::string& device, double arcsecPerPixel)
    : client_(client), device_(device), arcsecPerPixel_(arcsecPerPixel) {}

IndiPointing::~IndiPointing() = default;

// With no client, offset_ changes only through calls to HandleEvent from outside.
MountPosition IndiPointing::Offset() {
    if (client_ != nullptr)
        for (const IndiEvent& event : client_->TakeEvents()) HandleEvent(event);
    return offset_;
}

void IndiPointing::HandleEvent(const IndiEvent& event) {
    if (event.device != device_ || !Carries(event)) return;
    if (event.property == kCoordinates) {
        TakeCoordinates(event);
    } else if (event.property == kPierSide) {
        TakePierSide(event);
    } else if (event.property == kPollingPeriod) {
        AskForFrequentReports(event);
    } else if (event.property == kConnection && event.kind == IndiEvent::Kind::kPropertyDefined && !connectAsked_) {
        // The sky needs the telescope's reports whether or not the program drives it.
        connectAsked_ = true;
        if (client_ != nullptr) client_->ConnectDevice(device_);
    }
}

// A slew under way is followed as it goes; its end places the field afresh.
void IndiPointing::TakeCoordinates(const IndiEvent& event) {
    const IndiElement* ra = FindElement(event, "RA");
    const IndiElement* dec = FindElement(event, "DEC");
    if (ra == nullptr || dec == nullptr) return;
    const Equatorial now{ra->number, dec->number};
    const bool slewing = event.state == IndiState::kBusy;
    // The first report has nothing to compare with, so it only sets latest_ and leaves offset_ at
    // zero.
    if (latest_) {
        const MountPosition step = StepBetween(*latest_, now);
        offset_.east += step.east;
        offset_.north += step.north;
        // At 1 arcsec a pixel, a 3601-pixel step is about 1.0003 degrees, which is over the limit.
        // The step is added first and then discarded by the reset.
        const double stepDegrees = std::hypot(step.east, step.north) * arcsecPerPixel_ / 3600.0;
        if (stepDegrees > kLargestFollowedStepDegrees) offset_ = MountPosition{};
    }
    // A report that is no longer busy after busy ones ends a slew. The slew's steps were followed
    // up to here, and now the field is centred afresh.
    if (slewing_ && !slewing) offset_ = MountPosition{};
    slewing_ = slewing;
    latest_ = now;
}

void IndiPointing::TakePierSide(const IndiEvent& event) {
    if (const IndiElement* west = FindElement(event, "PIER_WEST")) pierWest_ = west->on;
}

void IndiPointing::AskForFrequentReports(const IndiEvent& event) {
    const IndiElement* period = FindElement(event, kPeriodElement);
    // Periods at or below the limit are left alone, so the device's own report of the new period
    // does not send another request.
    if (period == nullptr || period->number <= kLongestReportMillis || client_ == nullptr) return;
    IndiElement faster;
    faster.name = kPeriodElement;
    faster.number = kLongestReportMillis;
    client_->SendNumbers(device_, kPollingPeriod, {faster});
}

MountPosition IndiPointing::StepBetween(const Equatorial& from, const Equatorial& to) const {
    // std::remainder wraps the difference into -12..12 hours, so crossing 0h is a small step:
    // 23.99h to 0.01h gives +0.02h.
    const double raHours = std::remainder(to.raHours - from.raHours, kHoursInDay);
    const double cosDec = std::cos(to.decDegrees * std::numbers::pi / 180.0);
    const double northSense = pierWest_ ? -1.0 : 1.0;
    // At 1 arcsec a pixel and declination 60 degrees, 0.001 h of right ascension is 54 arcsec
    // times 0.5, so 27 pixels east.
    return MountPosition{raHours * kArcsecPerHourOfRa * cosDec / arcsecPerPixel_,
                         northSense * (to.decDegrees - from.decDegrees) * 3600.0 / arcsecPerPixel_};
}
