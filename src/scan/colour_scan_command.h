// スキャン開始！: the colour scan as the user runs it, with its progress window.
#pragma once

#include "project/current_image.h"
#include "scan/colour_scan.h"
#include "scan/point_file_writer.h"
#include "scan/progress_window.h"
#include "scan/scan_settings.h"
#include "scan/scan_walk.h"
#include "ui/qt_app_context.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <utility>

namespace perimo {

class ColourScanCommand : public QObject
{
    Q_OBJECT

public:
    // `settings` are the main window's: the density and whether an image was chosen.
    ColourScanCommand(
        QWidget *mainWindow, AppContext &context, CurrentImage &image, const ScanSettings &settings);

    // スキャン開始！: one whole scan; every outcome is told in a message. True when the scan opened
    // the point file, which then holds its points (all of them, or those up to where it ended).
    bool Command4_Click();

    // The progress window, or null when none was made or the user closed it.
    Form4 *progressWindow() const;
    // Hands the running scan's lines to the system, for a program that ends at once. Failures are
    // not reported: nothing is left to report them.
    void flushPointFile() noexcept;
    bool stopFlag() const { return m_stopFlag; }
    // After a scan that the point limit ended: how far it got and what helps, for the preview;
    // the empty text after any other end.
    QString limitNotice() const;

private:
    // The scan from the point file on, with the targets already read. Throws on failure, leaving the
    // point file closed with what was written and the progress window as it was.
    // `opened` is set once the point file is opened for this scan.
    void scanWith(const ScanTargets &targets, bool &opened);

    struct Run;
    Form4 &showProgressWindow();
    void hideProgressWindow();

    QWidget *m_mainWindow;
    AppContext &m_context;
    CurrentImage &m_image;
    const ScanSettings &m_settings;
    QPointer<Form4> m_progress;
    bool m_stopFlag = false;
    bool m_writing = false; // a scan holds the point file: one writer at a time
    PointFileWriter *m_writer = nullptr; // the running scan's
    // Where the last scan stood when the point limit ended it: twips from the left, of the width.
    std::optional<std::pair<double, double>> m_limitAt;
};

} // namespace perimo
