// The image windows and the regions the observer marks on the level-adjusted frame.
//
// Four windows: the raw frame (a quarter of the frame's size at start), the
// level-adjusted frame with its overlays (full size), the channels window (the three
// quarter-size channel images one above the other) and the focus-aid window. The raw
// and level-adjusted windows show the whole buffer stretched over the window and
// always keep the frame's aspect ratio, so one factor converts both axes between
// window and buffer coordinates.
//
// The regions: the histogram bounds rectangle (right column and bottom row included),
// the autoguide rectangle (excluded), both in buffer coordinates; the target mark, in
// window coordinates of the level-adjusted window. A rectangle whose left is -1, and a
// target whose h is -1, is not defined. The long-exposure rectangle is held by the
// frame processor; its centre is kept in the preferences.
//
// Members by file: FrameWindowsGroup.cpp (construction, drawing, resizing),
// RegionSelection.cpp (the mouse gestures that define the regions), FocusAidWindow.cpp
// (the focus-aid plot and its cutoff sliders), PictureSaving.cpp (pictures of the
// present frame written as picture files).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "app/FileProcs.h"
#include "app/PictureFiles.h"
#include "display/NightVision.h"
#include "platform/Toolbox.h"
#include "platform/capture/CaptureSource.h"

class AutoGuider;
class DataWindow;
class GWorldWrapper;
class HistogramsDialog;
class IntegerTriangleSlider;
class RawFrameProcessor;
class SerialInterface;

class FrameWindowsGroup {
public:
    // Window templates of the four windows.
    static constexpr int16_t kRawFrameWindowId = 128;
    static constexpr int16_t kLevelAdjustedFrameWindowId = 129;
    static constexpr int16_t kChannelsWindowId = 130;
    static constexpr int16_t kFocusAidWindowId = 132;
    // Menu items that region selection enables and disables: the View menu's "clear
    // target" and the Misc menu's "clear long-exposure rectangle".
    static constexpr int16_t kMiscMenuId = 132;
    static constexpr int16_t kViewMenuId = 133;
    static constexpr int16_t kClearLongExposureRectItem = 4;
    static constexpr int16_t kClearTargetItem = 15;
    // The gestures without a modifier: a menu item arms one, the next plain press in
    // the level-adjusted window makes it (window managers keep Alt and Super drags).
    enum class ArmedGesture { kNone, kFocusSquare, kGuideStar, kLongExposureRect, kTarget };
    static constexpr int16_t kFocusSquareItem = 18;       // Misc menu
    static constexpr int16_t kGuideStarItem = 19;         // Misc menu
    static constexpr int16_t kLongExposureRectItem = 20;  // Misc menu
    static constexpr int16_t kSetTargetMarkItem = 31;     // View menu
    // The View menu's night vision toggle.
    static constexpr int16_t kNightVisionItem = 33;
    // Side of a channel's slot in the channels window.
    static constexpr int kChannelSlotWidth = 160;
    static constexpr int kChannelSlotHeight = 120;
    // The autoguide square's half side, in buffer pixels.
    static constexpr int kAutoGuideHalfSize = 50;
    // Steps and limits of the target mark's red.
    static constexpr int32_t kTargetBrightnessStep = 4096;
    static constexpr int32_t kMaxTargetBrightness = 65535;

    // Creates the four windows, sizes, paints and shows the raw, level-adjusted and
    // channels windows. The focus-aid window keeps its template's size and visibility.
    FrameWindowsGroup(GWorldWrapper* rawFrame, GWorldWrapper* longExposureFrame, GWorldWrapper* levelAdjustedFrame,
                      GWorldWrapper* redChannelFrame, GWorldWrapper* greenChannelFrame,
                      GWorldWrapper* blueChannelFrame, RawFrameProcessor* rawFrameProcessor, AutoGuider* autoGuider,
                      SerialInterface* serialInterface, HistogramsDialog* histogramsDialog, DataWindow* dataWindow);
    ~FrameWindowsGroup();
    FrameWindowsGroup(const FrameWindowsGroup&) = delete;
    FrameWindowsGroup& operator=(const FrameWindowsGroup&) = delete;

    WindowPtr GetRawFrameWindow() const { return rawFrameWindow; }
    WindowPtr GetLevelAdjustedFrameWindow() const { return levelAdjustedFrameWindow; }
    WindowPtr GetChannelsWindow() const { return channelsWindow; }
    WindowPtr GetFocusAidWindow() const { return focusAidWindow; }
    Rect GetHistogramBoundsRect() const { return histogramBoundsRect; }
    Rect GetAutoGuideBoundsRect() const { return autoGuideBoundsRect; }
    int GetPow2Dim() const { return pow2Dim; }
    Point GetTarget() const { return target; }
    int32_t GetTargetBrightness() const { return targetBrightness; }

    // --- Drawing and resizing (FrameWindowsGroup.cpp) -----------------------------------

    // Night vision (off at start): the frame windows show their pixels in red alone and
    // the focus aid draws its frame and cutoff lines in the night palette's reds.
    // Switching it redraws what the windows show.
    void SetNightVision(bool on);
    bool GetNightVision() const { return nightVision.IsOn(); }
    // Copies the whole of a buffer onto a window's whole port, scaled, as night vision
    // shows it; the port's colours apply as CopyBits applies them.
    void CopyFrameToWindow(GWorldWrapper& frame, WindowPtr window);

    // Each draws only while its window is visible.
    void DrawRawFrameWindow();
    // While detection is on and a long exposure is kept, the level-adjusted window
    // shows that exposure, not the live frames: the raw frame window's title says so,
    // with the time it was kept ("Raw Frame (Level Adjusted: exposure of 21:04:13)");
    // otherwise the title is the plain one. A title another notice has put there (a
    // failed save, the camera, a recording) is left alone.
    void ShowKeptExposureInTitle();
    // The frame, then the histogram rectangle, the autoguide rectangle with the goal
    // cross, the long-exposure rectangle and the target mark.
    void DrawLevelAdjustedFrameWindow();
    void DrawChannelsWindow();
    // Frames a buffer-coordinate rectangle in the raw or level-adjusted window with a
    // 50 % grey pen, one pixel inside on the left and top.
    void DrawHashedRect(WindowPtr window, Rect r);
    // The grow box of a frame window: the observer chooses the width, the height
    // follows the frame's aspect ratio. False for a window that is not a frame window.
    bool GrowOneWindow(WindowPtr window, Point where);
    // The zoom box of a frame window: full frame size. False for a window that is not
    // a frame window.
    bool ZoomOneWindow(WindowPtr window);

    // --- Region selection (RegionSelection.cpp) -----------------------------------------

    // A press in a window's content, global point and modifier states. True when the
    // window is the level-adjusted or the focus-aid window.
    bool HandleMouseDownInContent(WindowPtr window, Point where, bool shift, bool control, bool option,
                                  bool command);
    // Rubber-band selection while the button is held: a free rectangle, or a square
    // of pow2Dim pixels centred on the mouse and kept inside the frame.
    void ClickDragDefineRect(GWorldWrapper* frame, WindowPtr window, bool pow2, Rect& rect);
    void DefineTarget(bool clear);
    // Refused with a beep while no port carries the mount's commands; a refused
    // definition also says so in the data window's port message.
    void DefineAutoGuideRect(bool clear);
    // where: the press in global coordinates; ignored when clearing except that it is
    // what the preferences then hold.
    // False when the click was refused (too near the frame's edge).
    bool DefineAutoDetectLongExposureRect(bool clear, Point where);
    void RetrieveAutoDetectLongExposureRect();
    void IncreaseTargetBrightness();
    void DecreaseTargetBrightness();
    void SetPow2Dim(int n) { pow2Dim = n; }
    // Arms a gesture for the next plain press in the level-adjusted window, checked in
    // its menu; arming the armed one again disarms it.
    void ArmGesture(ArmedGesture gesture);
    ArmedGesture GetArmedGesture() const { return armedGesture; }

    // --- The focus-aid window (FocusAidWindow.cpp) --------------------------------------

    // The spectrum of the frame just measured with its cutoff lines and sliders, and the
    // next point of the chart; two red message lines instead while the histogram
    // rectangle is not a square the focus aid measures. Nothing while hidden.
    void DrawFocusAidWindow();
    // The chart's grid, axis, scale labels and legend.
    void DrawFocusAidWindowAxes();
    // Paints the window black, with the chart's axes when the histogram rectangle is a
    // square the focus aid measures. Nothing while hidden.
    void EraseFocusAidWindow();
    // The program's step that takes the next frame and puts it through the pipeline.
    // It runs while the observer drags a cutoff slider, so that the chart goes on
    // frame by frame and measures with the cutoff being dragged.
    void SetFrameStepDuringCutoffDrag(std::function<void()> step) { frameStepDuringCutoffDrag = std::move(step); }
    // Whether a cutoff drag is stepping the frames itself.
    bool GetCutoffDragStepsFrames() const { return cutoffDragStepsFrames; }

    // --- Picture saving (PictureSaving.cpp) ---------------------------------------------

    // Saves the present frame (the raw frame, or the long exposure kept last while a
    // long-exposure rectangle is defined) as a picture file in the picture folder, under
    // the next picture name; a name already taken goes on to the next number. The raw
    // frame window then shows the saved frame as a negative with the name across it
    // and, below the name, what it holds ("exposure of 21:04:13" or "present frame");
    // one beep sounds, and the data window's save line says the same until the next
    // save. When the file could not be written the window shows "NOT saved" and why,
    // and three beeps sound. A failure also stays shown until the next picture is
    // saved: the raw frame window's title and the data window say "NOT saved: REASON"
    // (with the number of pictures lost since the last one saved), and one line goes
    // to stderr.
    //
    // The picture is written in the chosen formats (SetSavePictureFormat) under one
    // name: NAME.pict, the recorded picture, and NAME.fits, the frame's samples with a
    // header saying when the exposure began, how long it was, what took it and, in a
    // batch, the picture's number in it (numberInBatch, 0 outside a batch).
    PictFileResult SavePresentPicture(double seconds, int numberInBatch = 0);
    // Fills name (256 bytes) with the next picture name and advances the count: the
    // header and "-" when there is a header, the count with at least three digits, and
    // "-" seconds "secs" for seconds > 0. The header is mended for a file name and cut
    // so that the whole name fits kMaxFileNameLength.
    void BuildSavePictureFileName(unsigned char* name, double seconds);
    // Dialog 130: the header of picture names, and whether the numbering starts again.
    void GetSavePictureFileHeader();
    // Lets the observer choose the picture folder; true when one was chosen.
    bool SetSavePictureLocation();
    const FSSpec& GetSavePictureLocation() const { return savePictureLocation; }
    std::string GetSavePictureFileHeaderText() const { return PascalToString(savePictureFileHeader); }
    // The folder and header kept from an earlier run.
    void SetSavePictureFolder(const std::string& folder) {
        savePictureLocation.folder = folder;
        savePictureLocationChosen = true;
    }
    void SetSavePictureFileHeader(const std::string& header) { CtoPascal(header.c_str(), savePictureFileHeader); }
    int32_t GetSavePictureCount() const { return savePictureCount; }
    PictureFormat GetSavePictureFormat() const { return savePictureFormat; }
    void SetSavePictureFormat(PictureFormat format) { savePictureFormat = format; }
    // The camera of the pictures, asked at each save: how its frames carry their
    // samples and what it says of itself. Without one, colour frames of no camera.
    struct PictureCamera {
        SampleLayout samples = SampleLayout::kColour;
        CameraFacts facts;
        // The present frame at the camera's own depth, when it is deeper than 8 bits:
        // the present frame's picture keeps these values.
        const DeepFrame* deepFrame = nullptr;
    };
    void SetPictureCamera(std::function<PictureCamera()> camera) { pictureCamera = std::move(camera); }

private:
    // A press in the focus-aid window: a drag of a cutoff slider's thumb sets that
    // cutoff, the low one never above the high one. Ignored before the first plot has
    // made the sliders.
    void HandleMouseDownInFocusAidWindow();
    // The cutoffs and the sliders' values when a press in the focus-aid window began.
    struct CutoffsAtPress {
        float low;
        float high;
        int lowValue;
        int highValue;
    };
    // One frame during a cutoff drag, measured with the cutoff the dragged thumb shows.
    void StepFrameDuringCutoffDrag(const CutoffsAtPress& atPress);
    void DeleteCutoffSliders();
    // Picture saving: the initial header and folder; the recording of the present
    // frame; what the raw frame window shows after a save.
    void InitPictureSaving();
    // The frame a picture saved now holds: the kept long exposure while detection is
    // on and one is kept, else the raw frame.
    bool SavesKeptExposure() const;
    GWorldWrapper& SavedFrame() const;
    FitsHeader FitsHeaderOfSave(double seconds, int numberInBatch) const;
    // "exposure of HH:MM:SS" (the local time the kept exposure was taken), or
    // "present frame".
    std::string SavedFrameText() const;
    PicHandle RecordPresentPicture();
    void ShowSaveInRawFrameWindow(ConstStr255Param name, const PictFileResult& result);
    void ReportSaveOutcome(ConstStr255Param name, const PictFileResult& result);
    // The buffer a frame window shows: the raw frame for the raw window, the
    // level-adjusted frame for the level-adjusted window, else null.
    GWorldWrapper* FrameShownIn(WindowPtr window) const;
    static void SizeAndPaintBlack(WindowPtr window, int width, int height);
    void DrawGoalCross();
    void DrawTargetMark();
    // The channel's name in the top-left corner of its strip of the channels window.
    void DrawChannelLabel(const Rect& slot, int channel);
    // Whether a buffer point can be the centre of a long-exposure rectangle that lies
    // wholly inside the raw frame.
    bool InsideLongExposureBand(int h, int v) const;
    Rect LongExposureRectAround(int h, int v) const;
    static void EnableItem(int16_t menuId, int16_t item);
    static void DisableItem(int16_t menuId, int16_t item);

    WindowPtr rawFrameWindow = nullptr;
    WindowPtr levelAdjustedFrameWindow = nullptr;
    WindowPtr channelsWindow = nullptr;
    WindowPtr focusAidWindow = nullptr;
    GWorldWrapper* rawFrame;
    GWorldWrapper* longExposureFrame;
    GWorldWrapper* levelAdjustedFrame;
    GWorldWrapper* redChannelFrame;
    GWorldWrapper* greenChannelFrame;
    GWorldWrapper* blueChannelFrame;
    HistogramsDialog* histogramsDialog;
    SerialInterface* serialInterface;
    DataWindow* dataWindow;
    Rect histogramBoundsRect;
    Rect autoGuideBoundsRect{-1, -1, -1, -1};
    Point target{-1, -1};
    int32_t targetBrightness = 32768;
    int32_t longExposureHalfSize = 5;
    // The focus cutoff sliders of the focus-aid window, made by its drawing.
    IntegerTriangleSlider* lowCutoffSlider = nullptr;
    IntegerTriangleSlider* highCutoffSlider = nullptr;
    RawFrameProcessor* rawFrameProcessor;
    AutoGuider* autoGuider;
    // Side of the square the focus-aid plot was last drawn for; -1 none.
    int32_t focusAidDim = -1;
    int32_t pow2Dim = 128;
    ArmedGesture armedGesture = ArmedGesture::kNone;
    // The red copies of the frames while night vision is on.
    NightVisionFrames nightVision;
    std::function<void()> frameStepDuringCutoffDrag;
    bool cutoffDragStepsFrames = false;
    // Horizontal position of the next point of the focus-aid history.
    int32_t focusAidPlotX = 240;
    // Where pictures go, how their names begin and the number of the next one.
    FSSpec savePictureLocation;
    // Whether the observer chose savePictureLocation (else it is the program's folder).
    bool savePictureLocationChosen = false;
    Str255 savePictureFileHeader = {0};
    int32_t savePictureCount = 0;
    PictureFormat savePictureFormat = kDefaultPictureFormat;
    std::function<PictureCamera()> pictureCamera = [] { return PictureCamera{}; };
    // Pictures not saved since the last one saved, and the raw frame window's title
    // from before the first of them (put back by the next save).
    int32_t picturesLost = 0;
    Str255 titleBeforeLoss = {0};
    // The raw frame window's title from its template, and the title naming the kept
    // exposure last put in its place ("" for none).
    std::string plainRawFrameTitle;
    std::string keptExposureTitle;
};
