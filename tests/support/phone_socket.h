// A phone's side of the remote in the tests: its WebSocket with what it was sent, the addresses
// it uses, and the states the pages hand over. It needs only the remote's interface, so tests of
// the app can load the server the way the program does.
#pragma once

#include "platform/remote_control.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>

namespace testing {

// The server's address with the ws scheme and path.
QUrl socketUrl(const platform::RemoteControl& server, const QString& path);
// The address of the page's own socket: /<token>/ws.
QUrl phoneSocketUrl(const platform::RemoteControl& server);
// The origin of the page the server serves.
QString ownOrigin(const platform::RemoteControl& server);
QString tokenOf(const platform::RemoteControl& server);

// The roulette's state as the page hands it over: spinning or at rest.
platform::remote::State rouletteState(bool spinning);

// A phone's side of the socket: what it was sent and whether it was cut off.
class PhoneSocket {
public:
    PhoneSocket(const QUrl& url, const QString& origin);
    // A phone let in as the page's own socket; waits for the first state (or the end).
    explicit PhoneSocket(const platform::RemoteControl& server);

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
