// The colour picker on the preview window: clicks on the picture, この色！ and the stored colour.
#include "app/main_window.h"
#include "common/paths.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QExposeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

// Drives the real forms with simulated mouse and expose events and reads the result from the
// preview's labels, its button colour, PM.ini and the recorded messages. open() comes first in
// every test, because it loads the picture and sets form2, which click(), repaint() and shown()
// then use. Tests that need a stored colour at load write PM.ini before open(). A click on the
// picture changes what is shown, while Command1 writes the shown captions to PM.ini.
struct ColourPickerTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    // The order of these members matters: context is built from folder and prompts, and form1 from
    // context, so each must exist before the next and outlive it.
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
    Form1 form1 { context };
    Form2 *form2 = nullptr;

    // Asks form1 for the preview again instead of using form2, which is still null if open()
    // stopped early. The body runs before the members are destroyed, so form1 is still usable
    // here.
    ~ColourPickerTest() override
    {
        if (Form2 *preview = form1.imageIntake().preview())
            preview->close();
        form1.settingsDialog().hide();
    }

    // Opens a 120 x 100 picture, white but for a pure red pixel at column 10, row 20.
    void open()
    {
        QImage image = test::solidImage(120, 100, Qt::white);
        image.setPixel(10, 20, qRgb(255, 0, 0));
        // The corner gets its own colour, so a pick at (0, 0) can't be mistaken for one on the
        // white ground.
        image.setPixel(0, 0, qRgb(1, 2, 3));
        ASSERT_TRUE(test::saveImage(image, folder / "graph.bmp", "bmp"));
        // The answer must be queued before the click, which runs the file prompt.
        prompts.openAnswers.push_back(qPath(folder / "graph.bmp"));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        form2 = form1.imageIntake().preview();
        ASSERT_NE(form2, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form2));
    }

    void click(QPoint pixel, Qt::MouseButton button = Qt::LeftButton)
    {
        // QPoint::isNull() is true exactly when both coordinates are 0, so only the corner takes
        // the direct route below.
        if (!pixel.isNull()) {
            QTest::mouseClick(form2->Picture1, button, Qt::NoModifier, pixel);
            return;
        }
        // Qt Test reads the point (0, 0) as "the middle of the widget", so the corner is pressed directly.
        const QPointF global = form2->Picture1->mapToGlobal(QPointF(0, 0));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), global, button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(form2->Picture1, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, QPointF(0, 0), global, button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form2->Picture1, &release);
    }

    void repaint()
    {
        // The region covers the whole window, and sendEvent delivers it before returning, so
        // callers can check the labels straight away.
        QExposeEvent ev(QRegion(form2->rect()));
        QCoreApplication::sendEvent(form2->windowHandle(), &ev);
    }

    QStringList shown() const
    {
        // The order is red, green, blue, X, Y; Label4 is not part of it.
        return { form2->Label1->text(), form2->Label2->text(), form2->Label3->text(), form2->Label5->text(),
            form2->Label6->text() };
    }
};

TEST_F(ColourPickerTest, ALeftClickShowsThePixelItsPositionAndPaintsTheButton)
{
    open();
    EXPECT_EQ(form1.currentImage().picHeightTwips, 1500);
    click({ 10, 20 });
    // Positions are in twips, 15 to the pixel here, with Y counted from the bottom: X is 10 * 15 =
    // 150 and Y is 1500 - 20 * 15 = 1200.
    EXPECT_EQ(shown(), (QStringList { "255", "0", "0", "150", "1200" }));
    EXPECT_EQ(form2->faceColour(), QColor(255, 0, 0));

    click({ 0, 0 });
    EXPECT_EQ(shown(), (QStringList { "1", "2", "3", "0", "1500" }));
    EXPECT_EQ(form2->faceColour(), QColor(1, 2, 3));

    // In the last column and row X is 119 * 15 = 1785 and Y is 1500 - 99 * 15 = 15, so Y does not
    // reach 0 inside the picture.
    click({ 119, 99 });
    EXPECT_EQ(shown(), (QStringList { "255", "255", "255", "1785", "15" }));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ColourPickerTest, OtherButtonsChangeNothing)
{
    open();
    click({ 10, 20 });
    for (Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton }) {
        // The corner holds 1, 2, 3, so a pick by the wrong button would show up against the red
        // already displayed.
        click({ 0, 0 }, button);
        EXPECT_EQ(shown(), (QStringList { "255", "0", "0", "150", "1200" }));
        EXPECT_EQ(form2->faceColour(), QColor(255, 0, 0));
    }
}

TEST_F(ColourPickerTest, TheStoredColourIsShownFlooredOnLoad)
{
    test::writeFile(iniPath(folder.path()), "[RGB]\r\nRed=12.7\r\nGreen=-3.5\r\nBlue=200\r\n");
    open();
    // -3.5 becomes -4, which tells flooring from cutting off the fraction. The dashes stand for X
    // and Y until a click sets them.
    EXPECT_EQ(shown(), (QStringList { "12", "-4", "200", "-", "-" }));
    EXPECT_EQ(form2->faceColour().red(), 12);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ColourPickerTest, TheDisplayEndsSilentlyAtTheFirstValueThatDoesNotParse)
{
    test::writeFile(iniPath(folder.path()), "[RGB]\r\nRed=5\r\nGreen=abc\r\nBlue=7\r\n");
    open();
    const QColor defaultFace = form2->Command1->palette().color(QPalette::Button);
    // Red is written before Green fails to parse, and Blue is not reached although 7 is valid.
    EXPECT_EQ(shown(), (QStringList { "5", "", "", "-", "-" }));
    EXPECT_EQ(form2->faceColour(), defaultFace);

    // A value that parses but does not narrow to 16 bits stops before the button.
    test::writeFile(iniPath(folder.path()), "[RGB]\r\nRed=40000\r\nGreen=1\r\nBlue=2\r\n");
    repaint();
    // 40000 is above 32767, the signed 16-bit limit, yet all three labels are filled: the texts
    // are written before the button colour is made.
    EXPECT_EQ(shown(), (QStringList { "40000", "1", "2", "-", "-" }));
    EXPECT_EQ(form2->faceColour(), defaultFace);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(ColourPickerTest, ARepaintRestoresTheStoredColourWhileXAndYStay)
{
    test::writeFile(iniPath(folder.path()), "[RGB]\r\nRed=1\r\nGreen=2\r\nBlue=250\r\n");
    open();
    click({ 10, 20 });
    EXPECT_EQ(shown(), (QStringList { "255", "0", "0", "150", "1200" }));
    // The pick has not been stored, so PM.ini still holds 1, 2, 250 and the repaint brings that
    // colour back. X and Y have no stored value to replace them.
    repaint();
    EXPECT_EQ(shown(), (QStringList { "1", "2", "250", "150", "1200" }));
    EXPECT_EQ(form2->faceColour(), QColor(1, 2, 250));
}

TEST_F(ColourPickerTest, ThisColourStoresTheCaptionsAndShowsTheSettingsDialog)
{
    open();
    click({ 10, 20 });
    QTest::mouseClick(form2->Command1, Qt::LeftButton);
    // PM.ini did not exist before, so the click creates it with just this section.
    EXPECT_EQ(test::readFile(iniPath(folder.path())), "[RGB]\r\nRed=255\r\nGreen=0\r\nBlue=0\r\n");
    Form3 &dialog = form1.settingsDialog();
    EXPECT_TRUE(dialog.isVisible());
    // Showing the dialog repaints it, which brings the picked colour into its boxes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Text1->text() == QStringLiteral("255"); }, 2000));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.Text5->text(), QStringLiteral("0"));
    dialog.hide();
}

// A colour that could not be stored is not shown as stored: a message instead of the settings dialog.
TEST_F(ColourPickerTest, ThisColourThatCannotBeStoredSaysSoAndOpensNoDialog)
{
    open();
    click({ 10, 20 });
    const std::filesystem::path ini = iniPath(folder.path());
    // Written after the pick, so the labels still hold 255, 0, 0 and differ from the file. Red=1
    // surviving below shows that the failed store changed nothing.
    test::writeFile(ini, "[RGB]\r\nRed=1\r\n");
    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    QTest::mouseClick(form2->Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("PM.ini に色を保存できませんでした") });
    EXPECT_EQ(test::readFile(ini), "[RGB]\r\nRed=1\r\n");
    EXPECT_FALSE(form1.settingsDialog().isVisible());
}

TEST_F(ColourPickerTest, ThisColourWithNothingPickedStoresThreeEmptyTexts)
{
    open();
    QTest::mouseClick(form2->Command1, Qt::LeftButton);
    // With no stored colour and no pick the captions are empty, and they are stored as they are,
    // without a message.
    EXPECT_EQ(test::readFile(iniPath(folder.path())), "[RGB]\r\nRed=\r\nGreen=\r\nBlue=\r\n");
    EXPECT_TRUE(form1.settingsDialog().isVisible());
    EXPECT_TRUE(prompts.messages.isEmpty());
}

} // namespace
} // namespace perimo
