// Graph pictures for the command-line tests, drawn in memory and saved as the user would have them.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace perimo::test {

// A white graph with a smooth red curve (anti-aliased, so its edge colours vary), a black axis and a
// red mark away from the curve, so some columns hold two separate runs of red.
inline QImage curvePicture(int width, int height, double phase = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(2, height - 3, width - 3, height - 3);
    QPainterPath path;
    for (int x = 0; x < width; ++x) {
        const double y = height / 2.0 + height / 3.0 * std::sin(x / 12.0 + phase);
        if (x == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    painter.setPen(QPen(QColor(220, 20, 20), 2.2));
    painter.drawPath(path);
    painter.fillRect(width / 2, 2, 3, 3, QColor(220, 20, 20));
    return image;
}

} // namespace perimo::test
