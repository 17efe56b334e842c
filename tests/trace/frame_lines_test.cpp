// The frame and grid told from a curve by their shape, where the curve's colour takes them too.
#include "common/colour.h"
#include "support/picture_builder.h"
#include "trace/curve_tracks.h"
#include "trace/frame_lines.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::PictureBuilder;

constexpr std::int32_t kPaper = colourValue(255, 255, 255);
constexpr std::int32_t kInk = colourValue(110, 110, 120);
// Wide enough to take the grey frame as well as the curve, as a smeared picture's tolerance does.
const ScanTargets kTarget { 100, 60, 110, 60, 140, 60 };
constexpr std::int32_t kCurve = colourValue(100, 110, 140);

constexpr int kWidth = 240, kHeight = 160;
const PixelRect kFrame { 20, 15, 220, 145 };

void frame(PictureBuilder &b, const PixelRect &r)
{
    b.rect({ r.left, r.top, r.right, r.top }, kInk).rect({ r.left, r.bottom, r.right, r.bottom }, kInk);
    b.rect({ r.left, r.top, r.left, r.bottom }, kInk).rect({ r.right, r.top, r.right, r.bottom }, kInk);
}

void line(PictureBuilder &b, const std::function<double(int)> &f, int from, int to)
{
    for (int c = from; c <= to; ++c) {
        const auto top = static_cast<int>(std::lround(f(c) - 0.5));
        b.rect({ c, top, c, top + 1 }, kCurve);
    }
}

std::vector<StraightLine> linesOf(const PictureBuilder &b)
{
    const Picture p = b.build();
    return findFrameLines(findColumnRuns(p, { kTarget }).front(), p.width(), p.height());
}

TEST(FrameLines, FrameAxesAndGridAreFoundButNotLinesThatAreNoFrame)
{
    const StraightLine top { true, 20, 220, 15, 15 }, bottom { true, 20, 220, 145, 145 };
    const StraightLine left { false, 15, 145, 20, 20 }, right { false, 15, 145, 220, 220 };
    struct Case
    {
        const char *name;
        std::function<void(PictureBuilder &)> draw;
        std::vector<StraightLine> expected; // horizontal ones first, each by row, then vertical by column
    };
    const std::vector<Case> cases = {
        { "frame", [](PictureBuilder &b) { frame(b, kFrame); }, { top, bottom, left, right } },
        { "axes only",
            [](PictureBuilder &b) {
                b.rect({ 20, 145, 220, 145 }, kInk).rect({ 20, 15, 20, 145 }, kInk);
            },
            { bottom, left } },
        { "frame and grid",
            [](PictureBuilder &b) {
                frame(b, kFrame);
                b.rect({ 20, 80, 220, 80 }, kInk).rect({ 120, 15, 120, 145 }, kInk);
            },
            { top, { true, 20, 220, 80, 80 }, bottom, left, { false, 15, 145, 120, 120 }, right } },
        { "a bottom side broken where ticks darken it",
            [](PictureBuilder &b) {
                frame(b, kFrame);
                for (int c = 60; c < 220; c += 50)
                    b.rect({ c - 2, 145, c + 2, 150 }, colourValue(0, 0, 0));
            },
            { top, { true, 20, 220, 145, 145 }, left, right } },
        // A legend's box is one whatever its size: four sides meeting at four corners.
        { "frame and a legend's box",
            [](PictureBuilder &b) {
                frame(b, kFrame);
                frame(b, { 150, 25, 210, 55 });
            },
            { top, { true, 150, 210, 25, 25 }, { true, 150, 210, 55, 55 }, bottom, left,
                { false, 25, 55, 150, 150 }, { false, 25, 55, 210, 210 }, right } },
        // A grid whose frame is in another colour: three lines or more that start and end together.
        { "a grid alone",
            [](PictureBuilder &b) {
                for (const int row : { 40, 70, 100 })
                    b.rect({ 21, row, 219, row }, kInk);
            },
            { { true, 21, 219, 40, 40 }, { true, 21, 219, 70, 70 }, { true, 21, 219, 100, 100 } } },
        { "two curves that are constant functions",
            [](PictureBuilder &b) {
                b.rect({ 21, 40, 219, 40 }, kInk).rect({ 21, 70, 219, 70 }, kInk);
            },
            {} },
        // A constant function inside the plot, a long line with no frame, a staircase drawn as
        // the curve: none meets a frame's corner.
        { "a horizontal curve inside the frame's colour",
            [](PictureBuilder &b) {
                b.rect({ 40, 90, 200, 91 }, kInk);
            },
            {} },
        { "a staircase",
            [](PictureBuilder &b) {
                b.rect({ 10, 140, 120, 141 }, kInk).rect({ 120, 20, 121, 141 }, kInk);
                b.rect({ 120, 20, 230, 21 }, kInk);
            },
            {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PictureBuilder b(kWidth, kHeight, kPaper);
        c.draw(b);
        std::vector<StraightLine> found = linesOf(b);
        std::sort(found.begin(), found.end(), [](const StraightLine &x, const StraightLine &y) {
            return x.horizontal != y.horizontal ? x.horizontal : x.near < y.near;
        });
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].horizontal, c.expected[i].horizontal) << i;
            EXPECT_EQ(found[i].near, c.expected[i].near) << i;
            EXPECT_EQ(found[i].far, c.expected[i].far) << i;
            // The broken side's first piece may start after a tick's gap: its ends within a tick.
            EXPECT_NEAR(found[i].from, c.expected[i].from, 3) << i;
            EXPECT_NEAR(found[i].to, c.expected[i].to, 3) << i;
        }
    }
}

// Every kept point within `most` of its curve, and the columns [from, to] covered.
void expectTraced(const CurveTrace &t, const std::function<double(int)> &f, int from, int to, double most)
{
    std::vector<bool> has(kWidth, false);
    for (const Track &track : t.kept)
        for (const TracePoint &p : track.points) {
            EXPECT_NEAR(p.row, f(p.column), most) << p.column;
            has[static_cast<std::size_t>(p.column)] = true;
        }
    for (int c = from; c <= to; ++c)
        EXPECT_TRUE(has[static_cast<std::size_t>(c)]) << c;
}

TEST(FrameLines, ACurveInTheFramesColourIsTracedWithoutItsFrame)
{
    struct Case
    {
        const char *name;
        std::function<double(int)> f;
        int from, to;
    };
    const std::vector<Case> cases = {
        { "a wave", [](int c) { return 80 + 40 * std::sin(c / 25.0); }, 30, 210 },
        { "a constant function", [](int) { return 100.0; }, 40, 200 },
        // Down to the bottom side, along it for 50 columns and up again: where it runs along the
        // side its own rows lie beside the side's and it is traced there.
        { "along the bottom side", [](int c) { return std::min(143.5, 60 + 0.02 * (c - 120) * (c - 120)); },
            70, 170 },
        { "touching the top side", [](int c) { return 17.5 + 0.01 * (c - 120) * (c - 120); }, 50, 190 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PictureBuilder b(kWidth, kHeight, kPaper);
        frame(b, kFrame);
        b.rect({ 20, 80, 220, 80 }, kInk); // a grid line across
        line(b, c.f, c.from, c.to);
        const CurveTrace t = traceCurves(b.build(), { kTarget }).front();
        expectTraced(t, c.f, c.from + 1, c.to - 1, 1.0);
    }
}

} // namespace
} // namespace perimo
