// What the phone remote's tests share: a server started on 127.0.0.1 over a virtual clock with
// the console captured and the actions it reports collected, a phone's WebSocket, and the
// addresses and states they use.
#pragma once

#include "platform/remote_server.h"
#include "platform/virtual_scheduler.h"
#include "test_support.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <memory>

namespace testing {

class RemoteServerRig {
public:
    // Starts the server on 127.0.0.1 at once; started() says whether it could.
    RemoteServerRig();
    ~RemoteServerRig();

    platform::VirtualScheduler& clock() { return *clock_; }
    ConsoleCapture& console() { return *console_; }
    platform::RemoteServer& server() { return *server_; }
    bool started() const { return started_; }

    // The actions the server reported, in order.
    QStringList actions;

private:
    // In this order: the server goes before the clock and the console it uses.
    std::unique_ptr<platform::VirtualScheduler> clock_;
    std::unique_ptr<ConsoleCapture> console_;
    std::unique_ptr<platform::RemoteServer> server_;
    bool started_ = false;
};

// The server's address with the ws scheme and path.
QUrl socketUrl(const platform::RemoteServer& server, const QString& path);
// The address of the page's own socket: /<token>/ws.
QUrl phoneSocketUrl(const platform::RemoteServer& server);
// The origin of the page the server serves.
QString ownOrigin(const platform::RemoteServer& server);
QString tokenOf(const platform::RemoteServer& server);

// The roulette's state as the page hands it over: spinning or at rest.
platform::remote::State rouletteState(bool spinning);

// A phone's side of the socket: what it was sent and whether it was cut off.
class PhoneSocket {
public:
    PhoneSocket(const QUrl& url, const QString& origin);
    // A phone let in as the page's own socket; waits for the first state (or the end).
    explicit PhoneSocket(const platform::RemoteServer& server);

    QWebSocket& socket() { return socket_; }
    void send(const QString& word) { socket_.sendTextMessage(word); }
    // The state messages among what arrived (the keep-alive texts left out).
    QStringList states() const;
    // The last state's title, and its buttons as "label" or "label-" for a disabled one.
    QString lastTitle() const;
    QStringList lastButtons() const;

    QStringList received;
    bool connected = false;
    bool disconnected = false;

private:
    QJsonObject lastState() const;

    QWebSocket socket_;
};

} // namespace testing
