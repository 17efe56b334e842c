// frmAbout: the program's title and version.
#pragma once

#include "common/twips.h"

#include <QWidget>

namespace perimo {

class frmAbout : public QWidget
{
public:
    frmAbout(QWidget *owner, const TwipsPerPixel &twips);
};

} // namespace perimo
