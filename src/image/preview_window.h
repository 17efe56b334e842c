// Form2: the preview of the current picture, and the colour picker on it.
#pragma once

#include <QWidget>

namespace perimo {

class Form2 : public QWidget
{
public:
    explicit Form2(QWidget *owner);
};

} // namespace perimo
