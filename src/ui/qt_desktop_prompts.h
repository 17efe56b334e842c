// The prompts of the running program: message boxes, file dialogs and the event loop.
#pragma once

#include "ui/qt_prompts.h"

#include <QStringList>
#include <chrono>

class QMessageBox;

namespace perimo {

class QtPrompts : public Prompts
{
public:
    void message(const QString &text) override;
    bool question(const QString &text) override;
    SaveChoice askToSave(const QString &text) override;
    QString openFileName(const QString &filter) override;
    std::optional<QString> saveFileName(
        const QString &filter, int flags, const QString &name, const QString &suggestion) override;
    void yield() override;
    bool yieldDue() override;

private:
    std::chrono::nanoseconds m_lastYield {}; // on the coarse monotonic clock
};

// Keeps a message box wide enough for its caption beside a window manager's icon and buttons.
void keepTitleWhole(QMessageBox &box);

// "画像(*.bmp;*.JPG)|*.bmp;*.JPG" as a Qt name filter whose patterns ignore letter case.
QString qtNameFilter(const QString &filter);

// The open dialog's filters: the program's own first, then every picture the loader reads, then every
// file.
QStringList openNameFilters(const QString &filter);

} // namespace perimo
