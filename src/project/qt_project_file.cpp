// Project files in JSON: {"format": "perimo-project", "version": 1 to 3, "picture", "twipsPerPixel",
// "curves" (each with "match": "lab" and "tolerance": "auto" only when used, from version 2, and
// "shown": false only when switched off, from version 3),
// "scanArea", "exclusions", "extent", "reference"}.
#include "project/qt_project_file.h"

#include "common/errors.h"
#include "common/regular_file.h"
#include "image/image_info.h"
#include "image/qt_local_names.h"
#include "points/csv_export.h"
#include "settings/pm_ini_schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <limits>

namespace perimo {

namespace {

// The texts are only marked here; tr() looks one up when an error is thrown, so the context named
// here and the one in tr() must stay the same string. %1 is the project's path in every message,
// and the further places are filled in the order the throwing code passes them.
const char *const kCannotRead = QT_TRANSLATE_NOOP("perimo::ProjectFile", "プロジェクト %1 を読めません");
const char *const kNotProject
    = QT_TRANSLATE_NOOP("perimo::ProjectFile", "%1 はペリモのプロジェクトではありません");
const char *const kNewer = QT_TRANSLATE_NOOP(
    "perimo::ProjectFile", "プロジェクト %1 は新しい版 (%2) のものです。この版で読めるのは %3 までです");
const char *const kDamaged = QT_TRANSLATE_NOOP("perimo::ProjectFile", "プロジェクト %1 の %2 が壊れています");
const char *const kDensityDiffers = QT_TRANSLATE_NOOP(
    "perimo::ProjectFile", "プロジェクト %1 の %2 が曲線 1 と違います (density はすべての曲線で一つです)");
const char *const kCannotWrite = QT_TRANSLATE_NOOP("perimo::ProjectFile", "プロジェクト %1 に書き込めません");

// Written by toJson() and compared in readProjectFile() before the version is looked at. With
// another text here, projects already saved would be refused as not being projects.
const char *const kFormat = "perimo-project";
// 16 << 20 is 16,777,216 bytes. The size is tested before the content is read, so a huge file
// costs no memory; a file of exactly this size still passes.
constexpr qint64 kLargestProject = qint64 { 16 } << 20;
// The index is the link: name k goes with points[k] and values[k] of ProjectReference, in reading
// and in writing. Reordering the names would swap reference points in projects already saved.
constexpr const char *kReferenceNames[4] = { "X1", "X2", "Y1", "Y2" };

QString tr(const char *text)
{
    return QCoreApplication::translate("perimo::ProjectFile", text);
}

// A string_view need not end in a NUL, so the length is passed along.
QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The counterpart of the density test in fromJson(). 0.5 and 2 are exact in binary, so == is
// reliable here; any other factor is written as "normal".
const char *densityName(double factor)
{
    return factor == 0.5 ? "low" : factor == 2 ? "high" : "normal";
}

// Written by position, without keys: Reader::rect() takes the four numbers back in this same
// order.
QJsonArray rectangle(const PixelRect &r)
{
    return { r.left, r.top, r.right, r.bottom };
}

// Reading: each value checked for its kind, a wrong one named by its place in the file.
class Reader
{
public:
    explicit Reader(const QString &path)
        : m_path(path)
    { }

    // Being noreturn, it lets the checks below go straight on to the conversion with no else
    // branch. The place is a path of keys and zero-based indexes, such as "curves[2].colour", and
    // is put into the message as it stands.
    [[noreturn]] void damaged(const QString &where) const
    {
        throw ProjectFileError(tr(kDamaged).arg(m_path, where));
    }
    // A curve's density other than the first's: both front doors scan every curve at one density.
    [[noreturn]] void densityDiffers(const QString &where) const
    {
        throw ProjectFileError(tr(kDensityDiffers).arg(m_path, where));
    }

    // A key that is absent gives an undefined value, which is no object, so a missing section and
    // one of the wrong kind end in the same error. The other readers below work alike; keys that
    // may be absent are therefore tested with contains() before they are read.
    QJsonObject object(const QJsonValue &value, const QString &where) const
    {
        if (!value.isObject())
            damaged(where);
        return value.toObject();
    }
    QJsonArray array(const QJsonValue &value, const QString &where) const
    {
        if (!value.isArray())
            damaged(where);
        return value.toArray();
    }
    std::string text(const QJsonValue &value, const QString &where) const
    {
        if (!value.isString())
            damaged(where);
        return value.toString().toStdString();
    }
    double number(const QJsonValue &value, const QString &where) const
    {
        if (!value.isDouble())
            damaged(where);
        return value.toDouble();
    }
    // The range is tested before the cast, because converting a double outside int32 is undefined
    // behaviour. The cast back then finds fractions: 3.5 becomes 3, which differs, and is refused,
    // while 3.0 passes. 2147483648 already fails the range.
    std::int32_t whole(const QJsonValue &value, const QString &where) const
    {
        const double v = number(value, where);
        if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            || v != static_cast<double>(static_cast<std::int32_t>(v)))
            damaged(where);
        return static_cast<std::int32_t>(v);
    }
    // A picture's width or height, as the header probe reads it: never negative.
    std::int32_t size(const QJsonValue &value, const QString &where) const
    {
        const std::int32_t v = whole(value, where);
        if (v < 0)
            damaged(where);
        return v;
    }
    bool flag(const QJsonValue &value, const QString &where) const
    {
        if (!value.isBool())
            damaged(where);
        return value.toBool();
    }
    // Exactly four whole numbers, within int32 but otherwise unbounded, so negative edges pass.
    // Equal edges pass too: [10, 20, 10, 40] is accepted, [10, 20, 5, 40] is refused because 10 >
    // 5.
    PixelRect rect(const QJsonValue &value, const QString &where) const
    {
        const QJsonArray a = array(value, where);
        if (a.size() != 4)
            damaged(where);
        const PixelRect r { whole(a[0], where), whole(a[1], where), whole(a[2], where), whole(a[3], where) };
        // Left, top, right, bottom, as --area and --exclude take them and the preview draws them: an
        // inverted area would find nothing and an inverted exclusion exclude nothing, while the
        // preview drew both as ordinary rectangles.
        if (r.left > r.right || r.top > r.bottom)
            damaged(where);
        return r;
    }

private:
    QString m_path;
};

// Expects a root whose format and version readProjectFile() has already accepted. The version is
// not consulted again: newer keys are recognised by being there. Sections that are absent keep the
// defaults of Project, and since the result is returned by value, an error on the way leaves the
// caller with no half-filled project.
Project fromJson(const QJsonObject &root, const Reader &read)
{
    Project project;
    if (root.contains(u"picture")) {
        // Called for its check alone; the returned text is dropped, and the name is taken from the
        // QString below, where lone surrogates are still intact.
        const QJsonObject p = read.object(root[u"picture"], QStringLiteral("picture"));
        // The name's bytes as they were written: a stray byte is a lone surrogate's \u escape.
        read.text(p[u"file"], QStringLiteral("picture.file"));
        // An empty sha256 is accepted here; checkPicture() answers Unchecked for it.
        project.picture = ProjectPicture { localName(p[u"file"].toString()),
            read.size(p[u"width"], QStringLiteral("picture.width")),
            read.size(p[u"height"], QStringLiteral("picture.height")),
            read.text(p[u"sha256"], QStringLiteral("picture.sha256")) };
        // A file name is never empty and holds no NUL: either would name another file than the picture.
        if (project.picture->file.empty() || project.picture->file.find('\0') != std::string::npos)
            read.damaged(QStringLiteral("picture.file"));
    }
    if (root.contains(u"twipsPerPixel")) {
        const QJsonObject t = read.object(root[u"twipsPerPixel"], QStringLiteral("twipsPerPixel"));
        const double x = read.number(t[u"x"], QStringLiteral("twipsPerPixel.x"));
        const double y = read.number(t[u"y"], QStringLiteral("twipsPerPixel.y"));
        // Compared as doubles, before narrowing: 1e39 is above the float maximum of about 3.4e38
        // and must not reach the casts below. Zero and negative values are refused as well.
        if (!(x > 0 && y > 0 && x <= std::numeric_limits<float>::max()
                && y <= std::numeric_limits<float>::max()))
            read.damaged(QStringLiteral("twipsPerPixel"));
        project.twips = { static_cast<float>(x), static_cast<float>(y) };
    }
    // Read without a contains() test, so a project without "curves" is damaged, while an empty
    // array is valid and gives no curves.
    const QJsonArray curves = read.array(root[u"curves"], QStringLiteral("curves"));
    for (qsizetype i = 0; i < curves.size(); ++i) {
        const QString where = QStringLiteral("curves[%1]").arg(i);
        const QJsonObject c = read.object(curves[i], where);
        ProjectCurve curve;
        curve.name = read.text(c[u"name"], where + QStringLiteral(".name"));
        const QJsonObject colour = read.object(c[u"colour"], where + QStringLiteral(".colour"));
        // Keys and targets are paired by index, as in toJson(). The values stay text: nothing here
        // checks that they are numbers.
        for (std::size_t k = 0; k < curve.targets.size(); ++k) {
            const QString key = latin1(pmIni::kTargetKeys[k]);
            curve.targets[k] = read.text(colour[key], where + QStringLiteral(".colour.") + key);
        }
        // The key is required. "normal" matches no assignment and leaves the factor ProjectCurve
        // starts with; an unknown word is refused rather than taken as normal.
        const std::string density = read.text(c[u"density"], where + QStringLiteral(".density"));
        if (density == "low")
            curve.densityFactor = 0.5;
        else if (density == "high")
            curve.densityFactor = 2;
        else if (density != "normal")
            read.damaged(where + QStringLiteral(".density"));
        // The program keeps its own limit or lifts it; it never writes a lower one.
        if (c.contains(u"pointLimit")) {
            // When the key is absent the optional stays empty, and toJson() then writes none. A
            // limit equal to kPointLimit passes.
            curve.pointLimit = read.whole(c[u"pointLimit"], where + QStringLiteral(".pointLimit"));
            if (*curve.pointLimit < kPointLimit)
                read.damaged(where + QStringLiteral(".pointLimit"));
        }
        // Absent in version 1: the box, with the ranges as typed.
        if (c.contains(u"match")) {
            const std::string match = read.text(c[u"match"], where + QStringLiteral(".match"));
            if (match == "lab")
                curve.match = MatchRule::Lab;
            else if (match != "box")
                read.damaged(where + QStringLiteral(".match"));
        }
        // The presence of the key carries the meaning, and "auto" is the one word allowed. It is
        // read independently of "match", so a box curve may have it too.
        if (c.contains(u"tolerance")) {
            if (read.text(c[u"tolerance"], where + QStringLiteral(".tolerance")) != "auto")
                read.damaged(where + QStringLiteral(".tolerance"));
            curve.autoTolerance = true;
        }
        // Absent before version 3: shown.
        if (c.contains(u"shown"))
            curve.shown = read.flag(c[u"shown"], where + QStringLiteral(".shown"));
        // The first curve has nothing to be compared with and sets the density for the rest. With
        // low, low, high the third is refused as "curves[2].density". Exact comparison is enough,
        // since the factors come from the same few constants above.
        if (!project.curves.empty() && curve.densityFactor != project.curves.front().densityFactor)
            read.densityDiffers(where + QStringLiteral(".density"));
        project.curves.push_back(curve);
    }
    if (root.contains(u"scanArea"))
        project.region.area = read.rect(root[u"scanArea"], QStringLiteral("scanArea"));
    if (root.contains(u"exclusions")) {
        // An empty array reads the same as no key. The order in the file is kept.
        const QJsonArray exclusions = read.array(root[u"exclusions"], QStringLiteral("exclusions"));
        for (qsizetype i = 0; i < exclusions.size(); ++i)
            project.region.exclusions.push_back(
                read.rect(exclusions[i], QStringLiteral("exclusions[%1]").arg(i)));
    }
    // All four keys must be there once the section is; the texts are collected in a local array
    // and kept as typed, without being parsed.
    if (root.contains(u"extent")) {
        const QJsonObject e = read.object(root[u"extent"], QStringLiteral("extent"));
        std::array<std::string, 4> range;
        for (std::size_t k = 0; k < range.size(); ++k) {
            const QString key = latin1(pmIni::kExtentKeys[k]);
            range[k] = read.text(e[key], QStringLiteral("extent.") + key);
        }
        project.extent = range;
    }
    // The width and height stored here belong to the reference points and are not compared with
    // those of "picture".
    if (root.contains(u"reference")) {
        const QJsonObject r = read.object(root[u"reference"], QStringLiteral("reference"));
        ProjectReference reference;
        reference.width = read.size(r[u"width"], QStringLiteral("reference.width"));
        reference.height = read.size(r[u"height"], QStringLiteral("reference.height"));
        for (std::size_t k = 0; k < 4; ++k) {
            const QString name = QString::fromLatin1(kReferenceNames[k]);
            const QJsonObject point = read.object(r[name], QStringLiteral("reference.") + name);
            // Column and row may be fractional or negative: number() checks the kind, not the
            // range.
            reference.points[k]
                = { read.number(point[u"column"], QStringLiteral("reference.%1.column").arg(name)),
                      read.number(point[u"row"], QStringLiteral("reference.%1.row").arg(name)) };
            reference.values[k] = read.text(point[u"value"], QStringLiteral("reference.%1.value").arg(name));
        }
        reference.xLog = read.flag(r[u"xLog"], QStringLiteral("reference.xLog"));
        reference.yLog = read.flag(r[u"yLog"], QStringLiteral("reference.yLog"));
        project.reference = reference;
    }
    return project;
}

// A file name's bytes as JSON text: UTF-8 where well formed, a stray byte as its lone surrogate,
// which the file holds as \udcXX.
QString fileText(const std::string &name)
{
    return localNameText(QByteArray::fromStdString(name));
}

// Must use the same keys as fromJson(). What is unset or at its default is left out, which is why
// the reader has to treat an absent key as that default.
QJsonObject toJson(const Project &project)
{
    QJsonObject root;
    root[u"format"] = QString::fromLatin1(kFormat);
    // The lowest version that holds what the curves use.
    int version = 1;
    // A reader refuses versions above its own, so the number is kept as low as the content
    // permits. max() stops a later curve from lowering it: a hidden curve gives 3, and a Lab curve
    // after it still leaves 3. Plain box curves, all shown and with typed tolerances, give 1.
    for (const ProjectCurve &c : project.curves) {
        if (c.match != MatchRule::Box || c.autoTolerance)
            version = std::max(version, 2);
        if (!c.shown)
            version = std::max(version, 3);
    }
    root[u"version"] = version;
    if (const std::optional<ProjectPicture> &p = project.picture)
        root[u"picture"] = QJsonObject { { QStringLiteral("file"), fileText(p->file) },
            { QStringLiteral("width"), p->width }, { QStringLiteral("height"), p->height },
            { QStringLiteral("sha256"), QString::fromStdString(p->sha256) } };
    // Always written, though optional in reading. Widening float to double loses nothing.
    root[u"twipsPerPixel"] = QJsonObject { { QStringLiteral("x"), static_cast<double>(project.twips.x) },
        { QStringLiteral("y"), static_cast<double>(project.twips.y) } };
    QJsonArray curves;
    for (const ProjectCurve &curve : project.curves) {
        QJsonObject colour;
        for (std::size_t k = 0; k < curve.targets.size(); ++k)
            colour[latin1(pmIni::kTargetKeys[k])] = QString::fromStdString(curve.targets[k]);
        QJsonObject c { { QStringLiteral("name"), QString::fromStdString(curve.name) },
            { QStringLiteral("colour"), colour },
            { QStringLiteral("density"), QString::fromLatin1(densityName(curve.densityFactor)) } };
        if (curve.pointLimit)
            c[u"pointLimit"] = *curve.pointLimit;
        if (curve.match == MatchRule::Lab)
            c[u"match"] = QStringLiteral("lab");
        if (curve.autoTolerance)
            c[u"tolerance"] = QStringLiteral("auto");
        if (!curve.shown)
            c[u"shown"] = false;
        curves.append(c);
    }
    root[u"curves"] = curves;
    if (project.region.area)
        root[u"scanArea"] = rectangle(*project.region.area);
    // Without exclusions no key is written; the reader then leaves the list empty.
    if (!project.region.exclusions.empty()) {
        QJsonArray exclusions;
        for (const PixelRect &r : project.region.exclusions)
            exclusions.append(rectangle(r));
        root[u"exclusions"] = exclusions;
    }
    if (const auto &range = project.extent) {
        QJsonObject e;
        for (std::size_t k = 0; k < range->size(); ++k)
            e[latin1(pmIni::kExtentKeys[k])] = QString::fromStdString((*range)[k]);
        root[u"extent"] = e;
    }
    if (const std::optional<ProjectReference> &r = project.reference) {
        QJsonObject reference { { QStringLiteral("width"), r->width },
            { QStringLiteral("height"), r->height }, { QStringLiteral("xLog"), r->xLog },
            { QStringLiteral("yLog"), r->yLog } };
        for (std::size_t k = 0; k < 4; ++k)
            reference[QString::fromLatin1(kReferenceNames[k])]
                = QJsonObject { { QStringLiteral("column"), r->points[k].column },
                      { QStringLiteral("row"), r->points[k].row },
                      { QStringLiteral("value"), QString::fromStdString(r->values[k]) } };
        root[u"reference"] = reference;
    }
    return root;
}

// File access here goes through this, so names reach the file system as bytes, not by way of Qt's
// own path encoding.
std::filesystem::path localPath(const QString &path)
{
    return localName(path);
}

// The folder of the project file, absolute and without "." or "..".
std::filesystem::path projectFolder(const QString &projectPath)
{
    std::error_code ec; // a working folder gone: the name as it is
    // Purely textual after absolute(): "/data/work/../plots/a.json" gives "/data/plots", and
    // symbolic links are not followed. projectPicturePath() and picturePlace() both build on this
    // folder, so a stored relative name resolves against the folder it was made from.
    return std::filesystem::absolute(localPath(projectPath), ec).lexically_normal().parent_path();
}

} // namespace

// The checks run from coarse to fine: size, JSON syntax, format, version, then content. The order
// decides which message the user sees.
Project readProjectFile(const QString &path)
{
    QByteArray bytes;
    try {
        const RegularFile file(localPath(path));
        if (file.size() > kLargestProject)
            throw ProjectFileError(tr(kNotProject).arg(path));
        const std::vector<unsigned char> read = file.read(0, static_cast<std::size_t>(file.size()));
        // The constructor copies the bytes, so the vector may go at the end of the block.
        bytes = QByteArray(reinterpret_cast<const char *>(read.data()), static_cast<qsizetype>(read.size()));
    } catch (const IoError &) {
        throw ProjectFileError(tr(kCannotRead).arg(path));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // document.object() is reached only when the root is an object. A missing "format" reads as an
    // empty string and fails the comparison, so other JSON files are reported as not being
    // projects instead of as damaged.
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || document.object()[u"format"].toString() != QLatin1String(kFormat))
        throw ProjectFileError(tr(kNotProject).arg(path));
    const QJsonObject root = document.object();
    const Reader read(path);
    // A missing version, or one like 2.5, is damaged. A newer version must be caught before
    // fromJson(), which would otherwise report values it does not know as damage.
    const std::int32_t version = read.whole(root[u"version"], QStringLiteral("version"));
    if (version > kProjectVersion)
        // One arg for all: a '%2' in the path is the path's.
        throw ProjectFileError(
            tr(kNewer).arg(path, QString::number(version), QString::number(kProjectVersion)));
    if (version < 1)
        read.damaged(QStringLiteral("version"));
    return fromJson(root, read);
}

void writeProjectFile(const QString &path, const Project &project)
{
    // The JSON is built completely before the target file is touched.
    const QByteArray bytes = QJsonDocument(toJson(project)).toJson(QJsonDocument::Indented);
    try {
        // The view points into bytes, which lives until the write has ended.
        writeBytesFile(
            localPath(path), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception &) {
        throw ProjectFileError(tr(kCannotWrite).arg(path));
    }
}

QString projectPicturePath(const QString &projectPath, const ProjectPicture &picture)
{
    const std::filesystem::path file = picture.file;
    // An absolute name is given back as stored, without normalising. A relative one is joined to
    // the project's folder: "../img/x.png" in "/data/p/a.json" becomes "/data/img/x.png".
    if (file.is_absolute())
        return fileText(picture.file);
    return fileText((projectFolder(projectPath) / file).lexically_normal().string());
}

// The reverse of projectPicturePath(): picture "/data/img/x.png" and project "/data/p/a.json" give
// "../img/x.png", so the two can be moved together. Both sides are made absolute first, because no
// relative path can be formed between an absolute and a relative one.
std::string picturePlace(const QString &picturePath, const QString &projectPath)
{
    std::error_code ec;
    // By the names' bytes: Qt's own paths would turn a byte that is not UTF-8 into U+FFFD.
    return std::filesystem::absolute(localPath(picturePath), ec)
        .lexically_normal()
        .lexically_relative(projectFolder(projectPath))
        .string();
}

// Reports trouble with the file by throwing IoError, unlike checkPicture(), which turns it into a
// result.
ProjectPicture describePicture(const QString &picturePath, const QString &projectPath)
{
    ProjectPicture picture;
    picture.file = picturePlace(picturePath, projectPath);
    // A FIFO or a device in the picture's place would hold the hash for ever: refused as the loader
    // refuses it, before a byte is read.
    RegularFile regular(localPath(picturePath));
    const ImageInfo info = getImageInfo(localPath(picturePath));
    picture.width = info.width;
    picture.height = info.height;
    QFile file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // release() hands the open handle to QFile, and AutoCloseHandle makes QFile close it. The hash
    // therefore reads the file that was opened above, even if the name has since come to mean
    // another. It covers the file's bytes, not the decoded pixels.
    if (!file.open(regular.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
        || !hash.addData(&file))
        throw IoError(PERIMO_TRANSLATE_NOOP("perimo::core", "ファイルを読めません"), localName(picturePath));
    // Lower-case hex, 64 characters. checkPicture() compares it as text, so the same digest in
    // upper case would count as changed.
    picture.sha256 = hash.result().toHex().toStdString();
    return picture;
}

PictureCheck checkPicture(const QString &projectPath, const ProjectPicture &picture)
{
    const QString path = projectPicturePath(projectPath, picture);
    // Declared outside the try block because the hash below still reads from it.
    QFile file;
    try {
        // Opened by its bytes; a FIFO or a device in its place is never read.
        RegularFile regular(localPath(path));
        if (!file.open(regular.release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return PictureCheck::Missing;
    } catch (const IoError &) {
        return PictureCheck::Missing;
    }
    // Tested after opening, so a picture that is gone is Missing even when no digest was stored.
    if (picture.sha256.empty())
        return PictureCheck::Unchecked;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read that fails midway also counts as Missing: a partial hash would wrongly say Changed.
    if (!hash.addData(&file))
        return PictureCheck::Missing;
    // The digest alone decides; the stored width and height are not compared here.
    return hash.result().toHex().toStdString() == picture.sha256 ? PictureCheck::Same : PictureCheck::Changed;
}

} // namespace perimo
