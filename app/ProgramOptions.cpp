/*
 * Turns the command line into a ProgramOptions and supplies the usage text. ParseProgramOptions
 * walks the arguments once, left to right, taking each option's value from the next argument and
 * checking it with a small parser for its form. A later option of the same name overwrites an
 * earlier one, except --serial, which adds a path. The checks that tie options together run only
 * after the loop, so their order on the command line does not matter. On the first failure the
 * function stops, puts a message naming the option and its text into error and returns false,
 * leaving options partly filled.
 */
#include "app/ProgramOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "platform/services/IndiClient.h"

namespace {

// The whole text must be a non-negative decimal: from_chars takes no leading '+' or spaces, so
// "+5" and " 5" are refused, as are "" and "-1".
bool ParseCount(std::string_view text, int& out) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return false;
    out = value;
    return true;
}

// The fastest sky drift the option takes, pixels a second each way.
constexpr double kFastestDrift = 1000.0;
// The lengths of a recording --record takes, in seconds.
constexpr double kShortestRecording = 0.1;
constexpr double kLongestRecording = 86400.0;

// The whole text must be a decimal within low..high; exponents such as "1e2" are taken, and NaN
// fails the range test because every comparison with it is false.
bool ParseNumber(std::string_view text, double low, double high, double& out) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !(value >= low && value <= high)) return false;
    out = value;
    return true;
}

// Any value that fits in 32 bits is taken: from_chars for an unsigned type takes no minus sign,
// and a number above 4294967295 fails as out of range.
bool ParseSeed(std::string_view text, uint32_t& out) {
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// "WxH", each side 16 to 4096 pixels.
bool ParseFrameSize(std::string_view text, int& width, int& height) {
    // The first 'x' or 'X' splits the text: "640x480" gives 640 and 480, while "640x480x2" leaves
    // "480x2" for the height, which ParseCount refuses.
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!ParseCount(text.substr(0, x), w) || !ParseCount(text.substr(x + 1), h)) return false;
    // Both sides, the height included, are held to SimulatedSky::kLargestWidth.
    if (w < 16 || h < 16 || w > SimulatedSky::kLargestWidth || h > SimulatedSky::kLargestWidth) return false;
    width = w;
    height = h;
    return true;
}

// The largest seeing and periodic error the options take, pixels; the longest period.
constexpr double kWorstSeeing = 20.0;
constexpr double kLargestPeriodicError = 200.0;
constexpr double kLongestPeriod = 86400.0;

// "AMPLITUDE,PERIOD": pixels and seconds.
bool ParsePeriodicError(std::string_view text, double& amplitude, double& period) {
    // The split is at the first comma, so a second comma lands in the period's text and is refused
    // there.
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    // The period starts at 1 second, so "5,0" is refused although an amplitude of 0 is allowed.
    return ParseNumber(text.substr(0, comma), 0.0, kLargestPeriodicError, amplitude) &&
           ParseNumber(text.substr(comma + 1), 1.0, kLongestPeriod, period);
}

// "EAST,NORTH": pixels a second each way, decimals and signs allowed.
bool ParseDrift(std::string_view text, double& east, double& north) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    // Parsed into locals, so east and north are set only when both halves pass.
    double e = 0, n = 0;
    if (!ParseNumber(text.substr(0, comma), -kFastestDrift, kFastestDrift, e) ||
        !ParseNumber(text.substr(comma + 1), -kFastestDrift, kFastestDrift, n))
        return false;
    east = e;
    north = n;
    return true;
}

// A Bayer layout by its top-left 2 x 2 cell.
bool ParsePictureFormat(std::string_view text, std::optional<PictureFormat>& out) {
    // Matched exactly and case-sensitively, unlike --bayer, so "FITS" is refused; on success the
    // optional is set, so a given format can be told from none.
    const std::pair<const char*, PictureFormat> formats[] = {
        {"pict", PictureFormat::kPict}, {"fits", PictureFormat::kFits}, {"both", PictureFormat::kBoth}};
    for (const auto& [n, format] : formats) {
        if (text == n) {
            out = format;
            return true;
        }
    }
    return false;
}

bool ParseBayer(std::string_view text, SampleLayout& out) {
    std::string name(text);
    // Lower-cased first, so "RGGB" and "rggb" pick the same layout.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::pair<const char*, SampleLayout> layouts[] = {{"grbg", SampleLayout::kBayerGRBG},
                                                            {"rggb", SampleLayout::kBayerRGGB},
                                                            {"bggr", SampleLayout::kBayerBGGR},
                                                            {"gbrg", SampleLayout::kBayerGBRG}};
    for (const auto& [n, layout] : layouts) {
        if (name == n) {
            out = layout;
            return true;
        }
    }
    return false;
}

// The black level and star field that --demo sets on the simulated sky.
constexpr float kDemoBlackLevel = -3.0f;
constexpr uint32_t kDemoSkySeed = 4;

// An INDI camera is named after the prefix: "indi:CCD Simulator".
constexpr std::string_view kIndiCameraPrefix = "indi:";

bool KnownCamera(std::string_view camera) {
    // The prefix alone, "indi:", names no device and is refused; any text starting with '/' is
    // taken as a device path without checking that it exists.
    if (camera.starts_with(kIndiCameraPrefix)) return camera.size() > kIndiCameraPrefix.size();
    return camera == "sim" || camera == "test" || camera.starts_with("/");
}

}  // namespace

bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // read the value again as an option; at the end of argv it fills error and returns null.
        auto needValue = [&](std::string_view name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // The flags only set their fields; acting on --help and --version is left to the caller.
        if (arg == "--help" || arg == "-h") {
            options.showHelp = true;
        } else if (arg == "--version") {
            options.showVersion = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--mount-sim") {
            options.mountSim = true;
        } else if (arg == "--frames") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseCount(v, options.frames)) {
                error = "--frames needs a whole number, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--snapshot") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            // Folder values are stored as given, unchecked.
            options.snapshotDir = v;
        } else if (arg == "--camera") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            // Only the camera's form is checked here; an indi: camera also needs --indi, which is
            // checked after the loop.
            if (!KnownCamera(v)) {
                error = "--camera takes a device path (/dev/videoN), sim, test or indi:DEVICE, not '" + std::string(v) +
                        "'";
                return false;
            }
            options.camera = v;
        } else if (arg == "--frame-size") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            // The width and height change only when the whole value passes.
            if (!ParseFrameSize(v, options.frameWidth, options.frameHeight)) {
                error = "--frame-size needs WIDTHxHEIGHT, 16 to 4096 each, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--sky-seed") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseSeed(v, options.sky.seed)) {
                error = "--sky-seed needs a whole number, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--focus-error") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseNumber(v, 0.0, 50.0, options.sky.focusError)) {
                error = "--focus-error needs pixels from 0 to 50, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--focus-sweep") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseNumber(v, 0.0, 3600.0, options.sky.focusSweepSeconds)) {
                error = "--focus-sweep needs seconds from 0 to 3600, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--sky-fps") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            int rate = 0;
            // The rate is checked against the simulated sky's limits before it is stored, so a
            // refused rate never reaches the options.
            if (!ParseCount(v, rate) || rate < SimulatedSky::kLowestFrameRate || rate > SimulatedSky::kHighestFrameRate) {
                error = "--sky-fps needs frames a second from 1 to 1000, not '" + std::string(v) + "'";
                return false;
            }
            options.sky.framesPerSecond = rate;
        } else if (arg == "--record") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            // A length of "0.05" is refused and "0.1" is taken.
            if (!ParseNumber(v, kShortestRecording, kLongestRecording, options.recordSeconds)) {
                error = "--record needs seconds from 0.1 to 86400, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--movie-folder") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            options.movieFolder = v;
        } else if (arg == "--picture-folder") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            options.pictureFolder = v;
        } else if (arg == "--picture-format") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParsePictureFormat(v, options.pictureFormat)) {
                error = "--picture-format needs pict, fits or both, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--sky-drift") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseDrift(v, options.sky.driftEast, options.sky.driftNorth)) {
                error = "--sky-drift needs EAST,NORTH in pixels a second, -1000 to 1000 each, not '" +
                        std::string(v) + "'";
                return false;
            }
            // Records that a drift was given, so that a given drift can be told from the fields'
            // defaults.
            options.skyDriftGiven = true;
        } else if (arg == "--sky-seeing") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseNumber(v, 0.0, kWorstSeeing, options.sky.seeingRms)) {
                error = "--sky-seeing needs pixels, 0 to 20, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--camera-rotation") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseNumber(v, -360.0, 360.0, options.sky.cameraRotationDegrees)) {
                error = "--camera-rotation needs degrees, -360 to 360, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--periodic-error") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParsePeriodicError(v, options.periodicErrorAmplitude, options.periodicErrorPeriod)) {
                error = "--periodic-error needs AMPLITUDE,PERIOD: 0 to 200 pixels, 1 to 86400 seconds, not '" +
                        std::string(v) + "'";
                return false;
            }
            // As with --sky-drift, the flag tells a given periodic error from the defaults.
            options.periodicErrorGiven = true;
        } else if (arg == "--bayer") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseBayer(v, options.sky.samples)) {
                error = "--bayer needs grbg, rggb, bggr or gbrg, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--mount") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            const std::string_view value = v;
            // An indi:DEVICE and a path exclude each other: whichever --mount comes last clears
            // the other field.
            if (value.starts_with(kIndiMountPrefix)) {
                options.indiMountDevice = value.substr(std::string_view(kIndiMountPrefix).size());
                // A bare "indi:" leaves no device name and is refused.
                if (options.indiMountDevice.empty()) {
                    error = "--mount indi: needs the INDI device's name, as in indi:\"Telescope Simulator\"";
                    return false;
                }
                options.mountPath.clear();
            } else {
                options.mountPath = v;
                options.indiMountDevice.clear();
            }
        } else if (arg == "--indi") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            // ParseIndiServer fills indiHost and indiPort; the checks after the loop take an empty
            // indiHost to mean --indi was not given.
            if (!ParseIndiServer(v, options.indiHost, options.indiPort)) {
                error = "--indi needs HOST or HOST:PORT (port 1 to 65535), not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--sky-follow-indi") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            options.skyFollowIndiDevice = v;
            // An empty argument gives an empty device name and is refused, since the checks below
            // treat an empty name as not given.
            if (options.skyFollowIndiDevice.empty()) {
                error = "--sky-follow-indi needs the INDI telescope's name, as in \"Telescope Simulator\"";
                return false;
            }
        } else if (arg == "--sky-scale") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            if (!ParseNumber(v, kSmallestSkyArcsecPerPixel, kLargestSkyArcsecPerPixel, options.skyArcsecPerPixel)) {
                error = "--sky-scale needs arc seconds a pixel, 0.05 to 100, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--demo") {
            // --demo turns on headless running, the mount simulator and the simulated mount path,
            // so the --mount-sim check after the loop passes; a later --mount can still change the
            // path, but the camera is set back to sim after the loop.
            options.demo = true;
            options.headless = true;
            options.mountSim = true;
            options.camera = "sim";
            options.mountPath = kSimulatedMountPath;
            // The camera set for guiding, its black level down until the sky is black,
            // on a field with a bright star standing alone.
            options.sky.blackLevel = kDemoBlackLevel;
            options.sky.seed = kDemoSkySeed;
        } else if (arg == "--serial") {
            const char* v = needValue(arg);
            if (v == nullptr) return false;
            // Each --serial adds its path; repeated paths are kept as given.
            options.serialPaths.emplace_back(v);
        } else {
            // Anything not matched, a stray value included, stops parsing with an error.
            error = "unknown argument '" + std::string(arg) + "'";
            return false;
        }
    }
    // The demo plays on the simulated sky whatever else the command line names.
    if (options.demo) options.camera = "sim";
    // The simulated mount path works only with the mount simulator, which --mount-sim or --demo
    // turns on.
    if (options.mountPath == kSimulatedMountPath && !options.mountSim) {
        error = "--mount sim needs --mount-sim";
        return false;
    }
    // Each INDI device named needs a server, and an empty indiHost means none was given.
    if (!options.indiMountDevice.empty() && options.indiHost.empty()) {
        error = "--mount indi:" + options.indiMountDevice + " needs --indi HOST[:PORT]";
        return false;
    }
    if (!options.skyFollowIndiDevice.empty() && options.indiHost.empty()) {
        error = "--sky-follow-indi " + options.skyFollowIndiDevice + " needs --indi HOST[:PORT]";
        return false;
    }
    // Following an INDI telescope and --mount-sim would both move the simulated sky, so only one
    // is allowed; --demo sets mountSim and so also rules out --sky-follow-indi.
    if (!options.skyFollowIndiDevice.empty() && options.mountSim) {
        error = "--sky-follow-indi and --mount-sim both place the simulated sky: give one of them";
        return false;
    }
    // This is checked after the demo has forced the camera to sim, so --demo together with an
    // indi: camera passes without --indi.
    if (options.camera.starts_with(kIndiCameraPrefix) && options.indiHost.empty()) {
        error = "--camera " + options.camera + " needs --indi HOST[:PORT]";
        return false;
    }
    return true;
}

// Nothing here reads the options, so each option the parser takes needs its own line written here
// as well; -h is taken but not listed.
std::string ProgramUsage() {
    return "usage: scopecam [options]\n"
           "\n"
           "  --headless        run without a screen (windows in memory)\n"
           "  --frames N        quit after N idle passes\n"
           "  --snapshot DIR    at the end, write every visible window to DIR as PNG\n"
           "  --camera CAMERA   /dev/videoN: that webcam (default: the first webcam found);\n"
           "                    sim: the simulated sky; test: a moving test pattern;\n"
           "                    indi:DEVICE: that camera of the --indi server\n"
           "  --frame-size WxH  the frame size to ask of the camera (the sky: 640x480)\n"
           "  --sky-seed N      the simulated sky's star field (default 1)\n"
           "  --focus-error PX  the simulated sky's defocus blur in pixels (default 0)\n"
           "  --focus-sweep S   sweep the sky's focus through best focus every S seconds\n"
           "  --bayer LAYOUT    the sky as a raw colour mosaic: grbg, rggb, bggr or gbrg\n"
           "  --sky-drift E,N   the sky drifts E pixels a second east and N north (decimals,\n"
           "                    negative: west, south); with --mount-sim, the mount's drift\n"
           "  --sky-seeing PX   the air's seeing: the field jitters PX pixels RMS (default 0)\n"
           "  --camera-rotation DEG  the camera turned DEG degrees on the telescope\n"
           "  --periodic-error A,P  the simulated mount's periodic error: A pixels, P seconds\n"
           "  --sky-fps N       the simulated sky's frames a second, 1 to 1000 (default 30)\n"
           "  --record S        record a movie of S seconds from the start, then quit\n"
           "  --movie-folder D  the folder movies are written to (default: the program's)\n"
           "  --picture-folder D  the folder pictures are written to (default: the program's)\n"
           "  --picture-format F  pictures as pict, fits or both (default: as last chosen)\n"
           "  --serial PATH     add a serial port to the port list (may repeat)\n"
           "  --mount-sim       start a simulated mount and SV203 board on pseudo terminals;\n"
           "                    the simulated sky follows the mount and the board's camera lines\n"
           "  --mount PATH      use the serial port PATH for the mount from the start, as if\n"
           "                    chosen in the port dialog (sim: the simulated mount;\n"
           "                    indi:DEVICE: that device of the --indi server)\n"
           "  --indi HOST[:PORT]\n"
           "                    connect at start to the INDI server at HOST (default port 7624)\n"
           "  --sky-follow-indi DEVICE\n"
           "                    the simulated sky follows that telescope of the --indi server\n"
           "                    (its right ascension and declination), drifting by --sky-drift\n"
           "  --sky-scale ARCSEC  the followed sky's arc seconds a pixel (default 1)\n"
           "  --demo            play a short scripted observing session without a screen on\n"
           "                    the simulated sky and mount (with --snapshot: its pictures)\n"
           "  --version         print the version and exit\n"
           "  --help            print this text and exit\n"
           "\n"
           "Keys: Ctrl is the command key (Ctrl+Q quits), Alt is option, Super is control\n"
           "(the right mouse button also counts as a control-click).\n";
}
