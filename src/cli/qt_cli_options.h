// perimo-cli's command line: the options, their checks, and what a run is asked to do.
#pragma once

#include "common/twips.h"
#include "convert/reference_calibration.h"
#include "project/project.h"
#include "scan/colour_scan.h"
#include "scan/scan_region.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace perimo {

// A picture pixel whose colour becomes the target, counted from the top-left as the preview shows it.
struct PixelPick
{
    int column = 0;
    int row = 0;
};

// The size of a picture in pixels.
struct PictureSize
{
    int width = 0;
    int height = 0;
};

// The outputs one picture is given; each a file name or "-" for standard output.
struct OutputPatterns
{
    std::optional<std::string> raw;
    std::optional<std::string> averaged;
    std::optional<std::string> converted;
    std::optional<std::string> trace; // every curve traced, in one table (or one per curve with {curve})
    std::optional<std::string> markers; // one point per plot symbol
};

// One curve of --curve or of a project, numbered from 1 in the order given.
struct CliCurve
{
    // Red, Red_Range, Green, Green_Range, Blue, Blue_Range as the scan reads them.
    std::array<std::string, 6> targets;
    std::string name; // the name given; empty for the number
    // A project's curve switched off: kept with its number (and in a saved project), neither
    // scanned nor traced.
    bool shown = true;
    // Its tolerance found from each picture's colours (--tolerance auto and no tolerance of its own,
    // or a project's curve saved so).
    bool foundTolerance = false;
};

struct ProjectPictureCheck
{
    QString projectFile;
    ProjectPicture picture;
};

struct CliOptions
{
    QStringList images;
    // The texts of Red, Red_Range, Green, Green_Range, Blue, Blue_Range (kTargetKeys' order) as the
    // scan would read them from PM.ini: from the settings file, replaced by the command line's values.
    std::array<std::string, 6> targetTexts;
    std::optional<PixelPick> pick; // replaces Red, Green and Blue with each picture's own pixel
    MatchRule match = MatchRule::Box;
    double labTolerance = 0; // with MatchRule::Lab and a tolerance given
    // The tolerance found from each picture's colours; with --pick, the colour is steadied too.
    bool autoTolerance = false;
    // The curves of --curve or of a project of several, numbered from 1 in this order; empty for
    // the one curve of targetTexts.
    std::vector<CliCurve> curves;
    std::string curveName; // the one curve's given name (a project's), empty for its number
    double densityFactor = 1;
    TwipsPerPixel twips;
    std::int32_t pointLimit = 0;
    ScanRegion region;
    OutputPatterns outputs;
    std::array<std::string, 4> range; // x_min, x_max, y_min, y_max as typed, for --converted
    std::optional<ReferencePoints> axes; // in place of the range: the reference-point calibration
    bool autoAxes = false; // in place of both: each picture's axes found by themselves
    std::optional<std::array<double, 4>>
        markerRange; // the markers' and the trace's axis range, when one is given
    // With points from the settings file's [AXES]: the picture they were placed on, the only size they fit.
    std::optional<PictureSize> axesPictureSize;
    std::array<std::string, 4> axesTexts; // the reference points' values as typed, for a saved project
    // The project file to write for the one picture (--save-project).
    std::optional<QString> saveProject;
    // The reference points it keeps; a size of 0 stands for the picture's own.
    std::optional<ProjectReference> savedReference;
    // When the picture is the project's own: the project, checked before the run for a moved or
    // changed picture.
    std::optional<ProjectPictureCheck> projectPicture;
    int jobs = 1;
    bool json = false;
    bool quiet = false;
    bool acceptIncomplete = false; // a picture cut short is digitised as it decodes
};

enum class CliRequest { Run, Help, Version, UsageError };

struct ParsedCommandLine
{
    CliRequest request = CliRequest::UsageError;
    CliOptions options;
    QString text; // the help text, or the usage error's message
};

// The usage line shown with every usage error.
QString usageLine();

// Reads the arguments (the program name first). Reads the settings file if one is named; touches
// no picture.
ParsedCommandLine parseCommandLine(const QStringList &arguments);

} // namespace perimo
