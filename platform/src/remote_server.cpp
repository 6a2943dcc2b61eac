#include "platform/remote_server.h"

#include "platform/console.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtHttpServer/QAbstractHttpServer>
#include <algorithm>

namespace platform {

namespace {

constexpr qint64 kMaxBufferedMessage = 64 * 1024;

} // namespace

class RemoteServer::Http : public QAbstractHttpServer {
public:
    explicit Http(RemoteServer* owner) : owner_(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        owner_->respond(request, responder, socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    RemoteServer* owner_;
};

RemoteServer::RemoteServer(Scheduler& clock, QObject* parent)
    : RemoteControl(parent), clock_(clock) {
    addPageFile(QStringLiteral(""), QStringLiteral(":/remote_page/index.html"),
                QByteArrayLiteral("text/html; charset=utf-8"));
    addPageFile(QStringLiteral("remote.js"), QStringLiteral(":/remote_page/remote.js"),
                QByteArrayLiteral("text/javascript; charset=utf-8"));
    addPageFile(QStringLiteral("remote.css"), QStringLiteral(":/remote_page/remote.css"),
                QByteArrayLiteral("text/css; charset=utf-8"));
}

RemoteServer::~RemoteServer() {
    stop();
}

void RemoteServer::addPageFile(const QString& name, const QString& resourcePath,
                               const QByteArray& contentType) {
    files_[name] = PageFile{resourcePath, contentType};
}

bool RemoteServer::start(const QString& address, quint16 port) {
    stop();
    http_ = std::make_unique<Http>(this);
    connect(http_.get(), &QAbstractHttpServer::newWebSocketConnection, this,
            &RemoteServer::takeWebSockets);
    // An address that does not parse is null, and a null address would listen on every
    // network at once.
    const QHostAddress host(address);
    const quint16 bound = host.isNull() ? 0 : http_->listen(host, port);
    if (bound == 0) {
        http_.reset();
        printLine(QStringLiteral("remote: could not listen on %1").arg(address));
        return false;
    }
    token_ = remote::freshToken();
    address_ = address;
    port_ = bound;
    running_ = true;
    ++run_;
    printLine(QStringLiteral("remote: listening on port %1").arg(port_));
    keepAlive(run_);
    return true;
}

void RemoteServer::stop() {
    if (!running_ && !http_)
        return;
    running_ = false;
    ++run_;
    std::vector<Phone> phones = std::move(phones_);
    phones_.clear();
    for (Phone& phone : phones) {
        phone.socket->disconnect(this);
        phone.socket->abort();
        phone.socket->deleteLater();
    }
    // Deleting the server closes its listening socket and every HTTP connection it holds.
    if (http_) {
        for (QTcpServer* server : http_->servers())
            server->close();
        http_.reset();
    }
    token_.fill('\0');
    token_.clear();
    port_ = 0;
    if (!phones.empty())
        emit phoneCountChanged(0);
}

QString RemoteServer::localNetworkAddress() {
    // A phone on the same Wi-Fi reaches the machine at the address of an interface that is up,
    // is not the loopback and is no link-local fallback. Wi-Fi comes first, then a cable; a
    // tunnel (a VPN) or another virtual interface only when there is nothing else.
    const auto rank = [](QNetworkInterface::InterfaceType type) {
        switch (type) {
        case QNetworkInterface::Wifi:
            return 0;
        case QNetworkInterface::Ethernet:
            return 1;
        case QNetworkInterface::Virtual:
            return 3;
        default:
            return 2;
        }
    };
    QString best;
    int bestRank = 4;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) || rank(interface.type()) >= bestRank)
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback() &&
                !ip.isLinkLocal()) {
                best = ip.toString();
                bestRank = rank(interface.type());
                break;
            }
        }
    }
    return best;
}

QUrl RemoteServer::pageUrl() const {
    if (!running_)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address_);
    url.setPort(port_);
    url.setPath(QStringLiteral("/%1/").arg(QString::fromLatin1(token_)));
    return url;
}

void RemoteServer::setState(remote::State state) {
    if (state == state_)
        return;
    state_ = std::move(state);
    const QString message = QString::fromUtf8(remote::stateMessage(state_));
    for (Phone& phone : phones_)
        phone.socket->sendTextMessage(message);
}

void RemoteServer::respond(const QHttpServerRequest& request, QHttpServerResponder& responder,
                           QTcpSocket* socket) {
    // Every response: the page may load only from this server, and nothing is kept by the
    // browser or sent on as a referrer (the address holds the token).
    static const QHttpServerResponder::HeaderList kHeaders = {
        {"Content-Security-Policy", "default-src 'self'"},
        {"Cache-Control", "no-store"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
    };
    // The HTTP server hands a WebSocket request to its WebSocket side after this answer,
    // whatever it is; a refused one therefore gets its 404 and the connection ends with it.
    const bool upgrade =
        request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) == 0;
    auto notFound = [&] {
        responder.writeStatusLine(QHttpServerResponder::StatusCode::NotFound);
        responder.writeHeaders(kHeaders);
        responder.writeHeader("Content-Length", "0");
        responder.writeBody(QByteArray());
        if (upgrade) {
            socket->flush();
            socket->abort();
        }
    };
    if (!running_ || request.method() != QHttpServerRequest::Method::Get)
        return notFound();
    if (upgrade) {
        // Left to the WebSocket side, which checks the same again on the socket it makes.
        if (!admits(request.url(), request.value(QByteArrayLiteral("origin"))))
            notFound();
        return;
    }
    // /<token>/<name>: the token is compared whole, in constant time, before the name is looked at.
    const QByteArray path = request.url().path(QUrl::FullyEncoded).toLatin1();
    const qsizetype second = path.startsWith('/') ? path.indexOf('/', 1) : -1;
    const QByteArrayView given =
        second > 0 ? QByteArrayView(path).sliced(1, second - 1) : QByteArrayView();
    if (!remote::tokenMatches(token_, given))
        return notFound();
    const auto file = files_.find(QString::fromLatin1(path.mid(second + 1)));
    if (file == files_.end())
        return notFound();
    QFile resource(file->second.resourcePath);
    if (!resource.open(QIODevice::ReadOnly))
        return notFound();
    const QByteArray body = resource.readAll();
    responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    responder.writeHeaders(kHeaders);
    responder.writeHeader("Content-Type", file->second.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

bool RemoteServer::admits(QWebSocket* socket) const {
    return admits(socket->requestUrl(), socket->origin().toUtf8());
}

bool RemoteServer::admits(const QUrl& url, const QByteArray& origin) const {
    // The address must hold the token, and the page asking must be our own: a page of another
    // site in the phone's browser cannot open the socket in its name.
    if (!running_)
        return false;
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray expectedTail = QByteArrayLiteral("/ws");
    if (!path.startsWith('/') || !path.endsWith(expectedTail))
        return false;
    const QByteArrayView given = QByteArrayView(path).sliced(
        1, std::max<qsizetype>(0, path.size() - 1 - expectedTail.size()));
    if (!remote::tokenMatches(token_, given))
        return false;
    const QUrl page = pageUrl();
    const QString ownOrigin = QStringLiteral("http://%1:%2").arg(page.host()).arg(page.port());
    return origin == ownOrigin.toUtf8();
}

void RemoteServer::takeWebSockets() {
    while (http_ && http_->hasPendingWebSocketConnections()) {
        QWebSocket* socket = http_->nextPendingWebSocketConnection().release();
        if (!socket)
            continue;
        socket->setParent(this);
        if (!running_ || !admits(socket)) {
            // Nothing is said: the socket just ends.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (phoneCount() >= remote::kMaxPhones) {
            socket->sendTextMessage(QString::fromUtf8(remote::fullMessage()));
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(kMaxBufferedMessage);
        socket->setMaxAllowedIncomingFrameSize(kMaxBufferedMessage);
        phones_.push_back(Phone{socket, {}, clock_.now()});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { onMessage(socket, text.toUtf8(), false); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray& data) { onMessage(socket, data, true); });
        connect(socket, &QWebSocket::pong, this, [this, socket] {
            if (Phone* phone = phoneOf(socket))
                phone->lastHeard = clock_.now();
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { forget(socket); });
        socket->sendTextMessage(QString::fromUtf8(remote::stateMessage(state_)));
        emit phoneCountChanged(phoneCount());
    }
}

RemoteServer::Phone* RemoteServer::phoneOf(QWebSocket* socket) {
    auto it = std::find_if(phones_.begin(), phones_.end(),
                           [socket](const Phone& p) { return p.socket == socket; });
    return it == phones_.end() ? nullptr : &*it;
}

void RemoteServer::onMessage(QWebSocket* socket, const QByteArray& payload, bool binary) {
    Phone* phone = phoneOf(socket);
    if (!phone)
        return;
    phone->lastHeard = clock_.now();
    const auto outcome = phone->gate.judge(payload, binary, clock_.now());
    switch (outcome.verdict) {
    case remote::MessageGate::Verdict::Drop:
        return;
    case remote::MessageGate::Verdict::Close:
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        forget(socket);
        return;
    case remote::MessageGate::Verdict::Act:
        emit actionRequested(outcome.action);
        return;
    }
}

void RemoteServer::forget(QWebSocket* socket) {
    auto it = std::find_if(phones_.begin(), phones_.end(),
                           [socket](const Phone& p) { return p.socket == socket; });
    if (it == phones_.end())
        return;
    phones_.erase(it);
    socket->disconnect(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    emit phoneCountChanged(phoneCount());
}

void RemoteServer::keepAlive(std::uint64_t run) {
    QPointer<RemoteServer> self(this);
    clock_.callAfter(kPingInterval, [self, run](bool fired) {
        if (!fired || !self || self->run_ != run || !self->running_)
            return;
        const Micros now = self->clock_.now();
        std::vector<QWebSocket*> silent;
        for (Phone& phone : self->phones_) {
            if (now - phone.lastHeard > kSilenceLimit)
                silent.push_back(phone.socket);
            else {
                // The ping tells us whether the phone is there; the text tells the page that we
                // are (a browser hides pings from its page).
                phone.socket->ping();
                phone.socket->sendTextMessage(QString::fromUtf8(remote::aliveMessage()));
            }
        }
        for (QWebSocket* socket : silent) {
            socket->abort();
            self->forget(socket);
        }
        self->keepAlive(run);
    });
}

} // namespace platform
