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

private:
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
    QString m_lastName; // the name the save dialog offers again
};

} // namespace perimo
