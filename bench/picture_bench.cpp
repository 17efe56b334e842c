// Reading a picture: the program's loader (the fast readers) against Qt's reader on the same file,
// and perimo-cli from the file to the averaged CSV, each against Qt's decode alone and against a pass
// that only sums the picture's words (memory bandwidth). Every iteration measures all of them one
// after another, so each ratio is taken within one round; the counters give the median ratio and its
// spread (the smallest and largest round). Processor time: the thread's own for what runs here, the
// child's for perimo-cli, so that other programs on a busy machine count little.
#include "image/image_info.h"
#include "image/picture_end.h"
#include "image/qt_picture_loader.h"

#include <QImage>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace perimo {
namespace {

struct Size
{
    int width, height;
};
const Size kSizes[] = { { 4000, 3000 }, { 8000, 6000 } }; // 12 and 48 MP
const char *const kFormats[] = { "png", "bmp", "jpeg" };
const char *const kExtensions[] = { ".png", ".bmp", ".jpg" };

// A graph: white paper, a grey grid every 50 pixels, and a red curve across it, 1 pixel thick
// (thin) or 24 (thick).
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

// User and system time of the children that have ended.
double childSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto of = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

std::uint64_t bandwidthPass(const Picture &picture)
{
    std::uint64_t sum = 0;
    for (int r = 0; r < picture.height(); ++r) {
        const std::uint32_t *words = picture.row(r);
        for (int x = 0; x < picture.width(); ++x)
            sum += words[x];
    }
    return sum;
}

// The walk that tells whether the file reaches its format's end, as the loader runs it before decoding.
bool reachesItsEnd(const QString &file)
{
    const int fd = ::open(file.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    unsigned char head[4] = {};
    const bool headRead = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
    const PictureFileBytes bytes { static_cast<std::uint64_t>(::lseek(fd, 0, SEEK_END)),
        [fd](std::uint64_t offset, unsigned char *to, std::size_t count) {
            const ssize_t got = ::pread(fd, to, count, static_cast<off_t>(offset));
            return got > 0 ? static_cast<std::size_t>(got) : std::size_t { 0 };
        } };
    const bool whole = headRead && pictureReachesItsEnd(formatBySignature(head, sizeof head), bytes);
    ::close(fd);
    return whole;
}

// The median of the rounds' ratios, and the smallest and largest.
void ratioCounters(benchmark::State &state, const std::string &name, std::vector<double> ratios)
{
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    state.counters[name] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    state.counters[name + "_min"] = ratios.front();
    state.counters[name + "_max"] = ratios.back();
}

// Arguments: picture (0: 12 MP, 1: 48 MP), format (0 PNG, 1 BMP, 2 JPEG), curve (0 thin, 1 thick).
// Time: the program's loader. Counters: Qt's decode alone and the bandwidth pass in ms, and the
// ratios of the loader, of Qt's reader through the loader and of perimo-cli to each; perimo-cli's own
// start and end (on a one-pixel picture) in ms, which each perimo-cli figure includes; the walk to the
// file's end (part of the loader) in ms and as a share of the loader.
void BM_ReadPicture(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    const int format = static_cast<int>(state.range(1));
    std::random_device random;
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("perimo-picture-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    const QString file
        = QString::fromStdString((folder / ("graph" + std::string(kExtensions[format]))).string());
    const QString csv = QString::fromStdString((folder / "graph.csv").string());
    if (!graph(size, state.range(2) != 0).save(file, kFormats[format], format == 2 ? 90 : -1)) {
        state.SkipWithError("cannot write the picture");
        return;
    }
    // The whole picture, also where a thick curve passes the 50000 points that end a real scan.
    const QStringList cliArguments { "--colour", "200,30,30", "--tolerance", "5", "--jobs", "1", "--quiet",
        "--no-limit", "--averaged", csv, file };
    // perimo-cli's own start and end, on a picture of one pixel: part of every perimo-cli figure.
    const QString dot = QString::fromStdString((folder / "dot.png").string());
    QImage(1, 1, QImage::Format_RGB32).save(dot, "png");
    std::vector<double> starts;

    std::vector<double> fastVsQt, qtLoaderVsQt, cliVsQt, fastVsBandwidth, cliVsBandwidth, endVsLoad;
    double qtTotal = 0, bandwidthTotal = 0, fastTotal = 0, endTotal = 0;
    for (auto _ : state) {
        LoadedPicture loaded;
        const double fast = seconds([&] { loaded = loadPicture(file); });
        state.PauseTiming();
        const double qt = seconds([&] {
            QImage image(file);
            benchmark::DoNotOptimize(image.constBits());
        });
        const double qtLoader = seconds(
            [&] { benchmark::DoNotOptimize(loadPicture(file, Qt::white, PictureReaders::QtOnly)); });
        const double bandwidth = seconds([&] { benchmark::DoNotOptimize(bandwidthPass(*loaded.picture)); });
        const double end = seconds([&] { benchmark::DoNotOptimize(reachesItsEnd(file)); });
        loaded = {};
        const double before = childSeconds();
        QProcess cli;
        cli.start(QStringLiteral(PERIMO_CLI_PATH), cliArguments);
        if (!cli.waitForFinished(-1) || cli.exitCode() != 0) {
            state.SkipWithError("perimo-cli failed");
            break;
        }
        const double whole = childSeconds() - before;
        const double beforeDot = childSeconds();
        QProcess start;
        start.start(QStringLiteral(PERIMO_CLI_PATH),
            QStringList { "--colour", "200,30,30", "--tolerance", "5", "--quiet", "--averaged", csv, dot });
        start.waitForFinished(-1);
        starts.push_back(childSeconds() - beforeDot);
        state.ResumeTiming();
        fastVsQt.push_back(fast / qt);
        qtLoaderVsQt.push_back(qtLoader / qt);
        cliVsQt.push_back(whole / qt);
        fastVsBandwidth.push_back(fast / bandwidth);
        endVsLoad.push_back(end / fast);
        endTotal += end;
        cliVsBandwidth.push_back(whole / bandwidth);
        qtTotal += qt;
        bandwidthTotal += bandwidth;
        fastTotal += fast;
    }
    if (!fastVsQt.empty()) {
        const double n = static_cast<double>(fastVsQt.size());
        state.SetLabel(std::string(kFormats[format]) + (state.range(2) ? " thick" : " thin"));
        state.counters["load_ms"] = fastTotal / n * 1e3;
        state.counters["qt_decode_ms"] = qtTotal / n * 1e3;
        state.counters["bandwidth_ms"] = bandwidthTotal / n * 1e3;
        std::sort(starts.begin(), starts.end());
        state.counters["cli_start_ms"] = starts[starts.size() / 2] * 1e3;
        state.counters["end_walk_ms"] = endTotal / n * 1e3;
        ratioCounters(state, "end_x_load", endVsLoad);
        ratioCounters(state, "load_x_qt", fastVsQt);
        ratioCounters(state, "qtload_x_qt", qtLoaderVsQt);
        ratioCounters(state, "cli_x_qt", cliVsQt);
        ratioCounters(state, "load_x_bw", fastVsBandwidth);
        ratioCounters(state, "cli_x_bw", cliVsBandwidth);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_ReadPicture)
    ->ArgNames({ "MP12_48", "format", "thick" })
    ->ArgsProduct({ { 0, 1 }, { 0, 1, 2 }, { 0, 1 } })
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace perimo
