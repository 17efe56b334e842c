// What every window is handed at construction: the program folder, the screen and the prompts.
#pragma once

#include "common/twips.h"
#include "ui/qt_prompts.h"

#include <filesystem>
#include <functional>

namespace perimo {

struct AppContext
{
    std::filesystem::path folder; // the program folder: PM.ini and temp.te_ live here
    TwipsPerPixel twips;
    Prompts &prompts;
    // Ends the program at once, from wherever it is (closing the main window, 終了, 閉じる(&C)).
    std::function<void()> endProgram;
};

} // namespace perimo
