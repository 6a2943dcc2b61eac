// RemoteOverlay: the phone remote's QR code, its address as text and how to use it, over the
// whole page in the app's dialog style; any key or click closes it.
#pragma once

#include "platform/modal_dialog.h"

#include <QImage>
#include <QUrl>

class QLabel;

namespace app {

class RemoteOverlay : public platform::ModalDialog {
    Q_OBJECT
public:
    // code: the address's QR code, one pixel a module. offline: this machine has no network a
    // phone could share, so the address is its own loopback; the overlay says so.
    RemoteOverlay(QWidget* context, const QUrl& address, const QImage& code, bool offline);

    QLabel* code() const { return code_; }
    QLabel* address() const { return address_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage modules_;
    QLabel* title_;
    QLabel* code_;
    QLabel* hint_;
    QLabel* address_;
    QLabel* offline_ = nullptr;
    QLabel* footer_;
};

} // namespace app
