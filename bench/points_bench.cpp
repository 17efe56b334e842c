// Load, average and write of a point file against a plain buffered copy of the same bytes; and the
// averaged table of perimo-cli, from the scan's numbers against through the point file's text.
#include "common/number_text.h"
#include "points/averaging.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "project/digitisation.h"
#include "scan/point_file_writer.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace {

namespace fs = std::filesystem;

// A point file as a scan writes it: columns left to right, one to five points per column.
struct PointFile
{
    fs::path folder;
    fs::path path;
    std::size_t bytes = 0;

    explicit PointFile(std::int64_t lines)
    {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("perimo-bench-" + std::to_string(rd()));
        fs::create_directories(folder);
        path = folder / "temp.te_";
        std::string text;
        std::int64_t written = 0;
        for (int column = 0; written < lines; ++column) {
            const int points = 1 + column % 5;
            for (int p = 0; p < points && written < lines; ++p, ++written) {
                if (written)
                    text += "\r\n";
                perimo::appendNumberItem(text, column * 15.0);
                text += ',';
                perimo::appendNumberItem(text, 4000.0 + (column * 7) % 3000 - p * 15);
            }
        }
        std::ofstream(path, std::ios::binary) << text;
        bytes = text.size();
    }
    ~PointFile()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

PointFile &pointFile(std::int64_t lines)
{
    static std::map<std::int64_t, std::unique_ptr<PointFile>> files;
    auto &file = files[lines];
    if (!file)
        file = std::make_unique<PointFile>(lines);
    return *file;
}

void finish(benchmark::State &state, const PointFile &file)
{
    state.counters["rows/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file.bytes));
}

// 平均化→出力 without its dialog: the three steps together.
void BM_LoadAverageWrite(benchmark::State &state)
{
    const PointFile &file = pointFile(state.range(0));
    for (auto _ : state) {
        const perimo::Kekka kekka = perimo::avgPoints(perimo::loadPoints(file.path));
        perimo::writeTableFile(file.folder / "out.csv", kekka);
    }
    finish(state, file);
}

void BM_Load(benchmark::State &state)
{
    const PointFile &file = pointFile(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(perimo::loadPoints(file.path));
    finish(state, file);
}

void BM_Average(benchmark::State &state)
{
    const PointFile &file = pointFile(state.range(0));
    const perimo::PointTable table = perimo::loadPoints(file.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(perimo::avgPoints(table));
    finish(state, file);
}

void BM_Write(benchmark::State &state)
{
    const PointFile &file = pointFile(state.range(0));
    const perimo::Kekka kekka = perimo::avgPoints(perimo::loadPoints(file.path));
    for (auto _ : state)
        perimo::writeTableFile(file.folder / "out.csv", kekka);
    state.counters["kekka rows"] = static_cast<double>(kekka.size());
    finish(state, file);
}

// The floor: the point file's bytes read and written again through buffered streams.
void BM_PlainCopy(benchmark::State &state)
{
    const PointFile &file = pointFile(state.range(0));
    std::string buffer(1 << 16, '\0');
    for (auto _ : state) {
        std::ifstream in(file.path, std::ios::binary);
        std::ofstream out(file.folder / "copy.csv", std::ios::binary | std::ios::trunc);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            out.write(buffer.data(), in.gcount());
        }
    }
    finish(state, file);
}

// The samples of a scan as the walk hands them over, shaped as the point file above.
const std::vector<perimo::ScanPoint> &scanPoints(std::int64_t lines)
{
    static std::map<std::int64_t, std::vector<perimo::ScanPoint>> made;
    std::vector<perimo::ScanPoint> &points = made[lines];
    if (points.empty())
        for (int column = 0; static_cast<std::int64_t>(points.size()) < lines; ++column)
            for (int p = 0; p < 1 + column % 5 && static_cast<std::int64_t>(points.size()) < lines; ++p)
                points.push_back({ column * 15.0, 4000.0 + (column * 7) % 3000 - p * 15, column, p, p });
    return points;
}

void finishPoints(benchmark::State &state)
{
    state.counters["rows/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// What perimo-cli did before the core road: each point formatted, the text parsed back and averaged.
void BM_AverageThroughText(benchmark::State &state)
{
    const std::vector<perimo::ScanPoint> &points = scanPoints(state.range(0));
    for (auto _ : state) {
        std::string text;
        bool first = true;
        for (const perimo::ScanPoint &p : points) {
            perimo::appendPointLine(text, first, p.x, p.y);
            first = false;
        }
        benchmark::DoNotOptimize(perimo::avgPoints(perimo::parsePoints(std::move(text))));
    }
    finishPoints(state);
}

// The core road: the same rows made from the numbers as the scan hands them over.
void BM_AverageFromNumbers(benchmark::State &state)
{
    const std::vector<perimo::ScanPoint> &points = scanPoints(state.range(0));
    for (auto _ : state) {
        perimo::ColumnAverager averager;
        for (const perimo::ScanPoint &p : points)
            averager.point(p);
        benchmark::DoNotOptimize(averager.table());
    }
    finishPoints(state);
}

// 50001 lines is the scan's limit; ten times that stands for a hand-made file.
BENCHMARK(BM_PlainCopy)->Arg(50001)->Arg(500010)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAverageWrite)->Arg(50001)->Arg(500010)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(50001)->Arg(500010)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Average)->Arg(50001)->Arg(500010)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(50001)->Arg(500010)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageThroughText)->Arg(50001)->Arg(500010)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageFromNumbers)->Arg(50001)->Arg(500010)->Unit(benchmark::kMillisecond);

} // namespace
