// The preview's layers on their own: the match overlay's pixels at each zoom, the drag's rectangle,
// and the result's points in picture pixels.
#include "image/preview_overlays_view.h"

#include <QImage>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <string>

namespace perimo {
namespace {

// A map drawn as text rows: '#' a hit, '.' none.
MatchMap mapOf(const std::vector<std::string> &rows)
{
    MatchMap map;
    map.height = static_cast<int>(rows.size());
    map.width = static_cast<int>(rows[0].size());
    for (const std::string &row : rows)
        for (char c : row)
            map.hits.push_back(c == '#' ? 1 : 0);
    return map;
}

// The rendered image as text rows: '#' the tint, '.' dimmed, ' ' clear.
std::vector<std::string> shown(const QImage &image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            row += c == MatchOverlay::kHit ? '#' : c == MatchOverlay::kDim ? '.' : qAlpha(c) == 0 ? ' ' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(MatchOverlay, RendersTheVisiblePartAtEachZoom)
{
    const MatchMap map = mapOf({
        "#...",
        "..#.",
        "....",
        ".#..",
    });
    struct Case
    {
        const char *name;
        double zoom;
        QRect area;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "full size", 1, QRect(0, 0, 4, 4), { "#...", "..#.", "....", ".#.." } },
        { "a part", 1, QRect(1, 1, 2, 3), { ".#", "..", "#." } },
        { "twice", 2, QRect(2, 0, 4, 4), { "....", "....", "..##", "..##" } },
        // Below 100 % a screen pixel shows a hit when any pixel under it is one.
        { "half", 0.5, QRect(0, 0, 2, 2), { "##", "#." } },
        { "a third", 1.0 / 3, QRect(0, 0, 2, 2), { "#.", "#." } },
        { "past the picture", 1, QRect(2, 2, 4, 3), { "..  ", "..  ", "    " } },
    };
    for (const Case &c : cases) {
        const QImage image = MatchOverlay::render(map, c.zoom, c.area);
        EXPECT_EQ(image.size(), c.area.size()) << c.name;
        EXPECT_EQ(shown(image), c.expected) << c.name;
    }
}

TEST(RegionTool, ADragMakesOneRectangleWithBothCornersInsideWhicheverWayItGoes)
{
    RegionTool tool;
    std::vector<PixelRect> drawn;
    std::vector<bool> dragging;
    tool.onDrawn = [&](PixelRect r) { drawn.push_back(r); };
    tool.onDragging = [&](std::optional<PixelRect> r) { dragging.push_back(r.has_value()); };
    tool.pressed({ 9, 2 });
    tool.dragged({ 5, 6 });
    tool.released({ 3, 7 });
    ASSERT_EQ(drawn.size(), 1U);
    EXPECT_EQ((std::array { drawn[0].left, drawn[0].top, drawn[0].right, drawn[0].bottom }),
        (std::array { 3, 2, 9, 7 }));
    EXPECT_TRUE(drawn[0].contains(3, 2));
    EXPECT_TRUE(drawn[0].contains(9, 7));
    EXPECT_FALSE(drawn[0].contains(10, 7));
    EXPECT_EQ(dragging, (std::vector<bool> { true, true, false }));

    // A click makes none, and a release without a press does nothing.
    tool.pressed({ 4, 4 });
    tool.released({ 4, 4 });
    tool.released({ 8, 8 });
    EXPECT_EQ(drawn.size(), 1U);
}

TEST(RegionTool, EscDropsTheDragUnderWay)
{
    RegionTool tool;
    std::vector<PixelRect> drawn;
    std::vector<bool> dragging;
    tool.onDrawn = [&](PixelRect r) { drawn.push_back(r); };
    tool.onDragging = [&](std::optional<PixelRect> r) { dragging.push_back(r.has_value()); };
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Without a drag the keys are left to others.
    EXPECT_FALSE(tool.keyPressed(&esc));
    tool.pressed({ 1, 1 });
    tool.dragged({ 6, 6 });
    EXPECT_FALSE(tool.keyPressed(&left));
    EXPECT_TRUE(tool.keyPressed(&esc));
    tool.dragged({ 7, 7 });
    tool.released({ 8, 8 });
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(dragging, (std::vector<bool> { true, true, false }));
    EXPECT_FALSE(tool.keyPressed(&esc));
}

TEST(ResultPoints, ThePointFilesTwipsBecomePicturePixelsCountedFromTheTop)
{
    // Two points in column 15 twips (averaged to one), one in column 30, on a picture 10 pixels tall.
    const PointTable table = parsePoints(" 15 , 150 \r\n 15 , 120 \r\n 30 , 15 \r\n");
    const ScanResultPoints points = resultPoints(table, TwipsPerPixel { 15, 15 }, 10);
    EXPECT_EQ(points.marks, (std::vector<QPointF> { { 1, 0 }, { 1, 2 }, { 2, 9 } }));
    EXPECT_EQ(points.curve, (QPolygonF { QPointF(1, 1), QPointF(2, 9) }));
    // After a scan that failed part way, the curve leaves out the last column, as the export does; the
    // points are all shown.
    const ScanResultPoints cut = resultPoints(table, TwipsPerPixel { 15, 15 }, 10, true);
    EXPECT_EQ(cut.marks, points.marks);
    EXPECT_EQ(cut.curve, QPolygonF { QPointF(1, 1) });
}

} // namespace
} // namespace perimo
