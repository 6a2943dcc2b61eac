// RemoteServer: the phone remote's server on Qt HTTP Server and Qt WebSockets, inside the
// remote's plug-in. It serves the embedded remote page and its WebSocket to holders of the token,
// pushes the state it is handed and reports the actions phones ask for. It knows no screen.
#pragma once

#include "platform/remote_control.h"
#include "platform/remote_protocol.h"
#include "platform/scheduler.h"

#include <QByteArray>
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

class RemoteServer : public RemoteControl {
    Q_OBJECT
public:
    // clock: the time of the message-rate limit and of the keep-alive pings.
    explicit RemoteServer(Scheduler& clock, QObject* parent = nullptr);
    ~RemoteServer() override;

    void addPageFile(const QString& name, const QString& resourcePath,
                     const QByteArray& contentType) override;

    // This machine's IPv4 address on the local network (of an interface that is up and not a
    // loopback, Wi-Fi before a cable before a tunnel), or an empty string when it has none.
    static QString localNetworkAddress();

    bool start(const QString& address, quint16 port = 0) override;
    void stop() override;
    bool isRunning() const override { return running_; }

    quint16 port() const override { return port_; }
    QUrl pageUrl() const override;
    int phoneCount() const override { return static_cast<int>(phones_.size()); }

    void setState(remote::State state) override;
    const remote::State& state() const override { return state_; }

    // Keep-alive: a phone that answers no ping within this time is taken for gone (a phone
    // whose Wi-Fi dropped leaves a connection that never closes by itself).
    static constexpr Micros kPingInterval = std::chrono::seconds(5);
    static constexpr Micros kSilenceLimit = std::chrono::seconds(15);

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
