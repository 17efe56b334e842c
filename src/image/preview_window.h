// Form2: the preview of the current picture, and the colour picker on it.
#pragma once

#include "image/current_image.h"
#include "image/qt_picture_loader.h"
#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace perimo {

// The picture surface: shows its picture at natural size and reports presses in twips.
class PictureBox : public QWidget
{
public:
    PictureBox(QWidget *parent, const TwipsPerPixel &twips);

    // Replaces the picture and sizes the surface to it.
    void setPicture(const LoadedPicture &loaded);
    bool hasPicture() const { return m_picture != nullptr; }

    // The colour value at a twips position; an empty surface reads as its background colour.
    std::int32_t colourAt(float x, float y) const;

    std::function<void(Qt::MouseButton button, float x, float y)> onMouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TwipsPerPixel m_twips;
    std::shared_ptr<const Picture> m_picture;
    QImage m_image;
};

class Form2 : public QWidget
{
    Q_OBJECT

public:
    Form2(QWidget *owner, AppContext &context, CurrentImage &image, WindowHub &hub);

    // Loads a picture file into Picture1 and hands it out; throws when it cannot be loaded, and
    // the surface keeps the picture it had.
    std::shared_ptr<const Picture> loadPicture(const QString &path);

    // The window's outer size in twips, kept within the desktop as the window system would.
    void setOuterSizeTwips(double width, double height);

    // The face colour of この色！.
    QColor faceColour() const;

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

    AppContext &m_context;
    CurrentImage &m_image;
    WindowHub &m_hub;
};

} // namespace perimo
