// perimo-cli on a folder of 100 graphs of 4 megapixels (half PNG, half BMP) made here, with one job and
// with more up to every core: pictures per second, and how that scales with the jobs.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace perimo {
namespace {

constexpr int kPictures = 100;
constexpr int kWidth = 2000;
constexpr int kHeight = 2000;

// A graph as a screenshot holds it: white paper, a grey grid, black axes, a smooth anti-aliased
// curve in red whose shape differs from picture to picture.
QImage graph(int index)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(200, 200, 200));
    for (int at = 100; at < kWidth; at += 100) {
        painter.drawLine(at, 0, at, kHeight - 1);
        painter.drawLine(0, at, kWidth - 1, at);
    }
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(100, 100, 100, kHeight - 100);
    painter.drawLine(100, kHeight - 100, kWidth - 100, kHeight - 100);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath curve;
    const double phase = index * 0.37;
    for (int x = 100; x < kWidth - 100; x += 2) {
        const double y = kHeight / 2.0 + kHeight / 3.0 * std::sin(x / (150.0 + index) + phase);
        if (x == 100)
            curve.moveTo(x, y);
        else
            curve.lineTo(x, y);
    }
    painter.setPen(QPen(QColor(220, 20, 20), 3));
    painter.drawPath(curve);
    return image;
}

// The folder of pictures, made once per run: in PERIMO_CLI_BENCH_FOLDER when set (and kept there,
// for comparisons), else in a temporary folder removed at the end.
class PictureFolder
{
public:
    PictureFolder()
    {
        if (const char *kept = std::getenv("PERIMO_CLI_BENCH_FOLDER")) {
            m_path = kept;
            m_keep = true;
        } else {
            std::random_device random;
            m_path
                = std::filesystem::temp_directory_path() / ("perimo-cli-bench-" + std::to_string(random()));
        }
        std::filesystem::create_directories(m_path / "out");
        for (int i = 0; i < kPictures; ++i) {
            const bool png = i % 2 == 0;
            const std::string name = "graph" + std::to_string(i) + (png ? ".png" : ".bmp");
            const std::filesystem::path file = m_path / name;
            if (!std::filesystem::exists(file))
                graph(i).save(QString::fromStdString(file.string()), png ? "PNG" : "BMP");
            m_files << QString::fromStdString(file.string());
        }
    }
    ~PictureFolder()
    {
        std::error_code ec;
        if (m_keep)
            std::filesystem::remove_all(m_path / "out", ec);
        else
            std::filesystem::remove_all(m_path, ec);
    }
    PictureFolder(const PictureFolder &) = delete;
    PictureFolder &operator=(const PictureFolder &) = delete;

    const QStringList &files() const { return m_files; }
    std::filesystem::path out() const { return m_path / "out"; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
    QStringList m_files;
};

PictureFolder &folder()
{
    static PictureFolder pictures;
    return pictures;
}

void BM_CliFolder(benchmark::State &state)
{
    const int jobs = static_cast<int>(state.range(0));
    const QStringList arguments
        = QStringList { "--colour", "220,20,20", "--tolerance", "60", "--jobs", QString::number(jobs),
              "--averaged", QString::fromStdString((folder().out() / "{name}.csv").string()) }
        + folder().files();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(PERIMO_CLI_PATH), arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("perimo-cli failed");
            return;
        }
    }
    state.counters["pictures/s"]
        = benchmark::Counter(static_cast<double>(kPictures) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
}

void jobCounts(benchmark::internal::Benchmark *benchmark)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int jobs = 1; jobs < cores; jobs *= 2)
        benchmark->Arg(jobs);
    benchmark->Arg(cores);
}

BENCHMARK(BM_CliFolder)->Apply(jobCounts)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace perimo
