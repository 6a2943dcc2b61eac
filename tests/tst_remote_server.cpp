// The phone remote's server on loopback: who is let in, what is served, the limits on what a
// phone may send, and the state it is sent.
#include "platform/qr_code.h"
#include "platform/remote_server.h"
#include "remote_rig.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <memory>

using namespace std::chrono_literals;
using platform::RemoteServer;
namespace remote = platform::remote;
using testing::ownOrigin;
using testing::PhoneSocket;
using testing::rouletteState;
using testing::socketUrl;
using testing::tokenOf;

namespace {

// Address handed to start when the test restarts the server, and the host the stop probe dials to
// find the port closed.
const QString kLoopback = QStringLiteral("127.0.0.1");

// Holds what the assertions need from one HTTP exchange, copied out so the QNetworkReply can be
// deleted when fetch returns; status stays 0 when the reply carries no HTTP status, and each
// header field is empty when that header is absent.
struct Reply {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray csp;
    QByteArray cache;
    QByteArray type;
};

// Uses sendCustomRequest so any verb, such as POST with no body, goes through the same path as
// GET; it spins the event loop until the reply finishes, then copies status, body, error and the
// three headers out.
Reply fetch(QNetworkAccessManager& net, const QUrl& url, const QByteArray& method = "GET") {
    QNetworkRequest request(url);
    // The unique_ptr owns the reply, so it is deleted on return, after every field has been read.
    std::unique_ptr<QNetworkReply> reply(net.sendCustomRequest(request, method));
    testing::runEventsUntil([&] { return reply->isFinished(); });
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.error = reply->error();
    out.csp = reply->rawHeader("Content-Security-Policy");
    out.cache = reply->rawHeader("Cache-Control");
    out.type = reply->rawHeader("Content-Type");
    return out;
}

} // namespace

// Each test and each data row gets a fresh rig from init and loses it in cleanup, so tokens,
// ports, console lines, recorded actions and connected phones never carry over from one case to
// the next.
class RemoteServerTest : public QObject {
    Q_OBJECT

private:
    // Server, virtual clock, console and recorded actions for the running case; replaced before
    // every case.
    std::unique_ptr<testing::RemoteServerRig> rig_;

    // Opens a phone on the rig's server through PhoneSocket's own path; messages checks that it
    // comes back connected, and callers hold it by pointer so several can be alive at once.
    std::unique_ptr<PhoneSocket> admittedPhone() {
        return std::make_unique<PhoneSocket>(rig_->server());
    }

private slots:
    // A failed start fails the case here, before any test body runs against a server that is not
    // listening.
    void init() {
        rig_ = std::make_unique<testing::RemoteServerRig>();
        QVERIFY(rig_->started());
    }
    void cleanup() { rig_.reset(); }

    // Off until started; each start has a fresh token of 128 bits, and the console names the
    // port and never the token.
    void startAndToken() {
        // A server built on the same clock but never started: not running, and with an empty page
        // URL.
        RemoteServer idle(rig_->clock());
        QVERIFY(!idle.isRunning());
        QVERIFY(idle.pageUrl().isEmpty());

        const QString first = tokenOf(rig_->server());
        // 16 bytes are 128 bits, which base64url writes as 22 characters without padding, the
        // length the wrong-token rows below also use.
        QCOMPARE(QByteArray::fromBase64(first.toLatin1(), QByteArray::Base64UrlEncoding).size(),
                 16);
        // Stop and start again, so the second token can be compared with the first and the console
        // holds exactly two lines, one per start.
        rig_->server().stop();
        QVERIFY(rig_->server().start(kLoopback));
        const QString second = tokenOf(rig_->server());
        QVERIFY(first != second);
        QCOMPARE(rig_->console().lines.size(), 2);
        // No line may hold either token; every line but the first must name the current port,
        // since the first was written for the earlier run, whose port may differ.
        for (const QString& line : rig_->console().lines) {
            QVERIFY2(!line.contains(first) && !line.contains(second), qPrintable(line));
            QVERIFY2(line.contains(QString::number(rig_->server().port())) ||
                         line == rig_->console().lines.first(),
                     qPrintable(line));
        }
        QCOMPARE(rig_->console().lines.last(),
                 QStringLiteral("remote: listening on port %1").arg(rig_->server().port()));

        // The first run's token opens nothing on the second run.
        QNetworkAccessManager net;
        // Same scheme, host and current port, with only the path swapped to the first run's token.
        QUrl old = rig_->server().pageUrl();
        old.setPath(QStringLiteral("/%1/").arg(first));
        QCOMPARE(fetch(net, old).status, 404);
    }

    // TOKEN stands for the live token and is replaced in http(), since the token only exists once
    // the server has started; 404 rows expect no Content-Type at all.
    void http_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        const QString t = QStringLiteral("TOKEN");
        QTest::newRow("page") << t + "/" << QByteArray("GET") << 200
                              << QByteArray("text/html; charset=utf-8");
        QTest::newRow("script") << t + "/remote.js" << QByteArray("GET") << 200
                                << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("style") << t + "/remote.css" << QByteArray("GET") << 200
                               << QByteArray("text/css; charset=utf-8");
        QTest::newRow("no token") << QString() << QByteArray("GET") << 404 << QByteArray();
        QTest::newRow("no token, a file")
            << QStringLiteral("remote.js") << QByteArray("GET") << 404 << QByteArray();
        // Right length and alphabet as a real token, but a different value.
        QTest::newRow("wrong token") << QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA/")
                                     << QByteArray("GET") << 404 << QByteArray();
        // SHORT rows get the live token cut to its first 21 of 22 characters, so a prefix of the
        // token is not enough.
        QTest::newRow("token cut short")
            << QStringLiteral("SHORT/") << QByteArray("GET") << 404 << QByteArray();
        // The whole token with one more character before the slash, so a match on the prefix alone
        // is not enough.
        QTest::newRow("token and more") << t + "x/" << QByteArray("GET") << 404 << QByteArray();
        QTest::newRow("token without slash") << t << QByteArray("GET") << 404 << QByteArray();
        // Dot segments after a valid token still get a bare 404, the same as any name other than
        // the three served files.
        QTest::newRow("unknown file")
            << t + "/../../etc/passwd" << QByteArray("GET") << 404 << QByteArray();
        QTest::newRow("a file from disk")
            << t + "/CMakeLists.txt" << QByteArray("GET") << 404 << QByteArray();
        // The page's own path with POST instead of GET still gets a bare 404.
        QTest::newRow("post") << t + "/" << QByteArray("POST") << 404 << QByteArray();
    }
    // Only the token's holder gets the page; everything else is a bare 404. Every response
    // forbids outside resources and caching.
    void http() {
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        path.replace(QLatin1String("TOKEN"), tokenOf(rig_->server()));
        // Only the SHORT row begins with that marker, so other rows are left untouched.
        if (path.startsWith(QLatin1String("SHORT")))
            path.replace(QLatin1String("SHORT"), tokenOf(rig_->server()).left(21));
        QUrl url = rig_->server().pageUrl();
        // pageUrl supplies scheme, host and port; only the path is replaced, with the leading
        // slash that setPath needs.
        url.setPath(QLatin1Char('/') + path);

        QNetworkAccessManager net;
        const Reply reply = fetch(net, url, method);
        QCOMPARE(reply.status, status);
        // Checked on every row, so the 404s carry the same CSP and no-store headers as the served
        // files.
        QCOMPARE(reply.csp, QByteArray("default-src 'self'"));
        QCOMPARE(reply.cache, QByteArray("no-store"));
        QCOMPARE(reply.type, type);
        if (status == 404) {
            QVERIFY(reply.body.isEmpty());
        } else {
            QVERIFY(!reply.body.isEmpty());
            // Nothing is loaded from anywhere else.
            QVERIFY(!reply.body.contains("http://"));
            QVERIFY(!reply.body.contains("https://"));
            QVERIFY(!reply.body.contains("//cdn"));
        }
    }

    // OWN is replaced with the server's own origin. The first three rows send that origin to a
    // wrong path; the last four use the right path with a foreign site, the right host on another
    // port, no Origin header at all, or the literal null origin.
    void socketRefused_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("origin");
        QTest::newRow("no token") << QStringLiteral("/ws") << QStringLiteral("OWN");
        QTest::newRow("wrong token")
            << QStringLiteral("/AAAAAAAAAAAAAAAAAAAAAA/ws") << QStringLiteral("OWN");
        QTest::newRow("token, other path") << QStringLiteral("/TOKEN/") << QStringLiteral("OWN");
        QTest::newRow("another site")
            << QStringLiteral("/TOKEN/ws") << QStringLiteral("http://party-guest.example");
        QTest::newRow("another port")
            << QStringLiteral("/TOKEN/ws") << QStringLiteral("http://127.0.0.1:1");
        QTest::newRow("no origin") << QStringLiteral("/TOKEN/ws") << QString();
        QTest::newRow("null origin") << QStringLiteral("/TOKEN/ws") << QStringLiteral("null");
    }
    // A socket without the token, or opened by any page but ours, is cut off before it is told
    // anything and can trigger nothing.
    void socketRefused() {
        QFETCH(QString, path);
        QFETCH(QString, origin);
        path.replace(QLatin1String("TOKEN"), tokenOf(rig_->server()));
        origin.replace(QLatin1String("OWN"), ownOrigin(rig_->server()));
        // A state is set first so that a socket that did get through would receive it, which the
        // empty received list below would catch.
        rig_->server().setState(rouletteState(false));
        PhoneSocket phone(socketUrl(rig_->server(), path), origin);
        QVERIFY(testing::runEventsUntil([&] { return phone.disconnected; }));
        QVERIFY(!phone.connected);
        // The handshake is refused with HTTP 404, the same answer a bad page request gets.
        QVERIFY2(phone.socket().errorString().contains(QLatin1String("404")),
                 qPrintable(phone.socket().errorString()));
        // A word sent after the refusal; qWait(0) lets pending events run once before checking
        // that nothing arrived, nothing acted and no phone is counted.
        phone.socket().sendTextMessage(QStringLiteral("main"));
        QTest::qWait(0);
        QVERIFY(phone.received.isEmpty());
        QVERIFY(rig_->actions.isEmpty());
        QCOMPARE(rig_->server().phoneCount(), 0);
    }

    // Each vocabulary word gets a row expecting exactly that word acted. The other rows expect no
    // action: trailing space, other case, JSON wrapping, a binary frame holding a valid word,
    // "main" padded to 1025 bytes (one past 1 KB), and 61440 bytes of 'm'.
    void messages_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QStringList>("acted");
        for (const QString& word : remote::kActionWords)
            QTest::newRow(qPrintable(word)) << word.toUtf8() << false << QStringList{word};
        QTest::newRow("unknown word") << QByteArray("launch") << false << QStringList{};
        QTest::newRow("word with a space") << QByteArray("main ") << false << QStringList{};
        QTest::newRow("other case") << QByteArray("MAIN") << false << QStringList{};
        QTest::newRow("json") << QByteArray(R"({"action":"main"})") << false << QStringList{};
        QTest::newRow("binary word") << QByteArray("main") << true << QStringList{};
        QTest::newRow("over 1 KB")
            << QByteArray("main").leftJustified(1025, ' ') << false << QStringList{};
        QTest::newRow("60 KB") << QByteArray(60 * 1024, 'm') << false << QStringList{};
    }
    // Only the words of the vocabulary act; anything else is dropped and the phone stays.
    void messages() {
        QFETCH(QByteArray, message);
        QFETCH(bool, binary);
        QFETCH(QStringList, acted);
        auto phone = admittedPhone();
        QVERIFY(phone->connected);
        if (binary)
            phone->socket().sendBinaryMessage(message);
        else
            phone->socket().sendTextMessage(QString::fromUtf8(message));
        // A word sent after it shows that it was dealt with, and that the phone is still in.
        phone->socket().sendTextMessage(QStringLiteral("back"));
        // Messages are handled in order, so once "back" is recorded, the message under test has
        // already been handled.
        QVERIFY(testing::runEventsUntil(
            [&] { return rig_->actions.endsWith(QStringLiteral("back")); }));
        // Everything before the final "back" must equal acted; the row "main" gives actions main,
        // back, and mid(0, 1) is main alone.
        QCOMPARE(rig_->actions.mid(0, rig_->actions.size() - 1), acted);
        QVERIFY(!phone->disconnected);
        QCOMPARE(rig_->server().phoneCount(), 1);
    }

    // Twenty messages a second are allowed, on virtual time; the twenty-first inside one second
    // closes the connection, and nothing it sends afterwards acts.
    void flooding() {
        // The steady phone sends 60 messages 50 ms apart on the virtual clock, exactly 20 per
        // second for three seconds, and waits for each to act before advancing.
        auto steady = admittedPhone();
        for (int i = 0; i < 60; ++i) {
            steady->socket().sendTextMessage(QStringLiteral("pass"));
            QVERIFY(testing::runEventsUntil([&] { return rig_->actions.size() == i + 1; }));
            rig_->clock().advance(50ms);
        }
        QVERIFY(!steady->disconnected);

        // The flooding phone sends 25 messages without the clock moving, so all of them fall in
        // one instant.
        rig_->actions.clear();
        auto flood = admittedPhone();
        for (int i = 0; i < 25; ++i)
            flood->socket().sendTextMessage(QStringLiteral("fail"));
        QVERIFY(testing::runEventsUntil([&] { return flood->disconnected; }));
        // Exactly the first 20 act; the 21st closes the connection, and the four after it do
        // nothing.
        QCOMPARE(rig_->actions.size(), 20);
        // Only the flooding phone is dropped: the limit is per connection, and the steady phone
        // stays counted and connected.
        QCOMPARE(rig_->server().phoneCount(), 1);
        QVERIFY(!steady->disconnected);
    }

    // Two phones at once; a third is told it is full and let go. When one leaves, the next one
    // comes in.
    void thirdPhone() {
        // A state is set so that admitted phones are sent it; the third phone is sent only the
        // full notice instead, then disconnected.
        rig_->server().setState(rouletteState(false));
        auto first = admittedPhone();
        auto second = admittedPhone();
        QCOMPARE(rig_->server().phoneCount(), 2);
        PhoneSocket third(
            socketUrl(rig_->server(), QStringLiteral("/%1/ws").arg(tokenOf(rig_->server()))),
            ownOrigin(rig_->server()));
        QVERIFY(testing::runEventsUntil([&] { return third.disconnected; }));
        QCOMPARE(third.received, QStringList{QStringLiteral(R"({"type":"full"})")});
        // A word sent after the third phone was let go must leave the count at two and record no
        // action.
        third.socket().sendTextMessage(QStringLiteral("main"));
        QCOMPARE(rig_->server().phoneCount(), 2);

        first->socket().close();
        // Waits for the server to notice the close, so the freed place exists before the fourth
        // phone connects.
        QVERIFY(testing::runEventsUntil([&] { return rig_->server().phoneCount() == 1; }));
        auto fourth = admittedPhone();
        // The newcomer is sent exactly one state on arrival, the current one.
        QCOMPARE(fourth->states().size(), 1);
        QCOMPARE(rig_->server().phoneCount(), 2);
        QVERIFY(rig_->actions.isEmpty());
    }

    // A phone gets the state when it comes in and every change at once; an unchanged state is not
    // sent again.
    void statePushed() {
        rig_->server().setState(rouletteState(false));
        auto phone = admittedPhone();
        // The first state a phone gets is byte for byte what stateMessage makes of the server's
        // current state.
        QCOMPARE(phone->states(),
                 QStringList{QString::fromUtf8(remote::stateMessage(rouletteState(false)))});
        // The same new state is set twice; only the first call may send anything.
        rig_->server().setState(rouletteState(true));
        rig_->server().setState(rouletteState(true));
        QVERIFY(testing::runEventsUntil([&] { return phone->states().size() == 2; }));
        // Gives a duplicate 20 ms of real time to arrive before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(phone->states().size(), 2);
        // The last message is the state built with true: its title, four actions, the second
        // labelled ストップ and the third disabled.
        const QJsonObject sent = QJsonDocument::fromJson(phone->states().last().toUtf8()).object();
        QCOMPARE(sent.value("title").toString(), QStringLiteral("ルーレット画面"));
        const QJsonArray actions = sent.value("actions").toArray();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[1].toObject().value("label").toString(), QStringLiteral("ストップ"));
        QCOMPARE(actions[2].toObject().value("enabled").toBool(), false);
    }

    // A phone that answers pings stays through a long quiet spell; the keep-alive text reaches
    // it, so its page can tell a live app from a dropped network.
    void keepAlive() {
        auto phone = admittedPhone();
        // Twelve ping intervals pass on the virtual clock; the short real wait after each lets the
        // socket exchange pings and pongs, which QWebSocket answers on its own.
        for (int i = 0; i < 12; ++i) {
            rig_->clock().advance(RemoteServer::kPingInterval);
            QTest::qWait(5);
        }
        QVERIFY(!phone->disconnected);
        QVERIFY(phone->received.contains(QStringLiteral(R"({"type":"alive"})")));
    }

    // Stopping closes every connection and the port.
    void stopClosesEverything() {
        auto phone = admittedPhone();
        // Read while the server is still running, so the probe can dial that port after the stop.
        const quint16 port = rig_->server().port();
        rig_->server().stop();
        QVERIFY(testing::runEventsUntil([&] { return phone->disconnected; }));
        QVERIFY(!rig_->server().isRunning());
        QTcpSocket probe;
        // A refused connection shows that the listening socket itself was closed, not just the
        // phone's connection; the wait is capped at two seconds of real time.
        probe.connectToHost(QHostAddress(kLoopback), port);
        QVERIFY(!probe.waitForConnected(2000));
        QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
    }

    // Versions 3 and 4 are 29 and 33 modules wide, and a quiet zone of four modules on each side
    // adds 8, so a width from 37 to 41 means one pixel per module.
    void qrCode() {
        const QImage code = platform::qrCodeImage(rig_->server().pageUrl().toEncoded());
        QVERIFY(!code.isNull());
        // Version 3 or 4 for an address of this length, with its quiet zone.
        QVERIFY(code.width() >= 29 + 8 && code.width() <= 33 + 8);
        // (0,0) lies in the quiet zone; (4,4) is the first module past it, the top-left finder
        // pattern's dark corner.
        QCOMPARE(code.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(code.pixelColor(4, 4), QColor(Qt::black)); // a finder pattern's corner
        // 4000 bytes exceed the largest capacity a QR code has, 2953 bytes in byte mode, so no
        // image is made.
        QVERIFY(platform::qrCodeImage(QByteArray(4000, 'x')).isNull());
    }
};

// Builds the application object and runs every private slot in order, with init and cleanup around
// each case.
QTEST_MAIN(RemoteServerTest)
#include "tst_remote_server.moc"
