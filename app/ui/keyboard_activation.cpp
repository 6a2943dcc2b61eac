/*
 * Application-wide filter: Enter or Return on an enabled, visible button clicks it and consumes
 * the key.
 */
#include "ui/keyboard_activation.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace app {

bool KeyboardActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    // Returning true consumes the key, so no later handler sees it.
    button->click();
    return true;
}

} // namespace app
