// Tracking on small drawn figures: legends and marks left out, crossings kept apart, gaps bridged.
#include "common/colour.h"
#include "support/picture_builder.h"
#include "trace/curve_tracks.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace perimo {
namespace {

using test::PictureBuilder;

constexpr std::int32_t kPaper = colourValue(255, 255, 255);
constexpr std::int32_t kRed = colourValue(200, 30, 30);
constexpr std::int32_t kBlue = colourValue(30, 30, 200);
const ScanTargets kRedTarget { 200, 40, 30, 40, 30, 40 };

// A line `thickness` rows thick whose centre row is f(column), over the columns given.
void line(PictureBuilder &b, const std::function<double(int)> &f, int from, int to, int thickness,
    std::int32_t colour)
{
    for (int c = from; c <= to; ++c) {
        const auto top = static_cast<int>(std::lround(f(c) - (thickness - 1) / 2.0));
        b.rect({ c, top, c, top + thickness - 1 }, colour);
    }
}

CurveTrace trace(const PictureBuilder &b)
{
    return traceCurves(b.build(), { kRedTarget }).front();
}

double worstError(const Track &track, const std::function<double(int)> &f)
{
    double worst = 0;
    for (const TracePoint &p : track.points)
        worst = std::max(worst, std::fabs(p.row - f(p.column)));
    return worst;
}

TEST(CurveTracks, LegendSwatchLettersAndTicksAreLeftOutOfTheCurve)
{
    const auto curve = [](int c) { return 50 + 15 * std::sin(c / 12.0); };
    PictureBuilder b(160, 90, kPaper);
    line(b, curve, 0, 159, 2, kRed);
    line(
        b, [](int) { return 8.0; }, 100, 125, 2, kRed); // the legend's swatch, over the curve's columns
    b.rect({ 130, 5, 132, 11 }, kRed).rect({ 135, 5, 137, 11 }, kRed); // two letters beside it
    for (int c = 10; c < 160; c += 30)
        b.rect({ c, 84, c, 89 }, kRed); // ticks on the axis
    const CurveTrace t = trace(b);
    ASSERT_EQ(t.kept.size(), 1u);
    const Track &kept = t.kept.front();
    EXPECT_EQ(kept.first(), 0);
    EXPECT_EQ(kept.last(), 159);
    EXPECT_EQ(kept.points.size(), 160u); // one point per column
    EXPECT_LT(worstError(kept, curve), 0.6);
    // Swatch, letters and ticks: reported, none kept (the letters may join the swatch's track).
    EXPECT_GE(t.leftOut.size(), 4u);
    bool swatch = false;
    for (const Track &track : t.leftOut)
        swatch = swatch || (track.first() == 100 && track.last() >= 125);
    EXPECT_TRUE(swatch);
}

TEST(CurveTracks, ALegendSwatchBeyondABrokenCurvesEndIsNotKeptAsASecondCurve)
{
    // The curve drawn only in part (a pale line the tolerance keeps in a stretch), the legend's
    // swatch far off in the gap after it, a third of the curve's length, and the axis's ticks in
    // the colour over the plot's width.
    const auto curve = [](int c) { return 60 + 12 * std::sin(c / 10.0); };
    const auto figure = [&](const std::function<double(int)> &stroke) {
        PictureBuilder b(300, 100, kPaper);
        line(b, curve, 10, 69, 2, kRed);
        line(b, stroke, 200, 223, 2, kRed);
        for (int c = 10; c < 300; c += 40)
            b.rect({ c, 94, c, 99 }, kRed);
        return trace(b);
    };
    const CurveTrace t = figure([](int) { return 8.0; });
    ASSERT_EQ(t.kept.size(), 1u);
    EXPECT_EQ(t.kept.front().first(), 10);
    EXPECT_LT(worstError(t.kept.front(), curve), 0.6);
    // A second curve of the colour, not level, stays kept though it carries on nothing.
    EXPECT_EQ(figure([](int c) { return 8.0 + 0.3 * (c - 200); }).kept.size(), 2u);
    // With the curve not traced at all, the swatch is not the curve either.
    PictureBuilder alone(300, 100, kPaper);
    line(
        alone, [](int) { return 8.0; }, 200, 223, 2, kRed);
    for (int c = 10; c < 300; c += 40)
        alone.rect({ c, 94, c, 99 }, kRed);
    EXPECT_TRUE(trace(alone).kept.empty());
}

// A track of points on f over the columns given, all drawn but those in `bridged` (none unless
// given), which are flagged bridged.
Track drawnTrack(
    const std::function<double(int)> &f, int from, int to, std::pair<int, int> bridged = { 1, 0 })
{
    Track t;
    for (int c = from; c <= to; ++c)
        t.points.push_back(
            { c, f(c), 0.3, 0.3, c >= bridged.first && c <= bridged.second ? kTraceBridged : 0u });
    return t;
}

TEST(CurveTracks, AStretchOfLineLeftOutIsToldWhateverItsShareAndASwatchOnlyWhenLarge)
{
    const auto sloped = [](int c) { return 0.5 * c; };
    const auto level = [](int) { return 8.0; };
    struct Case
    {
        const char *what;
        Track leftOut;
        bool told;
    };
    const Case cases[] = {
        { "a sloped stretch beyond the curve's end, 4 % of it", drawnTrack(sloped, 1100, 1139), true },
        { "a level stroke of that length (a swatch)", drawnTrack(level, 1100, 1139), false },
        { "a level stroke a tenth of the whole", drawnTrack(level, 1100, 1219), true },
        { "a sloped mark under 16 columns", drawnTrack(sloped, 1100, 1114), false },
        { "a sloped stretch over the kept columns", drawnTrack(sloped, 500, 539), false },
    };
    for (const Case &c : cases) {
        CurveTrace trace;
        trace.kept.push_back(drawnTrack([](int col) { return 100 + 0.1 * col; }, 0, 999));
        trace.leftOut.push_back(c.leftOut);
        EXPECT_EQ(muchLeftOut(trace), c.told) << c.what;
    }
}

TEST(CurveTracks, TwoCurvesOfOneColourThatCrossComeOutAsTwoTracks)
{
    const auto rising = [](int c) { return 70 - 0.45 * c; };
    const auto falling = [](int c) { return 10 + 0.4 * c; };
    PictureBuilder b(150, 80, kPaper);
    line(b, rising, 0, 149, 2, kRed);
    line(b, falling, 0, 149, 3, kRed);
    const CurveTrace t = trace(b);
    ASSERT_EQ(t.kept.size(), 2u);
    int junctions = 0;
    for (const Track &track : t.kept) {
        EXPECT_EQ(track.first(), 0);
        EXPECT_EQ(track.last(), 149);
        // Each stays on its own line through the crossing instead of taking the other or a blend.
        const bool isRising = track.points.back().row < 40;
        EXPECT_LT(worstError(track, isRising ? std::function<double(int)>(rising) : falling), 1.6);
        for (const TracePoint &p : track.points)
            junctions += (p.flags & kTraceJunction) != 0 ? 1 : 0;
    }
    EXPECT_GT(junctions, 0);
}

TEST(CurveTracks, AFewHiddenColumnsAreBridgedAndFlagged)
{
    const auto curve = [](int c) { return 20 + 0.25 * c; };
    PictureBuilder b(100, 60, kPaper);
    line(b, curve, 0, 99, 2, kRed);
    b.rect({ 40, 0, 45, 59 }, kBlue); // another curve drawn over it, of another colour
    const CurveTrace t = trace(b);
    ASSERT_EQ(t.kept.size(), 1u);
    const Track &kept = t.kept.front();
    ASSERT_EQ(kept.points.size(), 100u);
    for (const TracePoint &p : kept.points) {
        const bool hidden = p.column >= 40 && p.column <= 45;
        EXPECT_EQ((p.flags & kTraceBridged) != 0, hidden) << p.column;
        EXPECT_NEAR(p.row, curve(p.column), 0.7) << p.column;
        if (hidden)
            EXPECT_GT(p.sigmaRow, kept.points.front().sigmaRow);
    }
    // Hidden for longer than a track bridges: two pieces, no points made up between them.
    PictureBuilder wide(100, 60, kPaper);
    line(wide, curve, 0, 99, 2, kRed);
    wide.rect({ 40, 0, 40 + kMostBridgedColumns, 59 }, kBlue);
    const CurveTrace pieces = trace(wide);
    ASSERT_EQ(pieces.kept.size(), 2u);
    EXPECT_EQ(pieces.kept[0].last(), 39);
    EXPECT_EQ(pieces.kept[1].first(), 41 + kMostBridgedColumns);
}

TEST(CurveTracks, AMarkBeforeTheCurveThatABridgeWouldJoinIsLeftOut)
{
    // A tick label ending ten columns before the curve starts, near the row the curve starts at: the
    // track that starts on it bridges to the curve, but the label is no part of the curve.
    const auto curve = [](int c) { return 30 + 0.3 * (c - 40); };
    PictureBuilder b(140, 70, kPaper);
    line(b, curve, 40, 139, 2, kRed);
    b.rect({ 15, 24, 17, 31 }, kRed).rect({ 21, 24, 23, 31 }, kRed).rect({ 27, 24, 29, 31 }, kRed);
    const CurveTrace t = trace(b);
    ASSERT_EQ(t.kept.size(), 1u);
    EXPECT_EQ(t.kept.front().first(), 40);
    EXPECT_EQ(t.kept.front().last(), 139);
    EXPECT_LT(worstError(t.kept.front(), curve), 0.6);
    EXPECT_FALSE(t.leftOut.empty());
}

TEST(CurveTracks, OnlyMarksMakeNoCurve)
{
    PictureBuilder b(60, 40, kPaper);
    b.rect({ 5, 5, 8, 12 }, kRed).rect({ 20, 30, 30, 31 }, kRed);
    const CurveTrace t = trace(b);
    EXPECT_TRUE(t.kept.empty());
    EXPECT_EQ(t.leftOut.size(), 2u);
    EXPECT_TRUE(traceCurve({}).kept.empty());
}

TEST(CurveTracks, KeptTracksOnEachOtherBecomeOneAndTracksApartStayTwo)
{
    const auto level = [](int) { return 40.0; };
    CurveTrace same;
    same.kept = { drawnTrack(level, 0, 120, { 100, 110 }),
        drawnTrack([](int c) { return 41.0 + (c % 2); }, 90, 200) };
    joinOverlappingTracks(same);
    ASSERT_EQ(same.kept.size(), 1u);
    const Track &one = same.kept.front();
    ASSERT_EQ(one.first(), 0);
    ASSERT_EQ(one.last(), 200);
    for (std::size_t i = 0; i < one.points.size(); ++i) {
        const TracePoint &p = one.points[i];
        ASSERT_EQ(p.column, static_cast<int>(i));
        // Where both hold the column the first track's point stays, unless it is bridged there.
        const bool second = p.column > 120 || (p.column >= 100 && p.column <= 110);
        EXPECT_EQ(p.row, second ? 41.0 + (p.column % 2) : 40.0) << p.column;
        EXPECT_EQ(p.flags & kTraceBridged, 0u) << p.column;
    }
    // Two curves of one colour sharing columns far apart, and a track inside another's columns
    // 10 rows off, are left alone.
    CurveTrace apart;
    apart.kept = { drawnTrack(level, 0, 120), drawnTrack([](int) { return 80.0; }, 60, 200),
        drawnTrack([](int) { return 90.0; }, 150, 170) };
    joinOverlappingTracks(apart);
    EXPECT_EQ(apart.kept.size(), 3u);
}

TEST(CurveTracks, ADashedOrDottedLineIsOneCurveAcrossItsGaps)
{
    const auto curve = [](int c) { return 45 + 25 * std::sin(c / 30.0); };
    // Dashes of 8 columns with gaps of 5, each gap a bridge of the length a legend's would be; dots
    // of 2 columns with gaps of 5, more bridged than drawn.
    for (const auto &[on, period] : { std::pair { 8, 13 }, std::pair { 2, 7 } }) {
        SCOPED_TRACE(on);
        PictureBuilder b(400, 90, kPaper);
        for (int c = 0; c < 400; c += period)
            line(b, curve, c, std::min(c + on - 1, 399), 2, kRed);
        const CurveTrace t = trace(b);
        ASSERT_EQ(t.kept.size(), 1u);
        // From its first dash or the next (a first dot alone gives no slope to reach the next).
        EXPECT_LE(t.kept.front().first(), period);
        EXPECT_GE(t.kept.front().last(), 390);
        EXPECT_LT(worstError(t.kept.front(), curve), 1.0);
    }
}

TEST(CurveTracks, DotsTooShortForASlopeAreLinkedIntoOneCurveAndMarksInARowAreNot)
{
    // A steep wave of one-column dots every 5 columns, one dot in four lost (as a tight tolerance
    // loses a dot's faint pixels): no dot gives the next one a slope to follow.
    const auto curve = [](int c) { return 60 + 25 * std::sin(c / 25.0); };
    PictureBuilder b(400, 150, kPaper);
    for (int c = 0, k = 0; c < 400; c += 5, ++k)
        if (k % 4 != 3)
            line(b, curve, c, c, 2, kRed);
    // Ticks in a row on the axis (taller than long) and letters of a label at uneven steps.
    for (int c = 10; c < 400; c += 8)
        b.rect({ c, 140, c, 146 }, kRed);
    for (const int c : { 300, 303, 309, 311, 318, 326, 328, 333, 341, 344 })
        b.rect({ c, 8, c + 1, 10 }, kRed);
    const CurveTrace t = trace(b);
    ASSERT_EQ(t.kept.size(), 1u);
    const Track &kept = t.kept.front();
    EXPECT_TRUE(kept.dashed);
    EXPECT_LE(kept.first(), 5);
    EXPECT_GE(kept.last(), 390);
    EXPECT_LT(worstError(kept, curve), 1.5);
    for (const TracePoint &p : kept.points)
        EXPECT_EQ((p.flags & kTraceBridged) != 0, p.column % 5 != 0 || p.column % 20 == 15) << p.column;
    // Neither the ticks nor the letters are kept.
    EXPECT_GE(t.leftOut.size(), 2u);
}

// A dashed line `on` pixels along it and `off` between, drawn with a round pen `radius` thick
// (a disc at every step along the line where the pattern is on).
void dashedLine(PictureBuilder &b, const std::function<double(double)> &f, int width, double on, double off,
    double radius, std::int32_t colour)
{
    double along = 0;
    double x = 0, y = f(0);
    while (x < width - 1) {
        const double nx = x + 0.02, ny = f(nx);
        along += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
        if (std::fmod(along, on + off) > on)
            continue;
        for (int r = static_cast<int>(y - radius) - 1; r <= static_cast<int>(y + radius) + 1; ++r)
            for (int c = static_cast<int>(x - radius) - 1; c <= static_cast<int>(x + radius) + 1; ++c)
                if (c >= 0 && c < width && std::hypot(c - x, r - y) <= radius)
                    b.pixel(c, r, colour);
    }
}

TEST(CurveTracks, SteepDashesAndDotsAreFollowedAlongTheLineIntoOneCurve)
{
    // Flanks of up to 6 rows a column: a dash or a dot covers a column or two, and on the flanks
    // the next one stands above it in the same column, so no column-wise slope leads to it.
    const auto curve = [](double c) { return 75 + 60 * std::sin(c / 10); };
    const struct
    {
        double on, off, radius;
    } patterns[] = { { 6, 4, 1.5 }, { 0.5, 5, 1.5 }, { 12, 6, 1 } };
    for (const auto &pattern : patterns) {
        SCOPED_TRACE(pattern.on);
        PictureBuilder b(300, 150, kPaper);
        dashedLine(b, curve, 300, pattern.on, pattern.off, pattern.radius, kRed);
        const CurveTrace t = trace(b);
        // One dashed track nearly from end to end (a flank cut short by the picture's edge may be
        // a track of its own, or too few dashes to be one), every point on the line: across a steep column
        // the line passes many rows, and the point lies on it somewhere there.
        ASSERT_FALSE(t.kept.empty());
        std::vector<bool> covered(300, false);
        double worst = 0;
        int longest = 0;
        for (const Track &kept : t.kept) {
            if (kept.dashed)
                longest = std::max(longest, kept.columns());
            for (const TracePoint &p : kept.points) {
                covered[static_cast<std::size_t>(p.column)] = true;
                double nearest = 1e9;
                for (double x = p.column - 2; x <= p.column + 2; x += 0.01)
                    nearest = std::min(nearest, std::hypot(x - p.column, curve(x) - p.row));
                worst = std::max(worst, nearest);
            }
        }
        EXPECT_GE(longest, 250);
        EXPECT_GE(std::count(covered.begin(), covered.end(), true), 275);
        EXPECT_LT(worst, 2.0);
    }
}

TEST(CurveTracks, GridLinesOfDashesOrDotsInTheCurvesColourAreNoCurve)
{
    const auto curve = [](int c) { return 80 + 30 * std::sin(c / 40.0); };
    for (const auto &[on, period] : { std::pair { 1, 4 }, std::pair { 4, 6 } }) {
        SCOPED_TRACE(on);
        PictureBuilder b(400, 150, kPaper);
        line(b, curve, 0, 399, 2, kRed);
        for (const int row : { 10, 25, 130, 145 })
            for (int c = 0; c < 400; c += period)
                b.rect({ c, row, std::min(c + on - 1, 399), row }, kRed);
        for (const int column : { 50, 150, 250, 350 })
            for (int r = 0; r < 150; r += period)
                b.rect({ column, r, column, std::min(r + on - 1, 149) }, kRed);
        const CurveTrace t = trace(b);
        // The curve (in pieces where the dotted columns cross it), and no grid row.
        ASSERT_FALSE(t.kept.empty());
        int columns = 0;
        for (const Track &kept : t.kept) {
            EXPECT_LT(worstError(kept, curve), 1.0) << kept.first();
            columns += kept.columns();
        }
        EXPECT_GE(columns, 390);
    }
}

TEST(CurveTracks, ColumnsFullOfSpeckleAreLeftOutAsNoiseAndTheCurveIsBridgedAcrossThem)
{
    const auto curve = [](int c) { return 40 + 10 * std::sin(c / 20.0); };
    PictureBuilder b(200, 500, kPaper);
    line(b, curve, 0, 199, 2, kRed);
    // Ten columns of speckle: 134 runs each, beyond what any figure's curve draws.
    for (int c = 90; c < 100; ++c)
        for (int r = 100; r < 500; r += 3)
            b.rect({ c, r, c, r }, kRed);
    const CurveTrace t = trace(b);
    EXPECT_EQ(t.noisyColumns, 10);
    ASSERT_EQ(t.kept.size(), 1u);
    const Track &kept = t.kept.front();
    EXPECT_EQ(kept.first(), 0);
    EXPECT_EQ(kept.last(), 199);
    EXPECT_LT(worstError(kept, curve), 1.0);
    for (const TracePoint &p : kept.points)
        EXPECT_EQ((p.flags & kTraceBridged) != 0, p.column >= 90 && p.column < 100) << p.column;
    // Speckle the linking can still take is linked: no column is noise.
    PictureBuilder few(200, 500, kPaper);
    line(few, curve, 0, 199, 2, kRed);
    for (int c = 90; c < 100; ++c)
        for (int r = 100; r < 500; r += 30)
            few.rect({ c, r, c, r }, kRed);
    EXPECT_EQ(trace(few).noisyColumns, 0);
}

// A thick line drawn with a round pen: a disc of `radius` stamped along y = f(x), so that its ends
// start one pixel thin and grow to the line's thickness.
void roundLine(PictureBuilder &b, const std::function<double(double)> &f, int from, int to, double radius,
    std::int32_t colour)
{
    const int reach = static_cast<int>(std::ceil(radius));
    for (double x = from; x <= to; x += 0.25) {
        const double y = f(x);
        for (int c = static_cast<int>(x) - reach; c <= static_cast<int>(x) + reach + 1; ++c)
            for (int r = static_cast<int>(y) - reach; r <= static_cast<int>(y) + reach + 1; ++r)
                if ((c - x) * (c - x) + (r - y) * (r - y) <= radius * radius)
                    b.rect({ c, r, c, r }, colour);
    }
}

// A curve drawn as a round pen of `radius` moved along y = f(x): every pixel whose centre lies within
// the radius of a point of the curve, as a plotting program's stroke covers it. Gives each column's
// mean row of the pixels drawn (the per-column mean of the same pixels).
std::vector<double> pen(PictureBuilder &b, const std::function<double(double)> &f, double radius,
    std::int32_t colour, int width, int height)
{
    std::vector<std::vector<bool>> drawn(static_cast<std::size_t>(width), std::vector<bool>(height, false));
    const int reach = static_cast<int>(std::ceil(radius));
    for (double x = 0; x <= width - 1; x += 0.05) {
        const double y = f(x);
        for (int row = static_cast<int>(std::lround(y)) - reach; row <= std::lround(y) + reach; ++row)
            for (int column = static_cast<int>(std::lround(x)) - reach; column <= std::lround(x) + reach;
                 ++column)
                if (column >= 0 && column < width && row >= 0 && row < height
                    && std::hypot(column - x, row - y) <= radius) {
                    b.pixel(column, row, colour);
                    drawn[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = true;
                }
    }
    std::vector<double> mean;
    for (const std::vector<bool> &column : drawn) {
        double sum = 0, n = 0;
        for (std::size_t row = 0; row < column.size(); ++row)
            if (column[row]) {
                sum += static_cast<double>(row);
                ++n;
            }
        mean.push_back(n > 0 ? sum / n : 0);
    }
    return mean;
}

// Steep stretches leave tall runs, each a column's share of the flank; a long hidden stretch splits
// the curve in two. Either way the whole curve comes out, every column where the per-column mean of
// its pixels has it, none a junction.
TEST(CurveTracks, SteepCurvesAndCurvesHiddenForLongAreTracedWhole)
{
    const std::int32_t kBlack = colourValue(0, 0, 0);
    struct Case
    {
        const char *name;
        std::function<double(double)> f;
        double radius;
        std::optional<PixelRect> box; // a legend's box over the curve: white with a black frame
        std::optional<PixelRect> exclusion;
        std::vector<std::pair<int, int>> shown; // the columns where the curve shows, at least
    } cases[] = {
        // Up to 9 rows a column, a pen 1.6 px and 2.4 px across.
        { "steep sinusoid", [](double x) { return 60 + 45 * std::sin(x / 5); }, 0.8, {}, {}, { { 2, 397 } } },
        { "steep sinusoid, thicker", [](double x) { return 60 + 45 * std::sin(x / 5); }, 1.2, {}, {},
            { { 2, 397 } } },
        { "steeper, lower", [](double x) { return 70 + 25 * std::sin(x / 2.5); }, 1.0, {}, {},
            { { 2, 397 } } },
        // Hidden over 70 columns where the curve turns: both sides are the curve.
        { "legend box", [](double x) { return 60 - 40 * std::sin(x / 40); }, 1.2,
            PixelRect { 40, 10, 110, 70 }, {}, { { 2, 38 }, { 113, 397 } } },
        { "exclusion", [](double x) { return 60 - 40 * std::sin(x / 40); }, 1.2, {},
            PixelRect { 40, 0, 110, 119 }, { { 2, 39 }, { 111, 397 } } },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        PictureBuilder b(400, 120, kPaper);
        const std::vector<double> mean = pen(b, k.f, k.radius, kRed, 400, 120);
        if (k.box) {
            b.rect(*k.box, kBlack);
            b.rect({ k.box->left + 1, k.box->top + 1, k.box->right - 1, k.box->bottom - 1 }, kPaper);
            b.rect(
                { k.box->left + 10, k.box->top + 10, k.box->left + 30, k.box->top + 18 }, kBlack); // its text
        }
        ScanRegion region;
        if (k.exclusion)
            region.exclusions.push_back(*k.exclusion);
        const CurveTrace t = traceCurves(b.build(), { kRedTarget }, region).front();
        for (const auto &[from, to] : k.shown)
            for (int c = from; c <= to; ++c) {
                const Track *on = nullptr;
                for (const Track &track : t.kept)
                    if (c >= track.first() && c <= track.last())
                        on = &track;
                EXPECT_NE(on, nullptr) << "column " << c;
                if (!on)
                    continue;
                const TracePoint &p = on->points[static_cast<std::size_t>(c - on->first())];
                EXPECT_LT(std::fabs(p.row - mean[static_cast<std::size_t>(c)]), 1.0) << "column " << c;
                EXPECT_EQ(p.flags & kTraceJunction, 0u) << "column " << c;
            }
        for (const Track &track : t.leftOut)
            EXPECT_LT(track.columns(), kMostBridgedColumns) << track.first() << ".." << track.last();
    }
}

TEST(CurveTracks, AThickLineWithRoundEndsIsTracedWhole)
{
    struct Case
    {
        const char *name;
        double radius;
        std::function<double(double)> f;
    };
    const Case cases[] = {
        { "level, 11 px", 5, [](double) { return 60.0; } },
        { "gentle slope, 11 px", 5, [](double x) { return 40 + 0.1 * x; } },
        { "steep start, 11 px", 5, [](double x) { return 60 + 40 * std::exp(-x / 80) * std::cos(x / 15); } },
        { "level, 21 px", 10, [](double) { return 60.0; } },
        { "wave, 31 px", 15, [](double x) { return 60 + 20 * std::sin(x / 40); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PictureBuilder b(340, 130, kPaper);
        roundLine(b, c.f, 30, 300, c.radius, kRed);
        const CurveTrace t = trace(b);
        ASSERT_EQ(t.kept.size(), 1u);
        EXPECT_TRUE(t.leftOut.empty());
        // From the first column the pen touches to the last.
        const Track &kept = t.kept.front();
        EXPECT_LE(kept.first(), static_cast<int>(30 - c.radius) + 1);
        EXPECT_GE(kept.last(), static_cast<int>(300 + c.radius) - 1);
        // On the line (its ends' centres rest on the pen's round, not on the curve).
        for (const TracePoint &p : kept.points)
            if (p.column >= 30 + c.radius && p.column <= 300 - c.radius)
                EXPECT_LT(std::fabs(p.row - c.f(p.column)), 1.5) << p.column;
    }
}

} // namespace
} // namespace perimo
