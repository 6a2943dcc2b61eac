#include "ui/theme.h"

#include <algorithm>
#include <cmath>

namespace app::theme {

QFont font(double pixelSize, int weight) {
    QFont f(kFontFamily);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

} // namespace app::theme
