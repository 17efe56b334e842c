// The colour scan's speed: the core loop, the whole scan with Form4 on screen, and a plain pass as floor.
#include "app/main_window.h"
#include "common/colour.h"
#include "common/paths.h"
#include "scan/colour_scan.h"
#include "scan/colour_scan_command.h"
#include "scan/point_file_writer.h"
#include "scan/scan_walk.h"
#include "settings/settings_dialog.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>

namespace perimo {
namespace {

constexpr std::int32_t kCurve = colourValue(200, 30, 30);
const ScanTargets kTargets { 200, 5, 30, 5, 30, 5 };

// A graph: white paper, a grey grid every 50 pixels, and a curve one pixel thick across it.
Picture graph(int width, int height)
{
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int x = 0; x < width; ++x) {
        std::int32_t *column = pixels.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height);
        for (int y = 0; y < height; ++y)
            column[y]
                = (x % 50 == 0 || y % 50 == 0) ? colourValue(180, 180, 180) : colourValue(255, 255, 255);
        const double t = static_cast<double>(x) / width;
        const int y = static_cast<int>((0.5 + 0.4 * std::sin(t * 12.0)) * (height - 1));
        column[y] = kCurve;
    }
    return Picture(width, height, std::move(pixels));
}

struct Size
{
    int width, height;
};
const Size kSizes[] = { { 1155, 866 }, { 2309, 1732 }, { 4000, 3000 } }; // 1, 4 and 12 megapixels
const double kFactors[] = { 0.5, 1, 2 };

class BenchPrompts : public Prompts
{
public:
    void message(const QString &) override { }
    QString openFileName(const QString &) override { return {}; }
    std::optional<QString> saveFileName(const QString &, int, const QString &) override
    {
        return std::nullopt;
    }
    void yield() override
    {
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        yieldSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++yields;
    }
    double yieldSeconds = 0;
    std::int64_t yields = 0;
};

std::filesystem::path benchFolder()
{
    std::random_device rd;
    auto path = std::filesystem::temp_directory_path() / ("perimo-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
    return path;
}

// The samples of the grid as column and row indices of the picture (-1 outside), for the floor.
std::vector<int> indices(double end, double step, double twips, int limit)
{
    std::vector<int> out;
    for (float p = 0; static_cast<double>(p) <= end; p += static_cast<float>(step)) {
        const double i = std::floor(static_cast<double>(p) / twips);
        out.push_back(i < limit ? static_cast<int>(i) : -1);
    }
    return out;
}

template <typename F> double seconds(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ColourScan(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    const double factor = kFactors[state.range(1)];
    const TwipsPerPixel twips;
    const auto picture = std::make_shared<const Picture>(graph(size.width, size.height));
    const std::filesystem::path folder = benchFolder();
    const ScanPlan plan = makePlan(kTargets, factor, twips, size.width, size.height);
    const std::vector<int> columns = indices(plan.columnEnd, plan.columnStep, twips.x, size.width);
    const std::vector<int> rows = indices(plan.rowEnd, plan.rowStep, twips.y, size.height);
    const double samples = static_cast<double>(columns.size()) * static_cast<double>(rows.size());

    std::ofstream(iniPath(folder), std::ios::binary) << "[RGB]\r\nRed=200\r\nRed_Range=5\r\nGreen=30\r\n"
                                                        "Green_Range=5\r\nBlue=30\r\nBlue_Range=5\r\n";
    BenchPrompts prompts;
    AppContext context { folder, twips, prompts, [] {} };
    Form1 form1(context);
    form1.Text1->setText(QStringLiteral("graph.bmp"));
    form1.currentImage().picture = picture;
    form1.currentImage().imageInfo = { 1, size.width, size.height, 24 };
    QRadioButton *options[]
        = { form1.settingsDialog().Option1, form1.settingsDialog().Option2, form1.settingsDialog().Option3 };
    options[state.range(1)]->setChecked(true);
    form1.show();
    QCoreApplication::processEvents();

    double core = 0, whole = 0, floor = 0;
    std::int32_t points = 0;
    for (auto _ : state) {
        core += seconds([&] {
            PointFileWriter writer(pointFilePath(folder));
            const ScanInput input { plan, { picture.get(), size.height } };
            points = colourScan(input, writer, [&](float, std::int32_t) { return input.surface; }).points;
            writer.close();
        });
        whole += seconds([&] { form1.colourScan().Command4_Click(); });
        floor += seconds([&] {
            std::int64_t matches = 0;
            for (const int c : columns) {
                const std::int32_t *column = c >= 0 ? picture->column(c) : nullptr;
                for (const int r : rows)
                    matches += plan.bands.matches(column && r >= 0 ? column[r] : -1);
            }
            benchmark::DoNotOptimize(matches);
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["points"] = points;
    state.counters["yield_us"]
        = prompts.yields ? prompts.yieldSeconds / static_cast<double>(prompts.yields) * 1e6 : 0;
    state.counters["update_us"]
        = prompts.yields ? (whole - core) / static_cast<double>(prompts.yields) * 1e6 : 0;
    state.counters["core_Msps"] = samples * n / core / 1e6;
    state.counters["whole_Msps"] = samples * n / whole / 1e6;
    state.counters["floor_Msps"] = samples * n / floor / 1e6;
    state.counters["whole/core"] = core / whole;
    state.counters["core/floor"] = floor / core;
    form1.hide();
    if (Form4 *form = form1.colourScan().progressWindow())
        form->hide();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Arguments: picture (0: 1, 1: 4, 2: 12 megapixels), density (0: 低, 1: 並, 2: 高).
BENCHMARK(BM_ColourScan)->ArgsProduct({ { 0, 1, 2 }, { 0, 1, 2 } })->Unit(benchmark::kMillisecond);

} // namespace
} // namespace perimo
