// The preview's picture view: picking at every zoom and scroll, zoom keys and wheel, tools, loupe.
#include "app/main_window.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

// Every pixel a colour of its own, so a pick tells which pixel it hit.
QImage numberedImage(int width, int height)
{
    // Red and green hold the low eight bits of x and y, and blue holds x / 256 in its high four
    // bits and y / 256 in its low four. Pixel (256, 258) is red 0, green 2, blue 16 + 1 = 17.
    // Colours stay distinct while neither side is over 4096.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

// Writes down each call as text, in picture pixels, so that one list comparison checks the kind,
// the order and the place of everything the view passed on.
struct RecordingTool : PictureTool
{
    QStringList calls;
    // What keyPressed answers: true keeps the key for the tool, false leaves it to the view.
    bool takeKeys = true;
    void pressed(QPoint p) override { calls << QStringLiteral("pressed %1 %2").arg(p.x()).arg(p.y()); }
    void dragged(QPoint p) override { calls << QStringLiteral("dragged %1 %2").arg(p.x()).arg(p.y()); }
    void released(QPoint p) override { calls << QStringLiteral("released %1 %2").arg(p.x()).arg(p.y()); }
    bool keyPressed(QKeyEvent *event) override
    {
        // Noted before the answer is given, so a key the tool turns down is in the list too.
        calls << QStringLiteral("key %1").arg(event->key());
        return takeKeys;
    }
};

// Members are built in the order they stand here: the folder and the prompts go into the context,
// and the context into the main window, so they must stay above form1.
struct PictureViewTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };
    // Null until open() has run. view(), send() and the click helpers go through it, so a test
    // calls open() first.
    Form2 *form2 = nullptr;

    ~PictureViewTest() override
    {
        // The intake is asked for the preview, as form2 is not reset when its window closes and
        // may point at one that has gone.
        if (Form2 *preview = form1.imageIntake().preview())
            preview->close();
        form1.settingsDialog().hide();
    }

    // Goes the user's way: writes a numbered bitmap, queues its path as the answer to the file
    // prompt, presses the main window's button and takes the preview from the intake. It returns
    // void because the ASSERT macros need that.
    void open(int width, int height, const char *name = "graph.bmp")
    {
        ASSERT_TRUE(test::saveImage(numberedImage(width, height), folder / name, "bmp"));
        // Queued ahead of the click, since the click's handler runs inside mouseClick and form2 is
        // read straight after it.
        prompts.openAnswers.push_back(qPath(folder / name));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        form2 = form1.imageIntake().preview();
        ASSERT_NE(form2, nullptr);
        // The tests read sizes, scroll ranges and screen positions, which are settled only once
        // the window is up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    }

    PictureView &view() { return form2->pictureView(); }

    // `button` is the one that changed and `held` those down after the event: a left press is Left
    // and Left, its release Left and NoButton, a drag NoButton and Left.
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, form2->Picture1->mapToGlobal(at), button, held, modifiers);
        // Sent straight to the surface and handled before this returns, so the result can be
        // checked on the next line; the real pointer is not moved.
        QCoreApplication::sendEvent(form2->Picture1, &event);
    }

    void clickSurface(QPointF at)
    {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    // Where a pixel's middle lies on the surface at the present zoom.
    QPointF middleOf(QPoint pixel)
    {
        // Half a pixel in keeps the point clear of the borders: at zoom 3, pixel 10 covers 30 to
        // 33 and the point is 31.5.
        const double z = view().zoom();
        return { (pixel.x() + 0.5) * z, (pixel.y() + 0.5) * z };
    }

    QStringList shown() const
    {
        // The five value labels in one list, so a pick is compared whole.
        return { form2->Label1->text(), form2->Label2->text(), form2->Label3->text(), form2->Label5->text(),
            form2->Label6->text() };
    }
};

TEST_F(PictureViewTest, PickingGivesTheSameValuesAtEveryZoom)
{
    open(300, 260);
    // Both corners, a pixel past 256 each way, and (298, 258) beside (299, 259), which share one
    // screen pixel at 1/2.
    const std::vector<QPoint> pixels { { 0, 0 }, { 10, 20 }, { 256, 258 }, { 298, 258 }, { 299, 259 } };
    std::vector<QStringList> atFull;
    for (QPoint p : pixels) {
        clickSurface(middleOf(p));
        atFull.push_back(shown());
    }
    // Pixel (10, 20) has the colour 10, 20, 0. The last two are twips at 15 a pixel: 10 x 15 =
    // 150, and (260 - 20) x 15 = 3600, counted from the bottom.
    EXPECT_EQ(atFull[1], (QStringList { "10", "20", "0", "150", "3600" }));

    for (double zoom : { 0.5, 1.0, 3.0, 16.0 }) {
        view().setZoom(zoom);
        EXPECT_EQ(view().zoom(), zoom);
        // A zoom of 1/2 gives 150 x 130 and 16 gives 4800 x 4160.
        EXPECT_EQ(form2->Picture1->size(),
            QSize(static_cast<int>(std::ceil(300 * zoom)), static_cast<int>(std::ceil(260 * zoom))));
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // At 1/2 a screen pixel covers two picture pixels: the press takes the first one.
            const QPoint target = zoom < 1 ? QPoint(pixels[i].x() / 2 * 2, pixels[i].y() / 2 * 2) : pixels[i];
            // At 1/2, pixel (299, 259) becomes target (298, 258), pressed at (149, 129), the
            // corner of the screen pixel both share.
            const QPointF at = zoom < 1 ? QPointF(target.x() * zoom, target.y() * zoom) : middleOf(target);
            clickSurface(at);
            // Only a target that is still the listed pixel has values to compare with. At 1/2 that
            // leaves out (299, 259), whose hit is checked by surfacePixelAt alone.
            if (target == pixels[i])
                EXPECT_EQ(shown(), atFull[i]) << "zoom " << zoom << " pixel " << i;
            EXPECT_EQ(view().surfacePixelAt(at), target);
        }
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(PictureViewTest, PickingAfterScrollingTakesThePixelUnderThePointer)
{
    open(300, 260);
    clickSurface(middleOf({ 123, 201 }));
    const QStringList expected = shown();
    // Another pick in between changes the labels; without it the old values would pass the last
    // check even if the scrolled click did nothing.
    clickSurface(middleOf({ 0, 0 }));

    view().setZoom(16);
    // Puts the pixel's left edge 40 across and its top 30 down in the viewport. The point (45, 37)
    // is then 5 and 7 into a 16-wide pixel: (1928 + 45) / 16 = 123.3 and (3186 + 37) / 16 = 201.4.
    view().horizontalScrollBar()->setValue(123 * 16 - 40);
    view().verticalScrollBar()->setValue(201 * 16 - 30);
    const QPointF inViewport(45, 37);
    EXPECT_EQ(view().pixelAt(inViewport), QPoint(123, 201));
    // mapFrom adds the scroll offset, turning the viewport point into the surface point that a
    // real click would carry.
    clickSurface(form2->Picture1->mapFrom(view().viewport(), inViewport));
    EXPECT_EQ(shown(), expected);
}

TEST_F(PictureViewTest, AtFullSizeAFittingPictureLeavesTheValueColumnWhereItWas)
{
    open(300, 260);
    // Between the tool bar and the status line.
    const int top = form2->tools->height();
    // Counted from the view's parent, which starts below the tool bar: y is 0 here, while Picture1
    // mapped to the whole window is at `top`.
    EXPECT_EQ(view().geometry(), QRect(0, 0, form2->Label4->x(), form2->height() - form2->chromeHeight()));
    EXPECT_FALSE(view().horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view().verticalScrollBar()->isVisible());
    EXPECT_EQ(form2->Picture1->mapTo(form2, QPoint(0, 0)), QPoint(0, top));
    // この色！ stays the one control that takes the focus, so Space and Enter still press it.
    QStringList focusable;
    // findChildren goes down through all levels, so the view, its viewport and its scroll bars are
    // looked at as well.
    for (const QWidget *w : form2->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus)
            focusable << w->objectName();
    EXPECT_EQ(focusable, QStringList { QStringLiteral("Command1") });
}

TEST_F(PictureViewTest, ALargePictureOpensFittedAndScrollsBesideTheValueColumnAt100)
{
    // Shown first, because the preview's place is compared with the main window's frame, which
    // exists only once that window is up.
    form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    open(2000, 1500);
    const QSize desktop = form2->screen()->availableVirtualSize();
    // The checks below need a desktop too narrow for the 2000-pixel picture with the value column
    // beside it; a wider one stops the test here.
    ASSERT_LT(desktop.width(), 2080);
    // Beside the main window, not over it, though wider than the screen.
    EXPECT_FALSE(form2->frameGeometry().intersects(form1.frameGeometry()))
        << form2->frameGeometry().x() << " " << form1.frameGeometry().right();
    EXPECT_EQ(form2->frameGeometry().right(), form2->screen()->availableGeometry().right());
    // It opens whole, fitted to the view, and scrolls at 100 %.
    EXPECT_LT(view().zoom(), 1);
    // Both sides fit, and the next check wants at least one side to fill the view exactly:
    // together they mean the largest zoom that shows the whole picture.
    EXPECT_TRUE(view().maximumViewportSize().width() >= form2->Picture1->width()
        && view().maximumViewportSize().height() >= form2->Picture1->height())
        << form2->Picture1->width() << "x" << form2->Picture1->height();
    EXPECT_TRUE(form2->Picture1->width() == view().maximumViewportSize().width()
        || form2->Picture1->height() == view().maximumViewportSize().height());
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), 0);
    QTest::keyClick(form2, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(form2->Picture1->size(), QSize(2000, 1500));
    // At 100 % the view still ends where the value column begins, so the picture scrolls instead
    // of pushing the column out.
    EXPECT_EQ(view().width(), form2->Label4->x());
    // A main window at the screen's right edge has the preview on its left.
    const QRect screen = form2->screen()->availableGeometry();
    // Moves by the gap between the frame's right edge and the screen's, so the frame's own width
    // need not be known.
    form1.move(form1.pos() + QPoint(screen.right() - form1.frameGeometry().right(), 0));
    open(2000, 1500, "other.bmp");
    EXPECT_FALSE(form2->frameGeometry().intersects(form1.frameGeometry()))
        << form2->frameGeometry().right() << " " << form1.frameGeometry().x();
    EXPECT_EQ(form2->frameGeometry().x(), screen.x());
    QTest::keyClick(form2, Qt::Key_0, Qt::ControlModifier);
    EXPECT_LE(form2->Label1->x() + form2->Label1->width(), form2->width());
    EXPECT_GT(view().horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(view().verticalScrollBar()->maximum(), 0);
}

TEST_F(PictureViewTest, AnOpenPreviewGrownForALargePictureStaysOnTheScreen)
{
    open(40, 30, "small.bmp");
    const QRect screen = form2->screen()->availableGeometry();
    // From the middle of the screen, growing to the right and down for a 3000 x 2000 picture would
    // run off the edge unless the window is moved as well.
    form2->move(screen.center());
    ASSERT_EQ(form2->pos(), screen.center());
    open(3000, 2000, "large.bmp");
    EXPECT_TRUE(screen.contains(form2->frameGeometry()))
        << form2->frameGeometry().x() << " " << form1.frameGeometry().right();
    // The value column, at the window's right edge, is on the screen with it.
    EXPECT_TRUE(screen.contains(form2->Command1->mapToGlobal(form2->Command1->rect().bottomRight())));
}

TEST_F(PictureViewTest, ASizeSetBeforeTheFrameIsKnownIsSetAgainOnceItIs)
{
    // A window manager frames a window only after it is up, so the first size is asked for without
    // the frame; once the frame is known the window takes its outer size again, within the screen.
    const QRect screen = form1.screen()->availableGeometry();
    struct Case
    {
        const char *name;
        double width, height; // twips, outer
        // Left invalid (a default QSize) where the height must be cut to the screen.
        QSize outer;
    };
    // At 15 twips a pixel, 9000 is 600 wide and the first height is 500 pixels more than the
    // screen has; 7140 x 3690 is 476 x 246.
    for (const Case &c : { Case { "taller than the screen", 9000, 15.0 * (screen.height() + 500), {} },
             Case { "small", 7140, 3690, { 476, 246 } } }) {
        Form2 preview(&form1, context, form1.currentImage(), form1);
        // In the top left corner only the size can carry the window past the screen, not its
        // place.
        preview.move(screen.topLeft());
        preview.setOuterSizeTwips(c.width, c.height);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview)) << c.name;
        // Without a frame the two geometries are equal and the case would test nothing.
        ASSERT_NE(preview.frameGeometry(), preview.geometry()) << "the platform draws no frame";
        // The frame comes from the window manager some time after show(), and the second sizing
        // follows it, hence the wait of up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(preview.frameGeometry()); }, 2000))
            << c.name;
        // The tool bar and status line come on top of the size asked for, except where the
        // screen's height is the limit.
        const QSize expected
            = c.outer.isValid() ? c.outer + QSize(0, preview.chromeHeight()) : QSize(600, screen.height());
        EXPECT_EQ(preview.frameGeometry().size(), expected) << c.name;
        preview.close();
    }
}

TEST_F(PictureViewTest, ZoomKeysStepAndCtrlZeroFitsOrReturnsToFullSize)
{
    open(2000, 1500);
    // Shortcuts reach only the active window.
    form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2));
    // It opened fitted; Ctrl+0 takes it to 100 %.
    EXPECT_LT(view().zoom(), 1);
    QTest::keyClick(form2, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view().zoom(), 1);
    QTest::keyClick(form2, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(view().zoom(), 1.5);
    QTest::keyClick(form2, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(form2, Qt::Key_Minus, Qt::ControlModifier);
    // Two steps down from 1.5 pass 1 and end at 2/3, which has no exact binary form, hence the
    // looser comparison.
    EXPECT_DOUBLE_EQ(view().zoom(), 2.0 / 3);
    // Ctrl+0 fits the picture only from exactly 100 %; from 2/3 it goes to 100 % first, and the
    // next press fits it.
    QTest::keyClick(form2, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view().zoom(), 1);
    QTest::keyClick(form2, Qt::Key_0, Qt::ControlModifier);
    EXPECT_LT(view().zoom(), 1);
    EXPECT_LE(form2->Picture1->width(), view().width());
    EXPECT_LE(form2->Picture1->height(), view().height());

    // More steps than the range has, so that the last ones must stop at the limit; the loop after
    // it does the same upwards.
    for (int i = 0; i < 20; ++i)
        view().zoomOut();
    EXPECT_EQ(view().zoom(), PictureView::kMinZoom);
    for (int i = 0; i < 30; ++i)
        view().zoomIn();
    EXPECT_EQ(view().zoom(), PictureView::kMaxZoom);
}

TEST_F(PictureViewTest, ArrowKeysScrollALargePictureUnlessAToolTakesThem)
{
    open(3000, 2000);
    form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form2));
    // A large picture opens fitted, with nothing to scroll, so the arrows are tried at 100 %.
    view().setZoom(1);
    QScrollBar *across = view().horizontalScrollBar();
    QScrollBar *down = view().verticalScrollBar();
    across->setValue(0);
    down->setValue(0);
    // With この色！ holding the focus, as it does after a pick.
    form2->Command1->setFocus();
    // Sent to the button because it has the focus. A Qt button by itself uses arrow keys to move
    // the focus, so the keys must be caught before it handles them.
    QTest::keyClick(form2->Command1, Qt::Key_Right);
    QTest::keyClick(form2->Command1, Qt::Key_Down);
    QTest::keyClick(form2->Command1, Qt::Key_Down);
    EXPECT_EQ(across->value(), across->singleStep());
    EXPECT_EQ(down->value(), 2 * down->singleStep());
    QTest::keyClick(form2->Command1, Qt::Key_Up);
    QTest::keyClick(form2->Command1, Qt::Key_Left);
    EXPECT_EQ(across->value(), 0);
    // Two steps down and one up leave one.
    EXPECT_EQ(down->value(), down->singleStep());

    RecordingTool tool;
    view().setTool(&tool);
    QTest::keyClick(form2->Command1, Qt::Key_Right);
    EXPECT_EQ(tool.calls, QStringList { QStringLiteral("key %1").arg(Qt::Key_Right) });
    EXPECT_EQ(across->value(), 0);
    // A tool that leaves the key alone lets the picture scroll.
    tool.takeKeys = false;
    QTest::keyClick(form2->Command1, Qt::Key_Right);
    EXPECT_EQ(across->value(), across->singleStep());
    // The view holds a pointer to a local object, so it is taken back before the object goes.
    view().clearTool(&tool);
}

TEST_F(PictureViewTest, CtrlWheelZoomsAboutThePointerAndAPlainWheelScrolls)
{
    open(300, 260);
    // Qt hands a wheel turn over the surface on to the viewport, where the view takes it.
    QWidget *viewport = view().viewport();
    const auto wheel = [&](QPointF at, int delta, Qt::KeyboardModifiers modifiers) {
        // The angle is in eighths of a degree, so 120 is one notch of a common wheel; the pixel
        // delta is left empty.
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    const QPointF at(40.5, 30.5);
    EXPECT_EQ(view().pixelAt(at), QPoint(40, 30));
    wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(view().zoom(), 1.5);
    wheel(at, 120, Qt::ControlModifier);
    // At zoom 2 the middle of pixel (40, 30) lies at (81, 61) on the surface; to stay under (40.5,
    // 30.5) the view must have scrolled about 40 across and 30 down.
    EXPECT_EQ(view().zoom(), 2);
    // The viewport point that was over pixel (40, 30) still is.
    EXPECT_EQ(view().pixelAt(at), QPoint(40, 30));
    EXPECT_GT(view().horizontalScrollBar()->value(), 0);

    const int before = view().verticalScrollBar()->value();
    // A negative turn is towards the user and moves the view down, with the zoom untouched.
    wheel(at, -120, Qt::NoModifier);
    EXPECT_GT(view().verticalScrollBar()->value(), before);
    EXPECT_EQ(view().zoom(), 2);
}

TEST_F(PictureViewTest, AToolTakesTheLeftButtonAndArrowKeysUntilCleared)
{
    open(300, 260);
    // Leaves values in the labels, so that a pick slipping past the tool would show as a change.
    clickSurface(middleOf({ 5, 6 }));
    const QStringList picked = shown();
    view().setZoom(2);
    RecordingTool tool;
    view().setTool(&tool);
    send(QEvent::MouseButtonPress, middleOf({ 10, 20 }), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, middleOf({ 12, 25 }), Qt::NoButton, Qt::LeftButton);
    // A drag past the picture's edge is held at the edge.
    send(QEvent::MouseMove, QPointF(-30, 2000), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, middleOf({ 14, 26 }), Qt::LeftButton, Qt::NoButton);
    QTest::keyClick(&view(), Qt::Key_Left);
    // At zoom 2 the point (-30, 2000) would be pixel (-15, 1000); it is held to column 0 and the
    // last row, 259.
    EXPECT_EQ(tool.calls,
        (QStringList { "pressed 10 20", "dragged 12 25", "dragged 0 259", "released 14 26",
            QStringLiteral("key %1").arg(Qt::Key_Left) }));
    EXPECT_EQ(shown(), picked);

    // A right press still goes to the picker, which ignores it.
    send(QEvent::MouseButtonPress, middleOf({ 1, 1 }), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(shown(), picked);

    RecordingTool second;
    // A tool set over another takes its place, and clearing it gives the first one back, as the
    // click on (3, 4) shows. Only when both are cleared is there no tool and the picker gets the
    // clicks.
    view().setTool(&second);
    clickSurface(middleOf({ 1, 2 }));
    view().clearTool(&second);
    EXPECT_EQ(second.calls, (QStringList { "pressed 1 2", "released 1 2" }));
    clickSurface(middleOf({ 3, 4 }));
    EXPECT_EQ(tool.calls.last(), QStringLiteral("released 3 4"));
    view().clearTool(&tool);
    EXPECT_EQ(view().tool(), nullptr);
    clickSurface(middleOf({ 10, 20 }));
    EXPECT_EQ(form2->Label1->text(), QStringLiteral("10"));
}

TEST_F(PictureViewTest, ShiftOverThePictureShowsTheLoupeOnThePixelUnderThePointer)
{
    open(300, 260);
    view().setZoom(3);
    send(QEvent::MouseMove, middleOf({ 50, 60 }), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(view().loupeShown());
    // Shift travels in the move event itself; no key press is sent here.
    send(QEvent::MouseMove, middleOf({ 50, 60 }), Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_TRUE(view().loupeShown());
    EXPECT_EQ(view().loupePixel(), QPoint(50, 60));
    const QWidget *loupe = view().viewport()->findChild<QWidget *>(QStringLiteral("loupe"));
    ASSERT_NE(loupe, nullptr);
    // The loupe must lie wholly in the viewport and yet not cover the point it enlarges.
    EXPECT_TRUE(view().viewport()->rect().contains(loupe->geometry()));
    EXPECT_FALSE(loupe->geometry().contains(
        form2->Picture1->mapTo(view().viewport(), middleOf({ 50, 60 }).toPoint())));
    send(QEvent::MouseMove, middleOf({ 51, 60 }), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(view().loupeShown());

    // Pressing Shift with the pointer resting over the picture shows it too; letting go hides it.
    const QPoint resting
        = view().pixelAt(QPointF(view().viewport()->width() / 2.0, view().viewport()->height() / 2.0));
    const QPoint global = form2->Picture1->mapToGlobal(middleOf(resting).toPoint());
    // A key event carries no position, so the real pointer is put over the pixel first. The ASSERT
    // after it stops the test on a platform that does not let a program move the pointer.
    QCursor::setPos(global);
    ASSERT_EQ(QCursor::pos(), global);
    QTest::keyPress(form2, Qt::Key_Shift);
    EXPECT_TRUE(view().loupeShown());
    EXPECT_EQ(view().loupePixel(), resting);
    QTest::keyRelease(form2, Qt::Key_Shift);
    EXPECT_FALSE(view().loupeShown());
    // Looking does not pick.
    EXPECT_EQ(form2->Label5->text(), QStringLiteral("-"));
}

TEST_F(PictureViewTest, TheHubOffersThePreviewAndTellsOfEachNewPicture)
{
    EXPECT_EQ(form1.previewWindow(), nullptr);
    int opened = 0;
    {
        // The callback is tied to this object, which goes at the end of the block; the two
        // pictures opened after that must leave the count at 2.
        QObject receiver;
        form1.whenPictureOpened(&receiver, [&] { ++opened; });
        open(30, 20);
        EXPECT_EQ(form1.previewWindow(), form2);
        EXPECT_EQ(opened, 1);
        open(40, 20, "second.bmp");
        EXPECT_EQ(opened, 2);
    }
    // A zoomed preview shows the next picture at 100 % again.
    form2->pictureView().setZoom(4);
    open(30, 25, "fourth.bmp");
    EXPECT_EQ(form2->pictureView().zoom(), 1);
    EXPECT_EQ(form2->Picture1->size(), QSize(30, 25));
    // A receiver that has gone hears nothing more.
    open(50, 20, "third.bmp");
    EXPECT_EQ(opened, 2);
    form2->close();
    // The hub may let go of the window only after close() has returned, so this runs the event
    // loop until it has.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form1.previewWindow() == nullptr; }, 2000));
}

} // namespace
} // namespace perimo
