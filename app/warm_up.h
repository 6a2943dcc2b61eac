// WarmUp: made first thing by the program, before the application object; reads what the first
// frame needs in the background until the UI takes it over or the program leaves the scope,
// early exits included.
#pragma once

#include "ui/theme.h"

namespace app {

class WarmUp {
private:
    theme::FontReadAhead fonts_;
};

} // namespace app
