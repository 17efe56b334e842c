// The trace's rows in the output's units and its CSV lines.
#include "common/errors.h"
#include "trace/trace_table.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

CurveTrace twoPoints()
{
    Track track;
    track.points = { { 10, 40, 0.25, 0.5, 0 }, { 11, 20, 0.25, 0.5, kTraceBridged | kTraceSeveralRuns } };
    CurveTrace t;
    t.kept.push_back(track);
    return t;
}

TEST(TraceTable, PixelsAreWrittenAsTheyAreWithTheirFlags)
{
    const std::vector<TraceRow> rows = traceRows(twoPoints(), pixelUnits());
    EXPECT_EQ(traceLines("2", rows), "2,10,40,0.25,0.5,\n2,11,20,0.25,0.5,bridged|several-runs\n");
    EXPECT_EQ(flagsText(kTraceBridged | kTraceJunction | kTraceSeveralRuns), "bridged|junction|several-runs");
}

TEST(TraceTable, TheUncertaintiesFollowTheCalibrationsLocalScale)
{
    // x: 100 pixels per decade from column 0 (value 1); y: linear, 2 units per pixel upwards.
    ReferencePoints points { { 0, 50 }, { 100, 50 }, { 0, 50 }, { 0, 0 }, 1, 10, 0, 100, AxisScale::Log10,
        AxisScale::Linear };
    const std::vector<TraceRow> rows = traceRows(twoPoints(), calibratedUnits(AxisCalibration(points)));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].x, std::pow(10.0, 0.1), 1e-12);
    EXPECT_NEAR(rows[0].y, 20, 1e-12);
    // On a log axis one pixel is a factor: its size in units grows with the value.
    const double perPixel = std::pow(10.0, 0.105) - std::pow(10.0, 0.095);
    EXPECT_NEAR(rows[0].sigmaX, 0.25 * perPixel, 1e-9);
    EXPECT_GT(rows[1].sigmaX, rows[0].sigmaX);
    EXPECT_NEAR(rows[0].sigmaY, 1.0, 1e-9);
}

TEST(TraceTable, ARangeScalesTheTracedExtent)
{
    const PixelMapping mapping = rangeUnits({ twoPoints() }, { 0, 1, 100, 200 });
    const std::vector<TraceRow> rows = traceRows(twoPoints(), mapping);
    EXPECT_DOUBLE_EQ(rows[0].x, 0);
    EXPECT_DOUBLE_EQ(rows[0].y, 100); // the lowest point
    EXPECT_DOUBLE_EQ(rows[1].x, 1);
    EXPECT_DOUBLE_EQ(rows[1].y, 200);
    EXPECT_DOUBLE_EQ(rows[0].sigmaY, 0.5 * 5);
    CurveTrace flat;
    flat.kept.push_back(Track { { { 3, 4, 0, 0, 0 } } });
    EXPECT_THROW(rangeUnits({ flat }, { 0, 1, 0, 1 }), RangeError);
}

} // namespace
} // namespace perimo
