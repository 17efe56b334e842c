// The preview at 12 megapixels: building the match map, rendering the overlay for one screenful, and
// a whole repaint of the picture view with both overlays, at the zooms a user steps through.
#include "common/colour.h"
#include "image/picture_view.h"
#include "image/preview_overlays_view.h"
#include "image/qt_picture_loader.h"
#include "scan/colour_scan.h"
#include "scan/match_map.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace perimo {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000; // 12 MP
constexpr std::int32_t kCurve = colourValue(31, 119, 180);
const ScanTargets kTargets { 31, 40, 119, 40, 180, 40 };
const QSize kScreenful(1600, 1000); // the view's viewport on a large screen

// A graph: white paper, a grey grid every 100 pixels, a curve three pixels thick and a legend swatch.
std::shared_ptr<const Picture> graph()
{
    static const std::shared_ptr<const Picture> picture = [] {
        std::vector<std::int32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (int x = 0; x < kWidth; ++x) {
            std::int32_t *column = pixels.data() + static_cast<std::size_t>(x) * kHeight;
            for (int y = 0; y < kHeight; ++y)
                column[y] = (x % 100 == 0 || y % 100 == 0) ? colourValue(220, 220, 220)
                                                           : colourValue(255, 255, 255);
            const double t = static_cast<double>(x) / kWidth;
            const int y
                = static_cast<int>((0.5 + 0.4 * std::exp(-t * 2) * std::cos(t * 20.0)) * (kHeight - 4));
            for (int d = 0; d < 3; ++d)
                column[y + d] = kCurve;
            if (x >= 3000 && x < 3200)
                for (int r = 200; r < 215; ++r)
                    column[r] = kCurve;
        }
        return std::make_shared<const Picture>(kWidth, kHeight, std::move(pixels));
    }();
    return picture;
}

std::shared_ptr<const MatchMap> map()
{
    static const std::shared_ptr<const MatchMap> built = std::make_shared<const MatchMap>(
        buildMatchMap(makePlan(kTargets, 1, TwipsPerPixel {}, kWidth, kHeight), *graph(), ScanRegion {}));
    return built;
}

void BM_BuildMatchMap(benchmark::State &state)
{
    const ScanPlan plan = makePlan(kTargets, 1, TwipsPerPixel {}, kWidth, kHeight);
    ScanRegion region;
    if (state.range(0))
        region.exclusions.push_back({ 2990, 190, 3210, 225 });
    for (auto _ : state) {
        MatchMap m = buildMatchMap(plan, *graph(), region);
        benchmark::DoNotOptimize(m.hits.data());
    }
    state.SetLabel(state.range(0) ? "12 MP, one exclusion" : "12 MP");
}
BENCHMARK(BM_BuildMatchMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The overlay's pixels for one screenful at a zoom (in 1/8ths), as one repaint renders them.
void BM_RenderMatchOverlay(benchmark::State &state)
{
    const double zoom = static_cast<double>(state.range(0)) / 8;
    const QRect picture(
        0, 0, static_cast<int>(std::ceil(kWidth * zoom)), static_cast<int>(std::ceil(kHeight * zoom)));
    const QRect area = QRect(QPoint(0, 0), kScreenful) & picture;
    const std::shared_ptr<const MatchMap> m = map();
    for (auto _ : state) {
        QImage image = MatchOverlay::render(*m, zoom, area);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("zoom %1, %2 x %3 screen pixels")
                       .arg(zoom)
                       .arg(area.width())
                       .arg(area.height())
                       .toStdString());
}
BENCHMARK(BM_RenderMatchOverlay)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond);

// A whole repaint of the view's visible part: picture, match overlay and a result of 50000 marks.
void BM_RepaintPreview(benchmark::State &state)
{
    const double zoom = static_cast<double>(state.range(0)) / 8;
    const auto overlays = state.range(1); // 0 none, 1 the match overlay, 2 the result, 3 both
    PictureView view(nullptr, TwipsPerPixel {});
    view.resize(kScreenful + QSize(20, 20));
    view.setPicture({ graph(), toImage(*graph()) });
    view.setZoom(zoom, QPointF(0, 0));
    MatchOverlay match;
    match.setMap(map());
    ResultOverlay result;
    ScanResultPoints points;
    for (int i = 0; i < 50000; ++i)
        points.marks.emplace_back((i * 0.08), 1500 + 900 * std::sin(i * 0.001));
    for (int x = 0; x < kWidth; ++x)
        points.curve << QPointF(x, 1500 + 900 * std::sin(x * 0.0125));
    result.setPoints(points);
    if (overlays & 1)
        view.addOverlay(&match);
    if (overlays & 2)
        view.addOverlay(&result);
    view.show();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    QWidget *surface = view.surface();
    const QRect visible
        = QRect(surface->mapFrom(view.viewport(), QPoint(0, 0)), view.viewport()->size()) & surface->rect();
    QImage target(visible.size(), QImage::Format_ARGB32_Premultiplied);
    // The first paint after a zoom below 100 % makes the reduced picture once; it is not what a scroll costs.
    surface->render(&target, QPoint(), QRegion(visible));
    for (auto _ : state) {
        surface->render(&target, QPoint(), QRegion(visible));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(QStringLiteral("zoom %1%2, %3 x %4")
                       .arg(zoom)
                       .arg(QString::fromLatin1(std::array {
                           "", ", match overlay", ", result overlay", ", both overlays" }[overlays]))
                       .arg(visible.width())
                       .arg(visible.height())
                       .toStdString());
}
BENCHMARK(BM_RepaintPreview)
    ->ArgsProduct({ { 1, 2, 8, 32, 128 }, { 0, 1, 2, 3 } })
    ->Unit(benchmark::kMillisecond);

// Changing the zoom below 100 %: the smooth reduction of the whole picture, made once per zoom.
void BM_ZoomOutFirstPaint(benchmark::State &state)
{
    const double zoom = static_cast<double>(state.range(0)) / 8;
    PictureView view(nullptr, TwipsPerPixel {});
    view.resize(kScreenful);
    view.setPicture({ graph(), toImage(*graph()) });
    QImage target(kScreenful, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.setZoom(1);
        view.setZoom(zoom, QPointF(0, 0));
        view.surface()->render(&target, QPoint(), QRegion(QRect(QPoint(0, 0), kScreenful)));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(QStringLiteral("zoom %1").arg(zoom).toStdString());
}
BENCHMARK(BM_ZoomOutFirstPaint)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace perimo
