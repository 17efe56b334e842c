// What the main window offers the other windows: the settings dialog and showing itself again.
#pragma once

namespace perimo {

class Form3;

class WindowHub
{
public:
    // The settings dialog, created hidden (its load step run) when it does not exist.
    virtual Form3 &settingsDialog() = 0;
    // Shows the settings dialog modeless, or brings it forward when it is open.
    virtual void showSettingsDialog() = 0;
    // Shows the main window and brings it forward.
    virtual void showMainWindow() = 0;

protected:
    ~WindowHub() = default;
};

} // namespace perimo
