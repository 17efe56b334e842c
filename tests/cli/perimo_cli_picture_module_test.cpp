// perimo-cli reads the pictures the fast readers decline through Qt's reader in the module
// perimo_picture.so, loaded only for such a file and found as every module of the programs is.
#include "cli/cli_process.h"
#include "cli/fixture_pictures.h"
#include "cli/module_copies.h"
#include "image/picture_files.h"
#include "image/picture_readers.h"
#include "support/temp_folder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace perimo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::runPerimoCli;

const QStringList kScan { "--colour", "220,20,20", "--tolerance", "60", "--jobs", "1", "--averaged",
    "{name}.csv" };

// The curve picture in four colours, as a GIF holds it.
const QRgb kPalette[4] = { qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(220, 20, 20), qRgb(240, 160, 160) };

QImage fourColours(const QImage &image, std::vector<int> &indices)
{
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            int best = 0;
            for (int k = 1; k < 4; ++k) {
                auto distance = [&](QRgb c) {
                    return std::abs(qRed(c) - qRed(p)) + std::abs(qGreen(c) - qGreen(p))
                        + std::abs(qBlue(c) - qBlue(p));
                };
                if (distance(kPalette[k]) < distance(kPalette[best]))
                    best = k;
            }
            indices.push_back(best);
            out.setPixel(x, y, kPalette[best]);
        }
    return out;
}

bool fastReaderTakes(const std::string &bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const PictureFileBytes view { bytes.size(), [&](std::uint64_t at, unsigned char *to, std::size_t count) {
                                     const std::size_t n = at < bytes.size() ? std::min<std::size_t>(count,
                                                               bytes.size() - static_cast<std::size_t>(at))
                                                                             : 0;
                                     std::copy_n(data + at, n, to);
                                     return n;
                                 } };
    const std::int32_t format = bytes.rfind("GIF", 0) == 0 ? 2 : bytes.rfind("BM", 0) == 0 ? 1 : 4;
    return readPictureFast(format, view, 0).has_value();
}

// Each file the fast readers decline gives the very table of the same pixels in a file they take.
TEST(PerimoCliPictureModule, ReadsTheFilesTheFastReadersDeclineAsTheSamePixelsElsewhere)
{
    const test::TempFolder folder;
    const QImage curve = test::curvePicture(163, 91);
    std::vector<int> indices;
    const QImage quantised = fourColours(curve, indices);
    ASSERT_TRUE(test::saveImage(curve, folder / "curve.bmp", "bmp"));
    ASSERT_TRUE(test::saveImage(quantised, folder / "quantised.bmp", "bmp"));
    const struct
    {
        const char *name;
        std::string bytes;
        const char *reference; // the same pixels, taken by the fast readers
    } cases[] = {
        { "interlaced.png", test::rgbPng(curve, true, 8), "curve" },
        { "depth16.png", test::rgbPng(curve, false, 16), "curve" },
        { "interlaced16.png", test::rgbPng(curve, true, 16), "curve" },
        { "palette.gif", test::gifBytes(curve.width(), curve.height(), kPalette, indices), "quantised" },
    };
    QStringList arguments = kScan + QStringList { "curve.bmp", "quantised.bmp" };
    for (const auto &c : cases) {
        test::writeFile(folder / c.name, c.bytes);
        EXPECT_FALSE(fastReaderTakes(c.bytes)) << c.name;
        arguments << QString::fromLatin1(c.name);
    }
    EXPECT_TRUE(fastReaderTakes(readFile(folder / "curve.bmp")));
    const test::CliRun run = runPerimoCli(arguments, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string table = readFile(folder / (fs::path(c.name).stem().string() + ".csv"));
        EXPECT_GT(test::lineCount(table), 100u);
        EXPECT_EQ(table, readFile(folder / (std::string(c.reference) + ".csv")));
    }
}

// The module is loaded from beside a program that is not in its installed folder, only for a file
// that needs it, and only when no other user can have written it; each refusal fails that picture
// with a message naming the picture and the module.
TEST(PerimoCliPictureModule, TakesTheModuleFromBesideTheProgramOnlyWhenAFileNeedsIt)
{
    const test::TempFolder folder;
    const QImage curve = test::curvePicture(64, 40);
    std::vector<int> indices;
    const QImage quantised = fourColours(curve, indices);
    test::writeFile(folder / "graph.gif", test::gifBytes(curve.width(), curve.height(), kPalette, indices));
    ASSERT_TRUE(test::saveImage(quantised, folder / "graph.bmp", "bmp"));
    for (const test::ModuleCopy &c :
        test::moduleCopies(folder.path(), "perimo_picture.so", "perimo_ocr.so")) {
        SCOPED_TRACE(c.name);
        const std::string program = c.program.string();
        // A file the fast readers take needs no module.
        const test::CliRun bmp
            = runPerimoCli(kScan + QStringList { "graph.bmp" }, folder.path(), {}, {}, program);
        EXPECT_EQ(bmp.exitCode, 0) << bmp.err;
        const std::string table = readFile(folder / "graph.csv");
        fs::remove(folder / "graph.csv");
        const test::CliRun run
            = runPerimoCli(kScan + QStringList { "--json", "graph.gif" }, folder.path(), {}, {}, program);
        const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(readFile(folder / "graph.csv"), table);
            EXPECT_EQ(line["outcome"].toString(), "digitised") << run.out;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_FALSE(fs::exists(folder / "graph.csv"));
        EXPECT_EQ(line["outcome"].toString(), "failed") << run.out;
        // The picture, then the module's path and why.
        const std::string expected
            = "graph.gif: 画像を読み込めません (" + c.module.string() + ": 画像を読むモジュール " + c.refusal;
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_NE(line["message"].toString().toStdString().find(c.refusal), std::string::npos) << run.out;
    }
}

} // namespace
} // namespace perimo
