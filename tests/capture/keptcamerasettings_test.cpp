// The camera settings the observer makes are kept in the preferences file for that
// camera, by the card name its driver gives, and given back to it when it is opened at
// the next start: within the control's present range, never to another camera, and a
// kept value the camera refuses is said.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/PrefFile.h"
#include "image/KeptCameraSettings.h"
#include "image/WebcamInterface.h"
#include "platform/capture/CameraSettingsDialog.h"
#include "platform/capture/V4L2Source.h"
#include "platform/host/HeadlessHost.h"
#include "platform/services/Clock.h"
#include "tests/capture/FakeVideoDevice.h"
#include "tests/support/FrameAccess.h"
#include "tests/support/PreferencesFixture.h"

namespace {

constexpr const char* kCard = "USB 2.0 Camera: \"Eye\" = 1%";

Point Center(const Rect& r) {
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

FakeNode Camera(const std::string& card) {
    FakeNode n;
    n.path = "/dev/video0";
    n.card = card;
    n.formats = {{V4L2_PIX_FMT_YUYV}};
    n.controls = {
        MakeControl(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0),
        MakeControl(V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1),
        MakeControl(V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 100, 4, 32),
        MakeControl(V4L2_CID_EXPOSURE, V4L2_CTRL_TYPE_INTEGER, "Exposure", 1, 5000, 1, 156),
    };
    return n;
}

int32_t ValueOf(const FakeVideoDevice& device, uint32_t id) {
    for (const FakeControl& c : device.nodes[0].controls)
        if (c.query.id == id) return c.value;
    return -9999;
}

class KeptCameraSettingsTest : public PreferencesTest {
protected:
    void SetUp() override {
        PreferencesTest::SetUp();
        auto host = std::make_unique<HeadlessHost>();
        host_ = host.get();
        InitToolbox(std::move(host), std::make_unique<VirtualClock>());
    }
    void TearDown() override {
        webcam_.reset();
        ShutdownToolbox();
        PreferencesTest::TearDown();
    }

    // A run of the program's camera on a fake driver with this camera plugged in; the
    // preferences are read afresh from the file, as at a start.
    FakeVideoDevice& StartRun(const FakeNode& camera) {
        webcam_.reset();
        StartNewRun();
        auto device = std::make_unique<FakeVideoDevice>();
        device->nodes = {camera};
        device_ = device.get();
        raw_ = MakeFrame(640, 480);
        webcam_ = std::make_unique<WebcamInterface>(
            raw_.get(), std::make_unique<V4L2Source>("/dev/video0", std::move(device)), WebcamInterface::SourceMaker{},
            false);
        EXPECT_NE(webcam_->GetSource(), nullptr) << "the camera opened";
        return *device_;
    }

    // The settings dialog: the given input, then Return closes it.
    void RunSettingsDialog(const std::function<void(const Rect& content, const CameraSettingsLayout&)>& input) {
        const CameraSettingsLayout layout = LayoutCameraSettings(webcam_->GetSource()->Controls());
        input(DialogContentBounds(layout.dialog), layout);
        host_->PushKeyDown(kReturnCharCode);
        webcam_->DoWebcamSettingsDialog();
    }

    static Rect GlobalBox(const Rect& content, const CameraSettingsLayout& layout, size_t row) {
        return OffsetRectCopy(layout.dialog.items[CameraSettingsLayout::ControlItem(row) - 1].bounds, content.left,
                              content.top);
    }

    HeadlessHost* host_ = nullptr;
    FakeVideoDevice* device_ = nullptr;
    std::unique_ptr<GWorldWrapper> raw_;
    std::unique_ptr<WebcamInterface> webcam_;
};

TEST_F(KeptCameraSettingsTest, WhatTheObserverSetsIsSetOnTheSameCameraAtTheNextStart) {
    StartRun(Camera(kCard));
    EXPECT_TRUE(device_->controlWrites.empty()) << "nothing kept yet";
    RunSettingsDialog([&](const Rect& content, const CameraSettingsLayout& layout) {
        const Rect brightness = GlobalBox(content, layout, 0);
        host_->ScriptDrag(Center(brightness), Point{Center(brightness).v, static_cast<int16_t>(brightness.right + 20)}, 4);
        host_->PushMouseDown(Center(GlobalBox(content, layout, 1)));  // automatic white balance off
    });
    ASSERT_EQ(ValueOf(*device_, V4L2_CID_BRIGHTNESS), 64);
    ASSERT_EQ(ValueOf(*device_, V4L2_CID_AUTO_WHITE_BALANCE), 0);
    // Kept in the file under the card's name, quoted so that its '"', '=' and '%' cannot
    // be taken for the file's own.
    const std::string file = ReadPrefsText();
    EXPECT_NE(file.find("camera \"USB 2.0 Camera: %22Eye%22 %3D 1%25\" \"Brightness\" = 64\n"), std::string::npos)
        << file;
    EXPECT_NE(file.find("\"White Balance, Automatic\" = 0\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("\"Gain\""), std::string::npos) << "only what the observer set is kept";

    // The next night: the camera comes up at its defaults and gets the kept values.
    FakeVideoDevice& next = StartRun(Camera(kCard));
    EXPECT_EQ(ValueOf(next, V4L2_CID_BRIGHTNESS), 64);
    EXPECT_EQ(ValueOf(next, V4L2_CID_AUTO_WHITE_BALANCE), 0);
    EXPECT_EQ(ValueOf(next, V4L2_CID_GAIN), 32);
    EXPECT_EQ(ValueOf(next, V4L2_CID_EXPOSURE), 156);
    EXPECT_EQ(next.controlWrites.size(), 2u);

    // Another camera, on the same device node, gets none of them.
    FakeVideoDevice& other = StartRun(Camera("USB 2.0 Camera: \"Eye\" = 2%"));
    EXPECT_TRUE(other.controlWrites.empty());
    EXPECT_EQ(ValueOf(other, V4L2_CID_BRIGHTNESS), 0);
}

// Values kept by hand or by an older camera: brought within the range and onto the
// steps; a value that is no number, and a control the camera no longer has, change
// nothing; -2 is a value like any other.
TEST_F(KeptCameraSettingsTest, KeptValuesAreClampedAndGarbageIsIgnored) {
    const std::string card = "Fake Camera";
    WritePrefsText(PrefFile::CameraControlKey(card, "Brightness") + " = 500\n" +
                   PrefFile::CameraControlKey(card, "Exposure") + " = -7\n" +
                   PrefFile::CameraControlKey(card, "Gain") + " = 41\n" +
                   PrefFile::CameraControlKey(card, "White Balance, Automatic") + " = \"off\"\n" +
                   PrefFile::CameraControlKey(card, "Zoom, Absolute") + " = 3\n" + "flipNS = 1\n");
    FakeVideoDevice& device = StartRun(Camera(card));
    EXPECT_EQ(ValueOf(device, V4L2_CID_BRIGHTNESS), 64);
    EXPECT_EQ(ValueOf(device, V4L2_CID_EXPOSURE), 1);
    EXPECT_EQ(ValueOf(device, V4L2_CID_GAIN), 40) << "on the control's steps of 4";
    EXPECT_EQ(ValueOf(device, V4L2_CID_AUTO_WHITE_BALANCE), 1) << "garbage changes nothing";
    EXPECT_EQ(device.controlWrites.size(), 3u);

    WritePrefsText(PrefFile::CameraControlKey(card, "Brightness") + " = -2\n");
    EXPECT_EQ(ValueOf(StartRun(Camera(card)), V4L2_CID_BRIGHTNESS), -2);
}

TEST_F(KeptCameraSettingsTest, AKeptValueTheCameraRefusesIsSaid) {
    const std::string card = "Fake Camera";
    WritePrefsText(PrefFile::CameraControlKey(card, "Exposure") + " = 900\n");
    FakeNode camera = Camera(card);
    testing::internal::CaptureStderr();
    {
        // The driver refuses the next control write.
        webcam_.reset();
        StartNewRun();
        auto device = std::make_unique<FakeVideoDevice>();
        device->nodes = {camera};
        device->failOnce[VIDIOC_S_CTRL] = EBUSY;
        FakeVideoDevice& fake = *device;
        raw_ = MakeFrame(640, 480);
        webcam_ = std::make_unique<WebcamInterface>(
            raw_.get(), std::make_unique<V4L2Source>("/dev/video0", std::move(device)), WebcamInterface::SourceMaker{},
            false);
        EXPECT_EQ(ValueOf(fake, V4L2_CID_EXPOSURE), 156);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("refused the setting kept for it: Exposure 900"), std::string::npos) << said;
    EXPECT_NE(webcam_->GetSource(), nullptr) << "the camera runs on";
}

// A mode set first may free a control refused before it: each refused value is tried
// once more after the others.
TEST_F(KeptCameraSettingsTest, ARefusedValueIsTriedAgainAfterTheOthers) {
    const std::string card = "Fake Camera";
    WritePrefsText(PrefFile::CameraControlKey(card, "Brightness") + " = 10\n" +
                   PrefFile::CameraControlKey(card, "Exposure") + " = 900\n");
    webcam_.reset();
    StartNewRun();
    auto device = std::make_unique<FakeVideoDevice>();
    device->nodes = {Camera(card)};
    device->failOnce[VIDIOC_S_CTRL] = EBUSY;  // the first write, brightness's
    FakeVideoDevice& fake = *device;
    raw_ = MakeFrame(640, 480);
    testing::internal::CaptureStderr();
    webcam_ = std::make_unique<WebcamInterface>(
        raw_.get(), std::make_unique<V4L2Source>("/dev/video0", std::move(device)), WebcamInterface::SourceMaker{},
        false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ValueOf(fake, V4L2_CID_BRIGHTNESS), 10);
    EXPECT_EQ(ValueOf(fake, V4L2_CID_EXPOSURE), 900);
}

struct UsableCase {
    CameraControlKind kind;
    int32_t min, max, step;
    int32_t kept;
    std::optional<int32_t> usable;
};

TEST(UsableKeptValue, KeepsAKeptValueWithinWhatTheControlTakes) {
    const UsableCase cases[] = {
        {CameraControlKind::kSlider, -64, 64, 1, 7, 7},       {CameraControlKind::kSlider, -64, 64, 1, -65, -64},
        {CameraControlKind::kSlider, 0, 100, 4, 42, 44},      {CameraControlKind::kSlider, 0, 99, 10, 99, 99},
        {CameraControlKind::kSlider, 5, 4, 1, 5, std::nullopt},
        {CameraControlKind::kCheckBox, 0, 1, 1, 5, 1},        {CameraControlKind::kCheckBox, 0, 1, 1, -1, 0},
        {CameraControlKind::kPopup, 0, 3, 1, 3, 3},           {CameraControlKind::kPopup, 0, 3, 1, 2, std::nullopt},
    };
    for (const UsableCase& c : cases) {
        CameraControl control;
        control.kind = c.kind;
        control.minimum = c.min;
        control.maximum = c.max;
        control.step = c.step;
        if (c.kind == CameraControlKind::kPopup) control.choices = {{0, "Disabled"}, {1, "50 Hz"}, {3, "Auto"}};
        EXPECT_EQ(UsableKeptValue(control, c.kept), c.usable) << "kept " << c.kept << " in " << c.min << ".." << c.max;
    }
}

}  // namespace
