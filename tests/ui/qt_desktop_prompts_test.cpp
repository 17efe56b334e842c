// The desktop's question box: its two buttons, and the answer a key or a click gives.
#include "ui/qt_desktop_prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace perimo {
namespace {

// Acts on the message box once it is up, as the user would.
void actOnBox(const std::function<void(QMessageBox &)> &act)
{
    QTimer::singleShot(0, [act] {
        QMessageBox *box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if ((box = qobject_cast<QMessageBox *>(w)) && box->isVisible())
                    return true;
            return false;
        }));
        if (box)
            act(*box);
    });
}

bool answer(const std::function<void(QMessageBox &)> &act)
{
    actOnBox(act);
    QtPrompts prompts;
    return prompts.question(QStringLiteral("画像 a.jpg は途中で切れています。このまま使いますか？"));
}

QPushButton *button(QMessageBox &box, const QString &text)
{
    for (QAbstractButton *b : box.buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

TEST(QtPromptsTest, AQuestionIsAnsweredByItsButtonsAndEscOrEnterSayNo)
{
    EXPECT_TRUE(answer([](QMessageBox &box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("ペリモ"));
        QTest::mouseClick(button(box, QStringLiteral("はい")), Qt::LeftButton);
    }));
    EXPECT_FALSE(answer(
        [](QMessageBox &box) { QTest::mouseClick(button(box, QStringLiteral("いいえ")), Qt::LeftButton); }));
    EXPECT_FALSE(answer([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }));
    EXPECT_FALSE(answer([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }));
}

TEST(QtPromptsTest, UnsavedWorkIsSavedLetGoOrKeptByItsButtonsEnterSavesAndEscKeeps)
{
    struct Case
    {
        const char *name;
        std::function<void(QMessageBox &)> act;
        SaveChoice choice;
    };
    const auto click = [](const char *text) {
        return [text](QMessageBox &box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("ペリモ"));
            QTest::mouseClick(button(box, QString::fromUtf8(text)), Qt::LeftButton);
        };
    };
    const std::vector<Case> cases = {
        { "保存", click("保存"), SaveChoice::Save },
        { "保存しない", click("保存しない"), SaveChoice::Discard },
        { "キャンセル", click("キャンセル"), SaveChoice::Cancel },
        { "Enter", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, SaveChoice::Save },
        { "Esc", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, SaveChoice::Cancel },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        actOnBox(k.act);
        QtPrompts prompts;
        EXPECT_EQ(
            prompts.askToSave(QStringLiteral("保存していない変更があります。保存しますか？")), k.choice);
    }
}

TEST(QtPromptsTest, ALongTaskYieldsAboutThirtyTimesASecond)
{
    QtPrompts prompts;
    EXPECT_TRUE(prompts.yieldDue()); // never yielded: the first progress shows at once
    prompts.yield();
    EXPECT_FALSE(prompts.yieldDue());
    QTest::qSleep(40);
    EXPECT_TRUE(prompts.yieldDue());
}

} // namespace
} // namespace perimo
