// RemoteControl and RemotePlugin: the phone remote as the app drives it. The server, the search
// for this machine's network address and the QR codes live in a plug-in loaded on the remote's
// first start: they pull in Qt's network, HTTP and WebSocket libraries and libqrencode, which
// would otherwise be loaded and relocated at every start of the program for a remote that is
// off until the host turns it on.
#pragma once

#include "platform/remote_state.h"
#include "platform/scheduler.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace platform {

// The phone remote's server: serves the remote page and its WebSocket to holders of the token,
// pushes the state it is handed and reports the actions phones ask for.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Adds a file that the page may load, under /<token>/name, from a Qt resource.
    virtual void addPageFile(const QString& name, const QString& resourcePath,
                             const QByteArray& contentType) = 0;

    // Listens on address (an IPv4 address's text; port 0: any free port) with a fresh token and
    // writes one console line with the port. Returns false, with a console line, when the port
    // cannot be opened.
    virtual bool start(const QString& address, quint16 port = 0) = 0;
    // Closes every connection and the port; the token is forgotten.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    virtual quint16 port() const = 0;
    // The page's address, token included: what the QR code holds.
    virtual QUrl pageUrl() const = 0;
    virtual int phoneCount() const = 0;

    // What the phones show; sent to each of them at once when it differs from the last one.
    virtual void setState(remote::State state) = 0;
    virtual const remote::State& state() const = 0;

signals:
    // A phone asked for the action id (one of the remote's words).
    void actionRequested(const QString& id);
    void phoneCountChanged(int count);
};

// What the remote's plug-in offers.
class RemotePlugin {
public:
    virtual ~RemotePlugin() = default;

    // A server that is not listening yet; clock: the time of its message-rate limit and of its
    // keep-alive pings.
    virtual std::unique_ptr<RemoteControl> createServer(Scheduler& clock) = 0;
    // This machine's IPv4 address on the local network (of an interface that is up and not a
    // loopback, Wi-Fi before a cable before a tunnel), or an empty string when it has none.
    virtual QString localNetworkAddress() = 0;
    // The QR code of text: black modules on white, one pixel a module, with the quiet zone
    // around it. A null image when the text does not fit.
    virtual QImage qrCodeImage(const QByteArray& text) = 0;
};

// A plug-in, or why there is none.
struct RemotePluginLoad {
    std::shared_ptr<RemotePlugin> plugin;
    QString library; // the library's file name, without its suffix
    QString error;   // the loader's own words
};
using RemotePluginLoader = std::function<RemotePluginLoad()>;

// Loads the shared library baseName (no prefix or suffix) that lies next to the platform library
// and makes the plug-in through its entry "snapwit_create_remote_plugin". On failure the error
// says why, in the loader's words.
RemotePluginLoad loadRemotePlugin(const QString& baseName);

} // namespace platform
