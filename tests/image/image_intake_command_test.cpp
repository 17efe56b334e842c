// Opening images on the real main window: the open dialog, drops on the file-name box, openImage.
#include "app/main_window.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "support/design_twips.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

const QString kOpenError = QStringLiteral("エラー発生(1-11)");
const QString kUnsupported = QStringLiteral("この形式には対応していません。");

struct ImageIntakeTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };

    ~ImageIntakeTest() override
    {
        if (Form2 *preview = form1.imageIntake().preview())
            preview->close();
    }

    std::filesystem::path picture(const std::string &name, int width, int height, QColor fill = Qt::white)
    {
        const auto path = folder / name;
        EXPECT_TRUE(test::saveImage(test::solidImage(width, height, fill), path, "bmp"));
        return path;
    }

    void openByDialog(const std::filesystem::path &path)
    {
        prompts.openAnswers.push_back(qPath(path));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
    }

    // Drags the files over the file-name box and drops them; returns whether the drag was taken.
    bool drop(QMimeData &data)
    {
        QDragEnterEvent enter(
            QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form1.Text1, &enter);
        QDropEvent dropped(
            QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form1.Text1, &dropped);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }

    bool dropFiles(const std::vector<std::filesystem::path> &paths)
    {
        QList<QUrl> urls;
        for (const auto &p : paths)
            urls << QUrl::fromLocalFile(qPath(p));
        QMimeData data;
        data.setUrls(urls);
        return drop(data);
    }

    Form2 *preview() { return form1.imageIntake().preview(); }
    // The preview's outer size for a picture of so many twips with the frame's: as wide, and as tall
    // unless the value column needs more (ThePreviewKeepsItsValueColumnAndGoesBackWhereItStood).
    void expectOuterSize(double widthTwips, double heightTwips)
    {
        const QSize asked
            = test::twipsSize(context.twips, widthTwips, heightTwips) + QSize(0, preview()->chromeHeight());
        const QSize outer = preview()->frameGeometry().size();
        EXPECT_EQ(outer.width(), asked.width());
        EXPECT_GE(outer.height(), asked.height());
        EXPECT_GE(outer.height(), preview()->sidePanelHeight() + preview()->chromeHeight());
    }
    const CurrentImage &image() { return form1.currentImage(); }
};

TEST_F(ImageIntakeTest, TheDialogOpensAPictureAndSizesThePreview)
{
    const auto path = picture("graph.bmp", 640, 480, Qt::blue);
    openByDialog(path);

    EXPECT_EQ(prompts.openFilters,
        QStringList { QStringLiteral("画像ファイル(*.bmp;*.JPG;*.GIF)|*.bmp;*.JPG;*.GIF") });
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(image().imagePath, path.string());
    EXPECT_EQ(image().imageInfo, (ImageInfo { 1, 640, 480, 24 }));
    EXPECT_EQ(form1.Text1->text(), QStringLiteral("graph.bmp"));
    EXPECT_EQ(image().picHeightTwips, 7200);
    ASSERT_NE(image().picture, nullptr);
    EXPECT_EQ(image().picture->colourAt(0, 0, context.twips), 0xFF0000);
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->isVisible());
    EXPECT_EQ(preview()->windowTitle(), QStringLiteral("graph.bmp"));
    // The picture's twips and 1200 x 650 twips of frame, the outer size (the offscreen platform draws
    // no frame), and the tool bar and status line above and below the picture.
    const TwipsPerPixel &t = context.twips;
    const double outerWidth = 15 * 640 + 1200;
    const QSize chrome(0, preview()->chromeHeight());
    EXPECT_EQ(preview()->frameGeometry().size(), test::twipsSize(t, outerWidth, 15 * 480 + 650) + chrome);
    EXPECT_EQ(preview()->Picture1->size(), QSize(640, 480));
    // The value column follows the new right edge.
    EXPECT_EQ(preview()->Label1->x(), t.pixelsX(outerWidth - 600));
    EXPECT_EQ(preview()->Label5->x(), t.pixelsX(outerWidth - 700));
    EXPECT_EQ(preview()->Label9->x(), t.pixelsX(outerWidth - 1000));
    EXPECT_EQ(preview()->Command1->x(), t.pixelsX(outerWidth - 1020));
    EXPECT_EQ(preview()->Label4->x(), t.pixelsX(outerWidth - 1050));
    EXPECT_EQ(preview()->Label1->y(), t.pixelsY(240));
}

// A wide short picture keeps the whole value column in view; a wide one moves the preview onto the
// screen only until a picture that fits where it stood opens.
TEST_F(ImageIntakeTest, ThePreviewKeepsItsValueColumnAndGoesBackWhereItStood)
{
    openByDialog(picture("small.bmp", 40, 30));
    ASSERT_NE(preview(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview()));
    const QPoint home = preview()->pos();
    const int screenRight = preview()->screen()->availableGeometry().right();

    openByDialog(picture("strip.bmp", screenRight - home.x(), 2));
    EXPECT_TRUE(prompts.messages.isEmpty());
    for (const QWidget *c :
        std::initializer_list<const QWidget *> { preview()->Label6, preview()->Label3, preview()->Command1 })
        EXPECT_LE(c->mapTo(preview(), QPoint(0, c->height())).y(), preview()->statusLine->y())
            << c->objectName().toStdString() << " is cut off";
    EXPECT_LE(preview()->frameGeometry().right(), screenRight);
    ASSERT_NE(preview()->pos(), home) << "moved onto the screen";

    openByDialog(picture("small2.bmp", 50, 30));
    EXPECT_EQ(preview()->pos(), home);
}

// Where it stood before a picture wider than the screen may not hold the next picture: the preview goes
// back only as far as the screen lets it, however many times that picture opens.
TEST_F(ImageIntakeTest, APreviewGoingBackWhereItStoodStaysOnTheScreen)
{
    openByDialog(picture("small.bmp", 40, 30));
    ASSERT_NE(preview(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview()));
    const QRect avail = preview()->screen()->availableGeometry();
    preview()->move(avail.right() - preview()->frameGeometry().width() - 4, avail.top() + 40);
    const QPoint home = preview()->pos();

    openByDialog(picture("wide.bmp", avail.width() + 200, 30));
    EXPECT_TRUE(avail.contains(preview()->frameGeometry())) << "moved onto the screen";
    const auto medium = picture("medium.bmp", avail.width() / 2, 40);
    for (int i = 0; i < 3; ++i) {
        openByDialog(medium);
        const QRect at = preview()->frameGeometry();
        EXPECT_TRUE(avail.contains(at)) << "opening " << i + 1 << ": " << at.x() << "+" << at.width()
                                        << " on a screen ending at " << avail.right();
        EXPECT_EQ(at.y(), home.y());
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// Beside a main window towards the screen's right edge, a preview that would be moved in over it goes
// to its left instead.
TEST_F(ImageIntakeTest, APreviewThatFitsBesideTheMainWindowDoesNotStandOverIt)
{
    form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    const QRect avail = form1.screen()->availableGeometry();
    form1.move(avail.right() - form1.frameGeometry().width() - 20, avail.top());
    openByDialog(picture("small.bmp", 40, 30));
    ASSERT_NE(preview(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview()));
    const int room = form1.frameGeometry().left() - avail.left() - 100;
    openByDialog(picture("wider.bmp", room - 80, 30));
    EXPECT_FALSE(preview()->frameGeometry().intersects(form1.frameGeometry()))
        << preview()->frameGeometry().x() << "+" << preview()->frameGeometry().width() << " over "
        << form1.frameGeometry().x();
    form1.hide();
}

TEST_F(ImageIntakeTest, CancellingTheDialogOrTheMenuChangesNothing)
{
    prompts.openAnswers = { QString(), QString() };
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    form1.m_open->trigger();
    EXPECT_EQ(prompts.openFilters.size(), 2);
    EXPECT_TRUE(form1.Text1->text().isEmpty());
    EXPECT_EQ(preview(), nullptr);
    EXPECT_TRUE(image().imagePath.empty());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ImageIntakeTest, ADropOpensTheLastFileOfTheList)
{
    const auto first = picture("one.bmp", 10, 10);
    const auto second = picture("two.bmp", 20, 20);
    const auto third = picture("CURVE.JPEG", 30, 40); // BMP content: the probe goes by content
    EXPECT_TRUE(dropFiles({ first, second, third }));
    EXPECT_EQ(form1.Text1->text(), QStringLiteral("CURVE.JPEG"));
    EXPECT_EQ(image().imagePath, third.string());
    EXPECT_EQ(image().imageInfo, (ImageInfo { 1, 30, 40, 24 }));
    EXPECT_EQ(image().picHeightTwips, 600);
    ASSERT_NE(preview(), nullptr);
    expectOuterSize(15 * 30 + 1200, 15 * 40 + 650);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ImageIntakeTest, ADroppedPictureWhoseNameIsNotUtf8Opens)
{
    // A name of Latin-1 bytes, as an older system or a copied archive leaves it.
    const std::filesystem::path path = folder / "gr\xe4ph.bmp";
    ASSERT_TRUE(test::saveImage(test::solidImage(12, 8, Qt::blue), folder / "tmp.bmp", "bmp"));
    std::filesystem::rename(folder / "tmp.bmp", path);
    QMimeData data;
    data.setUrls(
        { QUrl::fromEncoded("file://" + QByteArray::fromStdString(path.string()).toPercentEncoding("/")) });
    EXPECT_TRUE(drop(data));
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(image().imagePath, path.string());
    EXPECT_EQ(image().imageInfo, (ImageInfo { 1, 12, 8, 24 }));
    ASSERT_NE(image().picture, nullptr);
    EXPECT_EQ(image().picture->width(), 12);
}

TEST_F(ImageIntakeTest, UnsupportedDropsAreRefused)
{
    const auto png = folder / "plot.png";
    ASSERT_TRUE(test::saveImage(test::solidImage(4, 4, Qt::red), png, "png"));
    EXPECT_TRUE(dropFiles({ png }));
    EXPECT_TRUE(dropFiles({}));
    EXPECT_EQ(prompts.messages, (QStringList { kUnsupported, kUnsupported }));

    // A drag of plain text is not taken, and the box does not take the text either.
    QMimeData text;
    text.setText(QStringLiteral("graph.bmp"));
    EXPECT_FALSE(drop(text));
    EXPECT_EQ(prompts.messages.size(), 2);
    // Nor is a web link, which is no file.
    QMimeData link;
    link.setUrls({ QUrl(QStringLiteral("https://example.org/graph.bmp")) });
    EXPECT_FALSE(drop(link));
    EXPECT_EQ(prompts.messages.size(), 2);
    EXPECT_TRUE(form1.Text1->text().isEmpty());
    EXPECT_EQ(preview(), nullptr);
    EXPECT_TRUE(image().imagePath.empty());
}

TEST_F(ImageIntakeTest, AnUnreadablePictureLeavesTheSurfaceWithThePreviousOne)
{
    openByDialog(picture("good.bmp", 64, 32, Qt::red));
    const auto before = image().picture;
    test::writeFile(folder / "bad.jpg", "this is no picture at all");
    openByDialog(folder / "bad.jpg");

    EXPECT_EQ(prompts.messages, QStringList { kOpenError });
    EXPECT_EQ(image().imagePath, (folder / "bad.jpg").string());
    EXPECT_EQ(image().imageInfo, ImageInfo {});
    EXPECT_EQ(form1.Text1->text(), QStringLiteral("bad.jpg"));
    EXPECT_EQ(preview()->windowTitle(), QStringLiteral("bad.jpg"));
    expectOuterSize(1200, 650); // no picture
    EXPECT_EQ(image().picHeightTwips, 480);
    EXPECT_EQ(image().picture, before);
    EXPECT_EQ(preview()->Picture1->size(), QSize(64, 32));
    EXPECT_EQ(preview()->Picture1->colourAt(0, 0), 255);

    // A typed name of a missing file reaches the picture load the same way.
    openByDialog(folder / "missing.bmp");
    EXPECT_EQ(prompts.messages.size(), 2);
    EXPECT_EQ(form1.Text1->text(), QStringLiteral("missing.bmp"));
    EXPECT_EQ(image().picture, before);
}

// Qt's picture readers' notes on a damaged picture stay off standard error while it is read: the
// window tells the picture's outcome itself. Lines after the read go out as before.
TEST_F(ImageIntakeTest, TheReadersNotesOnADamagedPictureStayOffStandardError)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler outer
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
              // (The offscreen platform's own lines are not the readers'.)
              if (QByteArray(context.category ? context.category : "").startsWith("qt.gui.imageio"))
                  lines << QString::fromLatin1(context.category) + QStringLiteral(": ") + message;
          });
    const auto pictureBytes = [&](const char *format) {
        const auto file = folder / "made";
        QImage stripes = test::solidImage(200, 100, Qt::white);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; x += 3)
                stripes.setPixel(x, y, qRgb(200, (x * y) % 256, 30));
        EXPECT_TRUE(test::saveImage(stripes, file, format));
        return test::readFile(file);
    };
    // A PNG whose comment's CRC is wrong (libpng warns and goes on); a JPEG cut in its data.
    std::string png = pictureBytes("png");
    const std::string comment = std::string("\0\0\0\x05tEXtA\0bcd", 13) + "\x01\x02\x03\x04";
    png.insert(33, comment);
    const std::string jpeg = pictureBytes("jpeg");
    const struct
    {
        const char *name;
        std::string bytes;
        bool asks;
    } cases[] = { { "comment.png", png, false }, { "cut.jpg", jpeg.substr(0, jpeg.size() / 2), true } };
    for (const auto &c : cases) {
        test::writeFile(folder / c.name, c.bytes);
        if (c.asks)
            prompts.questionAnswers.push_back(true);
        openByDialog(folder / c.name);
        EXPECT_EQ(image().imagePath, (folder / c.name).string());
        EXPECT_FALSE(image().pictureStale) << c.name;
        EXPECT_EQ(prompts.questions.size(), c.asks ? 1 : 0) << c.name;
        prompts.questions.clear();
    }
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('|').toStdString();
    EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
    // A named category: the logging macro keeps a reference to it while it writes.
    const QLoggingCategory imageio("qt.gui.imageio");
    qCWarning(imageio, "after the read");
    EXPECT_EQ(lines, QStringList { QStringLiteral("qt.gui.imageio: after the read") });
    qInstallMessageHandler(outer);
}

TEST_F(ImageIntakeTest, AProbeFailureChangesOnlyThePath)
{
    openByDialog(picture("good.bmp", 64, 32));
    std::string bytes = test::topDownBmp(test::solidImage(2, 2, Qt::red));
    bytes.replace(22, 4, std::string("\0\0\0\x80", 4)); // height -2^31: no 32-bit row count
    test::writeFile(folder / "broken.bmp", bytes);
    openByDialog(folder / "broken.bmp");

    EXPECT_EQ(prompts.messages, QStringList { kOpenError });
    EXPECT_EQ(image().imagePath, (folder / "broken.bmp").string());
    EXPECT_EQ(image().imageInfo, (ImageInfo { 1, 64, 32, 24 }));
    EXPECT_EQ(form1.Text1->text(), QStringLiteral("good.bmp"));
    EXPECT_EQ(preview()->windowTitle(), QStringLiteral("good.bmp"));
    EXPECT_EQ(image().picHeightTwips, 480);
}

TEST_F(ImageIntakeTest, ATopDownBitmapOpens)
{
    test::writeFile(folder / "top-down.bmp", test::topDownBmp(test::solidImage(5, 7, Qt::green)));
    openByDialog(folder / "top-down.bmp");
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(image().imageInfo, (ImageInfo { 1, 5, 7, 24 }));
    EXPECT_EQ(image().picHeightTwips, 105);
    EXPECT_EQ(image().picture->pixel(4, 6), 0xFF00);
}

TEST_F(ImageIntakeTest, APictureTallerThan2184PixelsOpensWithoutError)
{
    openByDialog(picture("tall.bmp", 300, 2200));
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(image().picHeightTwips, 33000);
    // Whole, at the zoom where it fits the window.
    EXPECT_EQ(preview()->Picture1->height(), preview()->pictureView().maximumViewportSize().height());
    EXPECT_EQ(preview()->pictureView().pictureSize(), QSize(300, 2200));
    // 5700 x 33650 twips asked; the window stays within the desktop.
    const QSize desktop = preview()->screen()->availableVirtualSize();
    EXPECT_EQ(preview()->frameGeometry().size(),
        test::twipsSize(context.twips, 15 * 300 + 1200, 15 * 2200 + 650).boundedTo(desktop));
}

TEST_F(ImageIntakeTest, ClosingThePreviewKeepsThePictureAndTheNextOpeningMakesItAfresh)
{
    openByDialog(picture("first.bmp", 16, 16, Qt::red));
    QPointer<Form2> first = preview();
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(image().picture, nullptr);
    EXPECT_EQ(image().picture->pixel(15, 15), 255);
    EXPECT_EQ(form1.Text1->text(), QStringLiteral("first.bmp"));

    openByDialog(picture("second.bmp", 40, 20, Qt::blue));
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->isVisible());
    expectOuterSize(15 * 40 + 1200, 15 * 20 + 650);
    EXPECT_EQ(image().picture->pixel(39, 19), 0xFF0000);
    EXPECT_EQ(image().picHeightTwips, 300);
}

TEST_F(ImageIntakeTest, APreviewMadeAfreshShowsTheKeptPictureWhenTheNextOneFailsToLoad)
{
    openByDialog(picture("red.bmp", 16, 16, Qt::red));
    preview()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::writeFile(folder / "broken.bmp", "BM not a picture");
    openByDialog(folder / "broken.bmp");
    EXPECT_EQ(prompts.messages, QStringList { kOpenError });
    ASSERT_NE(preview(), nullptr);
    // What the user sees and picks is what the scan reads: the red picture.
    EXPECT_EQ(preview()->Picture1->colourAt(15, 15), 255);
    EXPECT_EQ(preview()->Picture1->size(), QSize(16, 16));
}

TEST_F(ImageIntakeTest, TheFileNameBoxShowsThePartAfterEitherSeparator)
{
    // Names as a file system allows them here; both separators split, as for a Windows path.
    const std::pair<const char *, const char *> cases[] = { { "C:\\a\\b\\graph.bmp", "graph.bmp" },
        { "graph.bmp", "graph.bmp" }, { "C:\\a\\", "" }, { "ユーザー/グラフ.bmp", "グラフ.bmp" } };
    std::filesystem::create_directory(folder / "ユーザー");
    for (const auto &[file, shown] : cases) {
        openByDialog(picture(file, 2, 2));
        EXPECT_EQ(form1.Text1->text(), QString::fromUtf8(shown)) << file;
        EXPECT_EQ(preview()->windowTitle(), QString::fromUtf8(shown)) << file;
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

} // namespace
} // namespace perimo
