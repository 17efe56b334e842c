// Bringing an image in.
#include <QWidget>
#include "image/image_intake.h"

namespace perimo {

// The main window becomes the QObject parent and so deletes this object with itself; context,
// image and hub are held by reference and must outlive it.
ImageIntake::ImageIntake(QWidget *mainWindow, QLineEdit *text1, AppContext &context, CurrentImage &image, WindowHub &hub)
    : QObject(static_cast<QObject *>(mainWindow))
    , m_mainWindow(mainWindow)
    , m_text1(text1)
    , m_context(context)
    , m_image(image)
    , m_hub(hub)
{
}

void ImageIntake::Command1_Click() { }

void ImageIntake::openImage(const QString &) { }

} // namespace perimo
