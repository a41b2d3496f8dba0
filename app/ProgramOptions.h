// What the command line asks of a run of scopecam.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/PictureFiles.h"
#include "sim/SimulatedSky.h"

class SimulatedObservatory;

// The --mount value that names the simulated mount's port.
inline constexpr const char* kSimulatedMountPath = "sim";
// How a --mount value names a device of the INDI server: "indi:DEVICE".
inline constexpr const char* kIndiMountPrefix = "indi:";
// The simulated sky's scale when it follows an INDI telescope: a guide pulse at half
// the sidereal rate moves the field 7.5 pixels a second, as the simulated mount's.
inline constexpr double kDefaultSkyArcsecPerPixel = 1.0;
inline constexpr double kSmallestSkyArcsecPerPixel = 0.05;
inline constexpr double kLargestSkyArcsecPerPixel = 100.0;

struct ProgramOptions {
    bool headless = false;
    int frames = -1;            // idle passes to run before quitting; -1 runs until quit
    std::string snapshotDir;    // where to write every visible window as PNG at the end
    std::string camera;         // "" the first webcam, a device path, "sim" the simulated sky, "test" the test pattern
    int frameWidth = 0;         // --frame-size: asked of the camera; 0 its own size
    int frameHeight = 0;
    SkySettings sky;            // the simulated sky's seed, focus, layout and drift (its size is the frame size)
    // --sky-drift was given: with the simulated mount, its drift is the mount's.
    bool skyDriftGiven = false;
    // --periodic-error AMP,PERIOD: the simulated mount's east-west periodic error,
    // amplitude in pixels and period in seconds, in place of its defaults.
    bool periodicErrorGiven = false;
    double periodicErrorAmplitude = 0.0;
    double periodicErrorPeriod = 0.0;
    std::vector<std::string> serialPaths;
    // --record: a movie of that many seconds of the clock recorded from the first
    // pass of the loop into movieFolder, after which the program quits; 0 none.
    double recordSeconds = 0.0;
    std::string movieFolder;    // --movie-folder: where movies go; "" the default
    std::string pictureFolder;  // --picture-folder: where pictures go; "" the default
    // --picture-format: the formats pictures are saved in; none: as the menu was left.
    std::optional<PictureFormat> pictureFormat;
    bool mountSim = false;      // start the simulated mount and SV203 board
    // A port given the mount function at start, as if chosen in the port dialog; with
    // --mount-sim, "sim" names the simulated mount's port.
    std::string mountPath;
    // --indi HOST[:PORT]: the INDI server connected at start; "" none.
    std::string indiHost;
    int indiPort = 0;
    // --mount indi:DEVICE: the device of that server given the mount function at start.
    std::string indiMountDevice;
    // --sky-follow-indi DEVICE: the simulated sky's field follows that telescope of the
    // --indi server; "" none. --sky-scale: the sky's arc seconds a pixel for it.
    std::string skyFollowIndiDevice;
    double skyArcsecPerPixel = kDefaultSkyArcsecPerPixel;
    // Play the scripted observing session of the headless demo (implies --headless,
    // the simulated sky and the simulated mount as the mount).
    bool demo = false;
    bool showHelp = false;
    bool showVersion = false;
    // Not from the command line: the simulated mount and board main made for
    // --mount-sim (not owned), which the simulated sky follows.
    SimulatedObservatory* observatory = nullptr;
};

// Parses argv; false with a message in error for an argument it does not know.
bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& options, std::string& error);
std::string ProgramUsage();
