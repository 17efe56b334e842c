// [AXES] of PM.ini: the calibration comes back as stored, and the other sections stay byte for byte.
#include "common/errors.h"
#include "common/paths.h"
#include "convert/reference_store.h"
#include "settings/pm_ini.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

// Checks how a calibration travels through the [AXES] section of PM.ini and on into reference
// points. Tests that touch the disk work in a temporary folder, where storeCalibration writes the
// section and readStoredCalibration must give back an equal value, or nullopt when the section
// can't be used. sample() builds a fresh value on each call, so a test can alter its own copy
// without touching another test.
StoredCalibration sample()
{
    StoredCalibration s;
    s.width = 640;
    s.height = 400;
    // Points and values run in the order X1, X2, Y1, Y2. X1 and Y1 share pixel 62,371, so a
    // repeated point is valid.
    s.points = { PlacedPoint { 62, 371 }, PlacedPoint { 602, 371 }, PlacedPoint { 62, 371 },
        PlacedPoint { 62, 29 } };
    s.values = { "0", "10", "0.5", "3.5" };
    s.yLog = true;
    return s;
}

TEST(ReferenceStore, ComesBackAsStoredAndLeavesOtherSectionsAlone)
{
    test::TempFolder folder;
    const std::string before = "[RGB]\r\nRed=250\r\nRed_Range=5\r\n[XY]\r\nX_MIN=0\r\n";
    test::writeFile(iniPath(folder.path()), before);
    EXPECT_EQ(readStoredCalibration(folder.path()), std::nullopt);

    storeCalibration(folder.path(), sample());
    EXPECT_EQ(readStoredCalibration(folder.path()), sample());
    const std::string after = test::readFile(iniPath(folder.path()));
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.substr(before.size()),
        "[AXES]\r\nWIDTH=640\r\nHEIGHT=400\r\nX1=62,371\r\nX1_VALUE=0\r\nX2=602,371\r\nX2_VALUE=10\r\n"
        "Y1=62,371\r\nY1_VALUE=0.5\r\nY2=62,29\r\nY2_VALUE=3.5\r\nX_LOG=0\r\nY_LOG=1\r\n");

    // A second store must replace the section's old entries: X2 has to read back as 600,370, not
    // 602,371.
    StoredCalibration changed = sample();
    changed.points[1] = { 600, 370 };
    storeCalibration(folder.path(), changed);
    EXPECT_EQ(readStoredCalibration(folder.path()), changed);
}

// The calibration is stored whole or not at all, and a store that fails is reported.
TEST(ReferenceStore, AStoreThatFailsLeavesTheFileAsItWas)
{
    test::TempFolder folder;
    const std::string before = "[AXES]\r\nWIDTH=1\r\n";
    test::writeFile(iniPath(folder.path()), before);
    std::filesystem::permissions(iniPath(folder.path()), std::filesystem::perms::owner_read);
    EXPECT_THROW(storeCalibration(folder.path(), sample()), IoError);
    EXPECT_EQ(test::readFile(iniPath(folder.path())), before);
}

TEST(ReferenceStore, AnIncompleteOrBrokenSectionIsNoCalibration)
{
    // Each pair spoils one key of a complete section: an empty width, a zero height, a missing
    // coordinate, a letter, a fraction.
    const std::pair<const char *, const char *> edits[]
        = { { "WIDTH", "" }, { "HEIGHT", "0" }, { "X2", "602" }, { "Y1", "a,3" }, { "Y2", "62,29.5" } };
    for (const auto &[key, value] : edits) {
        test::TempFolder folder;
        storeCalibration(folder.path(), sample());
        iniPut(folder.path(), "AXES", key, value);
        EXPECT_EQ(readStoredCalibration(folder.path()), std::nullopt) << key << "=" << value;
    }
}

TEST(ReferenceStore, TheStoredValuesBecomeReferencePoints)
{
    const ReferencePoints r = referencePoints(sample());
    EXPECT_EQ(r.x2, (PixelPoint { 602, 371 }));
    // The value stays 3.5 although the axis is logarithmic; the scale is carried separately.
    EXPECT_EQ(r.y2Value, 3.5);
    EXPECT_EQ(r.yScale, AxisScale::Log10);
    EXPECT_EQ(r.xScale, AxisScale::Linear);
    // Values are held as text, so "abc" fits in the struct and fails only on conversion.
    StoredCalibration letters = sample();
    letters.values[3] = "abc";
    EXPECT_THROW(referencePoints(letters), ConversionError);
}

} // namespace
} // namespace perimo
