// An observing session over two runs: the observer sets de-Bayering, its pattern and
// algorithm, the guiding options and the long-exposure point; the next run of the
// program starts with them and its menus show them checked.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include <filesystem>

#include "app/DataWindow.h"
#include "display/FrameWindowsGroup.h"
#include "display/HistogramsDialog.h"
#include "platform/Menus.h"
#include "platform/services/SerialPortDiscovery.h"
#include "sim/PseudoTerminal.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ObservingFixture.h"

namespace {

constexpr int16_t kFileMenu = 129;
constexpr int16_t kMovieFolderItem = 3;
constexpr int16_t kMovieNamesItem = 4;
constexpr int16_t kRecordMovieItem = 5;
constexpr int16_t kPictureFolderItem = 7;
constexpr int16_t kPictureNamesItem = 8;
constexpr int16_t kSavePictureItem = 9;
constexpr int16_t kBatchItem = 10;
constexpr int16_t kFocusSquare32Item = 14;
constexpr int16_t kFocusSquare128Item = 16;
constexpr int16_t kDebayerizeMenu = 131;
constexpr int16_t kMiscMenu = 132;
constexpr int16_t kRestoreLongExposureItem = 3;
constexpr int16_t kClearLongExposureItem = 4;

using Mark = std::tuple<int16_t, int16_t, bool>;

class PreferencesSession : public ObservingTest {
protected:
    void ExpectMarks(const std::vector<Mark>& marks) {
        for (const auto& [menu, item, checked] : marks)
            EXPECT_EQ(IsMenuItemChecked(GetMenuHandle(menu), item), checked) << "menu " << menu << " item " << item;
    }
    void Restart() {
        NextRun();
        Start(TestPatternOptions());
    }
};

TEST_F(PreferencesSession, TheObserversSettingsSurviveARestart) {
    Start(TestPatternOptions());
    RunFor(0.2);
    ChooseMenuItem(kDebayerizeMenu, 1);   // de-Bayer frames
    ChooseMenuItem(kDebayerizeMenu, 6);   // pattern 3
    ChooseMenuItem(kDebayerizeMenu, 8);   // nearest neighbour
    ChooseMenuItem(kMiscMenu, 8);         // declination guiding off
    ChooseMenuItem(kMiscMenu, 9);         // north-south reversed
    ChooseMenuItem(kMiscMenu, 10);        // east-west reversed
    // The long-exposure point: a command-click on the frame.
    ClickFrame(Point{123, 321}, cmdKey);
    const Rect placed = app().GetRawFrameProcessor()->GetAutoDetectLongExposureRect();
    ASSERT_NE(placed.left, -1);

    Restart();
    RawFrameProcessor& processor = *app().GetRawFrameProcessor();
    EXPECT_TRUE(processor.GetDebayerize());
    EXPECT_EQ(processor.GetBayerPattern(), 3);
    EXPECT_EQ(processor.GetDebayerAlg(), 0);
    AutoGuider& guider = *app().GetAutoGuider();
    EXPECT_TRUE(guider.GetDecDisabled());
    EXPECT_FALSE(guider.GetNorthIsUp());
    EXPECT_FALSE(guider.GetEastIsRight());
    ExpectMarks({{kDebayerizeMenu, 1, true},
                 {kDebayerizeMenu, 3, false},
                 {kDebayerizeMenu, 6, true},
                 {kDebayerizeMenu, 8, true},
                 {kDebayerizeMenu, 9, false},
                 {kMiscMenu, 8, true},
                 {kMiscMenu, 9, true},
                 {kMiscMenu, 10, true}});
    // The rectangle itself comes back on demand, at the same place.
    EXPECT_EQ(processor.GetAutoDetectLongExposureRect().left, -1);
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kMiscMenu), kClearLongExposureItem));
    ChooseMenuItem(kMiscMenu, kRestoreLongExposureItem);
    EXPECT_EQ(processor.GetAutoDetectLongExposureRect(), placed);
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kMiscMenu), kClearLongExposureItem));

    // Everything set back, and the run after that starts as a fresh one would.
    ChooseMenuItem(kDebayerizeMenu, 1);
    ChooseMenuItem(kDebayerizeMenu, 3);
    ChooseMenuItem(kDebayerizeMenu, 9);
    ChooseMenuItem(kMiscMenu, 8);
    ChooseMenuItem(kMiscMenu, 9);
    ChooseMenuItem(kMiscMenu, 10);
    ChooseMenuItem(kMiscMenu, kClearLongExposureItem);
    Restart();
    ExpectMarks({{kDebayerizeMenu, 1, false},
                 {kDebayerizeMenu, 3, true},
                 {kDebayerizeMenu, 6, false},
                 {kDebayerizeMenu, 9, true},
                 {kMiscMenu, 8, false},
                 {kMiscMenu, 9, false},
                 {kMiscMenu, 10, false}});
    ChooseMenuItem(kMiscMenu, kRestoreLongExposureItem);
    EXPECT_EQ(Beeps(), 1) << "a cleared rectangle does not come back";
    EXPECT_EQ(app().GetRawFrameProcessor()->GetAutoDetectLongExposureRect().left, -1);
}

// The settings live in the preferences file under the configuration folder, written at
// the moment they change.
TEST_F(PreferencesSession, EachChangeIsWrittenAtOnce) {
    Start(TestPatternOptions());
    ChooseMenuItem(kMiscMenu, 9);
    const std::string text = ReadPrefsText();
    EXPECT_NE(text.find("flipNS"), std::string::npos) << text;
    EXPECT_EQ(text.find("debayerize"), std::string::npos) << text;
    ChooseMenuItem(kDebayerizeMenu, 1);
    EXPECT_NE(ReadPrefsText().find("debayerize"), std::string::npos);
}

// The folders, the file-name headers, the histograms' scale and the focus square's side
// come back at the next run; a kept folder that is gone is said once and left unchosen.
TEST_F(PreferencesSession, FoldersHeadersScaleAndFocusSquareSurviveARestart) {
    TempFolder movies("scopecam-movies é");
    TempFolder pictures("scopecam-pictures");
    Start(TestPatternOptions());
    ChooseMenuItem(kFileMenu, kMovieFolderItem, movies.path());
    ChooseMenuItem(kFileMenu, kMovieNamesItem, "Jupiter \"GRS\" = Ω");
    ChooseMenuItem(kFileMenu, kPictureFolderItem, pictures.path());
    ChooseMenuItem(kFileMenu, kPictureNamesItem, "  M42 ");
    ChooseMenuItem(kMiscMenu, kFocusSquare32Item);
    EventRecord press;
    press.what = mouseDown;
    app().GetHistogramsDialog()->HandleDialogEvent(press, HistogramsDialog::kLastScaleItem);
    ASSERT_EQ(app().GetHistogramsDialog()->GetHistogramScale(), 625.0);

    Restart();
    EXPECT_EQ(app().GetWebcamInterface()->GetMovieFolder().folder, movies.path());
    EXPECT_EQ(app().GetWebcamInterface()->GetMovieFileHeader(), "Jupiter \"GRS\" = Ω");
    FrameWindowsGroup& group = *app().GetFrameWindowsGroup();
    EXPECT_EQ(group.GetSavePictureLocation().folder, pictures.path());
    EXPECT_EQ(group.GetSavePictureFileHeaderText(), "  M42 ");
    EXPECT_EQ(group.GetPow2Dim(), 32);
    ExpectMarks({{kMiscMenu, kFocusSquare32Item, true}, {kMiscMenu, kFocusSquare128Item, false}});
    EXPECT_EQ(app().GetHistogramsDialog()->GetHistogramScale(), 625.0);
    for (int16_t item : {kRecordMovieItem, kSavePictureItem, kBatchItem})
        EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), item)) << "File item " << item;

    // The picture folder is gone by the next night: said, and not replaced.
    std::filesystem::remove_all(pictures.path());
    testing::internal::CaptureStderr();
    Restart();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("picture folder of the last run cannot be used"), std::string::npos) << said;
    EXPECT_EQ(said.find("movie folder"), std::string::npos) << said;
    EXPECT_NE(app().GetFrameWindowsGroup()->GetSavePictureLocation().folder, pictures.path());
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kSavePictureItem));
    EXPECT_FALSE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kBatchItem));
    EXPECT_TRUE(IsMenuItemEnabled(GetMenuHandle(kFileMenu), kRecordMovieItem));
    EXPECT_EQ(app().GetWebcamInterface()->GetMovieFolder().folder, movies.path());
}

// The device folder the port list looks in for lasting names, for one test.
class DeviceFolder {
public:
    DeviceFolder() {
        std::filesystem::create_directories(ByIdFolder());
        SerialPorts().SetSystemFolders("/sys/class/tty", folder_.path());
    }
    ~DeviceFolder() { SerialPorts().SetSystemFolders("/sys/class/tty", "/dev"); }
    // Points the adapter's by-id link at a device, as udev does when it is plugged in.
    void Link(const std::string& name, const std::string& device) {
        const std::filesystem::path link = ByIdFolder() / name;
        std::filesystem::remove(link);
        if (!device.empty()) std::filesystem::create_symlink(device, link);
    }

private:
    std::filesystem::path ByIdFolder() const { return std::filesystem::path(folder_.path()) / "serial" / "by-id"; }
    TempFolder folder_{"scopecam-dev"};
};

// The mount's adapter keeps its function from one night to the next by its by-id name,
// whatever tty it comes back as; gone, it is said and its function goes to no other
// port. Pseudo terminals without such a name are not kept.
TEST_F(PreferencesSession, PortsKeepTheirFunctionsByTheirLastingNames) {
    DeviceFolder dev;
    PseudoTerminal first;
    ASSERT_TRUE(first.IsOpen()) << first.Error();
    dev.Link("usb-Mount_Adapter_A1-if00-port0", first.PortPath());
    SerialPorts().AddGivenPort(first.PortPath());
    Start(TestPatternOptions());
    SerialInterface* serial = app().GetSerialInterface();
    ASSERT_EQ(serial->BeginPortConfiguration(), 1);
    const std::vector<int32_t> mount{SerialInterface::kAutoGuideFtn};
    serial->FinishPortConfiguration(&mount);
    ASSERT_GE(serial->GetPortDescriptor(0), 0);
    EXPECT_NE(ReadPrefsText().find("/serial/by-id/usb-Mount_Adapter_A1-if00-port0 = 3"), std::string::npos)
        << ReadPrefsText();
    EXPECT_EQ(ReadPrefsText().find("/dev/pts/"), std::string::npos) << "a pseudo terminal is not kept";

    // The next night the adapter is another tty, and a second port is listed first.
    NextRun();
    PseudoTerminal other;
    PseudoTerminal second;
    ASSERT_TRUE(other.IsOpen() && second.IsOpen());
    dev.Link("usb-Mount_Adapter_A1-if00-port0", second.PortPath());
    SerialPorts().ClearGivenPorts();
    SerialPorts().AddGivenPort(other.PortPath());
    SerialPorts().AddGivenPort(second.PortPath());
    Start(TestPatternOptions());
    serial = app().GetSerialInterface();
    ASSERT_EQ(serial->GetPortFunctions().size(), 2u);
    EXPECT_EQ(serial->GetPortFunctions()[0], SerialInterface::kNoFtn);
    EXPECT_EQ(serial->GetPortFunctions()[1], SerialInterface::kAutoGuideFtn);
    EXPECT_GE(serial->GetPortDescriptor(1), 0) << "opened as the dialog's OK opens it";
    EXPECT_LT(serial->GetPortDescriptor(0), 0);

    // The night after, the adapter is not plugged in: said once, and the other port
    // stays unused.
    NextRun();
    dev.Link("usb-Mount_Adapter_A1-if00-port0", "");
    SerialPorts().ClearGivenPorts();
    SerialPorts().AddGivenPort(other.PortPath());
    testing::internal::CaptureStderr();
    Start(TestPatternOptions());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("usb-Mount_Adapter_A1-if00-port0 of the last run is not here"), std::string::npos) << said;
    serial = app().GetSerialInterface();
    for (size_t i = 0; i < serial->GetPortFunctions().size(); ++i)
        EXPECT_EQ(serial->GetPortFunctions()[i], SerialInterface::kNoFtn) << i;
    EXPECT_LT(serial->GetPortDescriptor(0), 0);
}

// A stored number that is no port function (a divider of the popup, a number from
// nowhere) gives the port nothing.
TEST_F(PreferencesSession, AStoredNumberThatIsNoFunctionIsLeftAlone) {
    DeviceFolder dev;
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsOpen()) << terminal.Error();
    dev.Link("usb-Board_B2-if00-port0", terminal.PortPath());
    SerialPorts().AddGivenPort(terminal.PortPath());
    const std::string name = SerialPorts().LastingName(terminal.PortPath());
    for (int32_t stored : {2, 12, 14, -1}) {
        WritePrefsText("port " + name + " = " + std::to_string(stored) + "\n");
        NextRun();
        Start(TestPatternOptions());
        SerialInterface* serial = app().GetSerialInterface();
        for (size_t i = 0; i < serial->GetPortFunctions().size(); ++i)
            EXPECT_EQ(serial->GetPortFunctions()[i], SerialInterface::kNoFtn) << stored;
        EXPECT_LT(serial->GetPortDescriptor(0), 0) << stored;
    }
}

}  // namespace

namespace {

Rect ContentOf(WindowPtr w) {
    Rect r;
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
}

// Where the observer left the windows, and the size the level-adjusted frame was
// shrunk to, is what the next run shows on a screen of the same size; places kept for
// another screen size, and places whose title bar would be off this screen, are not used.
TEST_F(PreferencesSession, WindowsComeBackWhereTheyWereLeftOnAScreenOfTheSameSize) {
    Start(TestPatternOptions());
    WindowPtr data = app().GetDataWindow()->GetDataWindow();
    const Rect rawAtStart = ContentOf(app().GetFrameWindowsGroup()->GetRawFrameWindow());
    MoveWindow(data, 300, 400, false);
    SizeWindow(app().GetFrameWindowsGroup()->GetLevelAdjustedFrameWindow(), 320, 240, true);

    Restart();
    EXPECT_EQ(ContentOf(app().GetDataWindow()->GetDataWindow()), MakeRect(300, 400, 620, 730));
    EXPECT_EQ(RectWidth(ContentOf(app().GetFrameWindowsGroup()->GetLevelAdjustedFrameWindow())), 320);
    EXPECT_EQ(ContentOf(app().GetFrameWindowsGroup()->GetRawFrameWindow()), rawAtStart);
    Stop();

    const std::string prefs = ReadPrefsText();
    const Rect screen = GetMainScreenBounds();
    const std::string size = std::to_string(RectWidth(screen)) + "x" + std::to_string(RectHeight(screen));
    ASSERT_NE(prefs.find("window data " + size + " = \"300 400 320 330\""), std::string::npos) << prefs;
    // The data window's place pushed off the screen, the raw window's kept only for a
    // larger screen.
    std::string edited = prefs;
    edited.replace(edited.find("\"300 400 320 330\""), 17, "\"" + std::to_string(RectWidth(screen) - 10) + " 400 320 330\"");
    edited += "window raw 2560x1440 = \"900 900 160 120\"\n";
    const size_t rawLine = edited.find("window raw " + size);
    edited.erase(rawLine, edited.find('\n', rawLine) + 1 - rawLine);
    WritePrefsText(edited);
    NextRun();
    Start(TestPatternOptions());
    EXPECT_EQ(ContentOf(app().GetDataWindow()->GetDataWindow()).left, rawAtStart.left) << "the data window's first place";
    EXPECT_EQ(ContentOf(app().GetFrameWindowsGroup()->GetRawFrameWindow()), rawAtStart);
}

}  // namespace
