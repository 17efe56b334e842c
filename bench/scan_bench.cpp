// The colour scan's speed, each benchmark timing one quantity, with the floors it is compared to
// measured in the same run: a plain vectorisable pass with the scan's colour test and a pass that
// only sums the picture's words (memory bandwidth). The ratios use the thread's processor time
// (the CPU column), which a busy machine disturbs less than the wall clock.
#include "app/main_window.h"
#include "common/colour.h"
#include "common/paths.h"
#include "image/picture_buffer.h"
#include "image/qt_picture_loader.h"
#include "points/averaging.h"
#include "points/csv_export.h"
#include "points/point_table.h"
#include "scan/colour_scan.h"
#include "scan/colour_scan_command.h"
#include "scan/match_map.h"
#include "scan/point_file_writer.h"
#include "scan/scan_walk.h"
#include "settings/settings_dialog.h"
#include "ui/qt_desktop_prompts.h"

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <benchmark/benchmark.h>
#include <bit>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <malloc.h>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/statfs.h>
#include <unistd.h>

namespace perimo {
namespace {

constexpr std::int32_t kCurve = colourValue(200, 30, 30);
const ScanTargets kTargets { 200, 5, 30, 5, 30, 5 };

struct Size
{
    int width, height;
};
const Size kSizes[] = { { 1155, 866 }, { 2309, 1732 }, { 4000, 3000 }, { 8000, 6000 } }; // 1, 4, 12, 48 MP
const double kFactors[] = { 0.5, 1, 2 };
const char *const kDensityNames[] = { "low", "normal", "high" };

// A graph: white paper, a grey grid every 50 pixels, and a curve across it, 1 pixel thick (thin)
// or 24 (thick: at least 20 matches in every column).
QImage graph(Size size, bool thick)
{
    QImage image(size.width, size.height, QImage::Format_RGB32);
    const int stroke = thick ? 24 : 1;
    for (int y = 0; y < size.height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width; ++x)
            line[x] = (x % 50 == 0 || y % 50 == 0) ? qRgb(180, 180, 180) : qRgb(255, 255, 255);
    }
    for (int x = 0; x < size.width; ++x) {
        const double t = static_cast<double>(x) / size.width;
        const int y = static_cast<int>((0.5 + 0.4 * std::sin(t * 12.0)) * (size.height - 1 - stroke));
        for (int s = 0; s < stroke; ++s)
            reinterpret_cast<QRgb *>(image.scanLine(y + s))[x] = qRgb(200, 30, 30);
    }
    return image;
}

std::shared_ptr<const Picture> graphPicture(Size size, bool thick)
{
    return std::make_shared<const Picture>(toPicture(graph(size, thick)));
}

// The file system's name for the benchmark's context: a point file in memory (tmpfs) would leave
// out the cost of writing it to disk.
std::string fileSystemName(const std::filesystem::path &folder)
{
    struct statfs st
    {
    };
    if (::statfs(folder.c_str(), &st) != 0)
        return "unknown";
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53:
        return "ext2/3/4";
    case 0x01021994:
        return "tmpfs (in memory)";
    case 0x9123683E:
        return "btrfs";
    case 0x58465342:
        return "xfs";
    case 0x794C7630:
        return "overlayfs";
    default:
        return "type " + std::to_string(static_cast<unsigned long>(st.f_type));
    }
}

// Where the scans write their point files: in the benchmark's own folder, as a build of the program
// keeps temp.te_ beside its executable (an installed one keeps it in the user's data folder, under
// the home folder), not in the temporary folder, which is often in memory. The temporary folder only
// when the benchmark's folder cannot be written.
std::filesystem::path benchParent()
{
    static const std::filesystem::path parent = [] {
        std::error_code ec;
        std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
        if (ec || folder.empty() || ::access(folder.c_str(), W_OK) != 0)
            folder = std::filesystem::temp_directory_path();
        benchmark::AddCustomContext(
            "point_file_folder", folder.string() + " (" + fileSystemName(folder) + ")");
        return folder;
    }();
    return parent;
}

// Named in the context printed before the first benchmark.
[[maybe_unused]] const std::filesystem::path kBenchParent = benchParent();

std::filesystem::path benchFolder()
{
    std::random_device rd;
    auto path = benchParent() / ("perimo-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
    std::ofstream(iniPath(path), std::ios::binary) << "[RGB]\r\nRed=200\r\nRed_Range=5\r\nGreen=30\r\n"
                                                      "Green_Range=5\r\nBlue=30\r\nBlue_Range=5\r\n";
    return path;
}

// The thread's own processor time, so that other programs on a busy machine do not count.
double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F> double seconds(F &&f)
{
    const double start = threadSeconds();
    f();
    return threadSeconds() - start;
}

// The pixel rows the scan samples at this density (every row, or every second one at 低).
std::vector<int> sampledRows(const ScanPlan &plan, int height)
{
    std::vector<int> rows;
    for (float y = 0; static_cast<double>(y) <= plan.rowEnd; y += plan.rowStep) {
        const auto row = static_cast<int>(plan.twips.rowAt(y));
        if (row < height && (rows.empty() || rows.back() != row))
            rows.push_back(row);
    }
    return rows;
}

// The step between the pixel columns the scan samples: 2 at 低, 1 at 並 and 高.
int columnStride(const ScanPlan &plan)
{
    return static_cast<int>(static_cast<double>(plan.columnStep) / static_cast<double>(plan.twips.x));
}

// The floor: each pixel the scan samples once, row by row, left to right, with the scan's colour
// test. Vectorises: the row goes in blocks of a fixed count (a count known only at run time is not
// vectorised at -O2), then the rest.
std::int64_t plainPass(
    const Picture &picture, const std::vector<int> &rows, int stride, const ColourBands &bands)
{
    constexpr int kBlock = 64;
    std::int64_t matches = 0;
    const int width = picture.width();
    for (const int r : rows) {
        const std::uint32_t *words = picture.row(r);
        std::uint32_t count = 0;
        int x = 0;
        if (stride == 2) {
            for (; x + 2 * kBlock <= width; x += 2 * kBlock)
                for (int k = 0; k < 2 * kBlock; k += 2)
                    count += bands.matchesWord(words[x + k]) ? 1u : 0u;
            for (; x < width; x += 2)
                count += bands.matchesWord(words[x]) ? 1u : 0u;
        } else {
            for (; x + kBlock <= width; x += kBlock)
                for (int k = 0; k < kBlock; ++k)
                    count += bands.matchesWord(words[x + k]) ? 1u : 0u;
            for (; x < width; ++x)
                count += bands.matchesWord(words[x]) ? 1u : 0u;
        }
        matches += count;
    }
    return matches;
}

// The same floor through the strip's own row test (ColourBands::matchBits, a compare of four words
// and a mask of their four bits at a time), 256 columns at a call as the strip takes them: the floor
// the walk's own test sets, beside the compiler's.
std::int64_t plainBitsPass(
    const Picture &picture, const std::vector<int> &rows, int stride, const ColourBands &bands)
{
    constexpr int kColumns = 256;
    const std::uint64_t sampled = stride == 2 ? 0x5555555555555555u : ~std::uint64_t { 0 };
    std::int64_t matches = 0;
    const int width = picture.width();
    std::uint64_t bits[kColumns / 64];
    for (const int r : rows) {
        const std::uint32_t *words = picture.row(r);
        for (int x = 0; x < width; x += kColumns) {
            const int count = std::min(kColumns, width - x);
            bands.matchBits(words + x, count, bits);
            for (int e = 0; e < (count + 63) / 64; ++e)
                matches += std::popcount(bits[e] & sampled);
        }
    }
    return matches;
}

// The memory bandwidth: the sum of every word of the picture, in blocks as above.
std::uint64_t bandwidthPass(const Picture &picture)
{
    constexpr int kBlock = 64;
    std::uint64_t sum = 0;
    const int width = picture.width();
    for (int r = 0; r < picture.height(); ++r) {
        const std::uint32_t *words = picture.row(r);
        int x = 0;
        for (; x + kBlock <= width; x += kBlock)
            for (int k = 0; k < kBlock; ++k)
                sum += words[x + k];
        for (; x < width; ++x)
            sum += words[x];
    }
    return sum;
}

// The least the kernel's part of writing the point file costs: the same bytes written from memory to
// a file emptied first, one page of the file per write, as the writer hands them over at most (it
// keeps each write inside a page so that a killed program leaves whole lines), then closed.
double filePass(const std::filesystem::path &file, const std::string &bytes)
{
    const double start = threadSeconds();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
        throw std::runtime_error("cannot write " + file.string());
    constexpr std::size_t kPage = 4096;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min(kPage, bytes.size() - at);
        if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n))
            throw std::runtime_error("cannot write " + file.string());
        at += n;
    }
    ::close(fd);
    return threadSeconds() - start;
}

ScanResult coreScan(const ScanPlan &plan, const Picture &picture, const std::filesystem::path &file)
{
    PointFileWriter writer(file);
    const ScanInput input { plan, { &picture, picture.height() } };
    const ScanResult result = colourScan(input, writer, [&](float, std::int32_t) { return input.surface; });
    writer.close();
    return result;
}

// Arguments of every scan benchmark: picture (0-3: 1, 4, 12, 48 MP), curve (0 thin, 1 thick),
// density (0 低, 1 並, 2 高).
void scanArguments(benchmark::internal::Benchmark *b)
{
    b->ArgNames({ "MP", "thick", "density" });
    for (int size = 0; size < 4; ++size)
        for (int thick = 0; thick < 2; ++thick)
            for (int density = 0; density < 3; ++density)
                b->Args({ size, thick, density });
    b->Unit(benchmark::kMillisecond);
}

// Time: the core walk writing the point file. Counters: the two floors (the compiler's vectorised
// test, and the strip's own row test), the bandwidth pass and the kernel's least part of writing the
// same point file (file_ms) of the same run, in ms per pass, and the core's multiple of each and of
// the floor and the file together.
void BM_ScanCore(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    const auto picture = graphPicture(size, state.range(1) != 0);
    const std::filesystem::path folder = benchFolder();
    ScanPlan plan = makePlan(kTargets, kFactors[state.range(2)], {}, size.width, size.height);
    // The whole picture, also where a thick curve passes the 50000 points that end a real scan.
    plan.pointLimit = std::numeric_limits<std::int32_t>::max();
    const std::vector<int> rows = sampledRows(plan, size.height);
    const int stride = columnStride(plan);
    double core = 0, floor = 0, bitsFloor = 0, bandwidth = 0, file = 0;
    ScanResult result;
    std::string bytes;
    for (auto _ : state) {
        core += seconds([&] { result = coreScan(plan, *picture, pointFilePath(folder)); });
        state.PauseTiming();
        if (bytes.empty()) {
            std::ifstream in(pointFilePath(folder), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        file += filePass(folder / "copy.te_", bytes);
        floor += seconds([&] { benchmark::DoNotOptimize(plainPass(*picture, rows, stride, plan.bands)); });
        bitsFloor
            += seconds([&] { benchmark::DoNotOptimize(plainBitsPass(*picture, rows, stride, plan.bands)); });
        bandwidth += seconds([&] { benchmark::DoNotOptimize(bandwidthPass(*picture)); });
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(kDensityNames[state.range(2)]);
    state.counters["points"] = result.points;
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["bandwidth_ms"] = bandwidth / n * 1e3;
    state.counters["core_x_floor"] = core / floor;
    state.counters["bits_floor_ms"] = bitsFloor / n * 1e3;
    state.counters["core_x_bits_floor"] = core / bitsFloor;
    state.counters["core_x_bandwidth"] = core / bandwidth;
    state.counters["file_ms"] = file / n * 1e3;
    state.counters["core_x_floor_and_file"] = core / (floor + file);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ScanCore)->Apply(scanArguments);

// The desktop's prompts, its pace of yields included, with no box or dialog ever shown.
class BenchPrompts : public QtPrompts
{
public:
    void message(const QString &) override { }
    bool question(const QString &) override { return false; }
    QString openFileName(const QString &) override { return {}; }
    std::optional<QString> saveFileName(const QString &, int, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    void yield() override
    {
        // The wall clock here: the thread's processor clock costs a system call, too much per update.
        const auto start = std::chrono::steady_clock::now();
        QtPrompts::yield();
        yieldSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++yields;
    }
    double yieldSeconds = 0;
    std::int64_t yields = 0;
};

// The main window with a picture opened, as スキャン開始！ finds it.
struct Desk
{
    std::filesystem::path folder = benchFolder();
    BenchPrompts prompts;
    AppContext context { folder, {}, prompts, [] {} };
    Form1 form1 { context };

    Desk(std::shared_ptr<const Picture> picture, Size size, int density)
    {
        form1.Text1->setText(QStringLiteral("graph.png"));
        QRadioButton *options[] = { form1.settingsDialog().Option1, form1.settingsDialog().Option2,
            form1.settingsDialog().Option3 };
        options[density]->setChecked(true);
        form1.currentImage().picture = std::move(picture);
        form1.currentImage().imageInfo = { 1, size.width, size.height, 24 };
        form1.show();
        QCoreApplication::processEvents();
    }
    ~Desk()
    {
        form1.hide();
        if (Form4 *form = form1.colourScan().progressWindow())
            form->hide();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Time: the whole スキャン開始！ with the progress window (offscreen). Counters: the core walk of
// the same run and the whole's multiple of it, the cost of one progress update and of the pending
// events it runs.
void BM_ScanWhole(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    const auto picture = graphPicture(size, state.range(1) != 0);
    Desk desk(picture, size, static_cast<int>(state.range(2)));
    const ScanPlan plan = makePlan(kTargets, kFactors[state.range(2)], {}, size.width, size.height);
    double whole = 0, core = 0;
    for (auto _ : state) {
        whole += seconds([&] { desk.form1.colourScan().Command4_Click(); });
        state.PauseTiming();
        core += seconds([&] { coreScan(plan, *picture, desk.folder / "core.te_"); });
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(kDensityNames[state.range(2)]);
    state.counters["core_ms"] = core / n * 1e3;
    state.counters["whole_x_core"] = whole / core;
    const double yields = static_cast<double>(desk.prompts.yields);
    state.counters["update_us"] = yields > 0 ? (whole - core) / yields * 1e6 : 0;
    state.counters["yield_us"] = yields > 0 ? desk.prompts.yieldSeconds / yields * 1e6 : 0;
}
BENCHMARK(BM_ScanWhole)->Apply(scanArguments);

// Time: the match overlay's map and counts.
void BM_MatchMap(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    const auto picture = graphPicture(size, state.range(1) != 0);
    const ScanPlan plan = makePlan(kTargets, kFactors[state.range(2)], {}, size.width, size.height);
    std::int64_t pixels = 0;
    for (auto _ : state)
        pixels = buildMatchMap(plan, *picture, {}).counts.pixels;
    state.SetLabel(kDensityNames[state.range(2)]);
    state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_MatchMap)->Apply(scanArguments);

// Time: the conversion from the decoded image to the picture the scan reads (now a view of the
// same words). Counter: the bandwidth pass over those words in the same run, and the multiple.
void BM_Convert(benchmark::State &state)
{
    const QImage image = graph(kSizes[state.range(0)], false);
    double convert = 0, bandwidth = 0;
    for (auto _ : state) {
        convert += seconds([&] { benchmark::DoNotOptimize(toPicture(image).width()); });
        state.PauseTiming();
        const Picture picture = toPicture(image);
        bandwidth += seconds([&] { benchmark::DoNotOptimize(bandwidthPass(picture)); });
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bandwidth_ms"] = bandwidth / n * 1e3;
    state.counters["convert_x_bandwidth"] = convert / bandwidth;
}
BENCHMARK(BM_Convert)->ArgName("MP")->DenseRange(0, 3)->Iterations(20)->Unit(benchmark::kMillisecond);

// The bytes the program holds on the heap, large blocks included, and in picture memory.
double heldBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd)
        + static_cast<double>(mappedPictureBytes());
}

// Time: open (decode) → スキャン開始！ → 平均化→出力's load, average and write, from a PNG file.
// Counters: Qt's decode of the same file alone in the same run, the whole's multiple of it, and
// the memory held after open and scan above what was held before, as a multiple of the raw
// picture (4 bytes a pixel).
void BM_OpenScanExport(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    const std::filesystem::path source = benchFolder();
    const QString file = QString::fromStdString((source / "graph.png").string());
    graph(size, state.range(1) != 0).save(file, "PNG");
    double whole = 0, decode = 0, memory = 0;
    for (auto _ : state) {
        {
            // Start-up: the main window on screen, no picture yet.
            auto desk = std::make_unique<Desk>(nullptr, size, static_cast<int>(state.range(2)));
            LoadedPicture loaded; // the picture and the image the preview paints, as the program keeps them
            const double before = heldBytes();
            whole += seconds([&] {
                loaded = loadPicture(file);
                desk->form1.currentImage().picture = loaded.picture;
                desk->form1.colourScan().Command4_Click();
                writeTableFile(desk->folder / "out.csv", avgPoints(loadPoints(pointFilePath(desk->folder))));
            });
            memory = (heldBytes() - before) / (4.0 * size.width * size.height);
        }
        state.PauseTiming();
        decode += seconds([&] {
            QImage image(file);
            benchmark::DoNotOptimize(image.constBits());
        });
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(kDensityNames[state.range(2)]);
    state.counters["decode_ms"] = decode / n * 1e3;
    state.counters["whole_x_decode"] = whole / decode;
    state.counters["memory_x_raw"] = memory;
    std::error_code ec;
    std::filesystem::remove_all(source, ec);
}
BENCHMARK(BM_OpenScanExport)
    ->ArgNames({ "MP", "thick", "density" })
    ->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 1 }, { 1 } })
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace perimo
