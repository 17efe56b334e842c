// Qt implementation of the prompts seam.
#include "ui/qt_desktop_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <ctime>

namespace perimo {

namespace {

// The prompts' texts, marked for Qt's translation tools and translated where they are used.
const char *const kCaption = QT_TRANSLATE_NOOP("perimo::QtPrompts", "ペリモ");
const char *const kYes = QT_TRANSLATE_NOOP("perimo::QtPrompts", "はい");
const char *const kNo = QT_TRANSLATE_NOOP("perimo::QtPrompts", "いいえ");
const char *const kSave = QT_TRANSLATE_NOOP("perimo::QtPrompts", "保存");
const char *const kDiscard = QT_TRANSLATE_NOOP("perimo::QtPrompts", "保存しない");
const char *const kCancel = QT_TRANSLATE_NOOP("perimo::QtPrompts", "キャンセル");
const char *const kNoFolder = QT_TRANSLATE_NOOP("perimo::QtPrompts", "フォルダーが見つかりません:\n%1");
const char *const kFolderNotUtf8 = QT_TRANSLATE_NOOP("perimo::QtPrompts",
    "フォルダー %1 の名前は UTF-8 "
    "ではないため、このダイアログでは開けません。別のフォルダーを選んでください");
const char *const kPictures = QT_TRANSLATE_NOOP(
    "perimo::QtPrompts", "画像(*.bmp;*.gif;*.jpg;*.jpeg;*.png)|*.bmp;*.gif;*.jpg;*.jpeg;*.png");
const char *const kAllFiles = QT_TRANSLATE_NOOP("perimo::QtPrompts", "すべてのファイル(*)|*");

QString tr(const char *source)
{
    return QCoreApplication::translate("perimo::QtPrompts", source);
}

// The window a prompt belongs to: the active one while it is on screen. A window hidden a moment ago
// (the progress window at the end of a scan) may still be the active one until events run, and a
// prompt owned by it would be centred on a window that is gone.
QWidget *owner()
{
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

// *.bmp becomes *.[bB][mM][pP], because the file dialog matches letter case on this platform.
QString caseless(const QString &pattern)
{
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// A name as the dialog and a message can show it: each byte that is not UTF-8, carried as a lone
// surrogate, shown as U+FFFD.
QString readable(const QString &name)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool paired = out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate();
        if (paired)
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

} // namespace

void keepTitleWhole(QMessageBox &box)
{
    // Qt leaves a short message's box only 50 pixels beside its caption, which a window manager's
    // icon and three buttons do not fit in ("ペリモ" shown as "…"): room for them is kept.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = title.horizontalAdvance(box.windowTitle()) + 6 * std::max(bar, title.height());
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
            0, 1, grid->columnCount());
}

QString qtNameFilter(const QString &filter)
{
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    QStringList patterns;
    for (const QString &p : filter.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns << caseless(p.trimmed());
    return filter.left(bar) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList openNameFilters(const QString &filter)
{
    return { qtNameFilter(filter), qtNameFilter(tr(kPictures)), qtNameFilter(tr(kAllFiles)) };
}

void QtPrompts::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, tr(kCaption), text, QMessageBox::Ok, owner());
    keepTitleWhole(box);
    box.exec();
}

bool QtPrompts::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, tr(kCaption), text, QMessageBox::NoButton, owner());
    QPushButton *yes = box.addButton(tr(kYes), QMessageBox::YesRole);
    QPushButton *no = box.addButton(tr(kNo), QMessageBox::NoRole);
    box.setDefaultButton(no); // Enter does not go on by itself
    box.setEscapeButton(no);
    keepTitleWhole(box);
    box.exec();
    return box.clickedButton() == yes;
}

SaveChoice QtPrompts::askToSave(const QString &text)
{
    // Qt's own buttons, so that the style lays them out in the desktop's order; the program's texts.
    QMessageBox box(QMessageBox::Warning, tr(kCaption), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner());
    box.button(QMessageBox::Save)->setText(tr(kSave));
    box.button(QMessageBox::Discard)->setText(tr(kDiscard));
    box.button(QMessageBox::Cancel)->setText(tr(kCancel));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    keepTitleWhole(box);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}

QString QtPrompts::openFileName(const QString &filter)
{
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // a typed name of a missing file is handed on as it is
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(openNameFilters(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompts::saveFileName(
    const QString &filter, int flags, const QString &name, const QString &suggestion)
{
    QFileDialog dialog(owner());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program's own exports replace a file without asking; the exports that ask say so.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & kOverwritePrompt));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(qtNameFilter(filter));
    if (!name.isEmpty()) {
        dialog.selectFile(name);
    } else if (!suggestion.isEmpty()) {
        const QFileInfo suggested(suggestion);
        // The dialog lists names as UTF-8 text and cannot enter a folder whose name is not: the
        // user is told so, rather than left to save where the dialog happens to start.
        if (!suggested.absolutePath().isValidUtf16())
            message(tr(kFolderNotUtf8).arg(QDir::toNativeSeparators(readable(suggested.absolutePath()))));
        else if (suggested.absoluteDir().exists())
            dialog.setDirectory(suggested.absolutePath());
        dialog.selectFile(readable(suggested.fileName()));
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dialog.selectedFiles().constFirst();
        if (!(flags & kPathMustExist) || QFileInfo(chosen).absoluteDir().exists())
            return chosen;
        // (A folder whose name is not UTF-8 comes from the dialog with U+FFFD for its stray bytes.)
        const QString folder = QDir::toNativeSeparators(QFileInfo(chosen).absolutePath());
        QMessageBox box(QMessageBox::Warning, tr(kCaption),
            (folder.contains(QChar::ReplacementCharacter) ? tr(kFolderNotUtf8) : tr(kNoFolder)).arg(folder),
            QMessageBox::Ok, &dialog);
        keepTitleWhole(box);
        box.exec();
    }
}

namespace {

// The monotonic clock in its coarse form: a read costs a few nanoseconds where the precise one
// costs about 30 (on a virtual machine), and a scan asks at every progress update, some 40 000
// times in a 12 MP scan at 高; its steps of a few milliseconds lie well inside a frame.
std::chrono::nanoseconds coarseNow()
{
    timespec t {};
    // Without the coarse clock the time would stand still, and no frame would ever pass: the precise
    // one then, on the same time line.
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &t) != 0)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

} // namespace

void QtPrompts::yield()
{
    QCoreApplication::processEvents();
    m_lastYield = coarseNow();
}

bool QtPrompts::yieldDue()
{
    // About 30 times a second: the window stays live and 中止 acts within a frame or two.
    constexpr auto kEvery = std::chrono::microseconds(33333);
    return coarseNow() - m_lastYield >= kEvery;
}

} // namespace perimo
