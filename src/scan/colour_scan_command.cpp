// スキャン開始！ (placeholder until the scan lands).
#include <QWidget>
#include "scan/colour_scan_command.h"

namespace perimo {

ColourScanCommand::ColourScanCommand(QWidget *mainWindow, const QLineEdit *text1, AppContext &context,
    CurrentImage &image, WindowHub &hub)
    : QObject(static_cast<QObject *>(mainWindow))
    , m_mainWindow(mainWindow)
    , m_text1(text1)
    , m_context(context)
    , m_image(image)
    , m_hub(hub)
{
}

void ColourScanCommand::Command4_Click() { }

} // namespace perimo
