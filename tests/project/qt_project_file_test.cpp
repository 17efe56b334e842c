// The project file's own round trip: every value it holds comes back exactly, numbers included.
#include "project/qt_project_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

TEST(ProjectFile, EveryValueComesBackAsItWasWritten)
{
    const test::TempFolder folder;
    Project project;
    project.picture = ProjectPicture { "../グラフ/a b.png", 1201, 7, std::string(64, 'a') };
    project.curves = { ProjectCurve { "1", { "220", "60.9", "20", " 20 ", "1E2", "" }, 0.5, 123 } };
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
}

} // namespace
} // namespace perimo
