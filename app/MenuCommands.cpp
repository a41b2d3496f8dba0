// The menu bar: its installation with the marks taken from the present settings, and
// one handler per menu.
#include <cmath>

#include "app/MainObject.h"

#include <cstdio>
#include <string>

#include "app/DataWindow.h"
#include "app/PixelScaleDialog.h"
#include "app/IndiServerDialog.h"
#include "app/PrefFile.h"
#include "app/WindowPlaces.h"
#include "platform/FolderBrowser.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"

namespace {

// The menu ids, which are also the ids the menu templates register and the high half of a menu
// choice that HandleMenuChoice dispatches on.
enum MenuId : int16_t {
    kAppleMenu = 128,
    kFileMenu = 129,
    kEditMenu = 130,
    kDebayerizeMenu = 131,
    kMiscMenu = 132,
    kViewMenu = 133,
};

// The resource type of desk accessories, the four characters "DRVR".
constexpr uint32_t kDeskAccessoryType = uint32_t('D') << 24 | uint32_t('R') << 16 | uint32_t('V') << 8 | uint32_t('R');

// Items that take a value: the item of value 0 and the values after it.
constexpr int16_t kBayerPatternItemBase = 3;
// Algorithms 0 to 2 mark items 8 to 10; channels 0 to 3 mark items 19 to 22, item 19 being All
// Channels, the one MenuBarInit checks.
constexpr int16_t kDebayerAlgItemBase = 8;
constexpr int16_t kChannelItemBase = 19;
constexpr int16_t kChannelItemLast = 22;
// The interface scales, 100, 150 and 200 %, by item.
constexpr int16_t kInterfaceScaleItems[] = {35, 36, 37};
// The guiding method (one checked), its calibration and the pixel scale (Misc menu).
constexpr int16_t kClassicGuidingItem = 25;
constexpr int16_t kPreciseGuidingItem = 26;
constexpr int16_t kCalibrateGuidingItem = 27;
constexpr int16_t kPixelScaleItem = 28;
// The guide graph's window (View menu).
constexpr int16_t kGuideGraphItem = 39;
// Runs in step with kInterfaceScaleItems: the scale at index i belongs to the item at the same
// index, so item 36 stands for 150.
constexpr int kInterfaceScales[] = {100, 150, 200};
// File menu: the save items, and the picture formats in the order of their numbers.
constexpr int16_t kRecordMovieItem = 5;
// Items 9 and 10 both need a picture folder and are enabled together; picture formats 0 to 2 mark
// items 15 to 17.
constexpr int16_t kSavePictureItem = 9;
constexpr int16_t kBatchCaptureItem = 10;
constexpr int16_t kPictureFormatItemBase = 15;
constexpr int16_t kPictureFormatItemLast = 17;

// Each of these helpers does nothing when GetMenuHandle finds no menu of that id.
void CheckItem(int16_t menu, int16_t item, bool checked) {
    if (MenuHandle m = GetMenuHandle(menu)) CheckMenuItem(m, item, checked);
}

void EnableItem(int16_t menu, int16_t item) {
    if (MenuHandle m = GetMenuHandle(menu)) EnableMenuItem(m, item);
}

void DisableItem(int16_t menu, int16_t item) {
    if (MenuHandle m = GetMenuHandle(menu)) DisableMenuItem(m, item);
}

// The item that marks a power-of-two square of side dim: base + log2(dim), computed in
// floating point and truncated.
int16_t Pow2Item(int base, int dim) { return static_cast<int16_t>(base + std::log2(static_cast<double>(dim))); }

// A null window is skipped, so callers can pass a getter's result straight in.
void ShowAndSelect(WindowPtr w) {
    if (w == nullptr) return;
    ShowWindow(w);
    SelectWindow(w);
}

}  // namespace

void MainObject::MenuBarInit() {
    // Bar 128 is the bar RegisterMenuTemplates registers, holding menus 128 to 133.
    SetMenuBar(GetNewMBar(128));
    // Linux has no desk accessories and no application menu of its own: the File menu
    // keeps its Quit item.
    AppendResMenu(GetMenuHandle(kAppleMenu), kDeskAccessoryType);
    // Record Movie, Save Picture and Batch Capture start dimmed and are enabled once a folder is
    // set; Clear Long-Exposure Rectangle (Misc 4) and Clear Target (View 15) start dimmed as well.
    DisableItem(kFileMenu, 5);
    DisableItem(kFileMenu, 9);
    DisableItem(kFileMenu, 10);
    DisableItem(kMiscMenu, 4);
    DisableItem(kViewMenu, 15);
    // Each mark is read from the object it stands for: pattern p checks item 3 + p and algorithm a
    // checks item 8 + a, so pattern 2 checks item 5, Pattern BG/GR.
    CheckItem(kDebayerizeMenu, 1, rawFrameProcessor->GetDebayerize());
    CheckItem(kDebayerizeMenu, kBayerPatternItemBase + rawFrameProcessor->GetBayerPattern(), true);
    CheckItem(kDebayerizeMenu, kDebayerAlgItemBase + rawFrameProcessor->GetDebayerAlg(), true);
    CheckItem(kMiscMenu, 8, autoGuider->GetDecDisabled());
    // These items say Reverse, so they are checked when north is not up or east is not right.
    CheckItem(kMiscMenu, 9, !autoGuider->GetNorthIsUp());
    CheckItem(kMiscMenu, 10, !autoGuider->GetEastIsRight());
    CheckGuidingMethod();
    CheckItem(kMiscMenu, Pow2Item(pow2MenuItemBase, frameWindowsGroup->GetPow2Dim()), true);
    // All Channels is checked without asking the raw frame processor which channel it shows.
    CheckItem(kViewMenu, kChannelItemBase, true);
    CheckItem(kFileMenu, kPictureFormatItemBase + static_cast<int16_t>(frameWindowsGroup->GetSavePictureFormat()),
              true);
    DrawMenuBar();
}

// What the observer chose in earlier runs: the focus square's side, the file-name
// headers and the folders (the histograms' scale is the histograms dialog's own). A
// kept folder that is gone or cannot take files now is said once, on standard error
// and in the data window, and left unchosen: another folder is never taken for it.
void MainObject::RestoreRememberedSettings() {
    // Each setting is applied only when the preferences file holds it; a missing one leaves what
    // MenuBarInit marked.
    PrefFile prefs;
    int side = 0;
    if (prefs.ReadFocusSquareSide(side)) {
        // The old side's item is unchecked before the side changes, since its number is computed
        // from the side; otherwise two sizes would stay checked.
        CheckItem(kMiscMenu, Pow2Item(pow2MenuItemBase, frameWindowsGroup->GetPow2Dim()), false);
        frameWindowsGroup->SetPow2Dim(side);
        CheckItem(kMiscMenu, Pow2Item(pow2MenuItemBase, side), true);
    }
    bool nightVision = false;
    if (prefs.ReadNightVision(nightVision)) SetNightVision(nightVision);
    std::string text;
    if (prefs.ReadMovieHeader(text)) webcamInterface->SetMovieFileHeader(text);
    if (prefs.ReadPictureHeader(text)) frameWindowsGroup->SetSavePictureFileHeader(text);
    // A folder given at start wins: the kept one is read only when options.movieFolder is empty,
    // and Record Movie is enabled only once a folder is set.
    if (options.movieFolder.empty() && prefs.ReadMovieFolder(text) && KeptFolderUsable("movie", text)) {
        webcamInterface->SetMovieFolder(text);
        EnableItem(kFileMenu, 5);
    }
    // SetPictureFormat moves the check, so a kept format replaces the mark MenuBarInit set.
    PictureFormat format = kDefaultPictureFormat;
    if (prefs.ReadPictureFormat(format)) SetPictureFormat(format);
    // As for the movie folder; a usable picture folder enables both Save Picture and Batch
    // Capture.
    if (options.pictureFolder.empty() && prefs.ReadPictureFolder(text) && KeptFolderUsable("picture", text)) {
        frameWindowsGroup->SetSavePictureFolder(text);
        EnableItem(kFileMenu, 9);
        EnableItem(kFileMenu, 10);
    }
}

// The six windows whose places are kept and restored, with the level-adjusted frame's size; the
// guide graph window is not in this list.
ProgramWindows MainObject::GetProgramWindows() const {
    ProgramWindows program;
    program.windows = {frameWindowsGroup->GetRawFrameWindow(), frameWindowsGroup->GetLevelAdjustedFrameWindow(),
                       frameWindowsGroup->GetChannelsWindow(), GetDialogWindow(histogramsDialog->GetHistogramsDialog()),
                       dataWindow->GetDataWindow(), frameWindowsGroup->GetFocusAidWindow()};
    program.frame = levelAdjustedFrame->GetDim();
    return program;
}

// The places the observer left the windows in on a screen of this size, else places
// that fit it.
void MainObject::PlaceWindows() {
    // The defaults are placed first and the restore after, so a place the restore sets is the one
    // that stays.
    const ProgramWindows program = GetProgramWindows();
    PlaceWindowsByDefault(program);
    RestoreWindowPlaces(program);
}

// The scale kept from the last run, else the one the screen's density suggests.
void MainObject::RestoreInterfaceScale() {
    int percent = 0;
    // A scale read from the file is taken as it stands; a value other than 100, 150 or 200 leaves
    // no scale item checked.
    if (!PrefFile().ReadInterfaceScale(percent)) percent = GetSuggestedInterfaceScale();
    SetInterfaceScale(percent);
    CheckInterfaceScaleItem();
}

// The screen's size in the program's pixels changes with the scale: the windows'
// places on the old size are kept, and those of the new size (or fitting ones) taken.
void MainObject::ChangeInterfaceScale(int percent) {
    // KeepWindowPlaces runs before the scale changes so the places are stored under the old screen
    // size; choosing the present scale only refreshes the marks.
    if (percent != GetInterfaceScale()) {
        KeepWindowPlaces(GetProgramWindows());
        SetInterfaceScale(percent);
        PlaceWindows();
    }
    CheckInterfaceScaleItem();
}

void MainObject::CheckInterfaceScaleItem() {
    // Checks the item whose scale equals the present one and unchecks the other two; at 150 only
    // item 36 is checked.
    for (size_t i = 0; i < std::size(kInterfaceScaleItems); ++i)
        CheckItem(kViewMenu, kInterfaceScaleItems[i], kInterfaceScales[i] == GetInterfaceScale());
}

void MainObject::SetNightVision(bool on) {
    // The mark follows the value passed, not one read back from the group.
    frameWindowsGroup->SetNightVision(on);
    CheckItem(kViewMenu, FrameWindowsGroup::kNightVisionItem, on);
}

void MainObject::ApplyStartOptions() {
    // Folders given at start are tested as kept ones are, with their own notice; an unusable one
    // leaves its save items dimmed. A format given at start goes through SetPictureFormat, which
    // moves the check.
    if (!options.movieFolder.empty() && GivenFolderUsable("movie", options.movieFolder)) {
        webcamInterface->SetMovieFolder(options.movieFolder);
        EnableItem(kFileMenu, kRecordMovieItem);
    }
    if (!options.pictureFolder.empty() && GivenFolderUsable("picture", options.pictureFolder)) {
        frameWindowsGroup->SetSavePictureFolder(options.pictureFolder);
        EnableItem(kFileMenu, kSavePictureItem);
        EnableItem(kFileMenu, kBatchCaptureItem);
    }
    if (options.pictureFormat) SetPictureFormat(*options.pictureFormat);
}

// Returns true only for the verdict kChoosable; otherwise the reason FolderBrowser::Check gave is
// written to standard error with the folder in parentheses, as "scopecam: The movie folder given
// cannot be used: ...", and drawn in the data window.
bool MainObject::GivenFolderUsable(const char* what, const std::string& folder) {
    std::string message;
    if (FolderBrowser::Check(folder, &message) == FolderBrowser::Verdict::kChoosable) return true;
    const std::string notice = std::string("The ") + what + " folder given cannot be used: " + message;
    std::fprintf(stderr, "scopecam: %s (%s)\n", notice.c_str(), folder.c_str());
    dataWindow->DrawSaveFailure(notice);
    return false;
}

void MainObject::SetPictureFormat(PictureFormat format) {
    // The check moves from the present format's item to the new one's, so one of items 15 to 17 at
    // a time is checked; format 1 checks item 16, Pictures as FITS.
    CheckItem(kFileMenu, kPictureFormatItemBase + static_cast<int16_t>(frameWindowsGroup->GetSavePictureFormat()),
              false);
    frameWindowsGroup->SetSavePictureFormat(format);
    CheckItem(kFileMenu, kPictureFormatItemBase + static_cast<int16_t>(format), true);
}

// The same test as GivenFolderUsable; only the notice differs, naming the folder as the last
// run's.
bool MainObject::KeptFolderUsable(const char* what, const std::string& folder) {
    std::string message;
    if (FolderBrowser::Check(folder, &message) == FolderBrowser::Verdict::kChoosable) return true;
    const std::string notice = std::string("The ") + what + " folder of the last run cannot be used: " + message;
    std::fprintf(stderr, "scopecam: %s (%s)\n", notice.c_str(), folder.c_str());
    dataWindow->DrawSaveFailure(notice);
    return false;
}

void MainObject::HandleMenuChoice(long choice) {
    // Zero means no item was chosen, and then nothing is done, not even HiliteMenu.
    if (choice == 0) return;
    // The menu id sits in the high 16 bits and the item in the low 16: 0x00810005 gives menu 129,
    // File, and item 5, Record Movie.
    auto menu = static_cast<int16_t>(choice >> 16);
    auto item = static_cast<int16_t>(choice & 0xFFFF);
    switch (menu) {
        case kAppleMenu:
            HandleAppleChoice(item);
            break;
        case kFileMenu:
            HandleFileChoice(item);
            break;
        case kEditMenu:
            HandleEditChoice(item);
            break;
        case kDebayerizeMenu:
            HandleDebayerizeChoice(item);
            break;
        case kMiscMenu:
            HandleMiscChoice(item);
            break;
        case kViewMenu:
            HandleViewChoice(item);
            break;
        default:
            break;
    }
    // Removes the highlight from the menu title once the choice is handled, for unknown menus too.
    HiliteMenu(0);
}

void MainObject::HandleAppleChoice(short item) {
    // Only item 1, About, is handled; the desk accessory items MenuBarInit appends do nothing
    // here.
    if (item == 1) DoAboutBox();
}

void MainObject::HandleFileChoice(short item) {
    switch (item) {
        case 1:
            // Hides whichever window is in front; nothing happens without one.
            if (WindowPtr w = FrontWindow()) HideWindow(w);
            break;
        case 3:
            // Record Movie is enabled only when a location was chosen; it is not dimmed again
            // here.
            if (webcamInterface->SetSaveMovieLocation()) EnableItem(kFileMenu, 5);
            break;
        case 4:
            webcamInterface->GetSaveMovieFileHeader();
            break;
        case 5:
            // A Record Movie while one is recording is ignored; movieStartTick takes the tick
            // count as the movie starts, narrowed to int.
            if (!webcamInterface->GetRecordingMovie()) {
                webcamInterface->SaveMovie();
                movieStartTick = static_cast<int>(TickCount());
            }
            break;
        case 7:
            if (frameWindowsGroup->SetSavePictureLocation()) {
                EnableItem(kFileMenu, 9);
                EnableItem(kFileMenu, 10);
            }
            break;
        case 8:
            frameWindowsGroup->GetSavePictureFileHeader();
            break;
        case 9:
            frameWindowsGroup->SavePresentPicture(rawFrameProcessor->GetLastFrameDuration());
            break;
        case 10:
            rawFrameProcessor->DoBatchCaptureDialog(stopWatch, dataWindow);
            break;
        case 11:
            // As after clearing the long-exposure rectangle, ResetStopWatchEndingExposure follows.
            rawFrameProcessor->CancelBatch();
            ResetStopWatchEndingExposure();
            break;
        case 13:
            // Only sets the flag, which also ends the About box's loop.
            quit = true;
            break;
        case kPictureFormatItemBase:
        case kPictureFormatItemBase + 1:
        case kPictureFormatItemLast: {
            // Items 15 to 17 give formats 0 to 2 by subtracting the base; the choice is marked at
            // once and written to the preferences file for the next run.
            const auto format = static_cast<PictureFormat>(item - kPictureFormatItemBase);
            SetPictureFormat(format);
            PrefFile().WritePictureFormat(format);
            break;
        }
        default:
            break;
    }
}

// Nothing in the program edits: the menu is there for the desktop's conventions.
void MainObject::HandleEditChoice(short) {}

void MainObject::HandleDebayerizeChoice(short item) {
    // Toggles, then reads the state back for the mark.
    if (item == 1) {
        rawFrameProcessor->ToggleDebayerize();
        CheckItem(kDebayerizeMenu, 1, rawFrameProcessor->GetDebayerize());
    } else if (item >= kBayerPatternItemBase && item <= kBayerPatternItemBase + 3) {
        CheckItem(kDebayerizeMenu, kBayerPatternItemBase + rawFrameProcessor->GetBayerPattern(), false);
        rawFrameProcessor->SetBayerPattern(static_cast<BayerColor>(item - kBayerPatternItemBase));
        CheckItem(kDebayerizeMenu, item, true);
    } else if (item >= kDebayerAlgItemBase && item <= kDebayerAlgItemBase + 2) {
        CheckItem(kDebayerizeMenu, kDebayerAlgItemBase + rawFrameProcessor->GetDebayerAlg(), false);
        rawFrameProcessor->SetDebayerAlgorithm(static_cast<DebayerAlg>(item - kDebayerAlgItemBase));
        CheckItem(kDebayerizeMenu, item, true);
    }
}

// A camera that tells its colour filter layout picks the De-Bayer menu's pattern item,
// as if the observer had chosen it, each time the layout it tells changes.
void MainObject::FollowCameraBayerLayout(SampleLayout layout) {
    // The last layout told is kept, Bayer or not, so a repeated report does nothing and a pattern
    // the observer chose by hand stands until the camera's layout changes.
    if (layout == followedCameraLayout) return;
    followedCameraLayout = layout;
    if (!IsBayerLayout(layout)) return;
    // Layouts are counted from kBayerGRBG, which gives index 0 and item 3, Pattern GR/BG; going
    // through HandleDebayerizeChoice moves the marks as a menu choice would.
    const int index = static_cast<int>(layout) - static_cast<int>(SampleLayout::kBayerGRBG);
    HandleDebayerizeChoice(static_cast<short>(kBayerPatternItemBase + index));
}

void MainObject::HandleMiscChoice(short item) {
    switch (item) {
        case 1:
            serialInterface->Configure();
            break;
        case 3:
            frameWindowsGroup->RetrieveAutoDetectLongExposureRect();
            break;
        case 4:
            // Clears the long-exposure rectangle and dims its own item again.
            frameWindowsGroup->DefineAutoDetectLongExposureRect(true, Point{-1, -1});
            ResetStopWatchEndingExposure();
            DisableItem(kMiscMenu, 4);
            break;
        case 7:
            frameWindowsGroup->DefineAutoGuideRect(true);
            // Clearing the autoguide rectangle also sets the auto-guider's normal mode.
            autoGuider->SetNormalMode(true);
            break;
        case 8:
            // For items 8 to 10 the mark is read back from the auto-guider after each flip.
            autoGuider->ToggleDecGuiding();
            CheckItem(kMiscMenu, 8, autoGuider->GetDecDisabled());
            break;
        case 9:
            autoGuider->FlipAutoGuideNS();
            CheckItem(kMiscMenu, 9, !autoGuider->GetNorthIsUp());
            break;
        case 10:
            autoGuider->FlipAutoGuideEW();
            CheckItem(kMiscMenu, 10, !autoGuider->GetEastIsRight());
            break;
        case 13:
        case 14:
        case 15:
        case 16: {
            // Items 13 to 16 are the focus square sides. The old mark is found from the present
            // side through Pow2Item; the new side is 2 raised to the item's distance from
            // pow2MenuItemBase, the inverse of Pow2Item, so each next item doubles the side, and
            // it is kept in the preferences file.
            CheckItem(kMiscMenu, Pow2Item(pow2MenuItemBase, frameWindowsGroup->GetPow2Dim()), false);
            auto dim = static_cast<int>(std::pow(2.0, item - pow2MenuItemBase));
            frameWindowsGroup->SetPow2Dim(dim);
            PrefFile().WriteFocusSquareSide(dim);
            CheckItem(kMiscMenu, Pow2Item(pow2MenuItemBase, dim), true);
            break;
        }
        case 5:
            rawFrameProcessor->BeginCutoffCalibration(dataWindow);
            break;
        case kClassicGuidingItem:
        case kPreciseGuidingItem:
            // Either item sets the method; CheckGuidingMethod then checks one and unchecks the
            // other.
            autoGuider->SetPreciseGuiding(item == kPreciseGuidingItem);
            CheckGuidingMethod();
            break;
        case kCalibrateGuidingItem:
            autoGuider->RequestCalibration(dataWindow);
            break;
        case kPixelScaleItem:
            // The dialog starts from the present scale; with no value back the scale is left as it
            // was.
            if (const std::optional<double> scale = RunPixelScaleDialog(autoGuider->GetPixelScale()))
                autoGuider->SetPixelScale(*scale);
            break;
        // These items only arm a gesture; the frame windows group acts on a later click or drag.
        case FrameWindowsGroup::kFocusSquareItem:
            frameWindowsGroup->ArmGesture(FrameWindowsGroup::ArmedGesture::kFocusSquare);
            break;
        case FrameWindowsGroup::kGuideStarItem:
            frameWindowsGroup->ArmGesture(FrameWindowsGroup::ArmedGesture::kGuideStar);
            break;
        case FrameWindowsGroup::kLongExposureRectItem:
            frameWindowsGroup->ArmGesture(FrameWindowsGroup::ArmedGesture::kLongExposureRect);
            break;
        case kIndiServerItem:
            DoIndiServerDialog();
            break;
        default:
            break;
    }
}

void MainObject::CheckGuidingMethod() {
    // Both marks come from the one flag, so one of the two items is checked and the other not.
    CheckItem(kMiscMenu, kClassicGuidingItem, !autoGuider->GetPreciseGuiding());
    CheckItem(kMiscMenu, kPreciseGuidingItem, autoGuider->GetPreciseGuiding());
}

// The field shows the server connected (or tried) in this run, else the one kept
// from an earlier run, else the local default.
void MainObject::DoIndiServerDialog() {
    // An empty server text from the link counts as none, so the kept server is tried next.
    std::string server = indiLink ? indiLink->ServerText() : "";
    if (server.empty() && !PrefFile().ReadIndiServer(server)) server = "localhost:7624";
    IndiServerDialogActions actions;
    // The callbacks capture this and test indiLink each time they run, so they follow a link made
    // or dropped while the dialog is open.
    actions.stateText = [this] { return indiLink ? indiLink->StateText() : std::string("Not connected"); };
    actions.connect = [this](const std::string& host, int port) { ConnectIndi(host, port); };
    actions.disconnect = [this] { DisconnectIndi(); };
    RunIndiServerDialog(server, actions);
}

void MainObject::HandleViewChoice(short item) {
    switch (item) {
        case 1:
            webcamInterface->DoWebcamSettingsDialog();
            break;
        case 15:
            // Clears the target and dims Clear Target, as it starts in MenuBarInit.
            frameWindowsGroup->DefineTarget(true);
            DisableItem(kViewMenu, 15);
            break;
        case 16:
            frameWindowsGroup->IncreaseTargetBrightness();
            break;
        case 17:
            frameWindowsGroup->DecreaseTargetBrightness();
            break;
        case 24:
            ShowAndSelect(frameWindowsGroup->GetRawFrameWindow());
            break;
        case 25:
            ShowAndSelect(frameWindowsGroup->GetLevelAdjustedFrameWindow());
            break;
        case 26:
            ShowAndSelect(frameWindowsGroup->GetChannelsWindow());
            break;
        case 27:
            ShowAndSelect(GetDialogWindow(histogramsDialog->GetHistogramsDialog()));
            break;
        case 28:
            ShowAndSelect(dataWindow->GetDataWindow());
            break;
        case 29:
            ShowAndSelect(frameWindowsGroup->GetFocusAidWindow());
            // The focus aid window is erased each time it is brought forward.
            frameWindowsGroup->EraseFocusAidWindow();
            break;
        case kGuideGraphItem:
            ShowAndSelect(guideGraphWindow->GetWindow());
            // The graph is redrawn from the guide history at the present pixel scale whenever it
            // is shown.
            guideGraphWindow->Draw(autoGuider->GetGuideHistory(), autoGuider->GetPixelScale());
            break;
        case FrameWindowsGroup::kSetTargetMarkItem:
            frameWindowsGroup->ArmGesture(FrameWindowsGroup::ArmedGesture::kTarget);
            break;
        case FrameWindowsGroup::kNightVisionItem:
            // Toggles from the group's present state and writes the state read back afterwards.
            SetNightVision(!frameWindowsGroup->GetNightVision());
            PrefFile().WriteNightVision(frameWindowsGroup->GetNightVision());
            break;
        default:
            // Items not handled above fall here: items 35 to 37 change and keep the interface
            // scale, and items 19 to 22 pick channels 0 to 3.
            for (size_t i = 0; i < std::size(kInterfaceScaleItems); ++i) {
                if (item != kInterfaceScaleItems[i]) continue;
                ChangeInterfaceScale(kInterfaceScales[i]);
                PrefFile().WriteInterfaceScale(kInterfaceScales[i]);
            }
            if (item >= kChannelItemBase && item <= kChannelItemLast) {
                // All four channel marks are cleared before the chosen one is checked, so item 21
                // leaves channel 2 the only one checked.
                for (int16_t i = kChannelItemBase; i <= kChannelItemLast; ++i) CheckItem(kViewMenu, i, false);
                rawFrameProcessor->SetChannel(item - kChannelItemBase);
                CheckItem(kViewMenu, item, true);
            }
            break;
    }
}

void MainObject::DoAboutBox() {
    // Dialog 128 runs modally until item 1, its default button, is hit or quit is set, and is
    // disposed either way; if it cannot be made nothing is shown.
    DialogPtr dialog = GetNewDialog(128, nullptr, kInFront);
    if (dialog == nullptr) return;
    ShowWindow(GetDialogWindow(dialog));
    SetPort(GetDialogPort(dialog));
    SetDialogDefaultItem(dialog, 1);
    int16_t item = 0;
    do {
        ModalDialog(nullptr, &item);
    } while (item != 1 && !quit);
    DisposeDialog(dialog);
}
