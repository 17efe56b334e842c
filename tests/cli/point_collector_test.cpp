// The counts perimo-cli tells of a scan: taken a run at a time, the same as point by point.
#include "cli/point_collector.h"
#include "common/colour.h"
#include "project/digitisation.h"

#include <gtest/gtest.h>
#include <random>

namespace perimo {
namespace {

// Hands each point of a run over on its own.
class OneByOne : public ScanSink
{
public:
    explicit OneByOne(ScanSink &to)
        : m_to(to)
    { }
    void point(const ScanPoint &p) override { m_to.point(p); }

private:
    ScanSink &m_to;
};

TEST(PointCollector, CountsARunAsItsPointsOneByOne)
{
    std::mt19937 random(5);
    const auto pick
        = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::int32_t curve = colourValue(200, 30, 40);
    int multiRun = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const int width = pick(1, 40);
        const int height = pick(1, 90);
        // Stripes across some columns, so that a column holds one run, several or none.
        std::vector<std::int32_t> pixels(
            static_cast<std::size_t>(width * height), colourValue(255, 255, 255));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((y / pick(1, 4)) % 2 == 0 && pick(0, 2) > 0)
                    pixels[static_cast<std::size_t>(y * width + x)] = curve;
        const Picture picture(width, height, pixels);
        CurveScan scan;
        scan.targets = { 200, 1, 30, 1, 40, 1 };
        scan.densityFactor = pick(0, 1) ? 2 : 1;
        const CurveDigitisation digitisation(scan, TwipsPerPixel { 15, 15 }, width, height);
        PointCollector runs(false);
        PointCollector single(false);
        OneByOne oneByOne(single);
        SinkFan sinks { &runs, &oneByOne };
        const bool stop = false;
        digitisation.scan({ &picture, height }, &stop, sinks);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << width << "x" << height);
        EXPECT_EQ(runs.points(), single.points());
        EXPECT_EQ(runs.columns(), single.columns());
        EXPECT_EQ(runs.multiRunColumns(), single.multiRunColumns());
        multiRun += runs.multiRunColumns() > 0;
    }
    EXPECT_GT(multiRun, 50); // most pictures have a column of several runs
}

} // namespace
} // namespace perimo
