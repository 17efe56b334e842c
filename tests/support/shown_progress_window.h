// The progress window (Form4) on show, as a window test looks for it while the work runs.
#pragma once

#include "scan/progress_window.h"

#include <QApplication>
#include <QWidget>

namespace perimo::test {

// The progress window shown now, or null when none is.
inline Form4 *shownProgressWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Form4 *>(w); form && form->isVisible())
            return form;
    return nullptr;
}

} // namespace perimo::test
