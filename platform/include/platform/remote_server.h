// The phone remote's server: serves the embedded remote page and its WebSocket to holders of the
// token, pushes the state it is handed and reports the actions phones ask for. It knows no
// screen.
#pragma once

#include "platform/remote_protocol.h"
#include "platform/scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <map>
#include <memory>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class QWebSocket;

namespace platform {

class RemoteServer : public QObject {
    Q_OBJECT
public:
    // clock: the time of the message-rate limit and of the keep-alive pings.
    explicit RemoteServer(Scheduler& clock, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Adds a file that the page may load, under /<token>/name, from a Qt resource.
    void addPageFile(const QString& name, const QString& resourcePath,
                     const QByteArray& contentType);

    // This machine's IPv4 address on the local network (of an interface that is up and not a
    // loopback, Wi-Fi before a cable before a tunnel), or an empty string when it has none.
    static QString localNetworkAddress();

    // Listens on address (an IPv4 address's text; port 0: any free port) with a fresh token and
    // writes one console line with the port. Returns false, with a console line, when the port
    // cannot be opened.
    bool start(const QString& address, quint16 port = 0);
    // Closes every connection and the port; the token is forgotten.
    void stop();
    bool isRunning() const { return running_; }

    quint16 port() const { return port_; }
    // The page's address, token included: what the QR code holds.
    QUrl pageUrl() const;
    int phoneCount() const { return static_cast<int>(phones_.size()); }

    // What the phones show; sent to each of them at once when it differs from the last one.
    void setState(remote::State state);
    const remote::State& state() const { return state_; }

    // Keep-alive: a phone that answers no ping within this time is taken for gone (a phone
    // whose Wi-Fi dropped leaves a connection that never closes by itself).
    static constexpr Micros kPingInterval = std::chrono::seconds(5);
    static constexpr Micros kSilenceLimit = std::chrono::seconds(15);

signals:
    // A phone asked for the action id (one of the remote's words).
    void actionRequested(const QString& id);
    void phoneCountChanged(int count);

private:
    class Http;
    struct Phone {
        QWebSocket* socket;
        remote::MessageGate gate;
        Micros lastHeard;
    };
    struct PageFile {
        QString resourcePath;
        QByteArray contentType;
    };

    void respond(const QHttpServerRequest& request, QHttpServerResponder& responder,
                 QTcpSocket* socket);
    void takeWebSockets();
    bool admits(QWebSocket* socket) const;
    bool admits(const QUrl& url, const QByteArray& origin) const;
    void onMessage(QWebSocket* socket, const QByteArray& payload, bool binary);
    void forget(QWebSocket* socket);
    void keepAlive(std::uint64_t run);
    Phone* phoneOf(QWebSocket* socket);

    Scheduler& clock_;
    std::unique_ptr<Http> http_;
    std::map<QString, PageFile> files_;
    std::vector<Phone> phones_;
    remote::State state_;
    QByteArray token_;
    QString address_;
    quint16 port_ = 0;
    bool running_ = false;
    std::uint64_t run_ = 0; // counts starts, so that a stopped run's pings end
};

} // namespace platform
