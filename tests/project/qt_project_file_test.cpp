// The project file's own round trip: every value it holds comes back exactly, numbers included.
#include "project/qt_project_file.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <stdexcept>

namespace perimo {
namespace {

TEST(ProjectFile, EveryValueComesBackAsItWasWritten)
{
    const test::TempFolder folder;
    Project project;
    project.picture = ProjectPicture { "../グラフ/a b.png", 1201, 7, std::string(64, 'a') };
    project.curves = { ProjectCurve { "1", { "220", "60.9", "20", " 20 ", "1E2", "" }, 0.5, 2147483647 } };
    project.region.area = PixelRect { -3, 0, 2147483647, 5 };
    project.region.exclusions = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    project.extent = std::array<std::string, 4> { "0", "1e-300", "-7", "x" };
    project.reference = ProjectReference { { PixelPoint { 0.1, 1.0 / 3 }, PixelPoint { 1e300, -0.0 },
                                               PixelPoint { 5, 6 }, PixelPoint { 7, 8 } },
        { "0", "1E9", "0.5", "" }, true, false, 1201, 7 };
    project.twips = TwipsPerPixel::forDpi(97, 0.01);
    const QString path = QString::fromStdString((folder / "p.perimo").string());
    writeProjectFile(path, project);
    EXPECT_EQ(readProjectFile(path), project);

    // A project without picture, area or calibration is a project too.
    const Project bare { std::nullopt, { ProjectCurve { "1", {}, 2, std::nullopt } }, {}, std::nullopt,
        std::nullopt, {} };
    writeProjectFile(path, bare);
    EXPECT_EQ(readProjectFile(path), bare);
    EXPECT_THROW(
        readProjectFile(QString::fromStdString((folder / "none.perimo").string())), ProjectFileError);

    // A curve holding its number has no name of the user's; any other text is one.
    const ProjectCurve curve { "2", {}, 1, std::nullopt };
    EXPECT_EQ(givenName(curve, 2), "");
    EXPECT_EQ(givenName(curve, 1), "2");
}

// The colour rule, the found tolerance and the switch come back per curve; a file that uses none
// stays version 1, so an older program still reads it, and one that does has the version it needs.
TEST(ProjectFile, TheColourRuleTheFoundToleranceAndTheSwitchComeBackAndRaiseTheVersionOnlyWhenUsed)
{
    const test::TempFolder folder;
    const QString path = QString::fromStdString((folder / "p.perimo").string());
    const auto version = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object()[u"version"].toInt();
    };
    const ProjectCurve box { "1", { "1", "9", "2", "9", "3", "9" }, 1, std::nullopt };
    // A curve switched off needs version 3, whatever else it holds; a name of the user's needs none.
    struct Case
    {
        MatchRule match;
        bool autoTolerance;
        bool shown;
        int version;
    };
    for (const Case &c : { Case { MatchRule::Box, false, true, 1 }, Case { MatchRule::Lab, false, true, 2 },
             Case { MatchRule::Box, true, true, 2 }, Case { MatchRule::Lab, true, true, 2 },
             Case { MatchRule::Box, false, false, 3 }, Case { MatchRule::Lab, true, false, 3 } }) {
        ProjectCurve second = box;
        second.name = c.shown ? "2" : "速度, \"km/h\"";
        second.match = c.match;
        second.autoTolerance = c.autoTolerance;
        second.shown = c.shown;
        const Project project { std::nullopt, { box, second }, {}, std::nullopt, std::nullopt, {} };
        writeProjectFile(path, project);
        EXPECT_EQ(version(), c.version);
        EXPECT_EQ(readProjectFile(path), project);
    }

    // A rule or tolerance this program does not know is a damaged file, named by its place.
    for (const char *curve :
        { R"("match": "cie2000")", R"("tolerance": 7)", R"("match": 1)", R"("shown": "no")" }) {
        test::writeFile(folder / "bad.perimo",
            std::string(R"({"format": "perimo-project", "version": 2, "curves": [ { "name": "1",
                "density": "normal", "colour": { "Red": "1", "Red_Range": "1", "Green": "1",
                "Green_Range": "1", "Blue": "1", "Blue_Range": "1" }, )")
                + curve + " } ] }");
        try {
            readProjectFile(QString::fromStdString((folder / "bad.perimo").string()));
            ADD_FAILURE() << curve;
        } catch (const ProjectFileError &e) {
            EXPECT_TRUE(e.text.contains(QStringLiteral("curves[0]."))) << e.text.toStdString();
        }
    }
}

// A scan area or exclusion inverted is a damaged file, as --area and --exclude refuse it: the preview
// would draw it as an ordinary rectangle that the scan and the trace then do not use so.
TEST(ProjectFile, RectanglesNegativeOrInvertedAreDamaged)
{
    test::TempFolder folder;
    const auto read = [&](const std::string &region) {
        test::writeFile(folder / "r.perimo",
            R"({"format": "perimo-project", "version": 1, "curves": [ { "name": "1", "density": "normal",
                "colour": { "Red": "1", "Red_Range": "1", "Green": "1", "Green_Range": "1", "Blue": "1",
                "Blue_Range": "1" } } ], )"
                + region + " }");
        try {
            return readProjectFile(QString::fromStdString((folder / "r.perimo").string())).region;
        } catch (const ProjectFileError &e) {
            throw std::runtime_error(e.text.toStdString());
        }
    };
    const auto path = QString::fromStdString((folder / "r.perimo").string());
    for (const auto &[region, where] : { std::pair { R"("scanArea": [575, 355, 80, 40])", "scanArea" },
             std::pair { R"("scanArea": [80, 40, 575, 39])", "scanArea" },
             std::pair { R"("exclusions": [[0, 0, 5, 5], [575, 355, 80, 40]])", "exclusions[1]" },
             std::pair { R"("exclusions": [[-1, -1, -50, -50]])", "exclusions[0]" } }) {
        try {
            read(region);
            ADD_FAILURE() << region;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(e.what(),
                QStringLiteral("プロジェクト %1 の %2 が壊れています").arg(path, where).toStdString());
        }
    }
    // A one-pixel rectangle, and one at the origin, are rectangles.
    const ScanRegion one = read(R"("scanArea": [3, 4, 3, 4], "exclusions": [[0, 0, 0, 0]])");
    ASSERT_TRUE(one.area.has_value());
    EXPECT_EQ(one.area->left, 3);
    EXPECT_EQ(one.area->bottom, 4);
    EXPECT_EQ(one.exclusions.size(), 1u);
}

// Both front doors scan every curve at one density: a project whose curves differ in it is refused,
// naming the first that differs, rather than scanned at curve 1's.
TEST(ProjectFile, CurvesOfDifferentDensitiesAreRefused)
{
    const test::TempFolder folder;
    const QString path = QString::fromStdString((folder / "p.perimo").string());
    const ProjectCurve normal { "1", { "1", "1", "1", "1", "1", "1" }, 1, std::nullopt };
    ProjectCurve high = normal;
    high.name = "2";
    high.densityFactor = 2;
    writeProjectFile(
        path, Project { std::nullopt, { high, high, high }, {}, std::nullopt, std::nullopt, {} });
    EXPECT_EQ(readProjectFile(path).curves.size(), 3u);
    writeProjectFile(
        path, Project { std::nullopt, { normal, normal, high }, {}, std::nullopt, std::nullopt, {} });
    try {
        readProjectFile(path);
        ADD_FAILURE() << "read";
    } catch (const ProjectFileError &e) {
        EXPECT_EQ(e.text,
            QStringLiteral(
                "プロジェクト %1 の curves[2].density が曲線 1 と違います (density はすべての曲線で一つです)")
                .arg(path));
    }
}

} // namespace
} // namespace perimo
