// The project file: a digitisation saved as JSON (Qt's QJsonDocument), read by the windows and by
// perimo-cli alike.
#pragma once

#include "project/project.h"

#include <QString>
#include <stdexcept>

namespace perimo {

// A project file that cannot be read or written, with the reason in the language of the messages.
struct ProjectFileError : std::runtime_error
{
    explicit ProjectFileError(const QString &reason)
        : std::runtime_error(reason.toStdString())
        , text(reason)
    { }
    QString text;
};

// Reads a project of this version or an older one. ProjectFileError when the file cannot be read,
// is not a project, is damaged or comes from a newer version.
Project readProjectFile(const QString &path);

// Writes the project whole (a temporary beside it, renamed over it). ProjectFileError on failure.
void writeProjectFile(const QString &path, const Project &project);

// The picture of a project as a path, from the project file's folder.
QString projectPicturePath(const QString &projectPath, const ProjectPicture &picture);

// The picture's name in a project saved at `projectPath`: from the project file's folder, as bytes.
std::string picturePlace(const QString &picturePath, const QString &projectPath);

// The picture's entry in a project saved at `projectPath`: its name from the project file's folder,
// its size by the header probe and its SHA-256. Throws the core's errors when it cannot be read.
ProjectPicture describePicture(const QString &picturePath, const QString &projectPath);

// Unchecked: the picture is there, and the project holds no digest to compare it with (saved after
// the picture it was made on had changed or gone).
enum class PictureCheck { Same, Missing, Changed, Unchecked };

// Whether the project's picture is still where the project names it, with the same content.
PictureCheck checkPicture(const QString &projectPath, const ProjectPicture &picture);

} // namespace perimo
