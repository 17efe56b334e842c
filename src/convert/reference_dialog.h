// 基準点で変換: the user places X1, X2, Y1, Y2 on the preview's axes, types their values, and writes the
// curve in the graph's own units.
#pragma once

#include "axes/axis_finder.h"
#include "convert/reference_store.h"
#include "image/picture_view.h"
#include "points/averaging.h"
#include "points/export_command_steps.h"
#include "project/current_image.h"
#include "scan/progress_window.h"
#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace perimo {

class Form2;
class TraceExportCommand;

class ReferenceDialog : public QWidget, public PictureTool, public PictureOverlay
{
    Q_OBJECT

public:
    ReferenceDialog(QWidget *owner, AppContext &context, CurrentImage &image, WindowHub &hub);
    ~ReferenceDialog() override;

    // The four points in the order X1, X2, Y1, Y2.
    std::array<QPushButton *, 4> place {}; // 置く: the next presses on the preview place the point
    std::array<QLabel *, 4> position {}; // where the point is, in picture pixels
    std::array<QLineEdit *, 4> value {}; // its axis value
    QCheckBox *logX = nullptr;
    QCheckBox *logY = nullptr;
    QLabel *resolution = nullptr; // the value size of one picture pixel on each axis
    QLabel *status = nullptr; // what to do next, or why the points do not serve
    QPushButton *convertAveraged = nullptr; // 変換: the averaged curve
    QPushButton *convertRaw = nullptr; // every point, one row each
    QPushButton *traceButton = nullptr; // トレースを出力: the trace table in these points' units
    QPushButton *closeButton = nullptr;
    QPushButton *autoAxes = nullptr; // 軸を自動検出: proposes the four points, their values and log choices
    // The save dialog of both exports.
    SaveDialog CommonDialog1;
    TraceExportCommand *traceExport() const { return m_trace; }

    const std::array<std::optional<PlacedPoint>, 4> &points() const { return m_points; }
    // The point that presses on the preview place now, or -1.
    int activePoint() const { return m_active; }

    // The points, values and log switches stored in PM.ini in place of the window's own (a project
    // opened brought its own): those placed on another picture's size are refused as on opening.
    void takeStored();

    void place_Click(int which);
    void convertAveraged_Click();
    void convertRaw_Click();
    void traceButton_Click();
    void autoAxes_Click();
    // What the proposal of 軸を自動検出 in force read on the picture now open, drawn over it; null when
    // no proposal is in force (none made, undone, or made on another picture).
    const FoundAxes *foundAxes() const { return m_found.get(); }

    // PictureTool: presses, drags and arrow keys move the active point; with none active, a drag that
    // starts on a placed point moves that point.
    void pressed(QPoint pixel) override;
    void dragged(QPoint pixel) override;
    void released(QPoint pixel) override;
    // PictureOverlay: the placed points with their names, and the two axes between them.
    void paintOverlay(QPainter &painter, const QTransform &toWidget) override;
    PictureTool *grabAt(QPoint pixel, double zoom) override;
    // The arrow keys nudge the point placed or dragged last, once its button has let go.
    bool keyPressed(QKeyEvent *event) override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class PointsChange;
    class ProposalChange;
    void buildControls();
    void retranslateUi();
    // Shows the stored calibration when it fits the picture now open; says so when it does not.
    void loadStored();
    // A new picture: points placed on another size are dropped, with a word to the user.
    void pictureOpened();
    std::optional<QSize> pictureSize() const;
    void attach();
    void detach();
    void setActive(int which);
    void movePoint(int which, QPoint pixel);
    // The points as placed, which 元に戻す and やり直し set again.
    struct Placed
    {
        std::array<std::optional<PlacedPoint>, 4> points;
        std::optional<QSize> size;
        bool operator==(const Placed &) const = default;
    };
    Placed placed() const { return { m_points, m_pointsSize }; }
    void setPlaced(const Placed &placed);
    // The points with the values typed and the log choices, which a proposal sets at once.
    struct Proposal
    {
        Placed placed;
        std::array<QString, 4> values;
        bool xLog = false;
        bool yLog = false;
        std::shared_ptr<const FoundAxes> found; // what the proposal read, drawn while it is in force
    };
    Proposal proposal() const;
    void setProposal(const Proposal &proposal);
    // The ticks and labels read, each label marked by how sure the reading is.
    void paintFound(QPainter &painter, const QTransform &toWidget) const;
    // A press or a key moved points since `before`: one step on the undo stack, nudges of one
    // point by the arrow keys merged into one.
    void recordMove(const Placed &before, int nudged = -1);
    // The axis values at a pixel for the preview's status line, once points and values make a map.
    QString axisTextAt(QPoint pixel) const;
    void showPoints();
    void showResolution();
    // The placing hint while a point is active, else the last notice or the first hint.
    void showStatus();
    // The points and the typed values, or nothing with the first problem found.
    std::optional<ReferencePoints> typedPoints(QString &problem) const;
    QString refusalText(const CalibrationRefusal &refusal) const;
    // The calibration the boxes and points describe, or nothing after its message was shown.
    std::optional<AxisCalibration> checkedCalibration();
    // The points checked and kept in PM.ini as 変換 keeps them: the calibration and the size of the
    // picture they belong to; nothing when a check failed or the store did (told).
    std::optional<std::pair<AxisCalibration, QSize>> keptCalibration();
    void convert(bool averaged);

    AppContext &m_context;
    CurrentImage &m_image;
    WindowHub &m_hub;
    TraceExportCommand *m_trace = nullptr; // トレースを出力, with its own save dialog
    // Closed while its trace or the axes' search ran: closes once they have stopped.
    bool m_closeAfterTask = false;
    TaskRun m_axesTask; // 軸を自動検出 running
    void closeIfAsked();
    QPointer<PictureView> m_view;
    std::array<std::optional<PlacedPoint>, 4> m_points;
    std::optional<QSize> m_pointsSize; // the picture size the points were placed on
    int m_active = -1;
    int m_grabbed = -1; // the placed point a drag moves while none is active
    int m_selected = -1; // the point placed or dragged last, which the arrow keys nudge
    QPointer<Form2> m_preview; // the preview whose tool bar and status line show the placing
    QPoint m_grabOffset; // from the pressed pixel to that point
    std::optional<Placed> m_beforePress; // the points as they were when the press began
    // What the status line says of the points, until a point is placed again: why they were dropped,
    // how the axes were found. Made each time it is shown, in the language chosen then.
    std::function<QString()> m_notice;
    std::shared_ptr<const FoundAxes> m_found;
    // The size the window had before a language widened it, and the size it was widened to.
    std::optional<std::pair<QSize, QSize>> m_sizeBeforeLanguage;
    // While the texts change language the window's size follows the language's, not the status line.
    bool m_changingLanguage = false;
};

} // namespace perimo
