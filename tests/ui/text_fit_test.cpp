// Every window's texts are whole at the design sizes, in Japanese and in English: each caption fits
// its control, keeps clear of its neighbours' texts and of the window's edge; in English none is left
// untranslated, and in Japanese Qt's own file dialog is Japanese too.
#include "app/main_window.h"
#include "convert/reference_dialog.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/preview_window.h"
#include "scan/progress_window.h"
#include "settings/congrats_window.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"
#include "support/text_fit.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

// Japanese script: kana, kanji, full-width forms and half-width katakana.
bool isJapanese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF9F);
}

// The menu that leads back to Japanese reads the same in every language.
bool readsInEveryLanguage(const QString &text)
{
    return text == QStringLiteral("Language / 言語") || text == QStringLiteral("日本語");
}

struct TextFitTest : testing::TestWithParam<Language>
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
};

TEST_P(TextFitTest, EveryWindowsTextsAreWholeAndClearOfEachOther)
{
    Form1 form1(context);
    form1.show();
    if (GetParam() == Language::English) {
        form1.m_english->trigger();
        QCoreApplication::processEvents(); // the windows' LanguageChange
    }
    ASSERT_TRUE(test::saveImage(test::solidImage(320, 240, Qt::white), folder / "graph.bmp", "bmp"));
    prompts.openAnswers.push_back(qPath(folder / "graph.bmp"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    Form2 *preview = form1.imageIntake().preview();
    ASSERT_NE(preview, nullptr);
    // The widest values the preview shows.
    preview->Label1->setText(QStringLiteral("255"));
    preview->Label2->setText(QStringLiteral("255"));
    preview->Label3->setText(QStringLiteral("255"));
    form1.m_option->trigger();
    form1.Command6->click();
    form1.m_ver->trigger();
    form1.m_axes->trigger();
    Form5 &congrats = Form5::showFor(&form1, context.twips);
    bool stop = false;
    Form4 progress(&form1, context.twips, stop);
    progress.show();
    // The position near the end of a picture 4000 pixels wide, and a count past the point limit.
    progress.startProgress(60000);
    progress.showProgress(59985, 60000, 50001);
    progress.settle();
    // A wide value in each box that takes numbers, the widest colour in the settings' boxes.
    for (QLineEdit *box : form1.referenceDialog()->findChildren<QLineEdit *>())
        box->setText(QStringLiteral("-1234.5678"));
    for (QLineEdit *box : form1.calibrationDialog()->findChildren<QLineEdit *>())
        box->setText(QStringLiteral("-1234.5678"));
    for (QLineEdit *box : form1.settingsDialog().findChildren<QLineEdit *>())
        box->setText(QStringLiteral("255"));

    // Qt's own save dialog, as the windows show it where the desktop has none of its own.
    QFileDialog fileDialog(&form1);
    fileDialog.setObjectName(QStringLiteral("QFileDialog"));
    fileDialog.setAcceptMode(QFileDialog::AcceptSave);
    fileDialog.setDirectory(QString::fromStdString(folder.path().string()));
    fileDialog.show();

    for (QWidget *window : std::initializer_list<QWidget *> { &form1, preview, &form1.settingsDialog(),
             form1.calibrationDialog(), form1.aboutWindow(), form1.referenceDialog(), &congrats, &progress,
             &fileDialog }) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        const std::string name = window->objectName().toStdString();
        for (const std::string &problem : test::textFitProblems(*window))
            ADD_FAILURE() << name << ": " << problem;
        if (GetParam() != Language::English) {
            // Qt's own texts in Japanese too (Debian's qt6-translations-l10n, which scripts/setup installs).
            if (window == &fileDialog)
                for (const std::string &text : test::shownTexts(*window)) {
                    const QString shown = QString::fromStdString(text);
                    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), isJapanese))
                        << name << ": \"" << text << "\" is Qt's English";
                }
            continue;
        }
        for (const std::string &text : test::shownTexts(*window)) {
            const QString shown = QString::fromStdString(text);
            EXPECT_TRUE(readsInEveryLanguage(shown) || std::none_of(shown.begin(), shown.end(), isJapanese))
                << name << ": \"" << text << "\" is not translated";
            // An English menu marks a letter of its own words, not a Japanese-style "(&A)" after them.
            EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("\\(&.\\)"))))
                << name << ": \"" << text << "\" keeps a Japanese-style mnemonic";
        }
    }
    if (GetParam() == Language::English) {
        // Messages too.
        form1.Text1->clear();
        form1.Command4->click();
        EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("Please choose an image first") });
    }
    for (QWidget *window : QApplication::topLevelWidgets())
        window->close();
}

TEST_P(TextFitTest, ThePreviewsPositionsAreWholeOnTallPictures)
{
    // The longest texts a position gives: five digits (34560), a fraction on a screen of another
    // dpi, and the exponent form of a position past 10 000 000 twips, as long as any picture gives.
    const struct
    {
        const char *name;
        float twips;
        int height;
        const char *y; // the top row's position, when the text is known
        bool designWidth; // the value column holds it as designed
    } cases[] = {
        { "five digits", 15, 2304, "34560", true },
        { "a fraction", 1440.0f / 110, 2304, nullptr, false },
        { "an exponent", 15, 777777, nullptr, false },
    };
    for (const auto &c : cases) {
        context.twips = TwipsPerPixel { c.twips, c.twips };
        Form1 form1(context);
        form1.show();
        if (GetParam() == Language::English) {
            form1.m_english->trigger();
            QCoreApplication::processEvents();
        }
        const auto path = folder / (std::to_string(c.height) + ".bmp");
        if (!std::filesystem::exists(path))
            ASSERT_TRUE(test::saveImage(test::solidImage(2, c.height, Qt::white), path, "bmp"));
        prompts.openAnswers.push_back(qPath(path));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        Form2 *preview = form1.imageIntake().preview();
        ASSERT_NE(preview, nullptr) << c.name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview)) << c.name;
        // At 100 % from the top (the picture opened fitted), the top right pixel: the largest X and Y.
        preview->pictureView().setZoom(1);
        preview->pictureView().verticalScrollBar()->setValue(0);
        const QPointF at(1.5, 0.5);
        QMouseEvent press(QEvent::MouseButtonPress, at, preview->Picture1->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(preview->Picture1, &press);
        if (c.y)
            EXPECT_EQ(preview->Label6->text().toStdString(), c.y) << c.name;
        if (c.height > 700000)
            EXPECT_TRUE(preview->Label6->text().contains(QStringLiteral("E+07"))) << c.name;
        for (const std::string &problem : test::textFitProblems(*preview))
            ADD_FAILURE() << c.name << ": " << problem;
        if (c.designWidth)
            EXPECT_EQ(preview->frameGeometry().width(), context.twips.pixelsX(2 * 15 + 1200)) << c.name;
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, testing::Values(Language::Japanese, Language::English),
    [](const testing::TestParamInfo<Language> &info) {
        return info.param == Language::English ? std::string("English") : std::string("Japanese");
    });

} // namespace
} // namespace perimo
