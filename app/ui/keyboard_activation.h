// KeyboardActivation: Enter and Return press the focused button, as Space does, so every action
// of the game can be done from the keyboard.
#pragma once

#include <QObject>

namespace app {

class KeyboardActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace app
