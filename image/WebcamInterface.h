// The camera: sets up the capture source to fill the raw frame buffer at the camera's
// own size, gives it time once per pass of the event loop, runs the camera's settings
// dialog, and records movies.
//
// While a movie is recorded every frame the camera made goes into the movie file
// (SER) in order, each with the UTC time it was captured, however long a pass of the
// loop took; the last of each pass is shown at full size in the raw frame window,
// whose title says how to stop; the frame pipeline rests. The file's frame count and
// times are brought up to date every half second of the clock, so a recording cut
// short keeps all but its last moments. Stopping puts the window back (its title
// telling of frames the camera dropped, if any) and returns to the preview.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FileProcs.h"
#include "image/GWorldWrapper.h"
#include "platform/capture/CaptureSource.h"
#include "platform/capture/SerWriter.h"

class WebcamInterface {
public:
    using SourceMaker = std::function<std::unique_ptr<CaptureSource>()>;
    // A camera the no-camera dialog may offer (one of the INDI server's): its name and
    // the maker of its source. The dialog offers every one it is given, up to
    // kMostOfferedCameras, each on a button of its own.
    struct OfferedCamera {
        std::string name;
        SourceMaker make;
    };
    using CameraOffer = std::function<std::vector<OfferedCamera>()>;

    static constexpr int16_t kFileNamesDialogId = 130;
    static constexpr int16_t kNoCameraDialogId = 131;
    // Items of the no-camera dialog.
    static constexpr int16_t kQuitItem = 1;
    static constexpr int16_t kGoOnItem = 2;
    static constexpr int16_t kSimulatedSkyItem = 3;
    // The buttons of the offered cameras: kIndiCameraItem for the first, the next
    // ones at kMoreIndiCameraItem on.
    static constexpr int16_t kIndiCameraItem = 5;
    static constexpr int16_t kMoreIndiCameraItem = 6;
    static constexpr int kMostOfferedCameras = 4;
    static int16_t OfferedCameraItem(int index) {
        return static_cast<int16_t>(index == 0 ? kIndiCameraItem : kMoreIndiCameraItem + index - 1);
    }
    // The most names tried in turn for a movie file before giving up.
    static constexpr int kMostNameTries = 1000;

    static constexpr const char* kRecordingTitle = "RECORDING...PRESS ANY NONMODIFIER KEY OR MOUSE BUTTON TO STOP";
    static constexpr const char* kRawFrameTitle = "Raw Frame";
    static constexpr const char* kCameraGoneTitle = "Raw Frame (camera disconnected)";
    // The frame buffer could not grow to the camera's size: frames are cut to it.
    static constexpr const char* kFrameCutTitle = "Raw Frame (no memory for the camera's size: frames cut)";
    // The camera refused settings kept for it from an earlier run; the names follow.
    static constexpr const char* kSettingsRefusedTitle = "Raw Frame (camera refused kept settings: ";
    static constexpr const char* kMovieFileExtension = ".ser";
    // How often a recording brings the file's frame count and times up to date.
    static constexpr uint64_t kIndexUpdateMicros = 500000;

    // source: the camera, or null for none. simulatedSky, when given, makes the
    // simulated sky that the no-camera dialog offers in place of a camera. When no
    // camera starts: one beep and the no-camera dialog, or, when askWhenNoCamera is
    // false (a run without a screen, where nobody could answer it), a line on stderr
    // and the program goes on without a camera.
    // offerCamera, when given, names the cameras of the INDI server for the dialog.
    WebcamInterface(GWorldWrapper* rawFrame, std::unique_ptr<CaptureSource> source, SourceMaker simulatedSky = {},
                    bool askWhenNoCamera = true, CameraOffer offerCamera = {});
    ~WebcamInterface();
    WebcamInterface(const WebcamInterface&) = delete;
    WebcamInterface& operator=(const WebcamInterface&) = delete;

    // Opens the source, sizes the raw frame buffer to it, gives the camera the settings
    // kept for it and starts the preview; false when no camera works. Kept settings the
    // camera refuses are said on stderr and, once it exists, in the raw frame window's
    // title.
    bool Init();
    // 0: no camera, a capture error, or no new frame since the last pass; 1: a movie is
    // being recorded; 2: previewing, the raw frame buffer holds a frame the camera
    // delivered since the last pass.
    int DoIdle();
    bool GetRecordingMovie() const { return recordingMovie; }
    // The camera's next frame, for the event wait (CaptureSource): a descriptor that
    // becomes readable when a frame has come in, or -1; the clock time of the next
    // frame, or 0 when unknown. Neither without a camera.
    int FrameReadyDescriptor() const { return grabber ? grabber->FrameReadyDescriptor() : -1; }
    uint64_t NextFrameMicros() const { return grabber ? grabber->NextFrameMicros() : 0; }
    // Starts a recording when none runs, otherwise stops it.
    void SaveMovie();
    void DoWebcamSettingsDialog();
    // The next movie file name (header, "-" when there is a header, the count with at
    // least three digits) into name; the count goes up by one. A long header is cut so
    // that the whole name fits a file name.
    void BuildSavePictureFileName(unsigned char* name);
    void GetSaveMovieFileHeader();
    bool SetSaveMovieLocation();
    // Movies go to that folder from now on (as if chosen with SetSaveMovieLocation).
    void SetMovieFolder(const std::string& folder);
    // The header kept from an earlier run (cut to what a name can hold).
    void SetMovieFileHeader(const std::string& header);

    // Observation.
    CaptureSource* GetSource() const { return grabber.get(); }
    const FSSpec& GetMovieFolder() const { return movieFolder; }
    int32_t GetMovieCount() const { return movieCount; }
    std::string GetMovieFileHeader() const;
    // The file of the present or last recording.
    const std::string& GetMoviePath() const { return moviePath; }
    int32_t GetMovieFrames() const { return movieWriter.FrameCount(); }
    // Frames the camera dropped during the present or last recording.
    int64_t GetMovieDroppedFrames() const { return droppedFrames; }
    // The raw frame window's title after a recording that lost frames.
    static std::string DroppedFramesTitle(int64_t dropped);

private:
    void RunNoCameraDialog(const std::vector<OfferedCamera>& offered);
    void StartRecording();
    void StopRecording();
    // Creates the movie file under the next free name; false when none could be made.
    bool CreateMovieFile();
    void ShowRecordingWindow();
    void RestoreRawWindow();
    void DrawRecordedFrame();
    // Takes every frame the camera has made since the last pass into the movie; 1, or
    // 0 on a capture error.
    int RecordFrames();
    // The SER time of a capture time of the program's clock, never before the last.
    uint64_t MovieTimeOf(uint64_t captureMicros);
    void NoteCameraGone();
    void NoteCameraBack();
    void ApplyKeptSettings();
    // The notices that wait for the raw frame window: frames cut, settings refused.
    void ShowPendingTitle();
    FrameTarget RawFrameTarget() const;

    std::unique_ptr<CaptureSource> grabber;
    SourceMaker simulatedSky;
    GWorldWrapper* rawFrame;
    bool recordingMovie = false;
    Rect savedRawWindowBounds;
    bool rawWindowWasVisible = false;
    FSSpec movieFolder;
    // Whether the observer chose movieFolder (else it is the program's folder).
    bool movieFolderChosen = false;
    Str255 movieFileHeader = {0};
    int32_t movieCount = 0;

    SerWriter movieWriter;
    std::string moviePath;
    bool cameraGoneShown = false;
    int64_t droppedFrames = 0;
    uint64_t lastMovieTime = 0;
    uint64_t lastIndexUpdate = 0;
    uint64_t recordingStart = 0;
    // The raw frame buffer kept its size for want of memory; its title not yet told.
    bool resizeFailed = false;
    // The kept settings the camera refused ("Exposure 300, Gain 9"); its title not yet
    // told when not empty.
    std::string settingsRefused;
};
