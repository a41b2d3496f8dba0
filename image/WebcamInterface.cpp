#include "image/WebcamInterface.h"

#include <cstdio>
#include <string>

#include "app/MainObject.h"
#include "app/FileNamesDialog.h"
#include "app/PrefFile.h"
#include "display/FrameWindowsGroup.h"
#include "image/KeptCameraSettings.h"
#include "platform/Dialogs.h"
#include "platform/Toolbox.h"
#include "platform/capture/CameraSettingsDialog.h"

namespace {

// The raw frame window, when the application object has made it.
WindowPtr RawFrameWindow() {
    if (gMainObject == nullptr || gMainObject->GetFrameWindowsGroup() == nullptr) return nullptr;
    return gMainObject->GetFrameWindowsGroup()->GetRawFrameWindow();
}

void SetTitle(WindowPtr window, const char* title) {
    Str255 text;
    CtoPascal(title, text);
    SetWTitle(window, text);
}

// A quit asked for while the no-camera dialog waits (a signal, the desktop) answers it
// with Quit (the toolbox ends the dialog by itself once the application object has
// installed its quit flag; this covers the time before).
bool AnswerQuitWithQuit(DialogPtr, EventRecord*, int16_t* itemHit) {
    if (!MainObject::quit) return false;
    *itemHit = WebcamInterface::kQuitItem;
    return true;
}

// The no-camera dialog's margin right of and below its buttons.
constexpr int kDialogMargin = 20;

}  // namespace

WebcamInterface::WebcamInterface(GWorldWrapper* rawFrame, std::unique_ptr<CaptureSource> source,
                                 SourceMaker simulatedSky, bool askWhenNoCamera, CameraOffer offerCamera)
    : grabber(std::move(source)), simulatedSky(std::move(simulatedSky)), rawFrame(rawFrame) {
    CtoPascal("Untitled", movieFileHeader);
    GetAppFSSpec(&movieFolder);
    if (!Init()) {
        SysBeep(1);
        if (askWhenNoCamera)
            RunNoCameraDialog(offerCamera ? offerCamera() : std::vector<OfferedCamera>{});
        else
            std::fprintf(stderr, "scopecam: no camera; running without one (--camera sim: the simulated sky)\n");
    }
}

WebcamInterface::~WebcamInterface() {
    if (recordingMovie) movieWriter.Finish();
}

bool WebcamInterface::Init() {
    if (!grabber) return false;
    std::string error;
    if (!grabber->Open(error)) {
        std::fprintf(stderr, "scopecam: camera %s: %s\n", grabber->Name().c_str(), error.c_str());
        grabber.reset();
        return false;
    }
    const Rect size = grabber->FrameBounds();
    if (rawFrame->UpdateGWorldFromRect(size) != GWorldWrapper::ResizeResult::kResized) {
        // The frame buffer keeps its old size, and the camera fills what it has.
        std::fprintf(stderr, "scopecam: camera %s: no memory for %dx%d frames; they are cut to %dx%d\n",
                     grabber->Name().c_str(), RectWidth(size), RectHeight(size), RectWidth(rawFrame->GetDim()),
                     RectHeight(rawFrame->GetDim()));
        resizeFailed = true;
    }
    ApplyKeptSettings();
    return true;
}

void WebcamInterface::ApplyKeptSettings() {
    const KeptSettingsOutcome outcome = ApplyKeptCameraSettings(*grabber);
    settingsRefused.clear();
    for (const std::string& refused : outcome.refused) {
        std::fprintf(stderr, "scopecam: camera %s refused the setting kept for it: %s\n", grabber->Name().c_str(),
                     refused.c_str());
        settingsRefused += (settingsRefused.empty() ? "" : ", ") + refused;
    }
}

void WebcamInterface::ShowPendingTitle() {
    WindowPtr window = RawFrameWindow();
    if (window == nullptr || cameraGoneShown) return;
    if (resizeFailed) {
        // One notice at a time: the cut frames matter more (stderr said the rest).
        resizeFailed = false;
        settingsRefused.clear();
        SetTitle(window, kFrameCutTitle);
    } else if (!settingsRefused.empty()) {
        const std::string title = kSettingsRefusedTitle + settingsRefused + ")";
        settingsRefused.clear();
        SetTitle(window, title.c_str());
    }
}

// Quit, go on without a camera, or (when it can be made) take the simulated sky or one
// of the INDI server's cameras.
void WebcamInterface::RunNoCameraDialog(const std::vector<OfferedCamera>& offered) {
    DialogPtr dialog = GetNewDialog(kNoCameraDialogId, nullptr, kInFront);
    if (dialog == nullptr) return;
    if (!simulatedSky) HideDialogItem(dialog, kSimulatedSkyItem);
    // The button of each camera offered, or -1.
    auto offeredAt = [&](int16_t item) {
        for (int i = 0; i < static_cast<int>(offered.size()) && i < kMostOfferedCameras; ++i)
            if (OfferedCameraItem(i) == item && !offered[i].name.empty() && offered[i].make) return i;
        return -1;
    };
    // The dialog ends below the last button shown.
    int16_t lastShown = kQuitItem;
    for (int i = 0; i < kMostOfferedCameras; ++i) {
        const int16_t item = OfferedCameraItem(i);
        if (offeredAt(item) < 0) {
            HideDialogItem(dialog, item);
            continue;
        }
        lastShown = item;
        ControlHandle button = nullptr;
        GetDialogItem(dialog, item, nullptr, &button, nullptr);
        Str255 title;
        CtoPascal(("INDI: " + offered[i].name).c_str(), title);
        SetDialogItemText(button, title);
    }
    Rect quit, last;
    GetDialogItem(dialog, kQuitItem, nullptr, nullptr, &quit);
    GetDialogItem(dialog, lastShown, nullptr, nullptr, &last);
    SizeWindow(GetDialogWindow(dialog), quit.right + kDialogMargin, last.bottom + kDialogMargin, true);
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    // The port grew anew: its background, then the items.
    EraseRect(&GetDialogWindow(dialog)->portRect);
    DrawDialog(dialog);
    SetDialogDefaultItem(dialog, kQuitItem);
    int16_t item = 0;
    do {
        ModalDialog(AnswerQuitWithQuit, &item);
    } while (item != kQuitItem && item != kGoOnItem && !(item == kSimulatedSkyItem && simulatedSky) &&
             offeredAt(item) < 0 && !QuitRequested());
    DisposeDialog(dialog);
    if (item == kQuitItem || QuitRequested()) {
        MainObject::quit = true;
    } else if (item == kSimulatedSkyItem) {
        grabber = simulatedSky();
        Init();
    } else if (const int chosen = offeredAt(item); chosen >= 0) {
        grabber = offered[chosen].make();
        Init();
    }
}

FrameTarget WebcamInterface::RawFrameTarget() const {
    const Rect dim = rawFrame->GetDim();
    return FrameTarget{reinterpret_cast<uint8_t*>(GetPixBaseAddr(rawFrame->GetSrcPixMap())),
                       rawFrame->GetSrcRowBytes(), RectWidth(dim), RectHeight(dim)};
}

// Every pass that previews counts as a fresh frame for the pipeline (the newest the
// camera has); while recording, every frame the camera made goes into the movie.
int WebcamInterface::DoIdle() {
    if (!grabber) return 0;
    // Once the raw frame window exists, its title says what the start could not do.
    if (resizeFailed || !settingsRefused.empty()) ShowPendingTitle();
    if (recordingMovie) return RecordFrames();
    rawFrame->StartUsingGWorld();
    CaptureResult result = grabber->Deliver(RawFrameTarget());
    rawFrame->FinishUsingGWorld();
    if (result == CaptureResult::kError) {
        if (grabber->Gone()) NoteCameraGone();
        return 0;
    }
    // A camera that came back (an INDI device connected again) gets its title back.
    if (result == CaptureResult::kFreshFrame && cameraGoneShown && !grabber->Gone()) NoteCameraBack();
    // In preview only a frame the camera delivered since the last pass is fresh: the
    // pipeline, the autoguider and the batch see each camera frame once.
    return result == CaptureResult::kFreshFrame ? 2 : 0;
}

// Once: the observer is told in the raw window's title, and a recording is ended with
// the frames it has.
void WebcamInterface::NoteCameraGone() {
    if (recordingMovie) StopRecording();
    if (cameraGoneShown) return;
    cameraGoneShown = true;
    std::fprintf(stderr, "scopecam: camera %s disconnected\n", grabber->Name().c_str());
    if (WindowPtr window = RawFrameWindow()) SetTitle(window, kCameraGoneTitle);
}

void WebcamInterface::NoteCameraBack() {
    cameraGoneShown = false;
    std::fprintf(stderr, "scopecam: camera %s is back\n", grabber->Name().c_str());
    if (WindowPtr window = RawFrameWindow()) SetTitle(window, kRawFrameTitle);
}

// Each frame is written as the camera source hands it over, before the next one
// overwrites the raw frame buffer; a write the disk refuses ends the recording with
// the frames it has.
int WebcamInterface::RecordFrames() {
    bool writeFailed = false;
    rawFrame->StartUsingGWorld();
    const FrameTarget target = RawFrameTarget();
    const CaptureBatch batch = grabber->DeliverEach(target, [&](uint64_t captureMicros) {
        // A frame the camera held from before the start belongs to the preview.
        if (captureMicros < recordingStart) return true;
        // A deep camera's movie keeps its own samples.
        const DeepFrame* deep = movieWriter.BitsPerSample() > 8 ? grabber->DeepSamples() : nullptr;
        SerResult written = deep ? movieWriter.WriteSamples(*deep, MovieTimeOf(captureMicros))
                                 : movieWriter.WriteFrame(target, MovieTimeOf(captureMicros));
        if (written.Ok()) return true;
        std::fprintf(stderr, "scopecam: %s: %s\n", moviePath.c_str(), written.Describe().c_str());
        writeFailed = true;
        return false;
    });
    rawFrame->FinishUsingGWorld();
    droppedFrames += batch.dropped;
    if (writeFailed) {
        SysBeep(1);
        StopRecording();
        return 1;
    }
    if (batch.result == CaptureResult::kError) {
        if (grabber->Gone()) NoteCameraGone();
        return 0;
    }
    if (batch.taken > 0) DrawRecordedFrame();
    const uint64_t now = MicrosecondsNow();
    if (now - lastIndexUpdate >= kIndexUpdateMicros) {
        lastIndexUpdate = now;
        SerResult updated = movieWriter.UpdateIndex();
        if (!updated.Ok()) {
            std::fprintf(stderr, "scopecam: %s: %s\n", moviePath.c_str(), updated.Describe().c_str());
            SysBeep(1);
            StopRecording();
        }
    }
    return 1;
}

// The offset from the program's clock to UTC is taken at the moment of each frame, so
// a calendar clock set while recording is followed; the file's times still never go
// back.
uint64_t WebcamInterface::MovieTimeOf(uint64_t captureMicros) {
    const int64_t utcNow = UtcMicrosecondsNow();
    const int64_t offset = utcNow - static_cast<int64_t>(MicrosecondsNow());
    uint64_t time = SerTimeFromUnixMicros(static_cast<int64_t>(captureMicros) + offset);
    if (time <= lastMovieTime) time = lastMovieTime + 1;
    lastMovieTime = time;
    return time;
}

// The recorded video at full size in the raw frame window, as night vision shows it.
void WebcamInterface::DrawRecordedFrame() {
    WindowPtr window = RawFrameWindow();
    if (window == nullptr || !IsWindowVisible(window)) return;
    gMainObject->GetFrameWindowsGroup()->CopyFrameToWindow(*rawFrame, window);
}

// A recording stopped by the observer keeps the frames the camera made up to the
// moment of stopping.
void WebcamInterface::SaveMovie() {
    if (!recordingMovie) {
        StartRecording();
        return;
    }
    RecordFrames();
    if (recordingMovie) StopRecording();
}

// A start that fails beeps and goes back to the preview, so the picture goes on.
void WebcamInterface::StartRecording() {
    if (!grabber || !CreateMovieFile()) {
        SysBeep(1);
        return;
    }
    // The click that chose the command must not stop the recording at once.
    FlushEvents(static_cast<uint16_t>((1u << mouseDown) | (1u << mouseUp)), 0);
    ShowRecordingWindow();
    droppedFrames = 0;
    lastMovieTime = 0;
    recordingStart = MicrosecondsNow();
    lastIndexUpdate = recordingStart;
    recordingMovie = true;
}

bool WebcamInterface::CreateMovieFile() {
    const Rect dim = rawFrame->GetDim();
    // The telescope and observer the file-names dialog keeps; the camera as its model.
    SerDescription description;
    description.instrument = grabber->Facts().model;
    PrefFile prefs;
    prefs.ReadTelescope(description.telescope);
    prefs.ReadObserver(description.observer);
    for (int tries = 0; tries < kMostNameTries; ++tries) {
        Str255 name = {0};
        BuildSavePictureFileName(name);
        FSSpec spec = movieFolder;
        SetFSSpecName(&spec, name);
        std::string path = spec.folder + "/" + PascalToString(spec.name) + kMovieFileExtension;
        SerResult created =
            movieWriter.Create(path, RectWidth(dim), RectHeight(dim), grabber->Samples(), description,
                               SerTimeFromUnixMicros(UtcMicrosecondsNow()), grabber->SampleBits());
        if (created.Ok()) {
            moviePath = path;
            return true;
        }
        if (created.error != SerError::kExists) {
            std::fprintf(stderr, "scopecam: %s: %s\n", path.c_str(), created.Describe().c_str());
            return false;
        }
        // A file of that name is there: the next number.
    }
    return false;
}

void WebcamInterface::ShowRecordingWindow() {
    WindowPtr window = RawFrameWindow();
    if (window == nullptr) return;
    GetWindowBounds(window, kWindowContentRgn, &savedRawWindowBounds);
    rawWindowWasVisible = IsWindowVisible(window);
    Rect full = rawFrame->GetDim();
    OffsetRect(&full, 10, 45);
    SetWindowBounds(window, kWindowContentRgn, &full);
    SelectWindow(window);
    ShowWindow(window);
    SetTitle(window, kRecordingTitle);
}

// An error while closing the file beeps; the recording ends all the same, since the
// file is closed either way.
void WebcamInterface::StopRecording() {
    SerResult finished = movieWriter.Finish();
    if (!finished.Ok()) {
        std::fprintf(stderr, "scopecam: %s: %s\n", moviePath.c_str(), finished.Describe().c_str());
        SysBeep(1);
    }
    if (droppedFrames > 0)
        std::fprintf(stderr, "scopecam: %s: %lld %s dropped by the camera\n", moviePath.c_str(),
                     static_cast<long long>(droppedFrames), droppedFrames == 1 ? "frame" : "frames");
    RestoreRawWindow();
    recordingMovie = false;
}

std::string WebcamInterface::DroppedFramesTitle(int64_t dropped) {
    return "Raw Frame (last movie: " + std::to_string(dropped) + (dropped == 1 ? " frame" : " frames") +
           " dropped by the camera)";
}

void WebcamInterface::RestoreRawWindow() {
    WindowPtr window = RawFrameWindow();
    if (window == nullptr) return;
    if (!rawWindowWasVisible) HideWindow(window);
    SetWindowBounds(window, kWindowContentRgn, &savedRawWindowBounds);
    if (cameraGoneShown)
        SetTitle(window, kCameraGoneTitle);
    else if (droppedFrames > 0)
        SetTitle(window, DroppedFramesTitle(droppedFrames).c_str());
    else {
        SetTitle(window, kRawFrameTitle);
        // The level-adjusted window may still hold a kept long exposure.
        gMainObject->GetFrameWindowsGroup()->ShowKeptExposureInTitle();
    }
}

void WebcamInterface::BuildSavePictureFileName(unsigned char* name) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(movieCount));
    ++movieCount;
    const int numberLength = static_cast<int>(std::string(digits).size());
    Str255 header;
    PascalCopy(movieFileHeader, header);
    if (header[0] > 0) {
        // The number always stays whole: a header too long for a file name is cut.
        CutPascal(header, kMaxFileNameLength - 1 - numberLength);
        Str255 dash;
        CtoPascal("-", dash);
        PascalAppend(header, dash);
    }
    Str255 number;
    CtoPascal(digits, number);
    PascalAppend(header, number);
    PascalCopy(header, name);
}

std::string WebcamInterface::GetMovieFileHeader() const { return PascalToString(movieFileHeader); }

void WebcamInterface::GetSaveMovieFileHeader() {
    const FileNamesAnswer answer = RunFileNamesDialog(movieFileHeader);
    if (!answer.confirmed) return;
    if (answer.restartNumbering) movieCount = 0;
    PrefFile().WriteMovieHeader(PascalToString(movieFileHeader));
}

bool WebcamInterface::SetSaveMovieLocation() {
    if (!ChooseFolder(movieFolder, movieFolderChosen)) return false;
    PrefFile().WriteMovieFolder(movieFolder.folder);
    return true;
}

void WebcamInterface::SetMovieFolder(const std::string& folder) {
    movieFolder.folder = folder;
    movieFolderChosen = true;
}

void WebcamInterface::SetMovieFileHeader(const std::string& header) { CtoPascal(header.c_str(), movieFileHeader); }

// The capture rests while the dialog runs (it is modal: no idle pass comes); the
// settings apply as they are changed.
void WebcamInterface::DoWebcamSettingsDialog() {
    if (!grabber) {
        SysBeep(1);
        return;
    }
    KeepCameraSettings(*grabber, RunCameraSettingsDialog(*grabber));
}
