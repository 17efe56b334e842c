// Bringing an image in: the open dialog, file drops on the file-name box, openImage, the preview.
#pragma once

#include "image/preview_window.h"
#include "image/qt_picture_loader.h"
#include "project/current_image.h"
#include "ui/qt_app_context.h"
#include "ui/qt_window_hub.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;

namespace perimo {

class ImageIntake : public QObject
{
    Q_OBJECT

public:
    // `text1` is the main window's file-name box; drops on it are handled here.
    ImageIntake(
        QWidget *mainWindow, QLineEdit *text1, AppContext &context, CurrentImage &image, WindowHub &hub);

    // 画像 and 開く(&O)...: the open dialog.
    void Command1_Click();
    // Makes the file the current image and shows it in the preview.
    void openImage(const QString &path);
    // The picture loaded before anything changes, for an opening that must leave everything as it was
    // when its picture does not load: throws the loader's failure, and gives nothing for a picture cut
    // short that the user does not take (asked as openImage asks).
    std::optional<LoadedPicture> loadAhead(const QString &path);
    // openImage with the picture loadAhead gave.
    void openImage(const QString &path, const LoadedPicture &loaded);

    // The preview window, or null when it does not exist.
    Form2 *preview() const { return m_preview; }

    // Runs `callback` after each picture that openImage loads, for as long as `receiver` lives.
    void whenPictureOpened(QObject *receiver, std::function<void()> callback);
    // Runs `callback` on each preview window as it is made, before it first shows.
    void whenPreviewMade(QObject *receiver, std::function<void(Form2 &)> callback);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Text1_OLEDragOver(class QDragMoveEvent *event);
    void Text1_OLEDragDrop(class QDropEvent *event);
    Form2 &showPreview();
    void openImage(const QString &path, const LoadedPicture *loaded);

    QWidget *m_mainWindow;
    QLineEdit *m_text1;
    AppContext &m_context;
    CurrentImage &m_image;
    WindowHub &m_hub;
    QPointer<Form2> m_preview;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_pictureOpened;
    std::vector<std::pair<QPointer<QObject>, std::function<void(Form2 &)>>> m_previewMade;
};

} // namespace perimo
