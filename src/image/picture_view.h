// The preview's picture area: the picture at a zoom inside scroll bars, overlay layers, the loupe and tools.
#pragma once

#include "common/twips.h"
#include "image/qt_picture_loader.h"

#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QTransform>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QPainter;

namespace perimo {

class PictureTool;

// A layer drawn over the picture, such as the match overlay or the reference points of a calibration.
class PictureOverlay
{
public:
    virtual ~PictureOverlay() = default;
    // `toWidget` maps picture-pixel coordinates (pixel (c, r) spans c..c+1, r..r+1) to the painter's
    // surface. The painter is clipped to the part being repainted.
    virtual void paintOverlay(QPainter &painter, const QTransform &toWidget) = 0;
    // A left press on `pixel` while no tool is set, at `zoom`: the tool that takes this press and its
    // drag when the layer holds something to drag there, or null to let the colour picker have it.
    virtual PictureTool *grabAt(QPoint pixel, double zoom)
    {
        (void)pixel;
        (void)zoom;
        return nullptr;
    }
    // A key the tool left alone (an arrow, Delete): true when the layer used it on what it holds.
    virtual bool keyPressed(QKeyEvent *event)
    {
        (void)event;
        return false;
    }
};

// Another window's use of the left mouse button on the picture, for as long as it is set. Pixels are
// picture pixels, held inside the picture while a drag runs past its edge.
class PictureTool
{
public:
    virtual ~PictureTool() = default;
    virtual void pressed(QPoint pixel) = 0;
    virtual void dragged(QPoint pixel) = 0;
    virtual void released(QPoint pixel) = 0;
    // Arrow keys and Esc while the view has the focus; true when the tool used the key.
    virtual bool keyPressed(QKeyEvent *event)
    {
        (void)event;
        return false;
    }
};

class Loupe;
class PictureView;

// The picture surface (Picture1): the picture drawn at the view's zoom, so its size is the picture's
// times the zoom, and at 100 % a press reports the pixel under it exactly as a plain picture would.
class PictureBox : public QWidget
{
public:
    PictureBox(PictureView *view, const TwipsPerPixel &twips);

    bool hasPicture() const { return m_picture != nullptr; }

    // The colour value at a twips position; an empty surface reads as its background colour.
    std::int32_t colourAt(float x, float y) const;

    // The colour picker's press: the pixel's top-left corner in twips, whatever the zoom.
    std::function<void(Qt::MouseButton button, float x, float y)> onMouseDown;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class PictureView;

    PictureView &m_view;
    TwipsPerPixel m_twips;
    Picture m_emptySurface; // what a press reads before any picture has loaded
    std::shared_ptr<const Picture> m_picture;
    QImage m_image;
    QImage m_scaled; // the picture smoothly reduced to the zoom, below 100 %; made when first painted
    PictureTool *m_dragTool = nullptr; // the tool the left button's press went to, until its release
    PictureOverlay *m_dragLayer = nullptr; // the layer that grabbed the press, if one did
};

class PictureView : public QScrollArea
{
public:
    static constexpr double kMinZoom = 0.125;
    static constexpr double kMaxZoom = 16;

    PictureView(QWidget *parent, const TwipsPerPixel &twips);

    PictureBox *surface() const { return m_box; }

    // Replaces the picture and shows it at 100 % from its top-left corner.
    void setPicture(const LoadedPicture &loaded);
    std::shared_ptr<const Picture> picture() const { return m_box->m_picture; }
    QSize pictureSize() const;

    double zoom() const { return m_zoom; }
    // Sets the zoom, held to 1/8 .. 16, keeping the picture point under `anchor` (a viewport
    // position; the viewport's centre when absent) where it is.
    void setZoom(double zoom);
    void setZoom(double zoom, QPointF anchor);
    void zoomIn();
    void zoomOut();
    // Ctrl+0: from 100 % to the zoom at which the whole picture fits, from any other zoom to 100 %.
    void fitOr100();
    // A picture larger than the view shows whole, at the zoom where it fits, and keeps fitting as the
    // window takes its size, until the user zooms; one that fits stays at 100 %.
    void fitWhileLarger();
    // An arrow key pressed in the view's window: the tool's when it takes it, then a layer's, else a
    // scroll step.
    void arrowKey(Qt::Key key);
    // Delete pressed in the view's window: the tool's or a layer's, else nothing.
    void deleteKey();

    // The picture pixel under the pointer while it is over the picture, for the status line.
    std::optional<QPoint> pointerPixel() const { return m_pointer; }
    // Runs when the zoom, the picture or the pixel under the pointer changes.
    std::function<void()> onViewChanged;

    // The picture pixel under a viewport position, at the present zoom and scroll; it may lie
    // outside the picture.
    QPoint pixelAt(QPointF widgetPos) const;
    // The same for a position on the surface (Picture1).
    QPoint surfacePixelAt(QPointF surfacePos) const;
    // A pixel moved to the nearest pixel of the picture.
    QPoint heldInside(QPoint pixel) const;
    // Picture-pixel coordinates to the surface's.
    QTransform toSurface() const;

    void addOverlay(PictureOverlay *overlay);
    void removeOverlay(PictureOverlay *overlay);
    // Repaints the overlays after their content changed.
    void updateOverlays();

    // While a tool is set, left presses, drags and releases, arrow keys and Esc go to it instead of the
    // colour picker. Tools stack: clearing the newest gives the button back to the one before.
    void setTool(PictureTool *tool);
    void clearTool(PictureTool *tool);
    PictureTool *tool() const { return m_tools.empty() ? nullptr : m_tools.back(); }
    // With no tool set, the topmost layer that grabs a press on `pixel` and the tool it hands it to.
    std::pair<PictureOverlay *, PictureTool *> grabbingTool(QPoint pixel) const;

    // The loupe shown while Shift is held over the picture, and the pixel at its cross-hair.
    bool loupeShown() const;
    QPoint loupePixel() const;

    // A right press on the picture, at a global position.
    std::function<void(QPoint globalPos)> onContextMenu;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PictureBox;

    void resizeSurface();
    // The tool's use of the key, else the topmost layer's.
    bool offerKey(QKeyEvent *event);
    void setPointer(std::optional<QPoint> pixel);
    void viewChanged();
    void paintOverlays(QPainter &painter);
    void showLoupe(QPointF surfacePos);
    void hideLoupe();

    TwipsPerPixel m_twips;
    PictureBox *m_box = nullptr;
    Loupe *m_loupe = nullptr;
    double m_zoom = 1;
    std::vector<PictureOverlay *> m_overlays;
    std::vector<PictureTool *> m_tools;
    std::optional<QPoint> m_pointer;
    bool m_fitting = false; // fitWhileLarger holds until the user zooms or another picture comes
};

} // namespace perimo
