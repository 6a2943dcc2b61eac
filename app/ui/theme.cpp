/*
 * Rounds fractional sizes to whole logical pixels for the theme font and for geometry, and gives a
 * page a white background.
 */
#include "ui/theme.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace app::theme {

QFont font(double pixelSize, int weight) {
    QFont f(kFontFamily);
    // Sizes under 0.5 round to 0, which is not a valid pixel size, so 1 is the floor.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

int px(double value) {
    return std::max(0, static_cast<int>(std::lround(value)));
}

void useWhiteBackground(QWidget* page) {
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    page->setPalette(white);
    page->setAutoFillBackground(true);
}

} // namespace app::theme
