// Form2: the preview of the current picture, and the colour picker on it.
#pragma once

#include "image/picture_view.h"
#include "image/qt_picture_loader.h"
#include "project/current_image.h"
#include "scan/match_map.h"
#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolBar;

namespace perimo {

class KeepOnScreen;

class Form2 : public QWidget
{
    Q_OBJECT

public:
    Form2(QWidget *owner, AppContext &context, CurrentImage &image, WindowHub &hub);

    // Shows a loaded picture in Picture1; a picture that failed to load never gets here, so the
    // surface keeps the one it had.
    void showPicture(const LoadedPicture &loaded);

    // The window's outer size in twips, kept within the desktop as the window system would.
    void setOuterSizeTwips(double width, double height);

    // The face colour of この色！.
    QColor faceColour() const;

    // 曲線に追加
    void addCurve_Click();
    // The name the curve list shows for curve `number` (1 is この色！'s): the user's, else 曲線 n.
    QString curveName(std::size_t number) const;
    // The list of curves changed: the tool bar's count, the match overlay and the result follow.
    void curvesChanged();

    // The picture area: zoom, scrolling, overlays and tools.
    PictureView &pictureView() { return *m_view; }

    // The match overlay's counts below the value column; none while they are being worked out.
    // `found`: the tolerance 設定's 自動 found, told after the counts while the scan reads it.
    void showMatchCounts(std::optional<MatchCounts> counts, std::optional<FoundToleranceMark> found = {});
    void hideMatchCounts();
    QLabel *matchCounts() const { return m_counts; }
    // The counts as a whole, however much of them the status line has room for.
    QString matchCountsText() const;

    // Called after each repaint's own work (the stored colour may have changed meanwhile).
    std::function<void()> onRepaint;

    // The tool bar's choices of what a press on the picture does: the main window's items, which
    // stay one group of choices with the reference point being placed.
    void setToolActions(QAction *pick, QAction *area, QAction *exclusion);
    // A reference point is being placed: its button shows checked in the tool bar until endPlacing;
    // choosing another tool or Esc calls `release`.
    void showPlacing(const QString &name, std::function<void()> release);
    // The point was placed or let go; the colour picker has the button again.
    void endPlacing();
    QAction *placingAction() const { return m_placing; }
    // The axis values of a picture pixel once a calibration is known, for the status line.
    std::function<QString(QPoint pixel)> axisText;
    // The status line: what a press does now, and the pixel under the pointer with the zoom.
    void updateStatus();
    // A notice in place of what a press does (the whole in its tool tip), until another tool is
    // chosen, another picture opens or the notice is cleared; the empty text clears it.
    void showNotice(const QString &notice);
    // The height the tool bar and the status line add to the design's window.
    int chromeHeight() const;
    // The height the value column needs below the tool bar, so that none of it is cut off.
    int sidePanelHeight() const;

    QToolBar *tools = nullptr;
    QAction *addCurve = nullptr; // 曲線に追加: the picked colour as the trace's next curve
    QAction *curveList = nullptr; // 曲線 (n): the trace's curves, each with its swatch and tolerance
    QStatusBar *statusLine = nullptr;
    QLabel *statusHint = nullptr; // what a press on the picture does now
    QLabel *statusPointer = nullptr; // the pixel under the pointer, its axis values, the zoom
    // Their texts as a whole, however much of them a narrow window has room for.
    QString hintText() const;
    QString pointerText() const;

    PictureBox *Picture1 = nullptr;
    QLabel *Label1 = nullptr; // red value
    QLabel *Label2 = nullptr; // green value
    QLabel *Label3 = nullptr; // blue value
    QLabel *Label4 = nullptr; // Red
    QLabel *Label5 = nullptr; // x value
    QLabel *Label6 = nullptr; // y value
    QLabel *Label7 = nullptr; // Green
    QLabel *Label8 = nullptr; // Blue
    QLabel *Label9 = nullptr; // X
    QLabel *Label10 = nullptr; // Y
    QPushButton *Command1 = nullptr; // この色！

    void Picture1_MouseDown(Qt::MouseButton button, float x, float y);
    void Command1_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    // The list of curves, made afresh each time it opens.
    void fillCurveMenu();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();
    void Form2_Load();
    void Form2_Paint();
    void layoutControls();
    void placeBars();
    void fitToolButtons();
    // Esc: back to the colour picker.
    void escapePressed();
    void showStoredColour();
    void setFaceColour(std::int32_t colour);
    // The outer size last asked for, within the desktop, with the frame as now known.
    void fitOuterSize();
    // The width of the widest X or Y text a click on the current picture shows, in pixels.
    int widestPositionText() const;
    // How much wider than its design the value column must be for those texts, in pixels.
    int valueColumnGrowth() const;

    AppContext &m_context;
    CurrentImage &m_image;
    std::optional<PixelPoint> m_clicked; // the picture pixel the picker last read
    WindowHub &m_hub;
    PictureView *m_view = nullptr;
    QWidget *m_body = nullptr; // the design's client area, between the tool bar and the status line
    QLabel *m_counts = nullptr;
    // The main window's click modes: it may go first when both close, so they are watched.
    QPointer<QAction> m_pick;
    QPointer<QAction> m_area;
    QPointer<QAction> m_exclusion;
    QAction *m_placing = nullptr;
    QString m_placingName;
    QString m_notice;
    std::function<void()> m_release;
    KeepOnScreen *m_keepOnScreen = nullptr;
    QSize m_outerSize; // as asked for by setOuterSizeTwips, none before
    // Where the window stood before a larger picture moved it (onto the screen, or beside the main
    // window), and where that put it: left there, it goes back once a picture fits where it stood.
    std::optional<QPoint> m_home;
    QPoint m_movedTo;
    std::optional<MatchCounts> m_shownCounts;
    std::optional<FoundToleranceMark> m_shownFound;
};

} // namespace perimo
