// The phone remote's page in a real browser: a headless Chromium at phone sizes shows the state
// the server is handed, sends a tap as its action, takes the changes live, tells a third phone
// that it is full, and comes back by itself after the network dropped.
#include "headless_browser.h"
#include "platform/remote_server.h"
#include "remote_rig.h"
#include "test_support.h"

#include <QFile>
#include <QTest>
#include <QWebSocket>
#include <memory>

using platform::RemoteServer;
namespace remote = platform::remote;

namespace {

QString js(const QString& text) {
    return QStringLiteral("'%1'").arg(text);
}

// The labels of the page's buttons, with a "-" after each disabled one.
const QString kButtons =
    QStringLiteral("[...document.querySelectorAll('#actions button')]"
                   ".map(b => b.textContent + (b.disabled ? '-' : '')).join(' ')");

} // namespace

class RemotePageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::RemoteServerRig> rig_;

    bool startBrowser(testing::HeadlessBrowser& browser, QSize viewport) {
        if (!browser.start(viewport)) {
            qWarning("%s", qPrintable(browser.why()));
            return false;
        }
        return true;
    }

private slots:
    void init() {
        if (testing::HeadlessBrowser::executable().isEmpty())
            QSKIP("No Chromium on this machine (Debian: apt-get install chromium); the page is "
                  "tested where there is one.");
        rig_ = std::make_unique<testing::RemoteServerRig>();
        QVERIFY(rig_->started());
    }
    void cleanup() { rig_.reset(); }

    void phoneWidths_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320;
        QTest::newRow("430") << 430;
    }
    // The page fits a phone's width without sideways scrolling, cannot be pinch-zoomed, and
    // shows the title and the buttons as the app has them, enabled as there.
    void phoneWidths() {
        QFETCH(int, width);
        rig_->server().setState(testing::rouletteState(true));
        testing::HeadlessBrowser browser;
        QVERIFY(startBrowser(browser, QSize(width, 700)));
        QVERIFY(browser.open(rig_->server().pageUrl()));
        QVERIFY(browser.waitFor(QStringLiteral("document.querySelectorAll('#actions button')"
                                               ".length === 4")));
        QCOMPARE(browser.evaluate(QStringLiteral("document.getElementById('title').textContent"))
                     .toString(),
                 QStringLiteral("ルーレット画面"));
        QCOMPARE(browser.evaluate(kButtons).toString(),
                 QStringLiteral("戻る ストップ 合格- 残念-"));
        QVERIFY(browser
                    .evaluate(
                        QStringLiteral("document.documentElement.scrollWidth <= window.innerWidth"))
                    .toBool());
        // Every button is wide and tall enough for a thumb.
        QVERIFY(browser
                    .evaluate(QStringLiteral(
                        "[...document.querySelectorAll('#actions button')].every(b => {"
                        " const r = b.getBoundingClientRect();"
                        " return r.height >= 64 && r.width >= window.innerWidth - 40; })"))
                    .toBool());
        QVERIFY(browser
                    .evaluate(QStringLiteral("document.querySelector('meta[name=viewport]')"
                                             ".content.includes('user-scalable=no')"))
                    .toBool());
        QCOMPARE(rig_->server().phoneCount(), 1);
        const QByteArray shot = browser.screenshot();
        QVERIFY(shot.startsWith("\x89PNG"));
        if (const QByteArray dir = qgetenv("SNAPWIT_PHONE_SHOT_DIR"); !dir.isEmpty()) {
            QFile out(QString::fromLocal8Bit(dir) +
                      QStringLiteral("/phone-remote-%1.png").arg(width));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(shot);
        }
    }

    // A tap on スタート sends "main"; the app's answer (ストップ, 合格 and 残念 off) shows at once,
    // and a tap on ストップ sends "main" again. A disabled button sends nothing.
    void tapAndFollow() {
        rig_->server().setState(testing::rouletteState(false));
        testing::HeadlessBrowser browser;
        QVERIFY(startBrowser(browser, QSize(390, 760)));
        QVERIFY(browser.open(rig_->server().pageUrl()));
        QVERIFY(browser.waitFor(kButtons + QStringLiteral(" === '戻る スタート 合格 残念'")));

        QVERIFY(browser.tap(QStringLiteral("button[data-action=main]")));
        QVERIFY(testing::runEventsUntil([&] { return rig_->actions.size() == 1; }));
        QCOMPARE(rig_->actions, QStringList{QStringLiteral("main")});
        rig_->server().setState(testing::rouletteState(true));
        QVERIFY(browser.waitFor(kButtons + QStringLiteral(" === '戻る ストップ 合格- 残念-'")));

        QVERIFY(browser.tap(QStringLiteral("button[data-action=pass]")));
        QVERIFY(browser.tap(QStringLiteral("button[data-action=main]")));
        QVERIFY(testing::runEventsUntil([&] { return rig_->actions.size() == 2; }));
        QCOMPARE(rig_->actions, (QStringList{QStringLiteral("main"), QStringLiteral("main")}));

        // Another page: its own title and buttons.
        rig_->server().setState(
            remote::State{QStringLiteral("スライドショー"),
                          {{QStringLiteral("back"), QStringLiteral("戻る"), true},
                           {QStringLiteral("main"), QStringLiteral("スライドスタート"), true},
                           {QStringLiteral("all_photos"), QStringLiteral("全写真を表示"), true},
                           {QStringLiteral("roulette"), QStringLiteral("ルーレット画面"), true}}});
        QVERIFY(browser.waitFor(
            kButtons + QStringLiteral(" === '戻る スライドスタート 全写真を表示 ルーレット画面'")));
        QVERIFY(
            browser.waitFor(QStringLiteral("document.getElementById('title').textContent === ") +
                            js(QStringLiteral("スライドショー"))));
    }

    // With two phones in, a third one's page says so; it gets in once one of them has left.
    void thirdPhoneIsTold() {
        rig_->server().setState(testing::rouletteState(false));
        testing::PhoneSocket first(rig_->server());
        testing::PhoneSocket second(rig_->server());
        QCOMPARE(rig_->server().phoneCount(), 2);

        testing::HeadlessBrowser browser;
        QVERIFY(startBrowser(browser, QSize(375, 700)));
        QVERIFY(browser.open(rig_->server().pageUrl()));
        QVERIFY(
            browser.waitFor(QStringLiteral("!document.getElementById('notice').hidden && "
                                           "document.getElementById('notice').textContent === ") +
                            js(QStringLiteral("接続できるスマホは2台までです"))));
        QVERIFY(browser.tap(QStringLiteral("button[data-action=main]")) == false);
        QVERIFY(rig_->actions.isEmpty());

        first.socket().close();
        // It asks again by itself every few seconds.
        QVERIFY(
            browser.waitFor(kButtons + QStringLiteral(" === '戻る スタート 合格 残念'"), 15000));
        QVERIFY(
            browser.evaluate(QStringLiteral("document.getElementById('notice').hidden")).toBool());
        QCOMPARE(rig_->server().phoneCount(), 2);
    }

    // A phone whose network went away answers no pings, and the app lets it go; when the page
    // sees its connection end it connects again by itself and shows what changed meanwhile.
    void reconnects() {
        using namespace std::chrono_literals;
        rig_->server().setState(testing::rouletteState(false));
        testing::HeadlessBrowser browser;
        QVERIFY(startBrowser(browser, QSize(375, 700)));
        QVERIFY(browser.open(rig_->server().pageUrl()));
        QVERIFY(testing::runEventsUntil([&] { return rig_->server().phoneCount() == 1; }));
        QVERIFY(browser.waitFor(kButtons + QStringLiteral(" === '戻る スタート 合格 残念'")));

        // The pongs of the phone cannot come in while the clock jumps past the silence limit.
        rig_->clock().advance(RemoteServer::kSilenceLimit + RemoteServer::kPingInterval);
        QCOMPARE(rig_->server().phoneCount(), 0);
        rig_->server().setState(testing::rouletteState(true));
        QVERIFY(
            browser.waitFor(kButtons + QStringLiteral(" === '戻る ストップ 合格- 残念-'"), 15000));
        QCOMPARE(rig_->server().phoneCount(), 1);
        QCOMPARE(browser.evaluate(QStringLiteral("document.getElementById('status').textContent"))
                     .toString(),
                 QStringLiteral("接続済み"));
    }
};

QTEST_MAIN(RemotePageTest)
#include "tst_remote_page.moc"
