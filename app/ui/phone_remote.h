// PhoneRemote: a phone's browser as the remote. The R key turns it on and off; while on, the
// server is handed the top page's actions at every change and the phones' presses trigger them.
#pragma once

#include "ui/widgets/remote_overlay.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QWidget;

namespace platform {
class Navigator;
class RemoteServer;
} // namespace platform

namespace app {

class PageActionTable;
class PartyKeys;

class PhoneRemote : public QObject {
    Q_OBJECT
public:
    // keys: where the R key is added (none in tests that only need the remote).
    PhoneRemote(platform::Navigator* navigator, PageActionTable* table, PartyKeys* keys);
    ~PhoneRemote() override;
    // The remote of the navigator that holds context.
    static PhoneRemote* of(const QWidget* context);

    bool isOn() const;
    // On: a fresh token, the server on the local network, the overlay with the QR code. Off:
    // every phone is let go and the port closed.
    void toggle();
    void turnOn();
    void turnOff();
    // The overlay with the QR code, for another phone; turns the remote on first when it is off.
    void showCode();

    // Where the server listens; empty (the default) for this machine's address on the local
    // network. Tests keep it on 127.0.0.1.
    void setListenAddress(const QString& address) { listenAddress_ = address; }

    platform::RemoteServer& server() const { return *server_; }
    RemoteOverlay* overlay() const { return overlay_; }
    // The small mark on the play pages while a phone is connected.
    QLabel* connectedMark() const { return mark_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pushState();
    void act(const QString& id);
    void updateMark();

    QPointer<platform::Navigator> navigator_;
    PageActionTable* table_;
    PartyKeys* keys_;
    std::unique_ptr<platform::RemoteServer> server_;
    QPointer<RemoteOverlay> overlay_;
    QLabel* mark_;
    QString listenAddress_;
    bool offline_ = false; // listening on the loopback, for want of a network
};

} // namespace app
