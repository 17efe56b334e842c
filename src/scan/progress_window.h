// Form4 (スキャン中): how far the scan has come, and 中止.
#pragma once

#include <QWidget>

namespace perimo {

class Form4 : public QWidget
{
public:
    explicit Form4(QWidget *owner);
};

} // namespace perimo
