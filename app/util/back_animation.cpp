/*
 * Pushes a caller-made page with the backward slide onto the navigator of context. Without a
 * navigator, the page is deleted and a line is printed.
 */
#include "util/back_animation.h"

#include "platform/console.h"
#include "platform/navigator.h"

namespace app {

void backAnimation(QWidget* page, QWidget* context) {
    auto* navigator = platform::Navigator::of(context);
    if (!navigator) {
        platform::printLine(QStringLiteral("backAnimation: the page is not on a navigation stack"));
        delete page;
        return;
    }
    navigator->push(page, platform::Transition::Backward);
}

} // namespace app
