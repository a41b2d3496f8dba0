// The application object: builds every object and frame buffer in a fixed order, runs
// the event loop, and on every idle cycle gives the camera time and processes fresh
// frames.
#pragma once

#include <atomic>
#include <memory>

#include "app/DataWindow.h"
#include "app/ProgramOptions.h"
#include "app/WindowPlaces.h"
#include "app/StopWatch.h"
#include "control/AutoGuider.h"
#include "display/GuideGraphWindow.h"
#include "control/IndiDevices.h"
#include "control/IndiMount.h"
#include "control/IndiServerLink.h"
#include "control/SerialInterface.h"
#include "display/FrameWindowsGroup.h"
#include "display/HistogramsDialog.h"
#include "image/GWorldWrapper.h"
#include "image/WebcamInterface.h"
#include "platform/Toolbox.h"
#include "platform/services/IndiClient.h"
#include "processing/RawFrameProcessor.h"

class IndiCamera;

class MainObject {
public:
    explicit MainObject(const ProgramOptions& options = ProgramOptions{});
    ~MainObject();
    MainObject(const MainObject&) = delete;
    MainObject& operator=(const MainObject&) = delete;

    // The longest sleep of the loop's wait when the event pause is 0: the stopwatch and
    // the data window stay live without a camera.
    static constexpr uint32_t kLongestIdleSleepTicks = 6;

    // Misc menu: the INDI Server... item.
    static constexpr short kIndiServerItem = 23;

    void Run();
    // One wait of the loop for its next event (null when none came): it sleeps until
    // the next event, the camera's next frame, the next queued guiding message or
    // LongestSleepTicks, whichever comes first. True when an event was taken.
    bool WaitForNextEvent(EventRecord* event);
    // The event pause as the longest sleep: 1..12 ticks as set, 0 up to
    // kLongestIdleSleepTicks.
    uint32_t LongestSleepTicks() const;
    void DoEvent(EventRecord event);
    void HandleMouseDown(EventRecord& event);
    void HandleKeyDown(char c, EventRecord event);
    void HandleKeyUp(char c, EventRecord event);
    // The choices kept from earlier runs, after the menu bar's first state.
    void RestoreRememberedSettings();
    // What the command line sets from the start, as if chosen in the menus (for this
    // run: the preferences keep what the menus chose): the movie and picture folders,
    // which enable their save items, and the picture format.
    void ApplyStartOptions();
    // The formats pictures are saved in from now on, checked in the File menu.
    void SetPictureFormat(PictureFormat format);
    void HandleMenuChoice(long choice);
    void MenuBarInit();
    void HandleAppleChoice(short item);
    void HandleFileChoice(short item);
    void HandleEditChoice(short item);
    void HandleDebayerizeChoice(short item);
    void HandleMiscChoice(short item);
    void HandleViewChoice(short item);
    // The check mark of the guiding method chosen.
    void CheckGuidingMethod();
    void DoAboutBox();
    void DoDialogEvent(EventRecord& event);
    void DoUpdate(EventRecord& event);
    void DoIdle();
    // For a frame the camera delivered: the frame rate and event pause are drawn and
    // the frame counted, then the stopwatch steps below.
    void ProcessFPSandStopWatch();
    // The stopwatch and alarm with their actions on the exposure and amplifier lines
    // and on a batch. Runs on the clock (every idle pass and every wait of the
    // toolbox), not on frames, so an exposure ends at its alarm whatever the camera
    // does.
    void ProcessStopWatchAndAlarm();
    // The recording time, whole seconds since movieStartTick.
    void UpdateMovieDuration();

    int GetFPS() const { return fps; }
    int GetEventPause() const { return eventPause; }
    void SetEventPause(int ticks) { eventPause = ticks; }
    GWorldWrapper* GetRawFrame() const { return rawFrame; }
    GWorldWrapper* GetLongExposureFrame() const { return longExposureFrame; }
    DataWindow* GetDataWindow() const { return dataWindow; }
    GuideGraphWindow* GetGuideGraphWindow() const { return guideGraphWindow.get(); }
    StopWatch* GetStopWatch() const { return stopWatch; }
    SerialInterface* GetSerialInterface() const { return serialInterface; }
    AutoGuider* GetAutoGuider() const { return autoGuider; }
    FrameWindowsGroup* GetFrameWindowsGroup() const { return frameWindowsGroup; }
    WebcamInterface* GetWebcamInterface() const { return webcamInterface; }
    RawFrameProcessor* GetRawFrameProcessor() const { return rawFrameProcessor; }
    HistogramsDialog* GetHistogramsDialog() const { return histogramsDialog; }
    // The INDI server connection and its mount (null without --indi).
    IndiClient* GetIndiClient() const { return indiClient.get(); }
    IndiMount* GetIndiMount() const { return indiMount.get(); }
    // The connection's state and the devices the server offers (null before any
    // connection was asked for).
    IndiServerLink* GetIndiServerLink() const { return indiLink.get(); }
    IndiDevices* GetIndiDevices() const { return indiDevices.get(); }
    // Connects to the INDI server at host:port, making the client and its mount if
    // none was made yet; the server is kept as the observer's choice.
    void ConnectIndi(const std::string& host, int port);
    // Closes the connection: the INDI mount stops and loses the mount function.
    void DisconnectIndi();
    // Idle passes run so far (every idle cycle counts, with or without a frame).
    long GetIdlePasses() const { return idlePasses; }

    // Set by the quit command, the quit signals and the no-camera dialog; the loop
    // ends after the present pass. Atomic so that a signal handler may set it.
    static inline std::atomic<bool> quit{false};

private:
    // The program's windows, for their places on the screen.
    ProgramWindows GetProgramWindows() const;
    void PlaceWindows();
    void RestoreInterfaceScale();
    void ChangeInterfaceScale(int percent);
    void CheckInterfaceScaleItem();
    // False (said on stderr and in the data window) when a kept folder cannot be used.
    bool KeptFolderUsable(const char* what, const std::string& folder);
    // Night vision on or off in the frame windows, with the View menu's check mark.
    void SetNightVision(bool on);
    // False (said on stderr and in the data window) when a folder the command line
    // gives cannot be used.
    bool GivenFolderUsable(const char* what, const std::string& folder);
    void ToolBoxInit();
    bool AutoGuideRectDefined() const;
    bool IdleCycleFollowsTheWait() const;
    // Whether a long exposure is being timed or its line is on.
    bool ExposureRunning() const;
    // Timed guiding acts while the long-exposure rectangle is set.
    bool TimedGuidingActive() const;
    // The autoguider's pulses and the queued stops that have come due.
    void ServeGuiding();
    // Measures the guide star on the fresh raw frame and hands the result to the
    // autoguider.
    void MeasureGuideStar();
    void MeasurePreciseGuideStar(Rect square);
    // The recording --record asks for: started at the first pass, stopped once its
    // seconds of the clock have passed, when the program quits; a recording that does
    // not start, or that ends otherwise, quits the program too.
    void RunTimedRecording();
    // Resets the stopwatch; an exposure it was timing ends with it.
    void ResetStopWatchEndingExposure();
    void HandleArrowKeyDown(char c, const EventRecord& event);
    // Stops the manual moves whose arrow key is still down, as their release would.
    void StopHeldManualMoves();
    // With --indi: makes the server connection and starts connecting (before the
    // camera, which may be one of the server's).
    void OpenIndiClient();
    // With --indi: the server's mount ready to take the mount function
    // (given to the --mount indi: device at once), the loop woken by the server's news.
    void StartIndi();
    // The INDI mount gives up the mount function, then goes with its connection, whose
    // end sends the stops still queued.
    void EndIndi();
    // Takes what the INDI server reported; the port of whatever loop waits is kept.
    // A lost connection is tried again here when its time comes.
    void HandleIndiEvents();
    // Hands one event of the server to each part of the program that follows it.
    void DispatchIndiEvent(const IndiEvent& event, IndiCamera* camera);
    // The mount, the devices and the link (and the client, when --indi made none),
    // made once in a run.
    void MakeIndi();
    // Misc > INDI Server...
    void DoIndiServerDialog();
    // A camera of the INDI server for the no-camera dialog, or none.
    std::vector<WebcamInterface::OfferedCamera> OfferIndiCameras();
    // The De-Bayer pattern follows the colour filter layout the camera tells.
    void FollowCameraBayerLayout(SampleLayout layout);

    SerialInterface* serialInterface = nullptr;
    WebcamInterface* webcamInterface = nullptr;
    AutoGuider* autoGuider = nullptr;
    RawFrameProcessor* rawFrameProcessor = nullptr;
    DataWindow* dataWindow = nullptr;
    std::unique_ptr<GuideGraphWindow> guideGraphWindow;
    FrameWindowsGroup* frameWindowsGroup = nullptr;
    HistogramsDialog* histogramsDialog = nullptr;
    StopWatch* stopWatch = nullptr;
    GWorldWrapper* rawFrame = nullptr;
    GWorldWrapper* longExposureFrame = nullptr;
    GWorldWrapper* levelAdjustedFrame = nullptr;
    GWorldWrapper* redChannelFrame = nullptr;
    GWorldWrapper* greenChannelFrame = nullptr;
    GWorldWrapper* blueChannelFrame = nullptr;
    int eventPause = 0;
    int frameCount = 0;
    int fps = 0;
    int lastFpsTick = 0;
    int movieStartTick = 0;
    int pow2MenuItemBase = 9;

    ProgramOptions options;
    long idlePasses = 0;
    bool timedRecordingStarted = false;
    uint64_t timedRecordingStart = 0;
    // The directions (by CompassDirection) whose arrow key started a manual move and
    // has not been released.
    bool manualMoveHeld[4] = {false, false, false, false};
    // At every wait of the toolbox (menus, dialogs and drags included): the guiding
    // stops that have come due go out and the alarm ends its exposure, so that nothing
    // the observer holds open lengthens a pulse or an exposure.
    std::unique_ptr<ScopedBackgroundTask> deviceDeadlines;
    // While an event is being handled, a menu held open, a dialog or a drag holds the
    // loop: the idle cycle runs at every wait of the toolbox meanwhile, so that frames
    // are shown, recorded and guided on as in the loop.
    std::unique_ptr<ScopedBackgroundTask> observingInModalLoops;
    bool dispatching = false;
    bool inIdle = false;
    // What ends the loop's sleep besides events: the next queued guiding message (for
    // every wait of the toolbox), and the camera's next frame (for the loop's own wait
    // and the waits of the modal loops that keep observing; other waits leave frames
    // alone and would otherwise never sleep).
    std::unique_ptr<ScopedWakeUpSource> guidingWakeUp;
    std::unique_ptr<ScopedWakeUpSource> frameWakeUp;
    // The INDI client's news ends every wait's sleep: they are taken at every wait.
    std::unique_ptr<ScopedWakeUpSource> indiWakeUp;
    // Made only for --indi; the mount refers to the client, so it goes first.
    std::unique_ptr<IndiClient> indiClient;
    std::unique_ptr<IndiMount> indiMount;
    std::unique_ptr<IndiDevices> indiDevices;
    std::unique_ptr<IndiServerLink> indiLink;
    bool waitingForNextPass = false;
    // The camera's layout the De-Bayer pattern last followed.
    SampleLayout followedCameraLayout = SampleLayout::kColour;
};

extern MainObject* gMainObject;
