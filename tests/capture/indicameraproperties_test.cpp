// What an INDI camera's driver reports, turned into the program's terms: the colour
// layout of a Bayer pattern with its offsets, the scale that makes a number whole, and
// the settings dialog's rows made from the driver's properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/capture/IndiCamera.h"
#include "platform/capture/IndiCameraProperties.h"

namespace {

// The offsets move the pattern's top-left cell. BGGR at 3,2 starts on an odd column and an even
// row, so B G / G R is read from its second column: G B / R G, which is GBRG. An empty or unknown
// pattern is mono.
TEST(IndiBayerLayout, PatternsAndOffsetsGiveTheTopLeftCell) {
    struct Case {
        const char* pattern;
        int offsetX, offsetY;
        SampleLayout expected;
    };
    const Case cases[] = {
        {"RGGB", 0, 0, SampleLayout::kBayerRGGB}, {"GRBG", 0, 0, SampleLayout::kBayerGRBG},
        {"BGGR", 0, 0, SampleLayout::kBayerBGGR}, {"GBRG", 0, 0, SampleLayout::kBayerGBRG},
        // One column in: R G / G B seen from its second column is G R / B G.
        {"RGGB", 1, 0, SampleLayout::kBayerGRBG}, {"RGGB", 0, 1, SampleLayout::kBayerGBRG},
        {"RGGB", 1, 1, SampleLayout::kBayerBGGR}, {"BGGR", 3, 2, SampleLayout::kBayerGBRG},
        {"", 0, 0, SampleLayout::kMono},          {"RGB", 0, 0, SampleLayout::kMono},
        {"CYGM", 0, 0, SampleLayout::kMono},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutOfBayerPattern(c.pattern, c.offsetX, c.offsetY), c.expected)
            << c.pattern << " +" << c.offsetX << "," << c.offsetY;
}

// Only a name that starts with "indi:" is taken, and the device is the rest of it.
TEST(IndiBayerLayout, OnlyIndiCameraNamesAreParsed) {
    std::string device;
    EXPECT_TRUE(ParseIndiCamera("indi:CCD Simulator", device));
    EXPECT_EQ(device, "CCD Simulator");
    EXPECT_FALSE(ParseIndiCamera("/dev/video0", device));
    EXPECT_FALSE(ParseIndiCamera("sim", device));
}

// The scale is the power of ten that makes the step whole: 0.1 gives 10. It stops at 1000, and
// with no step it comes from a hundredth of the range, so a range of 1 gives 100. Step 0.5 over
// 0..5000 gives 1.
TEST(IndiNumberScale, WholeNumbersForEveryStep) {
    EXPECT_EQ(IndiNumberScale(1.0, 0.0, 100.0), 1.0);
    EXPECT_EQ(IndiNumberScale(0.1, -50.0, 50.0), 10.0);
    EXPECT_EQ(IndiNumberScale(0.01, 0.0, 1.0), 100.0);
    EXPECT_EQ(IndiNumberScale(0.0001, 0.0, 1.0), 1000.0);  // no finer than thousandths
    EXPECT_EQ(IndiNumberScale(0.0, 0.0, 1.0), 100.0);      // no step: a hundredth of the range
    EXPECT_EQ(IndiNumberScale(0.5, 0.0, 5000.0), 1.0);     // a wide range needs no fractions
}

// A property-defined event for device "Cam", labelled with the property name plus " label", which
// is what the row names are checked against.
IndiEvent Defined(const std::string& property, IndiEvent::Type type, const std::string& group,
                  std::vector<IndiElement> elements, bool writable = true, bool oneOfMany = true) {
    IndiEvent e;
    e.kind = IndiEvent::Kind::kPropertyDefined;
    e.device = "Cam";
    e.property = property;
    e.type = type;
    e.label = property + " label";
    e.group = group;
    e.writable = writable;
    e.oneOfMany = oneOfMany;
    e.elements = std::move(elements);
    return e;
}

// A number element whose label is its name, with its range and step.
IndiElement Number(const char* name, double value, double min, double max, double step) {
    IndiElement e{name, value, false};
    e.label = name;
    e.minimum = min;
    e.maximum = max;
    e.step = step;
    return e;
}

// A switch element, on or off, labelled with its name.
IndiElement Switch(const char* name, bool on) {
    IndiElement e{name, 0.0, on};
    e.label = name;
    return e;
}

// Nine properties are noted in SetUp and the rows are made from them once; tests that change the
// properties ask Controls() again.
class IndiPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        using T = IndiEvent::Type;
        // In the driver's order; gain comes after the others but is shown first.
        properties.Note(Defined("CONNECTION", T::kSwitch, "Main Control", {Switch("CONNECT", true), Switch("DISCONNECT", false)}));
        properties.Note(Defined("CCD_EXPOSURE", T::kNumber, "Main Control", {Number("CCD_EXPOSURE_VALUE", 1, 0, 3600, 0.001)}));
        properties.Note(Defined("CCD_TEMPERATURE", T::kNumber, "Main Control", {Number("CCD_TEMPERATURE_VALUE", -10.5, -50, 50, 0.1)}));
        properties.Note(Defined("CCD_FRAME", T::kNumber, "Image Settings", {Number("WIDTH", 1280, 1, 1280, 1)}));
        properties.Note(Defined("CCD_FRAME_TYPE", T::kSwitch, "Image Settings",
                                {Switch("FRAME_LIGHT", false), Switch("FRAME_DARK", true)}));
        // Read-only: writable is false.
        properties.Note(Defined("CCD_INFO", T::kNumber, "Image Info", {Number("CCD_MAX_X", 1280, 1, 16000, 1)}, false));
        properties.Note(Defined("SIMULATOR_SETTINGS", T::kNumber, "Simulator Config", {Number("SIM_NOISE", 10, 0, 6000, 1)}));
        // The cooler is a single switch that is not one-of-many.
        properties.Note(Defined("CCD_COOLER", T::kSwitch, "Main Control", {Switch("COOLER_ON", true)}, true, false));
        properties.Note(Defined("CCD_GAIN", T::kNumber, "Main Control", {Number("GAIN", 90, 0, 300, 1)}));
        rows = properties.Controls();
    }

    // The row with that name, or nullptr when there is none.
    const CameraControl* Row(const std::string& name) const {
        auto at = std::find_if(rows.begin(), rows.end(), [&](const CameraControl& c) { return c.name == name; });
        return at == rows.end() ? nullptr : &*at;
    }

    IndiCameraProperties properties;
    std::vector<CameraControl> rows;
};

TEST_F(IndiPropertiesTest, TheCamerasSettingsBecomeRowsOfTheirKind) {
    std::vector<std::string> names;
    for (const CameraControl& c : rows) names.push_back(c.name);
    // Main settings first in their fixed order; the connection, the exposure (the
    // camera's own row), the frame size, read-only and simulator settings are no rows.
    EXPECT_EQ(names, (std::vector<std::string>{"CCD_GAIN label", "CCD_TEMPERATURE label (1/10)", "CCD_COOLER label",
                                               "CCD_FRAME_TYPE label"}));
    const CameraControl* gain = Row("CCD_GAIN label");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->kind, CameraControlKind::kSlider);
    EXPECT_EQ(gain->value, 90);
    EXPECT_EQ(gain->maximum, 300);
    const CameraControl* temperature = Row("CCD_TEMPERATURE label (1/10)");
    ASSERT_NE(temperature, nullptr);
    // -10.5 × 10 = -105, and the minimum -50 becomes -500.
    EXPECT_EQ(temperature->value, -105);
    EXPECT_EQ(temperature->minimum, -500);
    const CameraControl* frameType = Row("CCD_FRAME_TYPE label");
    ASSERT_NE(frameType, nullptr);
    EXPECT_EQ(frameType->kind, CameraControlKind::kPopup);
    // The value is the index of the switch that is on: FRAME_DARK, the second.
    EXPECT_EQ(frameType->value, 1);
    EXPECT_EQ(frameType->choices.size(), 2u);
    const CameraControl* cooler = Row("CCD_COOLER label");
    ASSERT_NE(cooler, nullptr);
    EXPECT_EQ(cooler->kind, CameraControlKind::kCheckBox);
    // 1 because COOLER_ON is on.
    EXPECT_EQ(cooler->value, 1);
}

TEST_F(IndiPropertiesTest, EachRowSaysWhatItChangesAndKeepsWhatWasSent) {
    const CameraControl* temperature = Row("CCD_TEMPERATURE label (1/10)");
    ASSERT_NE(temperature, nullptr);
    const IndiControlTarget* target = properties.TargetOf(temperature->id);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->property, "CCD_TEMPERATURE");
    EXPECT_EQ(target->element, "CCD_TEMPERATURE_VALUE");
    // -200 in row units is -200 / 10 = -20.0 in the driver's units.
    properties.NoteSent(*target, -200);
    EXPECT_DOUBLE_EQ(*properties.Number("CCD_TEMPERATURE", "CCD_TEMPERATURE_VALUE"), -20.0);
    const CameraControl* frameType = Row("CCD_FRAME_TYPE label");
    // Choice 0 turns FRAME_LIGHT on and FRAME_DARK off.
    properties.NoteSent(*properties.TargetOf(frameType->id), 0);
    EXPECT_TRUE(properties.SwitchOn("CCD_FRAME_TYPE", "FRAME_LIGHT"));
    EXPECT_FALSE(properties.SwitchOn("CCD_FRAME_TYPE", "FRAME_DARK"));
    // Ids stay with their rows when the rows are made again.
    const uint32_t id = temperature->id;
    const std::vector<CameraControl> again = properties.Controls();
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), [&](const CameraControl& c) { return c.id == id; }));
    // An id no row was given has no target.
    EXPECT_EQ(properties.TargetOf(12345), nullptr);
}

TEST_F(IndiPropertiesTest, ARemovedPropertyLeavesTheDialog) {
    IndiEvent removed;
    removed.kind = IndiEvent::Kind::kPropertyRemoved;
    removed.device = "Cam";
    removed.property = "CCD_GAIN";
    // The removal event uses the same device, "Cam", as the definitions.
    properties.Note(removed);
    EXPECT_EQ(properties.Find("CCD_GAIN"), nullptr);
    const std::vector<CameraControl> left = properties.Controls();
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const CameraControl& c) { return c.name == "CCD_GAIN label"; }));
}

}  // namespace
