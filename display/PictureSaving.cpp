// Picture saving: the present frame recorded as a picture and written as a picture
// file under a generated name, with the outcome shown in the raw frame window.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/DataWindow.h"
#include "app/FileNamesDialog.h"
#include "app/PictureFiles.h"
#include "app/PrefFile.h"
#include "display/FitsPicture.h"
#include "display/FrameWindowsGroup.h"
#include "image/GWorldWrapper.h"
#include "platform/Dialogs.h"
#include "platform/NightPalette.h"
#include "platform/TextUtils.h"
#include "platform/Toolbox.h"
#include "platform/Events.h"
#include "processing/RawFrameProcessor.h"

namespace {

// The text across the raw frame window: the largest size from 35 down in steps of 5
// that fits the window less 20 pixels, but never below 5.
constexpr int kLargestTextSize = 35;
constexpr int kTextSizeStep = 5;
constexpr int kSmallestTextSize = 5;
constexpr int kTextMargin = 20;
// Room between the lines of the "NOT saved" notice, and between the name and what
// the picture holds, which is drawn at most this large.
constexpr int kLineGap = 6;
constexpr int kLargestDetailSize = 12;

constexpr RGBColor kWhite{65535, 65535, 65535};
constexpr RGBColor kFullRed{65535, 0, 0};

// A failed save beeps three times, far enough apart to be heard as three.
constexpr int kFailedSaveBeeps = 3;
constexpr uint32_t kTicksBetweenBeeps = 15;

void AppendText(StringPtr s, const char* text) {
    Str255 piece;
    CtoPascal(text, piece);
    PascalAppend(s, piece);
}

void AppendNumber(StringPtr s, long n) {
    Str255 digits;
    NumToString(n, digits);
    PascalAppend(s, digits);
}

// Whole seconds of an exposure, truncated towards zero, kept within 32 bits.
long WholeSeconds(double seconds) {
    return seconds >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<long>(seconds);
}

void WaitTicks(uint32_t ticks) {
    const uint32_t start = TickCount();
    while (TickCount() - start < ticks) {
    }
}

void BeepForFailedSave() {
    for (int i = 0; i < kFailedSaveBeeps; ++i) {
        if (i > 0) WaitTicks(kTicksBetweenBeeps);
        SysBeep(1);
    }
}

// Sets the largest text size, from largest down, at which text fits maxWidth; the
// current port's size is left at it.
int FitTextSize(ConstStr255Param text, int largest, int maxWidth) {
    int size = largest;
    TextSize(size);
    while (StringWidth(text) > maxWidth && size - kTextSizeStep >= kSmallestTextSize) {
        size -= kTextSizeStep;
        TextSize(size);
    }
    return size;
}

// One line of bold text centred on h at baseline v in colour, with a black copy one
// pixel right and down. Leaves the foreground black and the background white.
void DrawShadowedLine(ConstStr255Param text, int centreH, int v, const RGBColor& colour) {
    const int width = StringWidth(text);
    RGBForeColor(&colour);
    MoveTo(centreH - width / 2, v);
    DrawString(text);
    ForeColor(blackColor);
    BackColor(whiteColor);
    MoveTo(centreH - width / 2 + 1, v + 1);
    DrawString(text);
}

}  // namespace

void FrameWindowsGroup::InitPictureSaving() {
    CtoPascal("Untitled", savePictureFileHeader);
    GetAppFSSpec(&savePictureLocation);
}

void FrameWindowsGroup::BuildSavePictureFileName(unsigned char* name, double seconds) {
    // The number and the seconds first: the header gives way to them.
    Str255 tail = {0};
    if (savePictureCount < 100) AppendText(tail, "0");
    if (savePictureCount < 10) AppendText(tail, "0");
    AppendNumber(tail, savePictureCount);
    savePictureCount += 1;
    if (seconds > 0.0) {
        AppendText(tail, "-");
        AppendNumber(tail, WholeSeconds(seconds));
        AppendText(tail, "secs");
    }
    name[0] = 0;
    if (savePictureFileHeader[0] > 0) {
        PascalCopy(savePictureFileHeader, name);
        MendFileName(name);
        CutPascal(name, kMaxFileNameLength - 1 - tail[0]);
        AppendText(name, "-");
    }
    PascalAppend(name, tail);
}

PictFileResult FrameWindowsGroup::SavePresentPicture(double seconds, int numberInBatch) {
    PictureForFiles picture;
    if (WritesPict(savePictureFormat)) picture.picture = RecordPresentPicture();
    FitsImage image;
    if (WritesFits(savePictureFormat)) {
        const PictureCamera camera = pictureCamera();
        const DeepFrame* deep = SavesKeptExposure() ? nullptr : camera.deepFrame;
        image = deep ? FitsImageOfDeepFrame(*deep) : FitsImageOfFrame(SavedFrame(), camera.samples);
        picture.image = &image;
        picture.header = FitsHeaderOfSave(seconds, numberInBatch);
    }
    // Every name tried uses up its number; the one written last is the one shown.
    Str255 name = {0};
    const PictureFilesResult files =
        SavePictureToNextFreeName(picture, savePictureFormat, savePictureLocation, [&](StringPtr next) {
            BuildSavePictureFileName(next, seconds);
            PascalCopy(next, name);
        });
    if (picture.picture != nullptr) KillPicture(picture.picture);
    const PictFileResult& result = files.outcome;
    if (result.Saved()) {
        SysBeep(1);
    } else {
        BeepForFailedSave();
    }
    // The raw frame window last: its port stays the current one, as the save found it.
    ReportSaveOutcome(name, result);
    ShowSaveInRawFrameWindow(name, result);
    // One turn for the platform, so that the window shows it; no event is taken.
    PresentWindowsNow();
    return result;
}

GWorldWrapper& FrameWindowsGroup::SavedFrame() const {
    return SavesKeptExposure() ? *longExposureFrame : *rawFrame;
}

// When the saved frame was taken (the kept exposure when it was kept, the present
// frame now), how long it gathered light and what took it.
FitsHeader FrameWindowsGroup::FitsHeaderOfSave(double seconds, int numberInBatch) const {
    const PictureCamera camera = pictureCamera();
    FitsHeader header;
    header.exposureSeconds = seconds > 0.0 ? seconds : camera.facts.framePeriodSeconds;
    const int64_t takenAt =
        SavesKeptExposure() ? rawFrameProcessor->GetLongExposureKeptAt() : UtcMicrosecondsNow();
    header.startUtcMicros = takenAt - static_cast<int64_t>(header.exposureSeconds * 1e6);
    header.instrument = camera.facts.model;
    PrefFile prefs;
    prefs.ReadTelescope(header.telescope);
    prefs.ReadObserver(header.observer);
    header.object = PascalToString(savePictureFileHeader);
    header.creator = "scopecam " SCOPECAM_VERSION;
    header.pixelWidthMicrons = camera.facts.pixelWidthMicrons;
    header.pixelHeightMicrons = camera.facts.pixelHeightMicrons;
    header.gain = camera.facts.gain;
    header.bayerPattern = BayerPatternName(camera.samples);
    header.numberInBatch = numberInBatch;
    return header;
}

// The frame at the buffer's full size and nothing else: no name, overlay, levels or
// de-Bayering. The copy is recorded, not drawn, and the raw frame window's clip stays
// the frame's rectangle.
PicHandle FrameWindowsGroup::RecordPresentPicture() {
    const bool longExposure = SavesKeptExposure();
    GWorldWrapper* frame = &SavedFrame();
    const Rect r = longExposure ? levelAdjustedFrame->GetDim() : rawFrame->GetDim();
    SetPort(GetWindowPort(rawFrameWindow));
    ForeColor(blackColor);
    BackColor(whiteColor);
    PicHandle picture = OpenPicture(&r);
    ClipRect(&r);
    frame->CopyWorldBits(r);
    ClosePicture();
    return picture;
}

bool FrameWindowsGroup::SavesKeptExposure() const {
    return rawFrameProcessor->GetAutoDetectLongExposureRect().left != -1 && rawFrameProcessor->GetLongExposureKept();
}

std::string FrameWindowsGroup::SavedFrameText() const {
    if (!SavesKeptExposure()) return "present frame";
    return "exposure of " + LocalTimeOfDayText(rawFrameProcessor->GetLongExposureKeptAt());
}

// The saved frame as a negative (white foreground on black), then the name in large
// bold letters with what the picture holds below it; after a failure the words "NOT
// saved" in red above the name and the reason below it. The window keeps this until
// the next frame is drawn into it. With night vision the negative is red alone and the
// white letters are the palette's text red.
void FrameWindowsGroup::ShowSaveInRawFrameWindow(ConstStr255Param name, const PictFileResult& result) {
    SetPort(GetWindowPort(rawFrameWindow));
    const bool night = nightVision.IsOn();
    RGBForeColor(night ? &kFullRed : &kWhite);
    BackColor(blackColor);
    const RGBColor& letters = night ? night::kText : kWhite;
    if (IsWindowVisible(rawFrameWindow))
        CopyFrameToWindow(SavesKeptExposure() ? *longExposureFrame : *rawFrame, rawFrameWindow);
    Rect p;
    GetPortBounds(GetWindowPort(rawFrameWindow), &p);
    const int maxWidth = p.right - kTextMargin;
    TextFace(bold);
    if (result.Saved()) {
        FitTextSize(name, kLargestTextSize, maxWidth);
        const int nameV = p.bottom / 2 + 12;
        DrawShadowedLine(name, p.right / 2, nameV, letters);
        Str255 detail;
        CtoPascal(SavedFrameText().c_str(), detail);
        const int detailSize = FitTextSize(detail, kLargestDetailSize, maxWidth);
        DrawShadowedLine(detail, p.right / 2, nameV + kLineGap + detailSize, letters);
    } else {
        Str255 headline;
        CtoPascal("NOT saved", headline);
        Str255 why;
        CtoPascal(DescribePictFileStatus(result.status), why);
        const ConstStr255Param lines[] = {headline, name, why};
        const RGBColor colours[] = {kFullRed, letters, letters};
        int sizes[3];
        int height = 0;
        for (int i = 0; i < 3; ++i) {
            sizes[i] = FitTextSize(lines[i], kLargestTextSize, maxWidth);
            height += sizes[i] + (i > 0 ? kLineGap : 0);
        }
        // The three lines centred on the window's middle, each baseline one text size
        // below the top of its line.
        int top = p.bottom / 2 - height / 2;
        for (int i = 0; i < 3; ++i) {
            TextSize(sizes[i]);
            DrawShadowedLine(lines[i], p.right / 2, top + sizes[i], colours[i]);
            top += sizes[i] + kLineGap;
        }
    }
    TextSize(12);
    TextFace(normal);
}

// A failure must outlast the next frame, which covers the raw frame window's notice
// within a few milliseconds: the title and the data window keep it until a picture is
// saved again. In a batch the count tells how many exposures were lost.
void FrameWindowsGroup::ReportSaveOutcome(ConstStr255Param name, const PictFileResult& result) {
    if (result.Saved()) {
        if (picturesLost > 0) {
            picturesLost = 0;
            SetWTitle(rawFrameWindow, titleBeforeLoss);
            // An exposure kept meanwhile is named now.
            ShowKeptExposureInTitle();
        }
        dataWindow->DrawSaveReport("Saved " + PascalToString(name) + ": " + SavedFrameText());
        return;
    }
    if (picturesLost == 0) GetWTitle(rawFrameWindow, titleBeforeLoss);
    picturesLost += 1;
    const std::string reason = DescribePictFileStatus(result.status);
    std::string notice = "NOT saved: " + reason;
    if (picturesLost > 1) notice += " (" + std::to_string(picturesLost) + " pictures lost)";
    std::fprintf(stderr, "scopecam: picture %s NOT saved in %s: %s\n", PascalToString(name).c_str(),
                 savePictureLocation.folder.c_str(), reason.c_str());
    Str255 title;
    CtoPascal(notice.c_str(), title);
    SetWTitle(rawFrameWindow, title);
    dataWindow->DrawSaveFailure(notice);
}

void FrameWindowsGroup::GetSavePictureFileHeader() {
    const FileNamesAnswer answer = RunFileNamesDialog(savePictureFileHeader);
    if (!answer.confirmed) return;
    if (answer.restartNumbering) savePictureCount = 0;
    PrefFile().WritePictureHeader(PascalToString(savePictureFileHeader));
}

bool FrameWindowsGroup::SetSavePictureLocation() {
    if (!ChooseFolder(savePictureLocation, savePictureLocationChosen)) return false;
    PrefFile().WritePictureFolder(savePictureLocation.folder);
    return true;
}
