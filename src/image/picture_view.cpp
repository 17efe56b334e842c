// The picture view: zoom steps, mapping positions to pixels, painting the visible part, loupe and tools.
#include "image/picture_view.h"

#include "common/colour.h"
#include "image/picture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace perimo {

namespace {

// The zoom steps of Ctrl+wheel and Ctrl++ / Ctrl+-.
constexpr std::array<double, 15> kZoomSteps
    = { 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1, 1.5, 2, 3, 4, 6, 8, 12, 16 };

// The loupe: 15 x 15 picture pixels at 8 times, with a strip for the pixel's values below.
constexpr int kLoupeCells = 15;
constexpr int kLoupeScale = 8;
constexpr int kLoupeStrip = 16;
constexpr int kLoupeOffset = 18; // from the pointer, so the pointer never covers the cross-hair

QColor emptyColour()
{
    // Both the surface around a picture and the loupe cells beyond its edge use this colour, so
    // the two look alike.
    return { getRed(kEmptySurfaceColour), getGreen(kEmptySurfaceColour), getBlue(kEmptySurfaceColour) };
}

// The next zoom step above or below `zoom`, or `zoom` itself at the end of the steps.
double stepFrom(double zoom, bool in)
{
    if (in) {
        // The margin of a thousandth keeps a zoom that equals a step, give or take rounding, from
        // finding that same step again. At 1 the test is s > 1.001, so 1.5 is next; from a fitted
        // 0.7 the next step is 1.
        const auto next
            = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [&](double s) { return s > zoom * 1.001; });
        return next != kZoomSteps.end() ? *next : zoom;
    }
    // Walking the steps backwards makes the first match the largest step below: 0.7 gives 2/3, not
    // 1/8.
    const auto next
        = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [&](double s) { return s < zoom / 1.001; });
    return next != kZoomSteps.rend() ? *next : zoom;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

// The magnified square beside the pointer while Shift is held.
class Loupe : public QWidget
{
public:
    explicit Loupe(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("loupe"));
        // Mouse events go through the loupe to the surface beneath, so a loupe under the pointer
        // does not interrupt the moves that steer it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // 15 cells of 8 make 120, and a border of 1 on each side makes 122 wide; the strip adds
        // 16, so 138 high.
        resize(kLoupeCells * kLoupeScale + 2, kLoupeCells * kLoupeScale + kLoupeStrip + 2);
        hide();
    }

    // The pixel may lie outside the picture. At pixel (0, 0) the source starts at (-7, -7), so the
    // picture's first pixel lands in the middle cell and the cells above and left of it keep the
    // empty colour.
    void showPixel(const QImage &image, QPoint pixel)
    {
        m_pixel = pixel;
        const int half = kLoupeCells / 2;
        m_cells = QImage(kLoupeCells, kLoupeCells, QImage::Format_RGB32);
        m_cells.fill(emptyColour());
        if (!image.isNull()) {
            QPainter p(&m_cells);
            p.drawImage(
                QPoint(0, 0), image, QRect(pixel.x() - half, pixel.y() - half, kLoupeCells, kLoupeCells));
        }
        // QImage::pixel is valid only for positions inside the image, so the value is read after
        // this check and is the empty colour elsewhere.
        const bool inside = !image.isNull() && image.rect().contains(pixel);
        const QRgb c = inside ? image.pixel(pixel) : emptyColour().rgb();
        m_values = QStringLiteral("R %1  G %2  B %3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
        update();
    }

    QPoint pixel() const { return m_pixel; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int side = kLoupeCells * kLoupeScale;
        // The cells and the strip are painted one pixel in from each side, so what stays of this
        // black is the border.
        p.fillRect(rect(), Qt::black);
        // No smoothing is set on the painter, so each picture pixel stays a sharp block of 8 x 8.
        p.drawImage(QRect(1, 1, side, side), m_cells);
        // The cross-hair: the middle cell framed black and white, so it shows on any colour.
        const int at = 1 + (kLoupeCells / 2) * kLoupeScale;
        // Here `at` is 57 and the middle cell covers 57 to 64. A rectangle drawn with a pen of 1
        // reaches one pixel past its given width, so the black frame lies on 55 and 66 and the
        // white one on 56 and 65, both clear of the cell.
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(at - 2, at - 2, kLoupeScale + 3, kLoupeScale + 3);
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(at - 1, at - 1, kLoupeScale + 1, kLoupeScale + 1);
        const int middle = at + kLoupeScale / 2;
        // The four half-transparent lines stop at 54 and start again at 67, outside the frames, so
        // the examined pixel keeps its true colour.
        p.setPen(QPen(QColor(255, 0, 0, 150), 1));
        p.drawLine(1, middle, at - 3, middle);
        p.drawLine(at + kLoupeScale + 2, middle, side, middle);
        p.drawLine(middle, 1, middle, at - 3);
        p.drawLine(middle, at + kLoupeScale + 2, middle, side);
        const QRect strip(1, side + 1, side, kLoupeStrip);
        p.fillRect(strip, Qt::white);
        p.setPen(Qt::black);
        p.drawText(strip, Qt::AlignCenter, m_values);
    }

private:
    QImage m_cells;
    QString m_values;
    QPoint m_pixel;
};

PictureBox::PictureBox(PictureView *view, const TwipsPerPixel &twips)
    : QWidget(view)
    , m_view(*view)
    , m_twips(twips)
    , m_emptySurface(emptySurface(twips))
{
    setObjectName(QStringLiteral("Picture1"));
    // Qt does not clear the area before a paint event with this set, so paintEvent has to cover
    // all of it, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    // Moves must arrive with no button held too, for the pointer's pixel and the loupe.
    setMouseTracking(true);
    resize(m_emptySurface.width(), m_emptySurface.height());
}

// The position is in the picture's own measure and takes no account of the zoom. Without a picture
// the empty surface answers.
std::int32_t PictureBox::colourAt(float x, float y) const
{
    return (m_picture ? *m_picture : m_emptySurface).colourAt(x, y, m_twips);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    const QRect area = event->rect();
    QPainter painter(this);
    painter.fillRect(area, emptyColour());
    const double zoom = m_view.zoom();
    if (!m_image.isNull()) {
        if (zoom == 1) {
            painter.drawImage(area.topLeft(), m_image, area);
        } else if (zoom > 1) {
            // Whole picture pixels, each a block of screen pixels, so a single pixel can be hit.
            const int left = static_cast<int>(std::floor(area.left() / zoom));
            const int top = static_cast<int>(std::floor(area.top() / zoom));
            // QRect's right and bottom are inclusive, hence the + 1 here and the - 1 below. At
            // zoom 3 an area from 10 to 20 gives left 3 and right 7, so pixels 3 to 6 are drawn on
            // 9 to 20, which covers the area in whole blocks.
            const int right = static_cast<int>(std::ceil((area.right() + 1) / zoom));
            const int bottom = static_cast<int>(std::ceil((area.bottom() + 1) / zoom));
            const QRect source = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & m_image.rect();
            const QRectF target(
                source.left() * zoom, source.top() * zoom, source.width() * zoom, source.height() * zoom);
            painter.drawImage(target, m_image, source);
        } else {
            // Smooth scaling of a whole picture is slow, so the result is kept and reused for each
            // repaint. setPicture and setZoom drop it; the size test also makes it anew if the
            // surface has another size.
            if (m_scaled.size() != size())
                m_scaled = m_image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(area.topLeft(), m_scaled, area);
        }
    }
    // Overlays come after the picture at every zoom, and the clip keeps them from painting outside
    // the area being renewed.
    painter.setClipRect(area);
    m_view.paintOverlays(painter);
}

// A left press goes to the tool in force, or without one to the topmost overlay that grabs the
// pixel. A press that a tool takes is not reported through onMouseDown; other presses are,
// whatever the button.
void PictureBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pixel = m_view.surfacePixelAt(event->position());
    if (event->button() == Qt::LeftButton) {
        const QPoint inside = m_view.heldInside(pixel);
        PictureOverlay *layer = nullptr;
        PictureTool *tool = m_view.tool();
        if (!tool)
            std::tie(layer, tool) = m_view.grabbingTool(inside);
        if (tool) {
            m_view.setFocus(Qt::MouseFocusReason);
            // The tool is kept until the release, so a drag stays with it wherever the pointer
            // goes. The layer is kept so that removeOverlay can end a drag that began on it.
            m_dragTool = tool;
            m_dragLayer = layer;
            tool->pressed(inside);
            return;
        }
    }
    // A press reports the pixel it falls in, at that pixel's top-left corner in twips.
    const QSize natural = m_view.pictureSize();
    const double column = std::clamp(pixel.x(), 0, std::max(natural.width() - 1, 0));
    const double row = std::clamp(pixel.y(), 0, std::max(natural.height() - 1, 0));
    if (onMouseDown)
        onMouseDown(event->button(), m_twips.cornerX(column), m_twips.cornerY(row));
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (event->modifiers() & Qt::ShiftModifier)
        m_view.showLoupe(event->position());
    else
        m_view.hideLoupe();
    const QPoint pixel = m_view.surfacePixelAt(event->position());
    const QSize natural = m_view.pictureSize();
    // During a drag the surface still gets moves from beyond its edges; there the pointer counts
    // as being on no pixel, while the tool below gets the nearest one inside.
    m_view.setPointer(QRect(QPoint(0, 0), natural).contains(pixel) ? std::optional(pixel) : std::nullopt);
    if (m_dragTool && (event->buttons() & Qt::LeftButton))
        m_dragTool->dragged(m_view.heldInside(pixel));
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_dragTool)
        return;
    // The drag is over before the tool is told, so a tool that changes the view's tools or
    // overlays from released() finds no drag under way.
    PictureTool *tool = std::exchange(m_dragTool, nullptr);
    m_dragLayer = nullptr;
    tool->released(m_view.heldInside(m_view.surfacePixelAt(event->position())));
}

void PictureBox::leaveEvent(QEvent *)
{
    m_view.hideLoupe();
    m_view.setPointer(std::nullopt);
}

void PictureBox::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (m_view.onContextMenu)
        m_view.onContextMenu(event->globalPos());
}

PictureView::PictureView(QWidget *parent, const TwipsPerPixel &twips)
    : QScrollArea(parent)
    , m_twips(twips)
{
    setObjectName(QStringLiteral("pictureView"));
    setFrameShape(QFrame::NoFrame);
    // The view takes the focus only while a tool needs the arrow keys, so この色！ keeps it otherwise.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // setWidget hands the surface to the scroll area, which then owns and scrolls it. The loupe is
    // a child of the viewport instead, so scrolling does not carry it along.
    m_box = new PictureBox(this, twips);
    setWidget(m_box);
    m_loupe = new Loupe(viewport());
    // Key events that the focused widget leaves unhandled travel up to the window, so watching it
    // lets Shift show the loupe without this view having the focus.
    if (parent)
        parent->window()->installEventFilter(this);
}

void PictureView::setPicture(const LoadedPicture &loaded)
{
    m_box->m_picture = loaded.picture;
    m_box->m_image = loaded.image;
    m_box->m_scaled = QImage();
    // A drag begun on the previous picture ends here without a call to released().
    m_box->m_dragTool = nullptr;
    hideLoupe();
    // Another picture starts as a picture always has: at 100 %, from its top-left corner.
    m_zoom = 1;
    m_fitting = false;
    // The new image and zoom must be set by now, as the surface's size is worked out from both.
    resizeSurface();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_box->update();
    viewChanged();
}

QSize PictureView::pictureSize() const
{
    if (!m_box->m_image.isNull())
        return m_box->m_image.size();
    return { m_box->m_emptySurface.width(), m_box->m_emptySurface.height() };
}

void PictureView::resizeSurface()
{
    const QSize natural = pictureSize();
    const auto scaled = [this](int length) {
        // Rounding up keeps a partly covered last pixel visible: 101 pixels at 1/2 give 51. The
        // tiny subtraction stops a rounding error just above a whole number from adding a pixel,
        // and an empty length still gives 1.
        return std::max(1, static_cast<int>(std::ceil(static_cast<double>(length) * m_zoom - 1e-9)));
    };
    m_box->resize(scaled(natural.width()), scaled(natural.height()));
}

void PictureView::setZoom(double zoom)
{
    setZoom(zoom, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void PictureView::setZoom(double zoom, QPointF anchor)
{
    // This comes before the test for an unchanged zoom, so any zoom asked for directly ends the
    // fitting, even one equal to the present zoom. fitWhileLarger relies on this order too.
    m_fitting = false;
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    // The picture point under the anchor stays under it.
    const QPointF onPicture
        = (anchor + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value())) / m_zoom;
    // For example, anchor 100 and scroll 50 at zoom 1 mean picture point 150; at zoom 2 that point
    // lies at 300, so the scroll becomes 200.
    m_zoom = zoom;
    m_box->m_scaled = QImage();
    hideLoupe();
    // The surface is resized before the bars are set, because a scroll bar cuts a value to its
    // range and that range follows the surface's size.
    resizeSurface();
    const QPointF scroll = onPicture * m_zoom - anchor;
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(scroll.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(scroll.y())));
    m_box->update();
    viewChanged();
}

void PictureView::zoomIn()
{
    setZoom(stepFrom(m_zoom, true));
}

void PictureView::zoomOut()
{
    setZoom(stepFrom(m_zoom, false));
}

void PictureView::fitOr100()
{
    // Any zoom other than 1 goes back to 1 first; only from 1 is the picture fitted, and a small
    // one is enlarged by that. The fit is not kept up when the view is resized.
    if (m_zoom != 1) {
        setZoom(1);
        return;
    }
    const QSize natural = pictureSize();
    // This is the room without scroll bars. Measuring the present viewport would leave the fit too
    // small whenever bars are showing.
    const QSize room = maximumViewportSize();
    const double fit = std::min(static_cast<double>(room.width()) / natural.width(),
        static_cast<double>(room.height()) / natural.height());
    setZoom(fit);
}

void PictureView::fitWhileLarger()
{
    const QSize natural = pictureSize();
    const QSize room = maximumViewportSize();
    if (natural.isEmpty() || room.isEmpty())
        return;
    const double fit = std::min(static_cast<double>(room.width()) / natural.width(),
        static_cast<double>(room.height()) / natural.height());
    // A picture that already fits is left alone unless it is being fitted. While fitting, a
    // picture 1600 wide goes to 0.5 in a view 800 wide, stops at 1 in one of 2000, and shrinks
    // again to 0.75 at 1200, given height enough.
    if (fit >= 1 && !m_fitting)
        return;
    setZoom(std::min(fit, 1.0));
    // Set after setZoom, which clears it.
    m_fitting = true;
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_fitting)
        fitWhileLarger();
}

// For arrow keys passed on from outside the view. They take the same path as real ones: tool and
// overlays first, and a single scroll step only if none of them uses the key.
void PictureView::arrowKey(Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    if (offerKey(&event))
        return;
    const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
    QScrollBar *bar = across ? horizontalScrollBar() : verticalScrollBar();
    bar->triggerAction(key == Qt::Key_Left || key == Qt::Key_Up ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
}

void PictureView::deleteKey()
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    offerKey(&event);
}

// The tool in force is asked first, then the overlays from the top one down; the first to return
// true ends the search, so one key never acts twice.
bool PictureView::offerKey(QKeyEvent *event)
{
    if (PictureTool *t = tool(); t && t->keyPressed(event))
        return true;
    for (auto overlay = m_overlays.rbegin(); overlay != m_overlays.rend(); ++overlay)
        if ((*overlay)->keyPressed(event))
            return true;
    return false;
}

void PictureView::setPointer(std::optional<QPoint> pixel)
{
    // Moves within one picture pixel, frequent at high zoom, cause no report.
    if (pixel == m_pointer)
        return;
    m_pointer = pixel;
    viewChanged();
}

void PictureView::viewChanged()
{
    if (onViewChanged)
        onViewChanged();
}

QPoint PictureView::pixelAt(QPointF widgetPos) const
{
    // mapFrom takes in the scroll position. The result may lie outside the picture.
    return surfacePixelAt(m_box->mapFrom(viewport(), widgetPos));
}

QPoint PictureView::surfacePixelAt(QPointF surfacePos) const
{
    // Rounding down, not towards zero, keeps positions left of or above the picture outside it: at
    // zoom 4, -2 gives -1, where a plain cast would give 0.
    return { static_cast<int>(std::floor(surfacePos.x() / m_zoom)),
        static_cast<int>(std::floor(surfacePos.y() / m_zoom)) };
}

QPoint PictureView::heldInside(QPoint pixel) const
{
    const QSize natural = pictureSize();
    // The inner max keeps the upper bound from falling below 0 for an empty size, which std::clamp
    // does not allow.
    return { std::clamp(pixel.x(), 0, std::max(natural.width() - 1, 0)),
        std::clamp(pixel.y(), 0, std::max(natural.height() - 1, 0)) };
}

QTransform PictureView::toSurface() const
{
    // No scroll offset is needed, since overlays paint on the surface, which itself is what
    // scrolls.
    return QTransform::fromScale(m_zoom, m_zoom);
}

void PictureView::addOverlay(PictureOverlay *overlay)
{
    // The order in the list is the painting order, and an overlay added twice keeps its first
    // place. The list holds bare pointers that painting, keys and presses follow, so an overlay
    // must be removed before it is destroyed.
    if (std::find(m_overlays.begin(), m_overlays.end(), overlay) == m_overlays.end())
        m_overlays.push_back(overlay);
    m_box->update();
}

void PictureView::removeOverlay(PictureOverlay *overlay)
{
    // The layer is null for a drag by a tool set through setTool, so the first test keeps a null
    // argument from ending such a drag.
    if (overlay && m_box->m_dragLayer == overlay)
        m_box->m_dragTool = nullptr;
    std::erase(m_overlays, overlay);
    m_box->update();
}

void PictureView::updateOverlays()
{
    m_box->update();
}

void PictureView::paintOverlays(QPainter &painter)
{
    const QTransform transform = toSurface();
    for (PictureOverlay *overlay : m_overlays) {
        // Pen, clip or transform changes made by one overlay do not reach the next.
        painter.save();
        overlay->paintOverlay(painter, transform);
        painter.restore();
    }
}

void PictureView::setTool(PictureTool *tool)
{
    // Erasing first means a tool set again moves to the end of the list instead of standing in it
    // twice.
    std::erase(m_tools, tool);
    m_tools.push_back(tool);
    m_box->m_dragTool = nullptr;
}

void PictureView::clearTool(PictureTool *tool)
{
    // Only this tool's own drag ends; one that another tool has begun goes on.
    if (m_box->m_dragTool == tool)
        m_box->m_dragTool = nullptr;
    std::erase(m_tools, tool);
}

std::pair<PictureOverlay *, PictureTool *> PictureView::grabbingTool(QPoint pixel) const
{
    // The layer painted last lies on top.
    for (auto overlay = m_overlays.rbegin(); overlay != m_overlays.rend(); ++overlay)
        if (PictureTool *tool = (*overlay)->grabAt(pixel, m_zoom))
            return { *overlay, tool };
    return { nullptr, nullptr };
}

bool PictureView::loupeShown() const
{
    return m_loupe->isVisible();
}

QPoint PictureView::loupePixel() const
{
    return m_loupe->pixel();
}

void PictureView::showLoupe(QPointF surfacePos)
{
    const QPoint pixel = surfacePixelAt(surfacePos);
    m_loupe->showPixel(m_box->m_image, pixel);
    // Beside the pointer, on whichever side keeps it inside the view.
    const QPoint pointer = m_box->mapTo(viewport(), surfacePos.toPoint());
    QPoint at = pointer + QPoint(kLoupeOffset, kLoupeOffset);
    // In a view 400 wide with the pointer at 300, the right side would end at 318 + 122 = 440, so
    // the loupe goes to 300 - 18 - 122 = 160. Each direction is decided by itself, and in a very
    // small view the position is held at 0.
    if (at.x() + m_loupe->width() > viewport()->width())
        at.setX(pointer.x() - kLoupeOffset - m_loupe->width());
    if (at.y() + m_loupe->height() > viewport()->height())
        at.setY(pointer.y() - kLoupeOffset - m_loupe->height());
    m_loupe->move(std::max(at.x(), 0), std::max(at.y(), 0));
    m_loupe->show();
    m_loupe->raise();
}

void PictureView::hideLoupe()
{
    m_loupe->hide();
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const int delta = event->angleDelta().y();
    // Only the sign of the turn counts, one zoom step an event, with the picture point under the
    // pointer kept in place. A purely sideways turn changes nothing.
    if (delta != 0)
        setZoom(stepFrom(m_zoom, delta > 0), event->position());
}

void PictureView::keyPressEvent(QKeyEvent *event)
{
    if ((isArrow(event->key()) || event->key() == Qt::Key_Escape || event->key() == Qt::Key_Delete)
        && offerKey(event)) {
        event->accept();
        return;
    }
    // Keys that no tool or overlay uses come here, where the arrows scroll.
    QScrollArea::keyPressEvent(event);
}

bool PictureView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Shift) {
        // A key event carries no pointer position, so the cursor is asked.
        const QPoint at = m_box->mapFromGlobal(QCursor::pos());
        // Both tests are needed: the surface can be smaller than the viewport, or reach beyond its
        // visible part when scrolled.
        if (event->type() == QEvent::KeyPress && m_box->rect().contains(at)
            && viewport()->rect().contains(m_box->mapTo(viewport(), at)))
            showLoupe(at);
        else
            hideLoupe();
    }
    // The filter only watches Shift; the event is passed on in either case.
    return QScrollArea::eventFilter(watched, event);
}

} // namespace perimo
