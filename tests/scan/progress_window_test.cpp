// Form4 on its own: its controls as designed, 中止, and the progress it shows.
#include "scan/progress_window.h"
#include "support/design_twips.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

TEST(ProgressWindow, HasTheDesignedControls)
{
    bool stop = false;
    Form4 form(nullptr, TwipsPerPixel {}, stop);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("スキャン中"));
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(form.Label2->text(), QStringLiteral("         "));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.Label3->alignment() & Qt::AlignRight);
    EXPECT_EQ(form.Label4->text(), QStringLiteral("Points"));
    EXPECT_EQ(form.Command1->text(), QStringLiteral("中止"));
    EXPECT_EQ(form.Label4->font().pointSizeF(), 12.0);
    EXPECT_EQ(form.Label2->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    const TwipsPerPixel t;
    EXPECT_EQ(form.ProgressBar1->geometry(), test::twipsRect(t, 120, 120, 3015, 495));
    EXPECT_EQ(form.Command1->geometry(), test::twipsRect(t, 960, 1560, 1335, 615));
    for (const char *name : { "ProgressBar1", "Label2", "Label3", "Label4", "Command1" })
        EXPECT_NE(form.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
}

TEST(ProgressWindow, StopOnlyRequestsTheStop)
{
    bool stop = false;
    Form4 form(nullptr, TwipsPerPixel {}, stop);
    form.show();
    QTest::mouseClick(form.Command1, Qt::LeftButton);
    EXPECT_TRUE(stop);
    EXPECT_TRUE(form.isVisible());
    form.hide();
}

TEST(ProgressWindow, ShowsProgressInTwipsAtMostOncePerFrame)
{
    bool stop = false;
    Form4 form(nullptr, TwipsPerPixel {}, stop);
    form.startProgress(4500);
    EXPECT_EQ(form.ProgressBar1->maximum(), 4500);
    form.showProgress(1500, 4500, 12);
    EXPECT_EQ(form.ProgressBar1->value(), 1500);
    EXPECT_EQ(form.Label2->text(), QStringLiteral("1500/4500"));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("12"));
    // Within the same frame the update waits; settling shows it. A count of 0 (a new scan without
    // points yet) keeps the last count.
    form.showProgress(3000, 4500, 0);
    form.settle();
    EXPECT_EQ(form.ProgressBar1->value(), 3000);
    EXPECT_EQ(form.Label2->text(), QStringLiteral("3000/4500"));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("12"));

    // A column end beyond the bar's range is scaled; an empty range shows an empty bar.
    form.startProgress(4e9f);
    form.showProgress(2e9f, 4e9, 1);
    form.settle();
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum() / 2);
    form.startProgress(0);
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_GT(form.ProgressBar1->maximum(), 0);
}

} // namespace
} // namespace perimo
