// The observer's choices that last from one run to the next: de-Bayering, the
// long-exposure detection rectangle, the guiding options, the picture and movie
// folders and file-name headers, the histograms' scale, the focus square's side, the
// picture formats, the telescope and the observer. A PrefFile holds nothing
// itself: the owner of a setting makes one on the stack, reads at start-up and writes
// each time the setting changes; every write is saved at once.
//
// Each Read returns whether a value was found and only then changes its argument.
// A stored -2 reads as absent, as does a value that is missing or not an integer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/PictureFiles.h"
#include "processing/Debayerize.h"

class PrefFile {
public:
    PrefFile();
    ~PrefFile();

    bool ReadDeBayerize(bool& debayerize);
    // Numbers outside the known patterns and algorithms read as absent.
    bool ReadBayerPattern(BayerColor& pattern);
    bool ReadDebayerAlg(DebayerAlg& algorithm);
    // The centre of the rectangle: h and v each get their stored value or -2; the
    // result says whether h was found. (-1, -1) is the centre of a cleared rectangle.
    bool ReadAutoDetectLongExposureRect(int& h, int& v);
    bool ReadFlipNS(bool& flip);
    bool ReadFlipEW(bool& flip);
    bool ReadDisableDecGuiding(bool& disable);
    // Texts as they were written (UTF-8 folders and headers).
    bool ReadPictureFolder(std::string& folder);
    bool ReadMovieFolder(std::string& folder);
    bool ReadPictureHeader(std::string& header);
    bool ReadMovieHeader(std::string& header);
    // The scale button's item (1 to 5) and the square's side (16 to 128, a power of
    // two); anything else reads as absent.
    bool ReadHistogramScaleItem(short& item);
    bool ReadFocusSquareSide(int& side);
    // The port functions kept by each port's lasting name (see SerialPortDiscovery),
    // as stored: the caller checks that each is a function.
    std::map<std::string, int32_t> ReadPortFunctions();
    // The interface scale in percent: 100, 150 or 200; anything else reads as absent.
    bool ReadInterfaceScale(int& percent);

    void WriteDeBayerize(bool debayerize);
    void WriteBayerPattern(BayerColor pattern);
    void WriteDebayerAlg(DebayerAlg algorithm);
    void WriteAutoDetectLongExposureRect(int h, int v);
    void WriteFlipNS(bool flip);
    void WriteFlipEW(bool flip);
    void WriteDisableDecGuiding(bool disable);
    void WritePictureFolder(const std::string& folder);
    void WriteMovieFolder(const std::string& folder);
    void WritePictureHeader(const std::string& header);
    void WriteMovieHeader(const std::string& header);
    void WriteHistogramScaleItem(short item);
    void WriteFocusSquareSide(int side);
    void WritePortFunction(const std::string& lastingName, int32_t function);
    void WriteInterfaceScale(int percent);

    // --- Night vision: whether the frames are shown in red (off when absent).
    bool ReadNightVision(bool& on);
    void WriteNightVision(bool on);

    // --- Camera controls, kept for each camera by its card name (the name the driver
    // gives the camera), one key a control: camera "CARD" "CONTROL", with '%', '"',
    // '=' and control bytes written as %XX so that any names make a key of their own.
    // The value kept for that control of that camera, when it is an integer (-2 is a
    // value like any other here).
    bool ReadCameraControl(const std::string& card, const std::string& control, int32_t& value);
    // Keeps these values (control name, value) for the camera, saved together.
    void WriteCameraControls(const std::string& card, const std::vector<std::pair<std::string, int32_t>>& values);
    // The key of a control of a camera.
    static std::string CameraControlKey(const std::string& card, const std::string& control);

    // Pictures for astronomy software: the formats pictures are saved in (a number
    // outside the formats reads as absent), and the telescope and observer that the
    // headers of pictures and movies name.
    bool ReadPictureFormat(PictureFormat& format);
    bool ReadTelescope(std::string& telescope);
    bool ReadObserver(std::string& observer);
    void WritePictureFormat(PictureFormat format);
    void WriteTelescope(const std::string& telescope);
    void WriteObserver(const std::string& observer);

    // --- Precise guiding: whether it is chosen over classic guiding (classic when
    // absent), and the pixel scale in arc-seconds a pixel that the guide graph shows
    // (kept as text; a value that is not a positive number reads as absent).
    bool ReadPreciseGuiding(bool& precise);
    void WritePreciseGuiding(bool precise);
    bool ReadPixelScale(double& arcSecondsPerPixel);
    void WritePixelScale(double arcSecondsPerPixel);

    // --- The INDI server last connected to, as "HOST:PORT".
    bool ReadIndiServer(std::string& server);
    void WriteIndiServer(const std::string& server);
};
