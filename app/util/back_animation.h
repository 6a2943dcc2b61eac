// backAnimation: every way back in the app pushes a new page that slides in from the left.
#pragma once

class QWidget;

namespace app {

// Pushes page (a new page made by the caller) on the navigation stack that context belongs to,
// with the backward slide: from one page width to the left into place over 300 ms on the
// ease-in-out cubic, the page beneath standing still. Returns at once; nothing is popped.
void backAnimation(QWidget* page, QWidget* context);

} // namespace app
