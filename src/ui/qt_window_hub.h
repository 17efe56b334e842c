// What the main window offers the other windows: the settings dialog, the preview and showing itself again.
#pragma once

#include <functional>
#include <string>

class QObject;
class QUndoStack;

namespace perimo {

class Form2;
class Form3;
struct CurrentImage;

class WindowHub
{
public:
    // The settings dialog, created hidden (its load step run) when it does not exist.
    virtual Form3 &settingsDialog() = 0;
    // Shows the settings dialog modeless, or brings it forward when it is open.
    virtual void showSettingsDialog() = 0;
    // Shows the main window and brings it forward.
    virtual void showMainWindow() = 0;
    // The open preview window, or null when there is none.
    virtual Form2 *previewWindow() = 0;
    // Runs `callback` after each new picture has been opened into the preview, for as long as
    // `receiver` lives.
    virtual void whenPictureOpened(QObject *receiver, std::function<void()> callback) = 0;
    // The stored target colour, its tolerances or the scan density may have changed.
    virtual void scanSettingsChanged() = 0;
    // The reference points stored in PM.ini were replaced by a project's: an open 基準点で変換 takes
    // them in place of its own.
    virtual void referencePointsReplaced() = 0;
    // The file of the picture last opened (UTF-8), the empty text before any.
    virtual std::string picturePath() const = 0;
    // The picture open now and what is drawn over it, as the scan reads them.
    virtual CurrentImage &currentImage() = 0;
    // The one undo stack of 元に戻す and やり直し: every change made on the picture goes on it.
    virtual QUndoStack &undoStack() = 0;

protected:
    ~WindowHub() = default;
};

} // namespace perimo
