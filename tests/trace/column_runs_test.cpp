// The column runs: where each curve's matches start and end down every column, and their centres.
#include "common/colour.h"
#include "support/picture_builder.h"
#include "trace/column_runs.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace perimo {
namespace {

using test::PictureBuilder;

constexpr std::int32_t kPaper = colourValue(255, 255, 255);
constexpr std::int32_t kRed = colourValue(200, 30, 30);
constexpr std::int32_t kBlue = colourValue(30, 30, 200);
// Red over half a pixel of paper, as an anti-aliased edge leaves it: outside the tolerance.
constexpr std::int32_t kHalfRed = colourValue(228, 143, 143);
const ScanTargets kRedTarget { 200, 40, 30, 40, 30, 40 };
const ScanTargets kBlueTarget { 30, 40, 30, 40, 200, 40 };

Picture figure()
{
    PictureBuilder b(6, 12, kPaper);
    b.rect({ 1, 2, 1, 3 }, kRed).pixel(1, 7, kRed); // two runs in column 1
    b.pixel(0, 4, kRed).pixel(0, 5, kHalfRed); // an anti-aliased edge below
    b.rect({ 3, 0, 3, 11 }, kRed); // from the top row to the bottom row
    b.rect({ 4, 5, 5, 6 }, kBlue);
    return b.build();
}

struct RunCase
{
    int column, top, bottom;
    double centre;
};

void expectRuns(const CurveRuns &runs, const std::vector<RunCase> &expected)
{
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].column, expected[i].column) << i;
        EXPECT_EQ(runs[i].top, expected[i].top) << i;
        EXPECT_EQ(runs[i].bottom, expected[i].bottom) << i;
        EXPECT_NEAR(runs[i].centre, expected[i].centre, 0.01) << i;
    }
}

TEST(ColumnRuns, EachCurvesRunsColumnByColumnWithSubPixelCentres)
{
    const std::vector<CurveRuns> runs = findColumnRuns(figure(), { kRedTarget, kBlueTarget });
    ASSERT_EQ(runs.size(), 2u);
    // The half-covered pixel below row 4 pulls the centre a third of the way to it.
    expectRuns(runs[0], { { 0, 4, 4, 4.332 }, { 1, 2, 3, 2.5 }, { 1, 7, 7, 7 }, { 3, 0, 11, 5.5 } });
    expectRuns(runs[1], { { 4, 5, 6, 5.5 }, { 5, 5, 6, 5.5 } });
}

TEST(ColumnRuns, TheRegionLimitsWhereRunsAreFound)
{
    ScanRegion region;
    region.area = PixelRect { 1, 1, 4, 10 };
    region.exclusions.push_back({ 1, 7, 1, 7 });
    const std::vector<CurveRuns> runs = findColumnRuns(figure(), { kRedTarget }, region);
    expectRuns(runs[0], { { 1, 2, 3, 2.5 }, { 3, 1, 10, 5.5 } });
}

TEST(ColumnRuns, AnAreaReachingTheEndsOfTheNumbersIsTheWholePicture)
{
    // A scan area as a project or the command line may give it, to the largest and smallest whole
    // numbers: clipped to the picture, as the scan clips it.
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    const CurveRuns whole = findColumnRuns(figure(), { kRedTarget })[0];
    for (const PixelRect area : { PixelRect { 0, 0, kMost, kMost },
             PixelRect { kLeast, kLeast, kMost, kMost }, PixelRect { 0, 0, kMost, 11 } }) {
        ScanRegion region;
        region.area = area;
        const CurveRuns runs = findColumnRuns(figure(), { kRedTarget }, region)[0];
        ASSERT_EQ(runs.size(), whole.size()) << area.left << "," << area.right;
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].top, whole[i].top);
    }
}

TEST(ColumnRuns, MoreCurvesThanOnePassHoldsAreFoundLikeOne)
{
    // Nine curves take two passes; each curve finds what it finds alone.
    std::vector<ScanTargets> curves(8, kRedTarget);
    curves.push_back(kBlueTarget);
    const Picture picture = figure();
    const std::vector<CurveRuns> runs = findColumnRuns(picture, curves);
    ASSERT_EQ(runs.size(), 9u);
    const CurveRuns blue = findColumnRuns(picture, { kBlueTarget })[0];
    ASSERT_EQ(runs[8].size(), blue.size());
    for (std::size_t i = 0; i < blue.size(); ++i)
        EXPECT_EQ(runs[8][i].top, blue[i].top);
    EXPECT_EQ(runs[7].size(), 4u);
    // A curve whose bands let nothing through finds nothing.
    EXPECT_TRUE(findColumnRuns(picture, { ScanTargets { 200, 0, 30, 0, 30, 0 } })[0].empty());
}

TEST(ColumnRuns, EveryCurvesRunsAreWhatThePlainPixelTestFinds)
{
    // Random pictures of a few colours near the targets' band edges, random targets (some close
    // enough that their bands overlap) with whole and fractional tolerances: the one-pass tables give
    // the runs of the scan's own test, a pixel in several curves' bands going to the nearest target.
    // Some pictures are wide and mostly paper with a few stretches of ink (so whole blocks of paper
    // are passed over and stretches end anywhere in a block), some curves take the L*a*b* rule, and
    // some rounds have a scan area and an exclusion.
    std::mt19937 random(22);
    const auto component
        = [&](int around) { return std::clamp(around + static_cast<int>(random() % 9) - 4, 0, 255); };
    for (int round = 0; round < 120; ++round) {
        const bool wide = round % 3 == 1;
        const bool mostlyPaper = round % 2 == 1;
        const int width = 1 + static_cast<int>(random() % (wide ? 300 : 40));
        const int height = 1 + static_cast<int>(random() % 30);
        std::vector<ScanTargets> curves;
        const auto count = 1 + random() % 10;
        const double base = static_cast<double>(random() % 200);
        for (std::size_t k = 0; k < count; ++k) {
            const auto value = [&] { return base + static_cast<double>(random() % 40); };
            const auto band = [&] { return static_cast<double>(random() % 12) + (random() % 2 ? 0.5 : 0.0); };
            curves.push_back({ value(), band(), value(), band(), value(), band() });
            if (round % 4 == 2 && random() % 2) {
                curves.back().rule = MatchRule::Lab;
                curves.back().labTolerance = 1 + static_cast<double>(random() % 30) + 0.5 * (random() % 2);
            }
        }
        std::vector<bool> ink(static_cast<std::size_t>(width), !mostlyPaper);
        for (int stretch = 0; mostlyPaper && stretch < 3; ++stretch) {
            const int from = static_cast<int>(random() % static_cast<unsigned>(width));
            for (int c = from; c < std::min(width, from + 1 + static_cast<int>(random() % 12)); ++c)
                ink[static_cast<std::size_t>(c)] = true;
        }
        ScanRegion region;
        if (round % 5 == 3) {
            const auto at
                = [&](int size) { return static_cast<int>(random() % static_cast<unsigned>(size)); };
            const int left = at(width), top = at(height);
            region.area = PixelRect { left, top, left + at(width), top + at(height) };
            const int x = at(width), y = at(height);
            region.exclusions.push_back({ x, y, x + at(8), y + at(8) });
        }
        PictureBuilder b(width, height, kPaper);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                if (!ink[static_cast<std::size_t>(c)])
                    continue;
                const ScanTargets &near = curves[random() % curves.size()];
                const auto reach = [&](double target, double band) {
                    return component(
                        static_cast<int>(target) + (random() % 2 ? 1 : -1) * static_cast<int>(band));
                };
                b.pixel(c, r,
                    colourValue(reach(near.red, near.redRange), reach(near.green, near.greenRange),
                        reach(near.blue, near.blueRange)));
            }
        const Picture picture = b.build();
        // The plain rule: the curves whose bands (and L*a*b* ball) hold the pixel where the region
        // allows it, then the nearest of those.
        std::vector<ColourBands> bandsOf;
        for (const ScanTargets &t : curves)
            bandsOf.push_back(ColourBands::from(t));
        const auto owners = [&](int c, int r) {
            const std::uint32_t word = picture.row(r)[c];
            std::vector<double> distance(curves.size(), -1);
            double best = -1;
            for (std::size_t k = 0; k < curves.size(); ++k) {
                const ColourBands &bands = bandsOf[k];
                if (!region.allows(c, r) || !bands.possible || !bands.matchesExactly(word))
                    continue;
                const double dr = ((word >> 16) & 0xFF) - curves[k].red;
                const double dg = ((word >> 8) & 0xFF) - curves[k].green;
                const double db = (word & 0xFF) - curves[k].blue;
                distance[k] = dr * dr + dg * dg + db * db;
                best = best < 0 ? distance[k] : std::min(best, distance[k]);
            }
            std::vector<bool> own(curves.size(), false);
            for (std::size_t k = 0; k < curves.size(); ++k)
                own[k] = distance[k] >= 0 && distance[k] == best;
            return own;
        };
        // Curves past the first eight are found in a pass of their own, so nearness is among eight.
        if (curves.size() > 8)
            curves.resize(8);
        const std::vector<CurveRuns> runs = findColumnRuns(picture, curves, region);
        for (std::size_t k = 0; k < curves.size(); ++k) {
            std::vector<std::array<int, 3>> plain;
            for (int c = 0; c < width; ++c)
                for (int r = 0; r < height; ++r) {
                    const bool hit = owners(c, r)[k];
                    const bool above = r > 0 && owners(c, r - 1)[k];
                    if (hit && !above)
                        plain.push_back({ c, r, r });
                    else if (hit)
                        plain.back()[2] = r;
                }
            ASSERT_EQ(runs[k].size(), plain.size()) << "round " << round << " curve " << k;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(runs[k][i].column, plain[i][0]);
                EXPECT_EQ(runs[k][i].top, plain[i][1]);
                EXPECT_EQ(runs[k][i].bottom, plain[i][2]);
            }
        }
    }
}

} // namespace
} // namespace perimo

namespace perimo {
namespace {

TEST(ColumnRuns, TheLabRuleLeavesOutWhatOnlyTheBoxTakesIn)
{
    // A red run and, below it, grey of the red's lightness that a wide box lets through.
    PictureBuilder b(1, 10, kPaper);
    b.rect({ 0, 1, 0, 2 }, kRed).rect({ 0, 6, 0, 7 }, colourValue(120, 100, 100));
    const ScanTargets box { 200, 110, 30, 110, 30, 110 };
    ScanTargets lab { 200, 0, 30, 0, 30, 0 };
    lab.rule = MatchRule::Lab;
    lab.labTolerance = 30;
    expectRuns(findColumnRuns(b.build(), { box })[0], { { 0, 1, 2, 1.5 }, { 0, 6, 7, 6.5 } });
    expectRuns(findColumnRuns(b.build(), { lab })[0], { { 0, 1, 2, 1.5 } });
}

} // namespace
} // namespace perimo
