// What every window is handed at construction: the program folder, the screen and the prompts.
#pragma once

#include "common/twips.h"
#include "ui/qt_prompts.h"

#include <filesystem>
#include <functional>

namespace perimo {

struct AppContext
{
    std::filesystem::path folder; // where PM.ini and temp.te_ live: the program folder as a rule
    TwipsPerPixel twips;
    Prompts &prompts;
    // Ends the program at once, from wherever it is (closing the main window, 終了, 閉じる(&C)).
    std::function<void()> endProgram;
    // The folder is the user's data folder of a build made for installing, not the program folder.
    bool userDataFolder = false;
    // The last scan failed part way: the point file holds only the points up to there.
    bool pointFileCut = false;
    // A scan runs (events run meanwhile): the long tasks do not start inside it.
    bool scanRunning = false;
    // A long task (トレースを出力, マーカーを出力, 軸を自動検出) runs: its progress window keeps the
    // user's input to itself, and a drop, which may reach a blocked window, is refused meanwhile.
    bool taskRunning = false;
};

} // namespace perimo
