// Saving and reopening a project from the main window.
#include "project/project_commands.h"

#include "colour/printed_colour.h"
#include "common/colour.h"
#include "common/errors.h"
#include "common/number_text.h"
#include "convert/reference_store.h"
#include "image/image_intake_command.h"
#include "image/preview_window.h"
#include "image/qt_local_names.h"
#include "image/view_commands.h"
#include "points/export_command_steps.h"
#include "project/qt_project_file.h"
#include "settings/pm_ini.h"
#include "settings/pm_ini_schema.h"
#include "settings/settings_dialog.h"
#include "ui/qt_trap.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRadioButton>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

namespace perimo {

namespace {

const char *const kFilter
    = QT_TRANSLATE_NOOP("perimo::ProjectCommands", "ペリモのプロジェクト(*.perimo)|*.perimo");
const char *const kCannotSave
    = QT_TRANSLATE_NOOP("perimo::ProjectCommands", "プロジェクト %1 を保存できません");
const char *const kPictureGoneSaved = QT_TRANSLATE_NOOP("perimo::ProjectCommands",
    "画像 %1 "
    "は開いた後に変わったか、なくなっています。プロジェクトには開いた画像の名前と大きさを保存しました");
const char *const kCannotStore
    = QT_TRANSLATE_NOOP("perimo::ProjectCommands", "PM.ini にプロジェクトの設定を保存できませんでした");
const char *const kPictureMissing = QT_TRANSLATE_NOOP(
    "perimo::ProjectCommands", "プロジェクトの画像 %1 が見つかりません。画像のほかの設定を使いますか？");
const char *const kPictureNotFile = QT_TRANSLATE_NOOP("perimo::ProjectCommands",
    "プロジェクトの画像 %1 は通常のファイルではありません。画像のほかの設定を使いますか？");
const char *const kPictureChanged = QT_TRANSLATE_NOOP("perimo::ProjectCommands",
    "画像 %1 はプロジェクトを保存したときと内容が違います。この画像でプロジェクトの設定を使いますか？");
const char *const kPictureUnchecked = QT_TRANSLATE_NOOP("perimo::ProjectCommands",
    "画像 %1 "
    "の内容はプロジェクトに記録がないため、保存したときと同じか確かめられません。この画像でプロジェクトの設定"
    "を使いますか？");
const char *const kRegionOtherSize = QT_TRANSLATE_NOOP("perimo::ProjectCommands",
    "画像 %1 の大きさ %2×%3 はプロジェクトを保存したとき (%4×%5) と違うので、スキャン範囲と除外範囲は"
    "使いません");
const char *const kBadCurve
    = QT_TRANSLATE_NOOP("perimo::ProjectCommands", "プロジェクト %1 の曲線 %2 の色を読めません");
const char *const kFirstCurveOff = QT_TRANSLATE_NOOP("perimo::ProjectCommands",
    "プロジェクト %1 では曲線 1 がオフですが、この色！の曲線はオフにできません。オンにして開きますか？");

const char *const kReplace
    = QT_TRANSLATE_NOOP("perimo::ProjectCommands", "%1 はすでにあります。置き換えますか？");
const char *const kPictureUnreadable = QT_TRANSLATE_NOOP(
    "perimo::ProjectCommands", "プロジェクトの画像 %1 を読み込めません (%2)。プロジェクトは開きませんでした");
const char *const kPictureUnreadablePlain = QT_TRANSLATE_NOOP(
    "perimo::ProjectCommands", "プロジェクトの画像 %1 を読み込めません。プロジェクトは開きませんでした");

const char *const kCurveTolerance
    = QT_TRANSLATE_NOOP("perimo::ProjectCommands", "曲線 %1 の許容範囲を決められません (%2)");

constexpr const char *kSuffix = ".perimo";

std::int32_t colourOf(const ScanTargets &t)
{
    return colourValue(static_cast<int>(std::clamp(t.red, 0.0, 255.0)),
        static_cast<int>(std::clamp(t.green, 0.0, 255.0)), static_cast<int>(std::clamp(t.blue, 0.0, 255.0)));
}

// A core failure's reason in the language chosen, after its subject; empty for any other failure.
QString reasonOf(const std::exception &failure)
{
    const auto *error = dynamic_cast<const Error *>(&failure);
    if (!error)
        return {};
    const QString reason = QCoreApplication::translate("perimo::core", error->reason());
    return error->subject().empty()
        ? reason
        : QString::fromStdString(error->subject()) + QStringLiteral(": ") + reason;
}

const char *const kUnsaved = QT_TRANSLATE_NOOP("perimo::ProjectCommands",
    "追加した曲線、曲線の名前、スキャン範囲や除外範囲の変更がプロジェクトに保存されていません。"
    "終了する前にプロジェクトを保存しますか？");
const char *const kUnsavedProject = QT_TRANSLATE_NOOP(
    "perimo::ProjectCommands", "プロジェクト %1 に保存していない変更があります。終了する前に保存しますか？");

bool sameCurve(const TraceCurve &a, const TraceCurve &b)
{
    const auto values = [](const TraceCurve &c) {
        const ScanTargets &t = c.targets;
        return std::tie(t.red, t.redRange, t.green, t.greenRange, t.blue, t.blueRange, t.rule, t.labTolerance,
            c.name, c.visible);
    };
    return values(a) == values(b);
}

ScanDensity densityOfFactor(double factor)
{
    return factor == 0.5 ? ScanDensity::Low : factor == 2 ? ScanDensity::High : ScanDensity::Normal;
}

} // namespace

ProjectCommands::ProjectCommands(QObject *parent, AppContext &context, CurrentImage &image,
    const ScanSettings &settings, ImageIntake &intake, ViewCommands &view, WindowHub &hub)
    : QObject(parent)
    , m_context(context)
    , m_image(image)
    , m_settings(settings)
    , m_intake(intake)
    , m_view(view)
    , m_hub(hub)
    , m_kept(projectOnly())
{
    // The rectangles belong to their picture: another picture starts without them, and nothing of them
    // is left to save.
    m_intake.whenPictureOpened(this, [this] {
        if (m_image.scanRegion == ScanRegion {})
            m_kept.region = {};
    });
}

ProjectCommands::ProjectOnly ProjectCommands::projectOnly() const
{
    return { m_image.firstCurveName, m_image.firstCurveMatch, m_image.curves, m_image.scanRegion };
}

bool ProjectCommands::mayEnd()
{
    const ProjectOnly now = projectOnly();
    if (now.firstCurveName == m_kept.firstCurveName && now.firstCurveMatch == m_kept.firstCurveMatch
        && now.region == m_kept.region
        && std::equal(
            now.curves.begin(), now.curves.end(), m_kept.curves.begin(), m_kept.curves.end(), sameCurve))
        return true;
    const QString text = m_projectPath.isEmpty() ? tr(kUnsaved) : tr(kUnsavedProject).arg(m_projectPath);
    switch (m_context.prompts.askToSave(text)) {
    case SaveChoice::Save:
        return saveProject();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

Project ProjectCommands::current() const
{
    Project project;
    ProjectCurve curve { m_image.firstCurveName.empty() ? numberedName(1) : m_image.firstCurveName, {}, 1,
        std::nullopt };
    const std::vector<std::string> targets = iniGetAll(
        m_context.folder, pmIni::kColourSection, { pmIni::kTargetKeys.begin(), pmIni::kTargetKeys.end() });
    std::copy(targets.begin(), targets.end(), curve.targets.begin());
    curve.densityFactor = m_settings.density == ScanDensity::None ? 1 : densityFactor(m_settings.density);
    // The rule the window scans by, and the tolerance 自動 found while the scan still reads it.
    curve.match = m_image.firstCurveMatch;
    curve.autoTolerance = foundToleranceHolds(m_image, curve.targets);
    project.curves = { curve };
    curve.autoTolerance = false;
    // The curves of 曲線に追加 after it, with their names and switches, at the window's one density.
    for (const TraceCurve &added : m_image.curves) {
        const ScanTargets &t = added.targets;
        curve.name = added.name.empty() ? numberedName(project.curves.size() + 1) : added.name;
        curve.targets = { numberText(t.red), numberText(t.redRange), numberText(t.green),
            numberText(t.greenRange), numberText(t.blue), numberText(t.blueRange) };
        curve.shown = added.visible;
        curve.match = t.rule;
        if (t.rule == MatchRule::Lab)
            curve.targets[1] = curve.targets[3] = curve.targets[5] = numberText(t.labTolerance);
        project.curves.push_back(curve);
    }
    project.region = m_image.scanRegion;
    project.twips = m_context.twips;
    const std::vector<std::string> extent = iniGetAll(
        m_context.folder, pmIni::kExtentSection, { pmIni::kExtentKeys.begin(), pmIni::kExtentKeys.end() });
    if (std::none_of(extent.begin(), extent.end(), [](const std::string &t) { return t.empty(); })) {
        project.extent.emplace();
        std::copy(extent.begin(), extent.end(), project.extent->begin());
    }
    if (const std::optional<StoredCalibration> stored = readStoredCalibration(m_context.folder)) {
        ProjectReference &reference = project.reference.emplace();
        for (std::size_t i = 0; i < 4; ++i)
            reference.points[i] = { static_cast<double>(stored->points[i].column),
                static_cast<double>(stored->points[i].row) };
        reference.values = stored->values;
        reference.xLog = stored->xLog;
        reference.yLog = stored->yLog;
        reference.width = stored->width;
        reference.height = stored->height;
    }
    return project;
}

void ProjectCommands::m_saveProject_Click()
{
    saveProject();
}

bool ProjectCommands::saveProject()
{
    const std::optional<QString> chosen = m_context.prompts.saveFileName(
        tr(kFilter), kPathMustExist + kOverwritePrompt, m_projectPath, QString());
    if (!chosen || chosen->isEmpty())
        return false;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QString::fromLatin1(kSuffix);
        // The dialog asked about the name typed, not about the one with the suffix added.
        if (QFileInfo::exists(path) && !m_context.prompts.question(tr(kReplace).arg(path)))
            return false;
    }
    // The picture is never replaced by its own project; the project open may be saved over.
    if (const std::optional<QString> refusal = keptFileRefusal(path, { m_image.imagePath, {}, {} })) {
        m_context.prompts.message(*refusal);
        return false;
    }
    try {
        Project project = current();
        // The picture worked on: described from its file while that is still the file read; once
        // the file is gone or replaced, by its name and the size worked on, its content unknown (so
        // that opening the project asks about it).
        bool pictureGone = false;
        const QString picture = localNameText(QByteArray::fromStdString(m_image.imagePath));
        if (!m_image.imagePath.empty() && !m_image.pictureStale && m_image.picture) {
            const std::optional<FileStamp> now = fileStamp(m_image.imagePath);
            pictureGone = !now || now != m_image.pictureStamp;
            if (pictureGone)
                project.picture = ProjectPicture { picturePlace(picture, path), m_image.imageInfo.width,
                    m_image.imageInfo.height, std::string() };
            else
                project.picture = describePicture(picture, path);
        }
        writeProjectFile(path, project);
        if (pictureGone)
            m_context.prompts.message(tr(kPictureGoneSaved).arg(picture));
        m_image.projectPath = localName(path);
        m_projectPath = path;
        m_kept = projectOnly();
        return true;
    } catch (const ProjectFileError &e) {
        m_context.prompts.message(e.text);
    } catch (const std::exception &) {
        m_context.prompts.message(tr(kCannotSave).arg(path));
    }
    return false;
}

void ProjectCommands::m_openProject_Click()
{
    const QString path = m_context.prompts.openFileName(tr(kFilter));
    if (path.isEmpty())
        return;
    Project project;
    try {
        project = readProjectFile(path);
    } catch (const ProjectFileError &e) {
        m_context.prompts.message(e.text);
        return;
    }
    // この色！'s curve is always on in the window, so a project with it off (perimo-cli leaves such a
    // curve out) is opened with it on only when the user says so.
    if (!project.curves.empty() && !project.curves.front().shown
        && !m_context.prompts.question(tr(kFirstCurveOff).arg(path)))
        return;
    // The curves after the first as the trace holds them; one it could not read leaves all as it was.
    std::vector<TraceCurve> added;
    for (std::size_t k = 1; k < project.curves.size(); ++k) {
        const ProjectCurve &curve = project.curves[k];
        try {
            ScanTargets targets = parseTargets([&](std::string_view key) {
                for (std::size_t i = 0; i < pmIni::kTargetKeys.size(); ++i)
                    if (pmIni::kTargetKeys[i] == key)
                        return curve.targets[i];
                return std::string();
            });
            // An added curve matched in L*a*b* holds its one ΔE in the ranges, as the first does.
            if (curve.match == MatchRule::Lab) {
                targets.rule = MatchRule::Lab;
                targets.labTolerance = parseNumber(curve.targets[1]);
            }
            added.push_back(m_image.identified({ targets, givenName(curve, k + 1), curve.shown }));
        } catch (const std::exception &) {
            // One arg for all: a '%2' in the path is the path's.
            m_context.prompts.message(tr(kBadCurve).arg(path, QString::number(k + 1)));
            return;
        }
    }
    bool openPicture = project.picture.has_value();
    if (project.picture) {
        const QString picture = projectPicturePath(path, *project.picture);
        switch (checkPicture(path, *project.picture)) {
        case PictureCheck::Same:
            break;
        case PictureCheck::Missing: {
            // There but no ordinary file (a FIFO, a device, a folder): not missing, and never read.
            std::error_code ec;
            const bool there = std::filesystem::exists(localName(picture), ec);
            if (!m_context.prompts.question(tr(there ? kPictureNotFile : kPictureMissing).arg(picture)))
                return;
            openPicture = false;
            break;
        }
        case PictureCheck::Changed:
            if (!m_context.prompts.question(tr(kPictureChanged).arg(picture)))
                return;
            break;
        case PictureCheck::Unchecked:
            if (!m_context.prompts.question(tr(kPictureUnchecked).arg(picture)))
                return;
            break;
        }
    }
    // The picture loaded before anything is stored: a project whose picture does not load (or is cut
    // short and not taken) leaves the settings, the curves and the picture open as they were.
    std::optional<LoadedPicture> loaded;
    if (openPicture) {
        const QString picture = projectPicturePath(path, *project.picture);
        try {
            loaded = m_intake.loadAhead(picture);
        } catch (const std::exception &e) {
            const QString reason = reasonOf(e);
            m_context.prompts.message(reason.isEmpty() ? tr(kPictureUnreadablePlain).arg(picture)
                                                       : tr(kPictureUnreadable).arg(picture, reason));
            return;
        }
        if (!loaded)
            return;
    }
    use(project, std::move(added), path, loaded);
}

void ProjectCommands::use(const Project &project, std::vector<TraceCurve> added, const QString &path,
    const std::optional<LoadedPicture> &loaded)
{
    // Stored as 適用, 変換 and 基準点で変換 store them, so every window reads them as its own.
    const bool stored = trap(m_context.prompts, tr(kCannotStore), [&] {
        if (!project.curves.empty()) {
            ProfileEntries entries;
            for (std::size_t i = 0; i < pmIni::kTargetKeys.size(); ++i)
                entries.emplace_back(pmIni::kTargetKeys[i], project.curves.front().targets[i]);
            iniPutAll(m_context.folder, pmIni::kColourSection, entries);
        }
        if (project.extent) {
            ProfileEntries entries;
            for (std::size_t i = 0; i < pmIni::kExtentKeys.size(); ++i)
                entries.emplace_back(pmIni::kExtentKeys[i], (*project.extent)[i]);
            iniPutAll(m_context.folder, pmIni::kExtentSection, entries);
        }
        if (const std::optional<ProjectReference> &r = project.reference) {
            StoredCalibration calibration;
            calibration.width = r->width;
            calibration.height = r->height;
            for (std::size_t i = 0; i < 4; ++i)
                calibration.points[i] = { static_cast<int>(std::lround(r->points[i].column)),
                    static_cast<int>(std::lround(r->points[i].row)) };
            calibration.values = r->values;
            calibration.xLog = r->xLog;
            calibration.yLog = r->yLog;
            storeCalibration(m_context.folder, calibration);
        }
    });
    if (!stored)
        return;
    // The project's curves replace those of the session.
    m_image.firstCurveName = project.curves.empty() ? std::string() : givenName(project.curves.front(), 1);
    m_image.curves = std::move(added);
    if (Form2 *preview = m_hub.previewWindow())
        preview->curvesChanged();
    m_image.foundTolerance.reset();
    if (!project.curves.empty()) {
        Form3 &dialog = m_hub.settingsDialog();
        QRadioButton *options[] = { dialog.Option1, dialog.Option2, dialog.Option3 };
        const ScanDensity density = densityOfFactor(project.curves.front().densityFactor);
        options[density == ScanDensity::Low ? 0 : density == ScanDensity::High ? 2 : 1]->setChecked(true);
        // The project's rule, as 色差で比べる chooses it.
        m_image.firstCurveMatch = project.curves.front().match;
        dialog.Check1->setChecked(m_image.firstCurveMatch == MatchRule::Lab);
    }
    m_hub.scanSettingsChanged();
    if (loaded) {
        const QString picture = projectPicturePath(path, *project.picture);
        m_intake.openImage(picture, *loaded);
        // The rectangles belong to the picture: drawn again only once it is the one open, and only
        // at the size they were drawn on (as the reference points fit only their own picture's).
        if (!m_image.pictureStale && m_image.imagePath == localName(picture)) {
            const ImageInfo &info = m_image.imageInfo;
            const ProjectPicture &saved = *project.picture;
            const bool hasRegion = project.region.area || !project.region.exclusions.empty();
            if (info.width == saved.width && info.height == saved.height)
                m_view.setRegion(project.region);
            else if (hasRegion)
                m_context.prompts.message(
                    tr(kRegionOtherSize)
                        .arg(picture, QString::number(info.width), QString::number(info.height),
                            QString::number(saved.width), QString::number(saved.height)));
        }
    }
    // A tolerance found by itself is found in this picture, as 自動 finds it (which says why when it
    // cannot: no picture, or a colour that separates nothing).
    if (!project.curves.empty() && project.curves.front().autoTolerance)
        m_hub.settingsDialog().Command3_Click();
    findAddedTolerances(project);
    // Its reference points, stored above, are the ones an open 基準点で変換 shows (it kept its own
    // over a picture of their size when the picture opened).
    if (project.reference)
        m_hub.referencePointsReplaced();
    m_image.projectPath = localName(path);
    // An opened project starts a history of its own: undoing past it would bring back rectangles and
    // points of what it replaced, over the project's own.
    m_hub.undoStack().clear();
    m_projectPath = path;
    m_kept = projectOnly();
}

void ProjectCommands::findAddedTolerances(const Project &project)
{
    if (!m_image.picture || m_image.pictureStale)
        return;
    // Each kept apart from この色！'s colour and the other curves switched on, as perimo-cli finds them.
    std::optional<std::int32_t> firstColour;
    trapSilently([&] { firstColour = colourOf(readTargets(m_context.folder)); });
    for (std::size_t k = 1; k < project.curves.size() && k - 1 < m_image.curves.size(); ++k) {
        if (!project.curves[k].autoTolerance)
            continue;
        ScanTargets &targets = m_image.curves[k - 1].targets;
        std::vector<std::int32_t> others;
        if (firstColour)
            others.push_back(*firstColour);
        for (std::size_t i = 0; i < m_image.curves.size(); ++i)
            if (i != k - 1 && m_image.curves[i].visible)
                others.push_back(colourOf(m_image.curves[i].targets));
        try {
            const FoundTolerance found = findTolerance(
                *m_image.picture, colourOf(targets), targets.rule, others, m_image.scanRegion);
            if (targets.rule == MatchRule::Lab)
                targets.labTolerance = found.tolerance;
            else
                targets.redRange = targets.greenRange = targets.blueRange = found.tolerance;
        } catch (const Error &e) {
            const QString reason = QCoreApplication::translate("perimo::core", e.reason());
            m_context.prompts.message(tr(kCurveTolerance)
                                          .arg(QString::number(k + 1),
                                              e.subject().empty() ? reason
                                                                  : QString::fromStdString(e.subject())
                                                      + QStringLiteral(": ") + reason));
        }
    }
    if (Form2 *preview = m_hub.previewWindow())
        preview->curvesChanged();
}

} // namespace perimo
