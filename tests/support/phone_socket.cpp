/*
 * Helpers derive the socket address, origin and token from the server's page URL. PhoneSocket
 * wraps a QWebSocket that records every text it receives, plus whether it connected and whether it
 * was cut off. State queries parse those recorded texts afresh on each call.
 */
#include "phone_socket.h"

#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace testing {

namespace remote = platform::remote;

QUrl socketUrl(const platform::RemoteControl& server, const QString& path) {
    QUrl url = server.pageUrl();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(path);
    return url;
}

QUrl phoneSocketUrl(const platform::RemoteControl& server) {
    return socketUrl(server, QStringLiteral("/%1/ws").arg(tokenOf(server)));
}

QString ownOrigin(const platform::RemoteControl& server) {
    const QUrl page = server.pageUrl();
    return QStringLiteral("http://%1:%2").arg(page.host()).arg(page.port());
}

QString tokenOf(const platform::RemoteControl& server) {
    // The token is the first path segment: section 1 of /abc/ is abc.
    return server.pageUrl().path().section(QLatin1Char('/'), 1, 1);
}

remote::State rouletteState(bool spinning) {
    // back and main are always enabled; pass and fail only at rest, and the main label changes
    // with spinning.
    return remote::State{
        QStringLiteral("ルーレット画面"),
        {{QStringLiteral("back"), QStringLiteral("戻る"), true},
         {QStringLiteral("main"),
          spinning ? QStringLiteral("ストップ") : QStringLiteral("スタート"), true},
         {QStringLiteral("pass"), QStringLiteral("合格"), !spinning},
         {QStringLiteral("fail"), QStringLiteral("残念"), !spinning}}};
}

PhoneSocket::PhoneSocket(const QUrl& url, const QString& origin) : socket_(origin) {
    // Signals are connected before open, so no message or state change is missed.
    QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { received.append(text); });
    QObject::connect(&socket_, &QWebSocket::connected, [this] { connected = true; });
    QObject::connect(&socket_, &QWebSocket::disconnected, [this] { disconnected = true; });
    socket_.open(url);
}

PhoneSocket::PhoneSocket(const platform::RemoteControl& server)
    : PhoneSocket(phoneSocketUrl(server), ownOrigin(server)) {
    // Waits for a first state or for the disconnect, so a refused connection also ends the wait.
    runEventsUntil([this] { return !states().isEmpty() || disconnected; });
}

QStringList PhoneSocket::states() const {
    QStringList out;
    for (const QString& text : received) {
        // A plain substring test on the raw text, so it only matches the compact form with no
        // spaces around the colon.
        if (text.contains(QLatin1String(R"("type":"state")")))
            out.append(text);
    }
    return out;
}

QJsonObject PhoneSocket::lastState() const {
    const QStringList all = states();
    // Gives an empty object when no state arrived, so lastTitle returns an empty string and
    // lastButtons an empty list.
    return all.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(all.last().toUtf8()).object();
}

QString PhoneSocket::lastTitle() const {
    return lastState().value(QStringLiteral("title")).toString();
}

QStringList PhoneSocket::lastButtons() const {
    QStringList out;
    for (const QJsonValue& value : lastState().value(QStringLiteral("actions")).toArray()) {
        const QJsonObject action = value.toObject();
        out.append(
            action.value(QStringLiteral("label")).toString() +
            (action.value(QStringLiteral("enabled")).toBool() ? QString() : QStringLiteral("-")));
    }
    return out;
}

} // namespace testing
