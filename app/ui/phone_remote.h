// PhoneRemote: a phone's browser as the remote. The R key turns it on and off; while on, the
// server is handed the top page's actions at every change and the phones' presses trigger them.
// The server comes from the remote's plug-in, loaded the first time the remote is turned on.
#pragma once

#include "platform/remote_plugin.h"
#include "ui/widgets/remote_overlay.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace platform {
class Navigator;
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

    // Where the plug-in comes from: by default the library beside the platform's. Takes effect
    // on the next time the remote is turned on while no plug-in is loaded yet.
    void setPluginLoader(platform::RemotePluginLoader loader) { loader_ = std::move(loader); }

    // The server, from the first time the remote was turned on; null before.
    platform::RemoteControl* server() const { return server_.get(); }
    RemoteOverlay* overlay() const { return overlay_; }
    // The small mark on the play pages while a phone is connected; made with the server.
    QLabel* connectedMark() const { return mark_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Loads the plug-in and makes the server, once; on failure the host is told why.
    bool makeServer();
    void pushState();
    void act(const QString& id);
    void updateMark();

    QPointer<platform::Navigator> navigator_;
    PageActionTable* table_;
    PartyKeys* keys_;
    platform::RemotePluginLoader loader_;
    std::shared_ptr<platform::RemotePlugin> plugin_;
    std::unique_ptr<platform::RemoteControl> server_;
    QPointer<RemoteOverlay> overlay_;
    QPointer<QLabel> mark_;
    QString listenAddress_;
    bool offline_ = false; // listening on the loopback, for want of a network
};

} // namespace app
