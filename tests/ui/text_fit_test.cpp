// Every window's texts are whole at the design sizes: each caption fits its control, keeps clear of
// its neighbours' texts and of the window's edge.
#include "app/main_window.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "scan/progress_window.h"
#include "settings/congrats_window.h"
#include "settings/settings_dialog.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"
#include "support/text_fit.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

struct TextFitTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };
};

TEST_F(TextFitTest, EveryWindowsTextsAreWholeAndClearOfEachOther)
{
    Form1 form1(context);
    form1.show();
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
    Form5 &congrats = Form5::showFor(&form1, context.twips);
    bool stop = false;
    Form4 progress(&form1, context.twips, stop);
    progress.show();
    // The position near the end of a picture 4000 pixels wide, and a count past the point limit.
    progress.startProgress(60000);
    progress.showProgress(59985, 60000, 50001);
    progress.settle();

    for (QWidget *window : std::initializer_list<QWidget *> { &form1, preview, &form1.settingsDialog(),
             form1.calibrationDialog(), form1.aboutWindow(), &congrats, &progress }) {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        for (const std::string &problem : test::textFitProblems(*window))
            ADD_FAILURE() << window->objectName().toStdString() << ": " << problem;
    }
    progress.close();
    congrats.close();
    form1.aboutWindow()->close();
    form1.calibrationDialog()->close();
    form1.settingsDialog().close();
    preview->close();
    form1.close();
}

} // namespace
} // namespace perimo
