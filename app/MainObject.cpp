#include "app/MainObject.h"

#include "app/PortAssignment.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <set>

#include "app/CaptureChoice.h"
#include "app/PrefFile.h"
#include "app/Templates.h"
#include "platform/capture/IndiCamera.h"
#include "platform/Menus.h"
#include "processing/ImageProcs.h"
#include "processing/StarCentroid.h"

MainObject* gMainObject = nullptr;

namespace {

extern "C" void QuitSignalHandler(int) { MainObject::quit = true; }

Rect QuarterOf(const Rect& r) { return MakeRect(0, 0, r.right / 4, r.bottom / 4); }

// The amplifier comes back this long before the alarm; a stopwatch still running this
// long after it ends its exposure.
constexpr double kAmplifierLeadSeconds = 0.2;
constexpr double kAlarmGraceSeconds = 2.0;

// How long the no-camera dialog waits for the INDI server to show a camera, and then
// for the rest of its cameras (a server shows its devices one after the other).
constexpr std::chrono::milliseconds kIndiCameraOfferWait{3000};
constexpr std::chrono::milliseconds kMoreIndiCamerasWait{700};

}  // namespace

MainObject::MainObject(const ProgramOptions& opts) : options(opts) {
    // A quit asked for while a modal dialog or menu waits ends it as cancelled.
    SetQuitRequestFlag(&quit);
    ToolBoxInit();
    rawFrame = new GWorldWrapper(32, MakeRect(0, 0, 640, 480), -1);
    // An INDI camera opens through the server connection.
    OpenIndiClient();
    // The no-camera dialog may offer the simulated sky in place of a camera.
    // Without a screen nobody can answer the no-camera dialog: the run goes on without.
    webcamInterface = new WebcamInterface(rawFrame, MakeCaptureSource(options, indiClient.get()),
                                          [this] { return MakeSimulatedSkySource(options); }, !options.headless,
                                          [this] { return OfferIndiCameras(); });
    dataWindow = new DataWindow();
    serialInterface = new SerialInterface(dataWindow);
    autoGuider = new AutoGuider(serialInterface);
    guideGraphWindow = std::make_unique<GuideGraphWindow>();
    Rect r = rawFrame->GetDim();
    longExposureFrame = new GWorldWrapper(32, r, -1);
    levelAdjustedFrame = new GWorldWrapper(32, r, -1);
    Rect q = QuarterOf(r);
    redChannelFrame = new GWorldWrapper(32, q, -1);
    greenChannelFrame = new GWorldWrapper(32, q, -1);
    blueChannelFrame = new GWorldWrapper(32, q, -1);
    rawFrameProcessor = new RawFrameProcessor(rawFrame, longExposureFrame, levelAdjustedFrame, redChannelFrame,
                                              greenChannelFrame, blueChannelFrame, serialInterface);
    histogramsDialog = new HistogramsDialog(rawFrameProcessor);
    frameWindowsGroup = new FrameWindowsGroup(rawFrame, longExposureFrame, levelAdjustedFrame, redChannelFrame,
                                              greenChannelFrame, blueChannelFrame, rawFrameProcessor, autoGuider,
                                              serialInterface, histogramsDialog, dataWindow);
    stopWatch = new StopWatch();
    // No frame is processed before the processor knows the windows.
    rawFrameProcessor->SetFrameWindowsGroup(frameWindowsGroup);
    // Frames, guiding and the stopwatch go on while a focus cutoff is dragged.
    frameWindowsGroup->SetFrameStepDuringCutoffDrag([this] { DoIdle(); });
    StartIndi();
    deviceDeadlines = std::make_unique<ScopedBackgroundTask>([this] {
        HandleIndiEvents();
        serialInterface->ProcessFutureMessages(false);
        // Where an idle cycle follows the wait it runs the stopwatch: only the other
        // waits need it here. It draws into the data window; whatever loop is waiting
        // keeps its own port.
        if (IdleCycleFollowsTheWait()) return;
        GrafPtr port;
        GetPort(&port);
        ProcessStopWatchAndAlarm();
        SetPort(port);
    });
    observingInModalLoops = std::make_unique<ScopedBackgroundTask>([this] {
        if (!dispatching || inIdle || frameWindowsGroup->GetCutoffDragStepsFrames()) return;
        GrafPtr port;
        GetPort(&port);
        DoIdle();
        SetPort(port);
    });
    guidingWakeUp = std::make_unique<ScopedWakeUpSource>([this] {
        WakeUp next;
        const auto& queued = serialInterface->GetFutureMessages();
        // The queue goes out in order: its first message is the next to be due.
        if (!queued.empty()) next.atMicros = TickDueMicros(static_cast<uint32_t>(queued.front().GetDueTick()));
        // An INDI pulse ends at the mount by itself; its axis is free again at its end.
        if (uint32_t pulseEnd = 0; indiMount && indiMount->NextPulseEnd(pulseEnd))
            next.atMicros = std::min(next.atMicros, TickDueMicros(pulseEnd));
        return next;
    });
    frameWakeUp = std::make_unique<ScopedWakeUpSource>([this] {
        WakeUp next;
        if (!IdleCycleFollowsTheWait()) return next;
        next.fd = webcamInterface->FrameReadyDescriptor();
        if (const uint64_t at = webcamInterface->NextFrameMicros(); at != 0) next.atMicros = at;
        return next;
    });
    // Pictures name their camera and keep its raw samples as it delivers them.
    frameWindowsGroup->SetPictureCamera([this] {
        FrameWindowsGroup::PictureCamera camera;
        if (CaptureSource* source = webcamInterface->GetSource()) {
            camera.samples = source->Samples();
            camera.facts = source->Facts();
            camera.deepFrame = source->DeepSamples();
        }
        return camera;
    });
    MenuBarInit();
    RestoreInterfaceScale();
    PlaceWindows();
    RestoreRememberedSettings();
    ApplyStartOptions();
    AssignRememberedPorts(*serialInterface, dataWindow);
    // A key released while a dialog or menu holds the loop (an arrow that moved the
    // mount) is handled at once.
    SetModalKeyUpHandler([this](const EventRecord& event) {
        HandleKeyUp(static_cast<char>(event.message & charCodeMask), event);
    });
}

MainObject::~MainObject() {
    if (frameWindowsGroup != nullptr && dataWindow != nullptr && histogramsDialog != nullptr)
        KeepWindowPlaces(GetProgramWindows());
    SetModalKeyUpHandler(nullptr);
    SetQuitRequestFlag(nullptr);
    observingInModalLoops.reset();
    deviceDeadlines.reset();
    guidingWakeUp.reset();
    frameWakeUp.reset();
    // A quit while an arrow key is held or a pulse runs must not leave the mount
    // moving, nor an exposure line on.
    if (serialInterface != nullptr) {
        StopHeldManualMoves();
        serialInterface->StopAllMotion();
        if (serialInterface->GetExposureOn() && rawFrameProcessor != nullptr) rawFrameProcessor->EndLongExposure();
    }
    // Nor an INDI camera exposing or streaming: it is closed while its server
    // connection is still there (the connection sends what is queued before it closes).
    if (auto* camera = dynamic_cast<IndiCamera*>(webcamInterface ? webcamInterface->GetSource() : nullptr))
        camera->Close();
    EndIndi();
    delete rawFrame;
    delete longExposureFrame;
    delete levelAdjustedFrame;
    delete redChannelFrame;
    delete greenChannelFrame;
    delete blueChannelFrame;
    delete webcamInterface;
    // Sends every queued guiding message, then restores and closes the ports.
    delete serialInterface;
    guideGraphWindow.reset();
    delete autoGuider;
    delete dataWindow;
    delete frameWindowsGroup;
    delete histogramsDialog;
    delete stopWatch;
    delete rawFrameProcessor;
}

// The client alone, early: an INDI camera opens through it before the windows exist.
void MainObject::OpenIndiClient() {
    if (options.indiHost.empty()) return;
    indiClient = std::make_unique<IndiClient>();
    indiClient->Connect(options.indiHost, options.indiPort);
}

// The server of --indi was asked for when the client was made; the link follows that
// connection from here and tries again when it is lost.
void MainObject::StartIndi() {
    if (!indiClient) return;
    MakeIndi();
    indiLink->Follow(options.indiHost, options.indiPort);
    if (!options.indiMountDevice.empty()) indiMount->Assign(options.indiMountDevice);
}

void MainObject::MakeIndi() {
    if (indiMount) return;
    if (!indiClient) indiClient = std::make_unique<IndiClient>();
    indiMount = std::make_unique<IndiMount>(indiClient.get(), dataWindow);
    indiDevices = std::make_unique<IndiDevices>();
    indiLink = std::make_unique<IndiServerLink>(indiClient.get(), dataWindow);
    serialInterface->SetIndiMount(indiMount.get());
    serialInterface->SetIndiDevices(indiDevices.get());
    indiWakeUp = std::make_unique<ScopedWakeUpSource>([this] {
        WakeUp next;
        next.fd = indiClient->WakeDescriptor();
        return next;
    });
}

void MainObject::ConnectIndi(const std::string& host, int port) {
    MakeIndi();
    indiLink->Connect(host, port);
    PrefFile().WriteIndiServer(indiLink->ServerText());
}

void MainObject::DisconnectIndi() {
    if (!indiClient) return;
    indiMount->ServerClosed(indiLink->ServerText());
    indiDevices->Clear();
    indiLink->Disconnect();
}

void MainObject::EndIndi() {
    indiWakeUp.reset();
    if (serialInterface != nullptr) {
        serialInterface->SetIndiMount(nullptr);
        serialInterface->SetIndiDevices(nullptr);
    }
    indiLink.reset();
    indiDevices.reset();
    indiMount.reset();
    indiClient.reset();
}

// Every camera the server shows, in name order, waited for a moment: the server was
// connected to just before.
std::vector<WebcamInterface::OfferedCamera> MainObject::OfferIndiCameras() {
    std::vector<WebcamInterface::OfferedCamera> offered;
    if (!indiClient || !indiClient->WaitForEvent(IsIndiCameraDriver, kIndiCameraOfferWait)) return offered;
    std::set<std::string> cameras;
    indiClient->WaitForEvent(
        [&](const IndiEvent& e) {
            if (IsIndiCameraDriver(e)) cameras.insert(e.device);
            return false;
        },
        kMoreIndiCamerasWait);
    for (const std::string& device : cameras)
        offered.push_back({device, [this, device] { return std::make_unique<IndiCamera>(indiClient.get(), device); }});
    return offered;
}

void MainObject::HandleIndiEvents() {
    if (!indiClient) return;
    GrafPtr port;
    GetPort(&port);
    IndiCamera* camera = dynamic_cast<IndiCamera*>(webcamInterface ? webcamInterface->GetSource() : nullptr);
    for (const IndiEvent& event : indiClient->TakeEvents()) DispatchIndiEvent(event, camera);
    indiLink->RetryIfDue(TickCount());
    if (camera) FollowCameraBayerLayout(camera->Samples());
    SetPort(port);
}

// The link first (a failed new attempt is not news to anyone else), then the device
// list, then the devices the program drives.
void MainObject::DispatchIndiEvent(const IndiEvent& event, IndiCamera* camera) {
    if (!indiLink->HandleEvent(event)) return;
    indiDevices->HandleEvent(event);
    indiMount->HandleEvent(event);
    if (camera) camera->HandleEvent(event);
}

// Platform start-up: the arrow cursor, the templates, and the quit signals (the
// desktop's request to quit), which only set the flag so that the loop ends after
// the present pass and every destructor runs.
void MainObject::ToolBoxInit() {
    InitCursor();
    RegisterAllTemplates();
    struct sigaction action {};
    action.sa_handler = QuitSignalHandler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void MainObject::Run() {
    EventRecord event;
    while (!quit) {
        SetEventMask(everyEvent);
        WaitForNextEvent(&event);
        DoEvent(event);
    }
}

bool MainObject::WaitForNextEvent(EventRecord* event) {
    waitingForNextPass = true;
    const bool taken = WaitNextEvent(everyEvent, event, LongestSleepTicks(), nullptr);
    waitingForNextPass = false;
    return taken;
}

// With a pause of 0 the loop still sleeps, but only until the next work: it never
// spins while nothing happens.
uint32_t MainObject::LongestSleepTicks() const {
    return eventPause > 0 ? static_cast<uint32_t>(eventPause) : kLongestIdleSleepTicks;
}

void MainObject::DoEvent(EventRecord event) {
    // Modal loops that this event opens keep the idle cycle going.
    const bool outer = !dispatching;
    dispatching = true;
    struct EndOfDispatch {
        bool& flag;
        bool outer;
        ~EndOfDispatch() {
            if (outer) flag = false;
        }
    } endOfDispatch{dispatching, outer};
    // A dialog's event goes to it first and is then dispatched all the same.
    if (IsDialogEvent(event)) DoDialogEvent(event);
    switch (event.what) {
        case nullEvent:
            DoIdle();
            break;
        case mouseDown:
            HandleMouseDown(event);
            DoIdle();
            break;
        case keyDown:
        case autoKey:
            if (event.modifiers & cmdKey)
                HandleMenuChoice(MenuKey(static_cast<int16_t>(event.message & charCodeMask)));
            else
                HandleKeyDown(static_cast<char>(event.message & charCodeMask), event);
            DoIdle();
            break;
        case keyUp:
            HandleKeyUp(static_cast<char>(event.message & charCodeMask), event);
            DoIdle();
            break;
        case updateEvt:
            DoUpdate(event);
            DoIdle();
            break;
        default:
            break;
    }
}

void MainObject::HandleMouseDown(EventRecord& event) {
    // A click stops a recording and is then handled all the same.
    if (webcamInterface->GetRecordingMovie()) webcamInterface->SaveMovie();
    WindowPtr window = nullptr;
    switch (FindWindow(event.where, &window)) {
        case inMenuBar:
            HandleMenuChoice(MenuSelect(event.where));
            break;
        case inContent:
            SelectWindow(window);
            frameWindowsGroup->HandleMouseDownInContent(window, event.where, (event.modifiers & shiftKey) != 0,
                                                        (event.modifiers & controlKey) != 0,
                                                        (event.modifiers & optionKey) != 0,
                                                        (event.modifiers & cmdKey) != 0);
            break;
        case inDrag: {
            Rect limit = GetMainScreenBounds();
            DragWindow(window, event.where, &limit);
            break;
        }
        case inGrow:
            SelectWindow(window);
            frameWindowsGroup->GrowOneWindow(window, event.where);
            break;
        case inGoAway:
            HideWindow(window);
            break;
        case inZoomIn:
        case inZoomOut:
            SelectWindow(window);
            frameWindowsGroup->ZoomOneWindow(window);
            break;
        default:
            break;
    }
}


// The histograms dialog is the only modeless dialog.
void MainObject::DoDialogEvent(EventRecord& event) {
    DialogPtr dialog = nullptr;
    int16_t item = 0;
    DialogSelect(event, &dialog, &item);
    if (dialog != nullptr && dialog == histogramsDialog->GetHistogramsDialog())
        histogramsDialog->HandleDialogEvent(event, item);
}

void MainObject::DoUpdate(EventRecord& event) {
    WindowPtr window = WindowFromReference(event.message);
    if (window == nullptr) return;
    SetPort(GetWindowPort(window));
    BeginUpdate(window);
    Rect r;
    GetPortBounds(GetWindowPort(window), &r);
    ClipRect(&r);
    // The focus-aid window gets nothing drawn here.
    if (window == frameWindowsGroup->GetRawFrameWindow())
        frameWindowsGroup->DrawRawFrameWindow();
    else if (window == frameWindowsGroup->GetLevelAdjustedFrameWindow())
        frameWindowsGroup->DrawLevelAdjustedFrameWindow();
    else if (window == frameWindowsGroup->GetChannelsWindow())
        frameWindowsGroup->DrawChannelsWindow();
    else if (window == dataWindow->GetDataWindow())
        dataWindow->DrawDataWindow();
    else if (window == guideGraphWindow->GetWindow())
        guideGraphWindow->Draw(autoGuider->GetGuideHistory(), autoGuider->GetPixelScale());
    EndUpdate(window);
}

void MainObject::DoIdle() {
    // A wait inside the cycle (a picture saved) does not start another cycle.
    if (inIdle) return;
    inIdle = true;
    struct EndOfIdle {
        bool& flag;
        ~EndOfIdle() { flag = false; }
    } endOfIdle{inIdle};
    ++idlePasses;
    if (options.frames >= 0 && idlePasses >= options.frames) quit = true;
    RunTimedRecording();
    dataWindow->DrawMovieDuration(serialInterface->GetVideoPhase());
    ServeGuiding();
    int r = webcamInterface->DoIdle();
    if (r == 1) UpdateMovieDuration();
    if (r == 2) {
        ProcessFPSandStopWatch();
        rawFrameProcessor->ProcessNewRawFrame(stopWatch, dataWindow, histogramsDialog);
        if (AutoGuideRectDefined()) MeasureGuideStar();
        guideGraphWindow->DrawIfDue(autoGuider->GetGuideHistory(), autoGuider->GetPixelScale());
    } else {
        ProcessStopWatchAndAlarm();
    }
}

void MainObject::RunTimedRecording() {
    if (options.recordSeconds <= 0.0 || quit) return;
    if (!timedRecordingStarted) {
        timedRecordingStarted = true;
        webcamInterface->SaveMovie();
        movieStartTick = static_cast<int>(TickCount());
        timedRecordingStart = MicrosecondsNow();
        if (!webcamInterface->GetRecordingMovie()) quit = true;
        return;
    }
    if (!webcamInterface->GetRecordingMovie()) {
        quit = true;
        return;
    }
    if (static_cast<double>(MicrosecondsNow() - timedRecordingStart) >= options.recordSeconds * 1e6) {
        webcamInterface->SaveMovie();
        quit = true;
    }
}

// The loop's own wait, and the waits of the modal loops an event opened (where the
// idle cycle runs at every wait), are followed by an idle cycle; a wait inside the
// idle cycle is not.
bool MainObject::IdleCycleFollowsTheWait() const { return waitingForNextPass || (dispatching && !inIdle); }

bool MainObject::AutoGuideRectDefined() const { return frameWindowsGroup->GetAutoGuideBoundsRect().left != -1; }

bool MainObject::ExposureRunning() const {
    return serialInterface->GetExposureOn() || stopWatch->GetStopWatchRunning();
}

bool MainObject::TimedGuidingActive() const {
    return !autoGuider->GetNormalMode() && rawFrameProcessor->GetAutoDetectLongExposureRect().left != -1;
}

// Star guiding pauses while a long exposure is on: the camera then delivers dark
// frames by design. Timed guiding goes on: that is what it is for.
void MainObject::ServeGuiding() {
    if (TimedGuidingActive())
        autoGuider->ProcessAutoGuide(dataWindow);
    else if (AutoGuideRectDefined() && !serialInterface->GetExposureOn())
        autoGuider->ProcessAutoGuide(dataWindow);
    serialInterface->ProcessFutureMessages(false);
}

// Guiding measures the star on the raw frame, as captured. A square that holds no
// star (a dark frame, a cloud, the star gone) gives no correction.
void MainObject::MeasureGuideStar() {
    const Rect square = frameWindowsGroup->GetAutoGuideBoundsRect();
    if (serialInterface->GetExposureOn() || !GuideSquareHoldsStar(*rawFrame, square)) {
        autoGuider->LoseStar(dataWindow);
        return;
    }
    if (autoGuider->GetPreciseGuiding()) {
        MeasurePreciseGuideStar(square);
        return;
    }
    Point centroid;
    CalculateValueCentroid(*rawFrame, square, centroid);
    autoGuider->UpdateFromNewFrame(centroid, dataWindow);
}

// Precise guiding measures the star itself, its background taken away; a square in
// which no pixel stands clearly above the background has lost the star.
void MainObject::MeasurePreciseGuideStar(Rect square) {
    const StarCentroid star = MeasureStarCentroid(*rawFrame, square);
    if (!star.found) {
        autoGuider->LoseStar(dataWindow);
        return;
    }
    autoGuider->UpdateFromStar(star, dataWindow);
}

void MainObject::ResetStopWatchEndingExposure() {
    if (serialInterface->GetExposureOn()) rawFrameProcessor->EndLongExposure();
    stopWatch->ResetStopWatch();
}

// The tick difference is taken unsigned: the counter may wrap.
void MainObject::UpdateMovieDuration() {
    dataWindow->DrawMovieDuration(static_cast<int>((TickCount() - static_cast<uint32_t>(movieStartTick)) / 60));
}

void MainObject::ProcessFPSandStopWatch() {
    dataWindow->DrawFPS(fps);
    dataWindow->DrawEventPause(eventPause);
    ProcessStopWatchAndAlarm();
    frameCount += 1;
    int now = static_cast<int>(TickCount());
    // Unsigned difference: the tick counter may wrap.
    if (static_cast<uint32_t>(now) - static_cast<uint32_t>(lastFpsTick) >= 60) {
        lastFpsTick = now;
        fps = frameCount;
        frameCount = 0;
    }
}

void MainObject::ProcessStopWatchAndAlarm() {
    // The alarm ends a long exposure; the stopwatch then stops at that time. The
    // amplifier is back first, also when no pass came in the last moments before.
    const bool fired = dataWindow->DrawStopWatchAndAlarm(stopWatch);
    if (fired && serialInterface->GetExposureOn()) {
        serialInterface->TurnAmpOn(false);
        serialInterface->TurnExposureOff(false);
        stopWatch->StopStopWatch();
    }
    bool firedAgain = false;
    // The amplifier comes back shortly before the alarm, so that it has settled when
    // the exposure ends.
    double s = stopWatch->UpdateAndGetStopWatchSeconds(firedAgain);
    double t = stopWatch->GetAlarmTrigger();
    if (stopWatch->GetStopWatchRunning() && s >= t - kAmplifierLeadSeconds && serialInterface->GetAmpOff())
        serialInterface->TurnAmpOn(false);
    // Still running well after the alarm: no exposure line ended the exposure (or no
    // alarm is set). The next exposure of a batch begins, or the stopwatch is reset.
    if (stopWatch->GetStopWatchRunning()) {
        s = stopWatch->UpdateAndGetStopWatchSeconds(firedAgain);
        t = stopWatch->GetAlarmTrigger();
        if (s > t + kAlarmGraceSeconds) {
            SysBeep(1);
            if (rawFrameProcessor->GetBatchSize() > 0)
                rawFrameProcessor->BeginLongExposure(stopWatch, dataWindow);
            else
                ResetStopWatchEndingExposure();
        }
    }
}
