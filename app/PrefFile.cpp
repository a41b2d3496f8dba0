/*
 * Reads and writes the observer's settings in the application's preferences store, one key each,
 * through a few shared helpers. Integers are read through ReadValue, which folds a missing or
 * non-integer value into -2; flags and bounded choices are built on it, and texts are read as
 * stored. Every write sets its key and then calls Synchronize, except the paired and grouped
 * writes, which set all their keys first and synchronise once. Camera-control keys are built from
 * quoted, percent-escaped names, and the pixel scale is kept as text.
 */
#include "app/PrefFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/services/PreferencesStore.h"

namespace {

// What a read gives for a key with no usable value.
constexpr int32_t kNotFound = -2;

// The stored key names: changing one leaves values saved under the old name unread.
constexpr const char* kDebayerizeKey = "debayerize";
constexpr const char* kBayerColorKey = "bayerColor";
constexpr const char* kDebayerAlgKey = "debayerAlg";
constexpr const char* kLongExposureRectHKey = "longExposureRectH";
constexpr const char* kLongExposureRectVKey = "longExposureRectV";
constexpr const char* kFlipNSKey = "flipNS";
constexpr const char* kFlipEWKey = "flipEW";
constexpr const char* kDisableDecKey = "disableDec";
constexpr const char* kPictureFolderKey = "pictureFolder";
constexpr const char* kMovieFolderKey = "movieFolder";
constexpr const char* kPictureHeaderKey = "pictureHeader";
constexpr const char* kMovieHeaderKey = "movieHeader";
constexpr const char* kHistogramScaleKey = "histogramScale";
constexpr const char* kFocusSquareSideKey = "focusSquareSide";
// One key per port: the prefix, then the port's lasting name.
constexpr const char* kPortFunctionPrefix = "port ";
constexpr const char* kInterfaceScaleKey = "interfaceScale";
constexpr int32_t kFirstScaleItem = 1;
constexpr int32_t kLastScaleItem = 5;
constexpr int32_t kSmallestFocusSquare = 16;
constexpr int32_t kLargestFocusSquare = 128;

// A missing key and a value that is not an integer both become kNotFound, so a stored -2 cannot be
// told apart from no value.
int32_t ReadValue(const char* key) { return ApplicationPreferences().GetInteger(key).value_or(kNotFound); }

// Any value other than 0 is on.
bool ReadFlag(const char* key, bool& flag) {
    int32_t value = ReadValue(key);
    if (value == kNotFound) return false;
    flag = value != 0;
    return true;
}

// A stored number within first..last; anything else counts as not found, so that a
// damaged file cannot select a pattern or algorithm that does not exist.
bool ReadChoice(const char* key, int32_t first, int32_t last, int32_t& choice) {
    int32_t value = ReadValue(key);
    // For the histogram item, a stored 0 or 6 is refused and the argument keeps its value, while a
    // stored 3 is copied into it.
    if (value == kNotFound || value < first || value > last) return false;
    choice = value;
    return true;
}

void WriteValue(const char* key, int32_t value) {
    ApplicationPreferences().SetInteger(key, value);
    // Each single write is synchronised at once; the grouped writes below synchronise once after
    // all their keys.
    ApplicationPreferences().Synchronize();
}

bool ReadText(const char* key, std::string& text) {
    std::optional<std::string> value = ApplicationPreferences().GetString(key);
    // An absent key leaves text untouched; an empty stored string is found and returned as empty.
    if (!value) return false;
    text = *value;
    return true;
}

void WriteText(const char* key, const std::string& text) {
    ApplicationPreferences().SetString(key, text);
    ApplicationPreferences().Synchronize();
}

}  // namespace

PrefFile::PrefFile() {}

PrefFile::~PrefFile() {}

bool PrefFile::ReadDeBayerize(bool& debayerize) { return ReadFlag(kDebayerizeKey, debayerize); }

bool PrefFile::ReadBayerPattern(BayerColor& pattern) {
    int32_t value = 0;
    // Every number from kGRBG to kGBRG is taken as a pattern and cast directly to BayerColor.
    if (!ReadChoice(kBayerColorKey, kGRBG, kGBRG, value)) return false;
    pattern = static_cast<BayerColor>(value);
    return true;
}

bool PrefFile::ReadDebayerAlg(DebayerAlg& algorithm) {
    int32_t value = 0;
    if (!ReadChoice(kDebayerAlgKey, kNearestNeighbor, kLaplacianSecondOrder, value)) return false;
    algorithm = static_cast<DebayerAlg>(value);
    return true;
}

bool PrefFile::ReadAutoDetectLongExposureRect(int& h, int& v) {
    // Both are read even when h is missing, so v can hold a value while h is -2, or be -2 while h
    // is found; the result reports only h.
    h = ReadValue(kLongExposureRectHKey);
    v = ReadValue(kLongExposureRectVKey);
    return h != kNotFound;
}

bool PrefFile::ReadFlipNS(bool& flip) { return ReadFlag(kFlipNSKey, flip); }

bool PrefFile::ReadFlipEW(bool& flip) { return ReadFlag(kFlipEWKey, flip); }

bool PrefFile::ReadDisableDecGuiding(bool& disable) { return ReadFlag(kDisableDecKey, disable); }

void PrefFile::WriteDeBayerize(bool debayerize) { WriteValue(kDebayerizeKey, debayerize ? 1 : 0); }

void PrefFile::WriteBayerPattern(BayerColor pattern) { WriteValue(kBayerColorKey, pattern); }

void PrefFile::WriteDebayerAlg(DebayerAlg algorithm) { WriteValue(kDebayerAlgKey, algorithm); }

// Both halves of the centre, saved together.
void PrefFile::WriteAutoDetectLongExposureRect(int h, int v) {
    PreferencesStore& store = ApplicationPreferences();
    store.SetInteger(kLongExposureRectHKey, h);
    store.SetInteger(kLongExposureRectVKey, v);
    store.Synchronize();
}

void PrefFile::WriteFlipNS(bool flip) { WriteValue(kFlipNSKey, flip ? 1 : 0); }

void PrefFile::WriteFlipEW(bool flip) { WriteValue(kFlipEWKey, flip ? 1 : 0); }

void PrefFile::WriteDisableDecGuiding(bool disable) { WriteValue(kDisableDecKey, disable ? 1 : 0); }

bool PrefFile::ReadPictureFolder(std::string& folder) { return ReadText(kPictureFolderKey, folder); }

bool PrefFile::ReadMovieFolder(std::string& folder) { return ReadText(kMovieFolderKey, folder); }

bool PrefFile::ReadPictureHeader(std::string& header) { return ReadText(kPictureHeaderKey, header); }

bool PrefFile::ReadMovieHeader(std::string& header) { return ReadText(kMovieHeaderKey, header); }

bool PrefFile::ReadHistogramScaleItem(short& item) {
    int32_t value = 0;
    if (!ReadChoice(kHistogramScaleKey, kFirstScaleItem, kLastScaleItem, value)) return false;
    item = static_cast<short>(value);
    return true;
}

bool PrefFile::ReadFocusSquareSide(int& side) {
    int32_t value = 0;
    if (!ReadChoice(kFocusSquareSideKey, kSmallestFocusSquare, kLargestFocusSquare, value)) return false;
    // Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0 and is kept,
    // 48 & 47 is 32 and is refused, so 16, 32, 64 and 128 are the only sides read.
    if ((value & (value - 1)) != 0) return false;
    side = value;
    return true;
}

void PrefFile::WritePictureFolder(const std::string& folder) { WriteText(kPictureFolderKey, folder); }

void PrefFile::WriteMovieFolder(const std::string& folder) { WriteText(kMovieFolderKey, folder); }

void PrefFile::WritePictureHeader(const std::string& header) { WriteText(kPictureHeaderKey, header); }

void PrefFile::WriteMovieHeader(const std::string& header) { WriteText(kMovieHeaderKey, header); }

void PrefFile::WriteHistogramScaleItem(short item) { WriteValue(kHistogramScaleKey, item); }

void PrefFile::WriteFocusSquareSide(int side) { WriteValue(kFocusSquareSideKey, side); }

std::map<std::string, int32_t> PrefFile::ReadPortFunctions() {
    std::map<std::string, int32_t> functions;
    PreferencesStore& store = ApplicationPreferences();
    const std::string prefix = kPortFunctionPrefix;
    // Every key with the port prefix is scanned; a key that is the prefix alone, or whose value is
    // not an integer, is skipped.
    for (const std::string& key : store.KeysStartingWith(prefix)) {
        std::optional<int32_t> value = store.GetInteger(key);
        // The map is keyed by the text after the prefix: the key "port abc" gives the entry "abc".
        if (value && key.size() > prefix.size()) functions[key.substr(prefix.size())] = *value;
    }
    return functions;
}

void PrefFile::WritePortFunction(const std::string& lastingName, int32_t function) {
    // The key is the prefix plus the lasting name, the form ReadPortFunctions splits again.
    WriteValue((kPortFunctionPrefix + lastingName).c_str(), function);
}

bool PrefFile::ReadInterfaceScale(int& percent) {
    const int32_t value = ReadValue(kInterfaceScaleKey);
    // A missing value reads as -2 and fails this test like any other unlisted percent, such as
    // 125.
    if (value != 100 && value != 150 && value != 200) return false;
    percent = value;
    return true;
}

void PrefFile::WriteInterfaceScale(int percent) { WriteValue(kInterfaceScaleKey, percent); }

// --- Night vision ---

namespace {
constexpr const char* kNightVisionKey = "nightVision";
}  // namespace

bool PrefFile::ReadNightVision(bool& on) { return ReadFlag(kNightVisionKey, on); }

void PrefFile::WriteNightVision(bool on) { WriteValue(kNightVisionKey, on ? 1 : 0); }

// --- Camera controls ---

namespace {

constexpr const char* kCameraControlPrefix = "camera ";

// A name inside the key's quotes: bytes that could end the name, the key or the line
// (and '%' itself) as %XX.
std::string QuotedKeyPart(const std::string& name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (unsigned char c : name) {
        // Bytes of 0x80 and above pass through unchanged, so UTF-8 names stay readable; only '%',
        // '"', '=', control bytes and DEL are escaped.
        if (c == '%' || c == '"' || c == '=' || c < 0x20 || c == 0x7F) {
            // Escaping '%' itself keeps the coding one-to-one: a name holding the text "%22"
            // becomes "%2522" and cannot meet a name holding '"', which becomes "%22".
            quoted += '%';
            // The high and low nibbles become two upper-case hex digits: '=' (0x3D) is written as
            // %3D.
            quoted += kHex[c >> 4];
            quoted += kHex[c & 0xF];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string PrefFile::CameraControlKey(const std::string& card, const std::string& control) {
    // For the card Cam and the control Gain the key is: camera "Cam" "Gain".
    return kCameraControlPrefix + QuotedKeyPart(card) + " " + QuotedKeyPart(control);
}

bool PrefFile::ReadCameraControl(const std::string& card, const std::string& control, int32_t& value) {
    // Read with GetInteger directly rather than ReadValue, so a stored -2 comes back as a value.
    std::optional<int32_t> stored = ApplicationPreferences().GetInteger(CameraControlKey(card, control));
    if (!stored) return false;
    value = *stored;
    return true;
}

void PrefFile::WriteCameraControls(const std::string& card,
                                   const std::vector<std::pair<std::string, int32_t>>& values) {
    // An empty list writes nothing and does not synchronise.
    if (values.empty()) return;
    PreferencesStore& store = ApplicationPreferences();
    for (const auto& [control, value] : values) store.SetInteger(CameraControlKey(card, control), value);
    // One Synchronize after all the controls saves them together.
    store.Synchronize();
}

// --- Pictures for astronomy software ---------------------------------------------------

namespace {

constexpr const char* kPictureFormatKey = "pictureFormat";
constexpr const char* kTelescopeKey = "telescope";
constexpr const char* kObserverKey = "observer";

}  // namespace

bool PrefFile::ReadPictureFormat(PictureFormat& format) {
    int32_t value = 0;
    // The bounds come from the first and last formats, so a stored 0, 1 or 2 reads back as a
    // format, and 3 or -1 reads as absent.
    if (!ReadChoice(kPictureFormatKey, static_cast<int32_t>(kFirstPictureFormat),
                    static_cast<int32_t>(kLastPictureFormat), value))
        return false;
    format = static_cast<PictureFormat>(value);
    return true;
}

bool PrefFile::ReadTelescope(std::string& telescope) { return ReadText(kTelescopeKey, telescope); }

bool PrefFile::ReadObserver(std::string& observer) { return ReadText(kObserverKey, observer); }

void PrefFile::WritePictureFormat(PictureFormat format) {
    WriteValue(kPictureFormatKey, static_cast<int32_t>(format));
}

void PrefFile::WriteTelescope(const std::string& telescope) { WriteText(kTelescopeKey, telescope); }

void PrefFile::WriteObserver(const std::string& observer) { WriteText(kObserverKey, observer); }

// --- Precise guiding ---

namespace {
constexpr const char* kPreciseGuidingKey = "preciseGuiding";
constexpr const char* kPixelScaleKey = "pixelScale";
}  // namespace

bool PrefFile::ReadPreciseGuiding(bool& precise) { return ReadFlag(kPreciseGuidingKey, precise); }

void PrefFile::WritePreciseGuiding(bool precise) { WriteValue(kPreciseGuidingKey, precise ? 1 : 0); }

bool PrefFile::ReadPixelScale(double& arcSecondsPerPixel) {
    std::string text;
    if (!ReadText(kPixelScaleKey, text)) return false;
    char* end = nullptr;
    // strtod parses as much as it can: end equal to the start means there was no number at all,
    // and a non-null *end means text follows it, as in "1.5 px"; either is refused.
    const double value = std::strtod(text.c_str(), &end);
    // Only values above 0 and below a million are kept; 0, negatives and NaN read as absent.
    if (end == text.c_str() || *end != '\0' || !(value > 0.0 && value < 1e6)) return false;
    arcSecondsPerPixel = value;
    return true;
}

void PrefFile::WritePixelScale(double arcSecondsPerPixel) {
    char text[32];
    // Six significant digits: 1.2345678 is stored as "1.23457", and a scale of 0 is written as
    // "0", which ReadPixelScale then treats as absent.
    std::snprintf(text, sizeof text, "%.6g", arcSecondsPerPixel);
    WriteText(kPixelScaleKey, text);
}

// --- The INDI server -------------------------------------------------------------------

namespace {

constexpr const char* kIndiServerKey = "indiServer";

}  // namespace

// The text comes back as stored; its HOST:PORT form is not checked here.
bool PrefFile::ReadIndiServer(std::string& server) { return ReadText(kIndiServerKey, server); }

void PrefFile::WriteIndiServer(const std::string& server) { WriteText(kIndiServerKey, server); }
