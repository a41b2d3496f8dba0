// The menu commands, item by item: each choice's change to the program's settings, its
// check marks and enabled states, and the windows, from a fresh start; the marks at
// start; the choices that do nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/PrefFile.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "tests/commands/CommandsFixture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempHome.h"

namespace {

// Menu ids used by World's scan, which walks every id from kAppleMenu up to kViewMenu. The cases
// also choose 127, below kAppleMenu, and 134 to show that choices outside the program's menus
// change nothing.
constexpr int16_t kAppleMenu = 128;
constexpr int16_t kEditMenu = 130;
constexpr int16_t kDebayerizeMenu = 131;

// Everything a menu choice may change.
struct MenuWorld {
    // The fixture's keyboard-level snapshot. Because it is part of the world, every menu case also
    // proves the choice left the alarm, cutoffs, lines, pause, video phase, delays, batch and
    // stopwatch as they were.
    CommandState commands;
    // (menu, item) -> checked, enabled
    std::map<std::pair<int16_t, int16_t>, std::pair<bool, bool>> items;
    // Raw-frame processor settings. The cases expect the pattern's mark at de-Bayering item 3 +
    // pattern and the algorithm's at 8 + algorithm.
    bool debayerize = false;
    int pattern = 0;
    int algorithm = 0;
    int channel = 0;
    // Guider flags. The defaults here never matter, because World always overwrites every field
    // from the live objects.
    bool decDisabled = false;
    bool northIsUp = true;
    bool eastIsRight = true;
    bool normalMode = true;
    // Side of the focus square in pixels, a power of two set by Misc items 13 to 16.
    int pow2Dim = 0;
    // Target mark and its drawing brightness. A cleared target reads as {-1, -1}.
    Point target{};
    int32_t targetBrightness = 0;
    // Guiding square and auto-detect long-exposure rectangle. Each reads as all -1 once cleared.
    Rect autoGuide{};
    Rect longExposure{};
    // One visibility flag per window in Windows() order. Cases index it by position: 0 is the raw
    // frame, 2 the channels window, 3 the histograms, 5 the focus aid.
    std::vector<bool> windowsShown;
    // Copy of the global MainObject::quit, which the Quit item sets.
    bool quit = false;
    FrameWindowsGroup::ArmedGesture armed = FrameWindowsGroup::ArmedGesture::kNone;

    // Member-wise equality lets one EXPECT_EQ compare the whole world, including every menu item's
    // check and enabled state.
    friend bool operator==(const MenuWorld&, const MenuWorld&) = default;
};

// Lives in the same namespace as MenuWorld, so gtest finds it by argument-dependent lookup and
// prints both worlds when a comparison fails.
void PrintTo(const MenuWorld& w, std::ostream* os) {
    // Starts with the keyboard-level state, printed by the fixture's own PrintTo.
    PrintTo(w.commands, os);
    *os << " debayer " << w.debayerize << "/" << w.pattern << "/" << w.algorithm << " channel " << w.channel
        << " dec " << w.decDisabled << " N " << w.northIsUp << " E " << w.eastIsRight << " normal " << w.normalMode
        << " dim " << w.pow2Dim << " target " << w.target.h << "," << w.target.v << " bright "
        << w.targetBrightness << " quit " << w.quit << " armed " << static_cast<int>(w.armed) << " windows";
    // Windows print as 0 or 1 in Windows() order.
    for (bool shown : w.windowsShown) *os << " " << shown;
    // An item prints as [menu:item], followed by " v" when checked and " off" when disabled.
    for (const auto& [key, value] : w.items)
        *os << " [" << key.first << ":" << key.second << (value.first ? " v" : "") << (value.second ? "" : " off")
            << "]";
}

// Adds a whole-program snapshot to CommandsTest, so a menu case can compare before and after in
// one expression.
class MenusTest : public CommandsTest {
public:
    // The order is fixed because MenuWorld.windowsShown and the cases address windows by index.
    std::vector<WindowPtr> Windows() {
        FrameWindowsGroup* group = app().GetFrameWindowsGroup();
        return {group->GetRawFrameWindow(),
                group->GetLevelAdjustedFrameWindow(),
                group->GetChannelsWindow(),
                GetDialogWindow(app().GetHistogramsDialog()->GetHistogramsDialog()),
                app().GetDataWindow()->GetDataWindow(),
                group->GetFocusAidWindow()};
    }

    // Reads every setting a choice may touch from the live objects. The test reads it once before
    // the choice, edits that copy into the expectation, and reads it again after the choice to
    // compare.
    MenuWorld World() {
        MenuWorld w;
        w.commands = State();
        // Covers every item of every menu in the range, so a choice that wrongly marks or disables
        // an item a case does not name still fails.
        for (int16_t menu = kAppleMenu; menu <= kViewMenu; ++menu) {
            MenuHandle m = GetMenuHandle(menu);
            // Items are numbered from 1, the first index the menu calls take.
            for (int16_t item = 1; item <= CountMenuItems(m); ++item)
                w.items[{menu, item}] = {IsMenuItemChecked(m, item), IsMenuItemEnabled(m, item)};
        }
        // The long-exposure rectangle is read from this processor below, not from the frame group.
        RawFrameProcessor* processor = app().GetRawFrameProcessor();
        w.debayerize = processor->GetDebayerize();
        w.pattern = processor->GetBayerPattern();
        w.algorithm = processor->GetDebayerAlg();
        w.channel = processor->GetChannel();
        // Each guider flag is copied as it is.
        AutoGuider* guider = app().GetAutoGuider();
        w.decDisabled = guider->GetDecDisabled();
        w.northIsUp = guider->GetNorthIsUp();
        w.eastIsRight = guider->GetEastIsRight();
        w.normalMode = guider->GetNormalMode();
        // The focus square size, target, its brightness and the guiding square all come from the
        // frame group.
        FrameWindowsGroup* group = app().GetFrameWindowsGroup();
        w.pow2Dim = group->GetPow2Dim();
        w.target = group->GetTarget();
        w.targetBrightness = group->GetTargetBrightness();
        w.autoGuide = group->GetAutoGuideBoundsRect();
        w.longExposure = processor->GetAutoDetectLongExposureRect();
        // Visibility is taken for each window in the order Windows() returns.
        for (WindowPtr window : Windows()) w.windowsShown.push_back(IsWindowVisible(window));
        // Read from the global, so a Quit choice shows up in the world.
        w.quit = MainObject::quit;
        // Which gesture, if any, waits for the next plain press in the level-adjusted frame.
        w.armed = group->GetArmedGesture();
        return w;
    }
};

// Changes only the checked half of the item's entry. For an item World never saw, operator[] would
// add a new {false, false} entry, and the comparison would then fail.
void Check(MenuWorld& w, int16_t menu, int16_t item, bool checked) { w.items[{menu, item}].first = checked; }
// Same as Check, but changes only the enabled half.
void Enable(MenuWorld& w, int16_t menu, int16_t item, bool enabled) { w.items[{menu, item}].second = enabled; }

// One table row. arrange sets the starting point, choice is the value handed to HandleMenuChoice,
// change edits the expected world, and beeps is the exact count caused by the choice alone.
struct MenuCase {
    const char* name;
    std::function<void(MenusTest&)> arrange;
    long choice;
    std::function<void(MenuWorld&)> change;
    int beeps;
};

// Leaves the fresh start untouched.
void Nothing(MenusTest&) {}
// For choices whose expected world equals the world before.
void NoChange(MenuWorld&) {}
constexpr int16_t kMisc = CommandsTest::kMiscMenu;
constexpr int16_t kView = CommandsTest::kViewMenu;
constexpr int16_t kFile = CommandsTest::kFileMenu;

// A function-local static built once, so the instantiation below can read it while tests register.
// Each row's name becomes its test name.
const std::vector<MenuCase>& MenuCases() {
    static const std::vector<MenuCase> cases = {
        // De-Bayering: the switch, the pattern and the algorithm with their marks.
        {"DebayerizeTogglesDeBayering", Nothing, MenuChoice(kDebayerizeMenu, 1),
         [](MenuWorld& w) {
             // Fresh, de-Bayering is off with item 1 unmarked, so one choice turns it on and adds
             // the mark.
             w.debayerize = true;
             Check(w, kDebayerizeMenu, 1, true);
         },
         0},
        {"DebayerizeTogglesItBackOff", [](MenusTest& t) { t.app().HandleMenuChoice(MenuChoice(kDebayerizeMenu, 1)); },
         MenuChoice(kDebayerizeMenu, 1),
         [](MenuWorld& w) {
             // arrange has already chosen the item once, so this second choice returns both the
             // setting and the mark to off.
             w.debayerize = false;
             Check(w, kDebayerizeMenu, 1, false);
         },
         0},
        {"PatternItemSetsThePattern", Nothing, MenuChoice(kDebayerizeMenu, 5),
         [](MenuWorld& w) {
             // Removes the current pattern's mark first, at item 3 + 0 = 3 on a fresh start. Item
             // 5 then gives pattern 5 - 3 = 2.
             Check(w, kDebayerizeMenu, 3 + w.pattern, false);
             w.pattern = 2;
             Check(w, kDebayerizeMenu, 5, true);
         },
         0},
        {"AlgorithmItemSetsTheAlgorithm", Nothing, MenuChoice(kDebayerizeMenu, 10),
         [](MenuWorld& w) {
             // A fresh start marks item 9, algorithm 1, so that mark goes. Item 10 gives algorithm
             // 10 - 8 = 2.
             Check(w, kDebayerizeMenu, 8 + w.algorithm, false);
             w.algorithm = 2;
             Check(w, kDebayerizeMenu, 10, true);
         },
         0},
        {"DebayerizeSeparatorDoesNothing", Nothing, MenuChoice(kDebayerizeMenu, 7), NoChange, 0},
        // Guiding options.
        {"MiscDisablesDeclinationGuiding", Nothing, MenuChoice(kMisc, 8),
         [](MenuWorld& w) {
             // The item's mark follows the setting.
             w.decDisabled = true;
             Check(w, kMisc, 8, true);
         },
         0},
        // Gestures armed for the next plain press in the level-adjusted frame.
        {"MiscArmsTheFocusSquare", Nothing, MenuChoice(kMisc, FrameWindowsGroup::kFocusSquareItem),
         [](MenuWorld& w) {
             // Arming only records the gesture and marks its item. The press it waits for is not
             // part of this case.
             w.armed = FrameWindowsGroup::ArmedGesture::kFocusSquare;
             Check(w, kMisc, FrameWindowsGroup::kFocusSquareItem, true);
         },
         0},
        {"MiscArmsGuidingOnAStar", Nothing, MenuChoice(kMisc, FrameWindowsGroup::kGuideStarItem),
         [](MenuWorld& w) {
             w.armed = FrameWindowsGroup::ArmedGesture::kGuideStar;
             Check(w, kMisc, FrameWindowsGroup::kGuideStarItem, true);
         },
         0},
        {"MiscArmsTheLongExposureRectangle", Nothing, MenuChoice(kMisc, FrameWindowsGroup::kLongExposureRectItem),
         [](MenuWorld& w) {
             w.armed = FrameWindowsGroup::ArmedGesture::kLongExposureRect;
             Check(w, kMisc, FrameWindowsGroup::kLongExposureRectItem, true);
         },
         0},
        {"ViewArmsTheTargetMark", Nothing, MenuChoice(kView, FrameWindowsGroup::kSetTargetMarkItem),
         [](MenuWorld& w) {
             w.armed = FrameWindowsGroup::ArmedGesture::kTarget;
             Check(w, kView, FrameWindowsGroup::kSetTargetMarkItem, true);
         },
         0},
        {"AnotherArmedGestureReplacesTheFirst",
         [](MenusTest& t) { t.app().HandleMenuChoice(MenuChoice(kView, FrameWindowsGroup::kSetTargetMarkItem)); },
         MenuChoice(kMisc, FrameWindowsGroup::kGuideStarItem),
         [](MenuWorld& w) {
             // Only one gesture is armed at a time, so the target mark's check clears as the guide
             // star's appears.
             w.armed = FrameWindowsGroup::ArmedGesture::kGuideStar;
             Check(w, kView, FrameWindowsGroup::kSetTargetMarkItem, false);
             Check(w, kMisc, FrameWindowsGroup::kGuideStarItem, true);
         },
         0},
        {"ArmingTheArmedGestureAgainDisarmsIt",
         [](MenusTest& t) { t.app().HandleMenuChoice(MenuChoice(kMisc, FrameWindowsGroup::kFocusSquareItem)); },
         MenuChoice(kMisc, FrameWindowsGroup::kFocusSquareItem),
         [](MenuWorld& w) {
             // Choosing the armed item again returns to kNone and drops its mark.
             w.armed = FrameWindowsGroup::ArmedGesture::kNone;
             Check(w, kMisc, FrameWindowsGroup::kFocusSquareItem, false);
         },
         0},
        {"MiscReversesNorthSouth", Nothing, MenuChoice(kMisc, 9),
         [](MenuWorld& w) {
             // Each flip is marked on its own item.
             w.northIsUp = false;
             Check(w, kMisc, 9, true);
         },
         0},
        {"MiscReversesEastWest", Nothing, MenuChoice(kMisc, 10),
         [](MenuWorld& w) {
             w.eastIsRight = false;
             Check(w, kMisc, 10, true);
         },
         0},
        {"MiscClearsTheGuidingSquare",
         [](MenusTest& t) {
             // A shift-click sets the guiding square, and timed guiding is switched on, so the
             // clear has both to undo.
             t.ClickFrame(Point{240, 320}, shiftKey);
             t.app().GetAutoGuider()->SetNormalMode(false);
         },
         MenuChoice(kMisc, 7),
         [](MenuWorld& w) {
             // Clearing leaves the all -1 rectangle and puts the guider back in normal mode.
             w.autoGuide = Rect{-1, -1, -1, -1};
             w.normalMode = true;
         },
         0},
        {"MiscClearWithoutAMountPortBeepsAndStillEndsTimedGuiding",
         [](MenusTest& t) {
             // Reconfigures the ports so that none has a mount function.
             SerialInterface& serial = *t.app().GetSerialInterface();
             serial.BeginPortConfiguration();
             // Two ports: one with no function, one for the exposure and amplifier lines.
             const std::vector<int32_t> functions{SerialInterface::kNoFtn, SerialInterface::kExposureDTRAmpRTSFtn};
             serial.FinishPortConfiguration(&functions);
             t.app().GetAutoGuider()->SetNormalMode(false);
         },
         MenuChoice(kMisc, 7), [](MenuWorld& w) { w.normalMode = true; }, 1},
        // The focus square sizes: 2 to the power (item - 9).
        {"MiscSixteenPixelSquare", Nothing, MenuChoice(kMisc, 13),
         [](MenuWorld& w) {
             // A fresh start marks item 16. Choosing 13 moves the mark and sets 2 to the power (13
             // - 9) = 16 pixels.
             Check(w, kMisc, 16, false);
             Check(w, kMisc, 13, true);
             w.pow2Dim = 16;
         },
         0},
        {"MiscSixtyFourPixelSquare", Nothing, MenuChoice(kMisc, 15),
         [](MenuWorld& w) {
             // Item 15 gives 2 to the power (15 - 9) = 64 pixels.
             Check(w, kMisc, 16, false);
             Check(w, kMisc, 15, true);
             w.pow2Dim = 64;
         },
         0},
        {"MiscSquareAt128KeepsItsMark", Nothing, MenuChoice(kMisc, 16), NoChange, 0},
        {"MiscSquareMarkMovesOn", [](MenusTest& t) { t.app().HandleMenuChoice(MenuChoice(kMisc, 14)); },
         MenuChoice(kMisc, 16),
         [](MenuWorld& w) {
             // After item 14 (32 pixels), choosing 16 moves the mark back and sets 128 pixels.
             Check(w, kMisc, 14, false);
             Check(w, kMisc, 16, true);
             w.pow2Dim = 128;
         },
         0},
        // The long-exposure rectangle and calibration.
        {"MiscClearsTheLongExposureRectangle", [](MenusTest& t) { t.ClickFrame(Point{240, 320}, cmdKey); },
         MenuChoice(kMisc, 4),
         [](MenuWorld& w) {
             // A cmd-click sets the rectangle. Clearing it also disables this clear item.
             w.longExposure = Rect{-1, -1, -1, -1};
             Enable(w, kMisc, 4, false);
         },
         0},
        {"MiscRestoresTheStoredRectangle",
         [](MenusTest& t) {
             // Sets a rectangle and clears it, so the item under test is enabled. Then stores
             // (100, 50) in the preferences for item 3 to restore.
             t.ClickFrame(Point{240, 320}, cmdKey);
             t.app().HandleMenuChoice(MenuChoice(kMisc, 4));
             PrefFile().WriteAutoDetectLongExposureRect(100, 50);
         },
         MenuChoice(kMisc, 3),
         [](MenuWorld& w) {
             // Each stored coordinate comes back widened by 5 both ways: 100 gives 95 and 105, 50
             // gives 45 and 55.
             w.longExposure = MakeRect(95, 45, 105, 55);
             // Restoring the rectangle also takes the guider out of normal mode.
             w.normalMode = false;
             // With a rectangle again, the clear item is enabled.
             Enable(w, kMisc, 4, true);
             // A new rectangle starts a calibration of the end cutoffs from 0.
             w.commands.cutoffs = {0, 0, 0};
         },
         0},
        {"MiscRestoreWithNothingStoredBeeps", Nothing, MenuChoice(kMisc, 3), NoChange, 1},
        {"MiscCalibrationWithoutDetectionBeeps", Nothing, MenuChoice(kMisc, 5), NoChange, 1},
        {"MiscSeparatorsAndNotesDoNothing", Nothing, MenuChoice(kMisc, 12), NoChange, 0},
        // View: the shown channel, the target, the windows.
        {"ViewRedChannel", Nothing, MenuChoice(kView, 20),
         [](MenuWorld& w) {
             // Item 19 is the all-channels choice, channel 0, and is marked at start. Item 20
             // gives channel 1.
             Check(w, kView, 19, false);
             Check(w, kView, 20, true);
             w.channel = 1;
         },
         0},
        {"ViewAllChannelsAgain", [](MenusTest& t) { t.app().HandleMenuChoice(MenuChoice(kView, 22)); },
         MenuChoice(kView, 19),
         [](MenuWorld& w) {
             // After item 22, choosing 19 moves the mark back and returns to channel 0.
             Check(w, kView, 22, false);
             Check(w, kView, 19, true);
             w.channel = 0;
         },
         0},
        {"ViewClearsTheTarget", [](MenusTest& t) { t.ClickFrame(Point{100, 200}, optionKey); }, MenuChoice(kView, 15),
         [](MenuWorld& w) {
             // An option-click set the target. Clearing it disables this item, since nothing is
             // left to clear.
             w.target = Point{-1, -1};
             Enable(w, kView, 15, false);
         },
         0},
        {"ViewTargetBrighter", [](MenusTest& t) { t.app().HandleMenuChoice(MenuChoice(kView, 17)); },
         MenuChoice(kView, 16), [](MenuWorld& w) { w.targetBrightness += FrameWindowsGroup::kTargetBrightnessStep; }, 0},
        {"ViewTargetDimmer", Nothing, MenuChoice(kView, 17),
         [](MenuWorld& w) { w.targetBrightness -= FrameWindowsGroup::kTargetBrightnessStep; }, 0},
        {"ViewShowsTheHistogramsWindow", Nothing, MenuChoice(kView, 27), [](MenuWorld& w) { w.windowsShown[3] = true; },
         0},
        {"ViewShowsTheFocusAidWindow", Nothing, MenuChoice(kView, 29), [](MenuWorld& w) { w.windowsShown[5] = true; },
         0},
        {"ViewShowsAHiddenRawWindow",
         [](MenusTest& t) { HideWindow(t.app().GetFrameWindowsGroup()->GetRawFrameWindow()); }, MenuChoice(kView, 24),
         [](MenuWorld& w) { w.windowsShown[0] = true; }, 0},
        {"ViewKeyboardNotesDoNothing", Nothing, MenuChoice(kView, 6), NoChange, 0},
        // File.
        {"FileHidesTheFrontWindow", [](MenusTest& t) { t.app().HandleMenuChoice(MenuChoice(kView, 26)); },
         MenuChoice(kFile, 1), [](MenuWorld& w) { w.windowsShown[2] = false; }, 0},
        {"FileCancelsABatch", [](MenusTest& t) { t.StartBatch("3"); }, MenuChoice(kFile, 11),
         [](MenuWorld& w) {
             // Cancelling the batch also drops both camera lines and stops the stopwatch.
             w.commands.batch = 0;
             w.commands.exposureOn = false;
             w.commands.ampOff = false;
             w.commands.stopWatchRunning = false;
         },
         0},
        {"FileCancelWithoutABatchResetsTheStopwatch", [](MenusTest& t) { t.PressKey(' '); }, MenuChoice(kFile, 11),
         [](MenuWorld& w) { w.commands.stopWatchRunning = false; }, 0},
        {"FileSeparatorDoesNothing", Nothing, MenuChoice(kFile, 12), NoChange, 0},
        {"FileQuitSetsTheQuitFlag", Nothing, MenuChoice(kFile, 13), [](MenuWorld& w) { w.quit = true; }, 0},
        // The menus that do nothing, and choices outside the menus.
        {"EditUndo", Nothing, MenuChoice(kEditMenu, 1), NoChange, 0},
        {"EditPaste", Nothing, MenuChoice(kEditMenu, 5), NoChange, 0},
        {"AppleMenuOtherItem", Nothing, MenuChoice(kAppleMenu, 2), NoChange, 0},
        {"UnknownMenu", Nothing, MenuChoice(134, 1), NoChange, 0},
        {"MenuBelowTheProgramsMenus", Nothing, MenuChoice(127, 1), NoChange, 0},
        {"NothingChosen", Nothing, 0, NoChange, 0},
    };
    // Each row's name must be unique, since it becomes the test name.
    return cases;
}

// Joins the snapshot fixture with gtest's parameter access.
class MenuCommand : public MenusTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuCommand, ChangesWhatItsItemChangesAndNothingElse) {
    const MenuCase& c = GetParam();
    // Runs before the baseline is taken, so arrange's own changes are not counted against the
    // choice.
    c.arrange(*this);
    // Keeps any beeps from arrange out of the count.
    host().ResetBeeps();
    // The expectation is the live world before the choice, changed only as the row says.
    MenuWorld expected = World();
    c.change(expected);
    // Only the choice itself runs between the two snapshots.
    app().HandleMenuChoice(c.choice);
    EXPECT_EQ(World(), expected);
    EXPECT_EQ(host().Beeps(), c.beeps);
    // The flag is global. Without this reset, a Quit case would leave the next test starting with
    // it set.
    MainObject::quit = false;
}

// Names each instance after its row, so a failure names the item.
INSTANTIATE_TEST_SUITE_P(Items, MenuCommand, ::testing::ValuesIn(MenuCases()),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// The marks and enabled states at a start without stored preferences.
TEST_F(MenusTest, MarksAtAStartWithoutPreferences) {
    // A fresh start marks pattern item 3 and algorithm item 9, so pattern 0 and algorithm 1. It
    // also marks focus square 16 (128 pixels) and channel item 19.
    const std::vector<std::tuple<int16_t, int16_t, bool>> marks = {
        {kDebayerizeMenu, 1, false}, {kDebayerizeMenu, 3, true}, {kDebayerizeMenu, 4, false},
        {kDebayerizeMenu, 8, false}, {kDebayerizeMenu, 9, true}, {kDebayerizeMenu, 10, false},
        {kMisc, 8, false},           {kMisc, 9, false},          {kMisc, 10, false},
        {kMisc, 13, false},          {kMisc, 16, true},          {kView, 19, true},
        {kView, 20, false},
    };
    // Each failure reports its menu and item.
    for (const auto& [menu, item, checked] : marks)
        EXPECT_EQ(IsMenuItemChecked(GetMenuHandle(menu), item), checked) << menu << ":" << item;
    // File 5, 9 and 10 start disabled. Misc 4 and View 15 also start disabled, with no rectangle
    // or target to clear.
    const std::vector<std::tuple<int16_t, int16_t, bool>> enabled = {
        {kFile, 1, true},  {kFile, 3, true},  {kFile, 5, false}, {kFile, 9, false}, {kFile, 10, false},
        {kFile, 13, true}, {kMisc, 1, true},  {kMisc, 4, false}, {kMisc, 3, true},  {kView, 15, false},
        {kView, 16, true},
    };
    // Same check for the enabled state.
    for (const auto& [menu, item, on] : enabled)
        EXPECT_EQ(IsMenuItemEnabled(GetMenuHandle(menu), item), on) << menu << ":" << item;
}

// Items that are enabled by what the observer does: a movie folder enables recording,
// a picture folder saving and batches; only ever from disabled to enabled.
TEST_F(MenusTest, FoldersEnableTheirItems) {
    // A real folder is needed, since the chooser is given its path.
    TempFolder folder("scopecam-menus");
    // A movie folder enables recording but not item 9.
    ChooseMovieFolder(folder.path());
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFile), kRecordMovieItem));
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kFile), 9));
    // The queued keys answer the chooser: cmd-A, then the path typed key by key, then Return.
    host().PushKeyDown('a', cmdKey);
    for (char c : folder.path()) host().PushKeyDown(static_cast<unsigned char>(c));
    host().PushKeyDown(kReturnCharCode);
    // File item 7 is the picture folder chooser. Choosing a folder there enables items 9 and 10.
    app().HandleMenuChoice(MenuChoice(kFile, 7));
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFile), 9));
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFile), 10));
    // A cancelled chooser leaves them enabled.
    host().PushKeyDown(kEscapeCharCode);
    app().HandleMenuChoice(MenuChoice(kFile, 7));
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFile), 9));
}

// The picture and the movie folder choosers each open at the folder last chosen for
// their own purpose (or given with the movie folder option), else at home, never at
// the folder the program was started in.
TEST_F(MenusTest, EachFolderChooserOpensAtItsLastChoiceElseAtHome) {
    // Redirects home to a temporary folder, so "else at home" can be checked against a known path.
    TempHome home;
    TempFolder pictures("scopecam-pictures"), movies("scopecam-movies"), given("scopecam-given");
    // References, so each later read sees the live value after each choice.
    const FSSpec& pictureFolder = app().GetFrameWindowsGroup()->GetSavePictureLocation();
    const FSSpec& movieFolder = app().GetWebcamInterface()->GetMovieFolder();
    // Return takes the folder the chooser opened at.
    auto chooseAsOpened = [&](int16_t item) {
        host().PushKeyDown(kReturnCharCode);
        app().HandleMenuChoice(MenuChoice(kFile, item));
    };
    auto chooseTyped = [&](int16_t item, const std::string& path) {
        host().PushKeyDown('a', cmdKey);
        for (char c : path) host().PushKeyDown(static_cast<unsigned char>(c));
        host().PushKeyDown(kReturnCharCode);
        app().HandleMenuChoice(MenuChoice(kFile, item));
    };
    // Ensures the first check is not already true before any choice.
    ASSERT_NE(pictureFolder.folder, home.path());
    // No picture folder has been chosen yet, so the chooser opens at home.
    chooseAsOpened(7);
    EXPECT_EQ(pictureFolder.folder, home.path());
    chooseTyped(7, pictures.path());
    chooseAsOpened(3);  // a picture folder is no movie folder
    EXPECT_EQ(movieFolder.folder, home.path());
    chooseTyped(3, movies.path());
    chooseAsOpened(7);
    EXPECT_EQ(pictureFolder.folder, pictures.path());
    chooseAsOpened(3);
    EXPECT_EQ(movieFolder.folder, movies.path());
    // Cancelled, the chooser still opens at the last choice next time.
    host().PushKeyDown('a', cmdKey);
    for (char c : given.path()) host().PushKeyDown(static_cast<unsigned char>(c));
    host().PushKeyDown(kEscapeCharCode);
    app().HandleMenuChoice(MenuChoice(kFile, 7));
    chooseAsOpened(7);
    EXPECT_EQ(pictureFolder.folder, pictures.path());
    // A folder given to the program counts as chosen.
    app().GetWebcamInterface()->SetMovieFolder(given.path());
    chooseAsOpened(3);
    EXPECT_EQ(movieFolder.folder, given.path());
    // A chosen folder that is gone leaves home.
    std::filesystem::remove(pictures.path());
    chooseAsOpened(7);
    EXPECT_EQ(pictureFolder.folder, home.path());
    // None of these choosers beeps.
    EXPECT_EQ(Beeps(), 0);
}

// Recording from the menu notes the start, and the data window's duration counts from
// it; the record item during a recording does nothing.
TEST_F(MenusTest, RecordingFromTheMenu) {
    TempFolder folder("scopecam-menus");
    ChooseMovieFolder(folder.path());
    // Needs the movie folder chosen above, or the item is disabled.
    app().HandleMenuChoice(MenuChoice(kFile, kRecordMovieItem));
    ASSERT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    const std::string path = app().GetWebcamInterface()->GetMoviePath();
    // A second choice while recording keeps the same path, so no new recording begins.
    app().HandleMenuChoice(MenuChoice(kFile, kRecordMovieItem));
    EXPECT_TRUE(app().GetWebcamInterface()->GetRecordingMovie());
    EXPECT_EQ(app().GetWebcamInterface()->GetMoviePath(), path) << "the same recording goes on";
}

// A choice clears the menu title's highlight; a choice of nothing leaves it alone.
TEST_F(MenusTest, TheHighlightAfterAChoice) {
    // Highlights a title by hand, standing in for a menu that is open.
    HiliteMenu(kEditMenu);
    // Choice 0 means nothing was chosen, and the highlight stays.
    app().HandleMenuChoice(0);
    EXPECT_EQ(GetHilitedMenu(), kEditMenu);
    app().HandleMenuChoice(MenuChoice(kEditMenu, 3));
    EXPECT_EQ(GetHilitedMenu(), 0);
}

// The about box is modal: it shows what scopecam is until its OK is pressed.
TEST_F(MenusTest, TheAboutBoxShowsUntilOK) {
    // Looks at the front window whenever the box waits for the observer.
    auto title = std::make_shared<std::string>();
    // Runs while the modal box waits for input and records the front dialog's title.
    AddBackgroundTask([title] {
        WindowPtr front = FrontWindow();
        // Skips any front window that is not a dialog.
        if (front == nullptr || GetDialogFromWindow(front) == nullptr) return;
        Str255 text;
        GetWTitle(front, text);
        *title = PascalToString(text);
    });
    // 'x' is queued before Return. The box takes it without closing, and Return presses OK.
    host().PushKeyDown('x');
    host().PushKeyDown(kReturnCharCode);
    app().HandleMenuChoice(MenuChoice(kAppleMenu, 1));
    EXPECT_EQ(*title, "About scopecam");
    // Both queued keys were taken by the box.
    EXPECT_EQ(host().PendingInput(), 0u);
    // Once OK is pressed, no dialog is left in front.
    EXPECT_EQ(GetDialogFromWindow(FrontWindow()), nullptr) << "the box is gone";
}

// The marks come from the stored preferences when there are some.
class MenusFromPreferences : public ObservingTest {};

// Each setting written below should decide a mark at the next start.
TEST_F(MenusFromPreferences, MarksFollowTheStoredSettings) {
    {
        // Scoped so this PrefFile is destroyed before the new run starts.
        PrefFile prefs;
        prefs.WriteDeBayerize(true);
        // Pattern 3 should mark item 3 + 3 = 6. Algorithm 0 should mark item 8.
        prefs.WriteBayerPattern(static_cast<BayerColor>(3));
        prefs.WriteDebayerAlg(static_cast<DebayerAlg>(0));
        prefs.WriteFlipNS(true);
        prefs.WriteFlipEW(true);
        prefs.WriteDisableDecGuiding(true);
    }
    // A new run that reads the stored preferences at start.
    StartNewRun();
    Start(TestPatternOptions());
    // The two flips and the declination switch show as marks on Misc 9, 10 and 8.
    const std::vector<std::tuple<int16_t, int16_t, bool>> marks = {
        {kDebayerizeMenu, 1, true}, {kDebayerizeMenu, 3, false}, {kDebayerizeMenu, 6, true},
        {kDebayerizeMenu, 8, true}, {kDebayerizeMenu, 9, false}, {kMisc, 8, true},
        {kMisc, 9, true},           {kMisc, 10, true},
    };
    // Each failure reports its menu and item.
    for (const auto& [menu, item, checked] : marks)
        EXPECT_EQ(IsMenuItemChecked(GetMenuHandle(menu), item), checked) << menu << ":" << item;
}

}  // namespace
