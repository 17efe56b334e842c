// The axis finder scored on graphs drawn with known axes in several styles, sizes, fonts and JPEG:
// the share calibrated right (both scales right and every frame corner within 1 px of the true
// calibration) and the corner error in pixels. The scores are printed as one table before the timed
// benchmarks run; nothing here is a test.
#include "axes/axis_finder.h"
#include "image/qt_picture_loader.h"
#include "support/axes_figures.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace perimo {
namespace {

using test::AxisStyle;
using test::FigureStyle;
using test::LabelForm;

// One row of the score table: a label and a change made to an otherwise filled-in FigureStyle.
// printScores sets size, font, JPEG, titles, line width and seed first and calls style last, so a
// style can override those values or read the seed.
struct Category
{
    const char *name;
    std::function<void(FigureStyle &)> style;
};

// Built once, on the first call, and handed out by reference. The order here is the order of the
// printed rows, and also the order in which seeds are dealt, so a row inserted in the middle gives
// the rows after it other seeds.
const std::vector<Category> &categories()
{
    static const std::vector<Category> list = {
        { "plain axes", [](FigureStyle &) {} },
        { "boxed frame", [](FigureStyle &s) { s.boxed = true; } },
        { "grid", [](FigureStyle &s) { s.boxed = s.grid = true; } },
        { "log y, 10^n",
            [](FigureStyle &s) {
                s.y = { true, LabelForm::Power, 5 };
            } },
        { "log x, decimals",
            [](FigureStyle &s) {
                s.x = { true, LabelForm::Decimal, 5 };
            } },
        { "log xy, 1e-2",
            [](FigureStyle &s) {
                s.x = { true, LabelForm::ENotation, 5 };
                s.y = { true, LabelForm::ENotation, 4 };
            } },
        { "minus signs",
            [](FigureStyle &s) {
                s.x = { false, LabelForm::Negative, 7 };
                s.y = { false, LabelForm::Hyphen, 5 };
            } },
        { "exponents 1e3, x10^3",
            [](FigureStyle &s) {
                s.x = { false, LabelForm::ENotation, 6 };
                s.y = { false, LabelForm::TimesPower, 5 };
            } },
        { "thousands",
            [](FigureStyle &s) {
                s.x = { false, LabelForm::Thousands, 5 };
            } },
        { "decimals",
            [](FigureStyle &s) {
                s.y = { false, LabelForm::Decimal, 6 };
            } },
        { "ticks inside", [](FigureStyle &s) { s.ticksInside = true; } },
        { "minor ticks, log y",
            [](FigureStyle &s) {
                s.minorTicks = true;
                s.y = { true, LabelForm::Power, 4 };
            } },
        { "one decade, minor ticks",
            [](FigureStyle &s) {
                s.minorTicks = true;
                s.y = { true, LabelForm::Power, 2 };
            } },
        { "multiplier over y",
            [](FigureStyle &s) {
                s.y = { false, LabelForm::Decimal, 5 };
                // The seed is already set when this runs. Seeds start at 1 and PNG and JPEG
                // alternate, so a PNG has an odd seed and gets -5 and a JPEG has an even one and
                // gets 6.
                s.yTimesPower = s.seed % 2 == 0 ? 6 : -5;
            } },
        { "offset over y",
            [](FigureStyle &s) {
                s.y = { false, LabelForm::Decimal, 5 };
                s.yPlusPower = 3;
            } },
    };
    return list;
}

constexpr int kWidths[] = { 600, 900, 1400, 2000, 3000 };

// The fonts the figures are drawn in: the Japanese font set-up installs, and others when present.
std::vector<QString> fonts()
{
    // The first family goes in unchecked, so the list is never empty; the other two need the font
    // database, and with it the QGuiApplication that main creates before the scores are printed.
    std::vector<QString> out { QStringLiteral("IPAPGothic") };
    for (const char *family : { "DejaVu Sans", "DejaVu Serif" })
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            out.emplace_back(QString::fromLatin1(family));
    return out;
}

// The defaults describe a refusal: nothing found, not right, an infinite corner error.
struct Outcome
{
    bool found = false;
    bool right = false;
    double cornerPx = INFINITY;
};

Outcome score(const test::Figure &figure)
{
    // findAxes reports a refusal by throwing, before found is set, so the defaults are returned.
    // Other exception types are not caught and end the run.
    Outcome o;
    try {
        const FoundAxes found = findAxes(toPicture(figure.image));
        o.found = true;
        o.cornerPx = test::cornerErrorPx(figure, found.points);
        // Both axes must agree with the drawing on log or linear; a wrong scale type fails the
        // figure however small its corner error.
        const bool scales = (found.points.xScale == AxisScale::Log10) == figure.x.log
            && (found.points.yScale == AxisScale::Log10) == figure.y.log;
        o.right = scales && o.cornerPx <= 1.0;
    } catch (const AxisFindingError &) { }
    return o;
}

// Nearest rank without interpolation, on a copy that may be sorted freely. With 10 values and p =
// 0.5, 0.5 × 9 = 4.5 rounds to index 5, the sixth smallest. The empty check also keeps size() - 1
// from wrapping round.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)))];
}

// The refused figures and the entries in corners together make up figures.
struct Tally
{
    int figures = 0;
    int right = 0;
    int refused = 0;
    std::vector<double> corners; // of the figures calibrated, right or not

    void add(const Outcome &o)
    {
        ++figures;
        right += o.right ? 1 : 0;
        refused += o.found ? 0 : 1;
        if (o.found)
            corners.push_back(o.cornerPx);
    }
    void print(const std::string &name) const
    {
        // Divides by figures, so at least one outcome must have been added. The right share counts
        // refusals against the finder, while the corner columns cover the calibrated figures
        // alone: 10 figures with 2 refused and 7 right print 70.0, with percentiles over 8 errors.
        std::printf("%-22s %5d %7.1f %7d %9.2f %9.2f %9.2f\n", name.c_str(), figures, 100.0 * right / figures,
            refused, percentile(corners, 0.5), percentile(corners, 0.95),
            corners.empty() ? NAN : *std::max_element(corners.begin(), corners.end()));
    }
};

void printScores()
{
    const std::vector<QString> families = fonts();
    std::printf("Axis finder scores: right = both scales right and every frame corner within 1 px\n");
    std::printf("Fonts:");
    for (const QString &f : families)
        std::printf(" %s;", f.toUtf8().constData());
    std::printf(" widths 600-3000 px, PNG and JPEG (quality 80)\n");
    std::printf("%-22s %5s %7s %7s %9s %9s %9s\n", "style", "figs", "right%", "refused", "corner50",
        "corner95", "cornerMax");
    Tally all;
    // Runs parallel to kWidths: index w in one is index w in the other.
    std::vector<Tally> byWidth(std::size(kWidths));
    Tally png;
    Tally jpeg;
    std::uint32_t seed = 1;
    for (const Category &c : categories()) {
        Tally tally;
        for (std::size_t w = 0; w < std::size(kWidths); ++w)
            for (const QString &family : families)
                for (const bool isJpeg : { false, true }) {
                    FigureStyle s;
                    s.width = kWidths[w];
                    s.height = static_cast<int>(std::lround(kWidths[w] * 0.7));
                    s.font = family;
                    s.jpeg = isJpeg;
                    // Seeds divisible by 3 leave the titles out. This and the line width read the
                    // seed before s.seed = seed++ moves it on, so one figure's choices come from
                    // one seed.
                    s.titles = (seed % 3) != 0;
                    s.lineWidth = kWidths[w] >= 2000 ? 1 + static_cast<int>(seed % 3) : 1;
                    s.seed = seed++;
                    // Must stay after the assignments above, as styles override them and one reads
                    // s.seed. The outcome then counts in four tallies: style, width, format and
                    // total.
                    c.style(s);
                    const Outcome o = score(test::drawFigure(s));
                    tally.add(o);
                    all.add(o);
                    byWidth[w].add(o);
                    (isJpeg ? jpeg : png).add(o);
                }
        tally.print(c.name);
    }
    std::printf("%-22s\n", "---");
    for (std::size_t w = 0; w < std::size(kWidths); ++w)
        byWidth[w].print(std::to_string(kWidths[w]) + " px wide");
    png.print("PNG");
    jpeg.print("JPEG");
    all.print("all");
    std::fflush(stdout);
}

// Time: the axes of one plain 800 × 560 figure, and of a 3000 × 2100 JPEG with a grid and log y.
void BM_FindAxes(benchmark::State &state)
{
    FigureStyle s;
    // The argument just picks one of two figures: 800 takes the plain one below, 3000 the large
    // JPEG.
    if (state.range(0) > 1000) {
        s.width = 3000;
        s.height = 2100;
        s.boxed = s.grid = s.jpeg = true;
        s.y = { true, LabelForm::Power, 5 };
    } else {
        s.width = 800;
        s.height = 560;
    }
    // Drawing and conversion stay outside the loop, so the time is that of findAxes alone.
    const test::Figure figure = test::drawFigure(s);
    const Picture picture = toPicture(figure.image);
    for (auto _ : state)
        benchmark::DoNotOptimize(findAxes(picture));
}
BENCHMARK(BM_FindAxes)->Arg(800)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace perimo

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed before printScores, which asks for fonts and draws text.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    perimo::printScores();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
