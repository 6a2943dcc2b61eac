// KeyHelpOverlay: the list of keys in the app's dialog style, over the whole page; any key or
// click closes it.
#pragma once

#include "platform/modal_dialog.h"
#include "ui/party_keys.h"

#include <QList>

class QAbstractButton;
class QLabel;

namespace app {

class KeyHelpOverlay : public platform::ModalDialog {
    Q_OBJECT
public:
    KeyHelpOverlay(QWidget* context, const QList<KeyHelpRow>& rows);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* title_;
    QList<QLabel*> keys_;
    QList<QLabel*> effects_;
    QList<QAbstractButton*> actions_;
    QLabel* footer_ = nullptr;
};

} // namespace app
