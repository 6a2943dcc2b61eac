// RemotePlugin: what the phone remote's plug-in offers, and its loading. The server, the search
// for this machine's network address and the QR codes live in a plug-in loaded on the remote's
// first start: they pull in Qt's network, HTTP and WebSocket libraries and libqrencode, which
// would otherwise be loaded and relocated at every start of the program for a remote that is
// off until the host turns it on.
#pragma once

#include "platform/remote_control.h"
#include "platform/scheduler.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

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
