// The desktop's question box: its two buttons, and the answer a key or a click gives; the save dialog's
// question before replacing a file.
#include "image/qt_local_names.h"
#include "support/temp_folder.h"
#include "ui/qt_desktop_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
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

// The first visible top-level window of type T, once it is up.
template <typename T> T *shown()
{
    T *found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((found = qobject_cast<T *>(w)) && found->isVisible())
                return true;
        return false;
    })) << T::staticMetaObject.className();
    return found;
}

// The save dialog with `typed` entered in its name box and Enter pressed; `question` then answers the
// box asking to replace the file (its text), and the dialog is closed if still up.
std::optional<QString> saveTyping(
    int flags, const QString &typed, const std::function<void(QMessageBox &)> &question, QString &asked)
{
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = shown<QFileDialog>();
        if (!dialog)
            return;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(typed);
        if (question)
            QTimer::singleShot(0, [&] { // the box is modal within Enter's handling
                if (QMessageBox *box = shown<QMessageBox>()) {
                    asked = box->text();
                    question(*box);
                }
            });
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    QtPrompts prompts;
    return prompts.saveFileName(QStringLiteral("CSVファイル(*.csv)|*.csv"), flags, QString(), QString());
}

TEST(QtPromptsTest, TheSaveDialogAsksBeforeReplacingAFileOnlyWhenItsFlagsSaySo)
{
    test::TempFolder folder;
    const QString existing = QString::fromStdString((folder / "old.csv").string());
    test::writeFile(folder / "old.csv", "x");
    QString asked;
    // The program's own exports: the name is taken as it is.
    EXPECT_EQ(saveTyping(kPathMustExist + kFileMustExist, existing, nullptr, asked), existing);
    const auto press = [](QMessageBox::StandardButton button) {
        return [button](QMessageBox &box) { QTest::mouseClick(box.button(button), Qt::LeftButton); };
    };
    EXPECT_EQ(
        saveTyping(kPathMustExist + kOverwritePrompt, existing, press(QMessageBox::Yes), asked), existing);
    EXPECT_TRUE(asked.contains(QStringLiteral("old.csv"))) << asked.toStdString();
    EXPECT_EQ(
        saveTyping(kPathMustExist + kOverwritePrompt, existing, press(QMessageBox::No), asked), std::nullopt);
    EXPECT_EQ(test::readFile(folder / "old.csv"), "x");
}

// A folder whose name is not UTF-8, which the dialog cannot enter: suggested, the user is told so,
// by its name, before the dialog opens elsewhere with the file's name; chosen (the dialog gives such
// a name with U+FFFD for its stray bytes), it is refused with the same words and the dialog comes back.
TEST(QtPromptsTest, AFolderWhoseNameIsNotUtf8IsToldAndNotSavedInto)
{
    test::TempFolder folder;
    const std::filesystem::path figures = folder / "gr\xe9phs";
    std::filesystem::create_directory(figures);
    const QString shownFolder
        = QString::fromStdString(folder.path().string()) + QStringLiteral("/gr\ufffdphs");
    struct Case
    {
        const char *name;
        QString suggestion;
        QString typed; // entered at the dialog's first showing, else it is cancelled at once
        QString offered;
    };
    const Case cases[] = {
        { "suggested", localNameText(QByteArray::fromStdString((figures / "fig\xe4.csv").string())),
            QString(), QStringLiteral("fig\ufffd.csv") },
        { "chosen", QString(), shownFolder + QStringLiteral("/fig.csv"), QString() },
    };
    for (const Case &c : cases) {
        QStringList told;
        QStringList offered;
        // The user answers whichever is up: a message box with OK, the dialog as the case says.
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    told << box->text();
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                    return;
                }
                auto *dialog = qobject_cast<QFileDialog *>(w);
                auto *name
                    = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
                if (name && dialog->isVisible()) {
                    offered << name->text();
                    if (offered.size() == 1 && !c.typed.isEmpty()) {
                        name->setText(c.typed);
                        QTest::keyClick(name, Qt::Key_Return);
                    } else {
                        dialog->reject();
                    }
                    return;
                }
            }
        });
        user.start(10);
        QtPrompts prompts;
        EXPECT_EQ(prompts.saveFileName(
                      QStringLiteral("CSVファイル(*.csv)|*.csv"), kPathMustExist, QString(), c.suggestion),
            std::nullopt)
            << c.name;
        user.stop();
        ASSERT_EQ(told.size(), 1) << c.name;
        EXPECT_TRUE(told[0].startsWith(
            QStringLiteral("フォルダー ") + shownFolder + QStringLiteral(" の名前は UTF-8 ではない")))
            << told[0].toStdString();
        EXPECT_EQ(offered.value(0), c.offered) << c.name;
        EXPECT_EQ(offered.size(), c.typed.isEmpty() ? 1 : 2) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(figures)) << c.name;
    }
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

// A short message's box keeps room for its caption beside a window manager's icon and three buttons
// (Qt's own 50 pixels cut "ペリモ" to "…" under openbox): every box the prompts show.
TEST(QtPromptsTest, EveryBoxIsWideEnoughForItsWholeCaption)
{
    const std::function<void(QtPrompts &)> prompts[] = {
        [](QtPrompts &p) { p.message(QStringLiteral("中止されました")); },
        [](QtPrompts &p) { p.question(QStringLiteral("はい？")); },
        [](QtPrompts &p) { p.askToSave(QStringLiteral("保存？")); },
    };
    for (const auto &prompt : prompts) {
        int width = 0;
        int needed = 0;
        actOnBox([&](QMessageBox &box) {
            const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
            needed = title.horizontalAdvance(box.windowTitle())
                + 5 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
            width = box.width();
            box.reject();
        });
        QtPrompts p;
        prompt(p);
        EXPECT_GE(width, needed);
        EXPECT_GT(needed, 0);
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
