// Form2: the preview of the current picture, and the colour picker on it.
#pragma once

#include "image/picture_view.h"
#include "image/qt_picture_loader.h"
#include "project/current_image.h"
#include "scan/match_map.h"
#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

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

    // The picture area: zoom, scrolling, overlays and tools.
    PictureView &pictureView() { return *m_view; }

    // The match overlay's counts below the value column; none while they are being worked out.
    void showMatchCounts(std::optional<MatchCounts> counts);
    void hideMatchCounts();
    QLabel *matchCounts() const { return m_counts; }

    // Called after each repaint's own work (the stored colour may have changed meanwhile).
    std::function<void()> onRepaint;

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

private:
    void buildControls();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();
    void Form2_Load();
    void Form2_Paint();
    void layoutControls();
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
    WindowHub &m_hub;
    PictureView *m_view = nullptr;
    QLabel *m_counts = nullptr;
    KeepOnScreen *m_keepOnScreen = nullptr;
    QSize m_outerSize; // as asked for by setOuterSizeTwips, none before
    std::optional<MatchCounts> m_shownCounts;
};

} // namespace perimo
