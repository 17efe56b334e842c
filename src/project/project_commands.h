// ファイル(&F) → プロジェクトを開く(&P)... and プロジェクトを保存(&V)...: the digitisation on screen
// saved as a project file, and one reopened.
#pragma once

#include "image/qt_picture_loader.h"
#include "project/current_image.h"
#include "scan/scan_settings.h"
#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QObject>
#include <QString>
#include <optional>

namespace perimo {

class ImageIntake;
class ViewCommands;
struct Project;

class ProjectCommands : public QObject
{
    Q_OBJECT

public:
    ProjectCommands(QObject *parent, AppContext &context, CurrentImage &image, const ScanSettings &settings,
        ImageIntake &intake, ViewCommands &view, WindowHub &hub);

    // The save dialog, then the picture open now (its name, size and SHA-256), the stored target and
    // tolerances, the curves added for the trace (names and switches), the density, the scan area and
    // exclusions, both calibrations and the screen.
    void m_saveProject_Click();
    // The open dialog, then the project's settings stored in PM.ini as the windows store them, its
    // curves after the first in place of the session's, the density chosen, its picture opened and the scan
    // area and exclusions drawn again. A picture that is missing or changed is said, with the choice of
    // keeping the rest; one that does not load is said with its reason, and nothing changes.
    void m_openProject_Click();

    // Before the program ends: true when nothing that only a project keeps has changed since the last
    // save or opening (or the start), or when the user saves it or lets it go; false when the program
    // should stay open (キャンセル, or a save that was cancelled or failed).
    bool mayEnd();

private:
    // What the windows hold that only a project file keeps: この色！'s name and colour rule, the curves
    // of 曲線に追加 with their names and switches, the scan area and exclusions. PM.ini keeps the colours,
    // the extent and the reference points, and the density has always gone with the program.
    struct ProjectOnly
    {
        std::string firstCurveName;
        MatchRule firstCurveMatch = MatchRule::Box;
        std::vector<TraceCurve> curves;
        ScanRegion region;
    };
    ProjectOnly projectOnly() const;
    bool saveProject();
    Project current() const;
    // The curves after the first whose tolerance the project finds by itself, found in the picture
    // open now; a colour that separates nothing is said, naming the curve.
    void findAddedTolerances(const Project &project);
    void use(const Project &project, std::vector<TraceCurve> added, const QString &path,
        const std::optional<LoadedPicture> &loaded);

    AppContext &m_context;
    CurrentImage &m_image;
    const ScanSettings &m_settings;
    ImageIntake &m_intake;
    ViewCommands &m_view;
    WindowHub &m_hub;
    QString m_projectPath; // the project last saved or opened, the name the save dialog offers
    ProjectOnly m_kept; // what the project last saved or opened holds of projectOnly()
};

} // namespace perimo
