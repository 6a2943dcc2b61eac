// Numbers in console lines.
#pragma once

#include <QString>

namespace app {

// A real number in its shortest exact decimal form with at least one digit after the point:
// 800 gives "800.0", 1280.5 gives "1280.5".
QString realNumberText(double value);

} // namespace app
