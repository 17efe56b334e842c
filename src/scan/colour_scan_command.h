// スキャン開始！: the colour scan as the user runs it, with its progress window.
#pragma once

#include "common/app_context.h"
#include "common/window_hub.h"
#include "image/current_image.h"
#include "scan/progress_window.h"

#include <QObject>
#include <QPointer>

class QLineEdit;

namespace perimo {


class ColourScanCommand : public QObject
{
public:
    ColourScanCommand(QWidget *mainWindow, const QLineEdit *text1, AppContext &context,
        CurrentImage &image, WindowHub &hub);

    // スキャン開始！
    void Command4_Click();

    // The progress window, or null when it does not exist.
    Form4 *progressWindow() const { return m_progress; }
    bool stopFlag() const { return m_stopFlag; }

private:
    QWidget *m_mainWindow;
    const QLineEdit *m_text1;
    AppContext &m_context;
    CurrentImage &m_image;
    WindowHub &m_hub;
    QPointer<Form4> m_progress;
    bool m_stopFlag = false;
};

} // namespace perimo
