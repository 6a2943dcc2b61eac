// The phone remote in the running app: R turns it on and off, the overlay's QR code holds the
// address, the top page's actions reach the phone as they change, a phone's press does what the
// button does, the connected mark, and a whole round played from a headless Chromium.
#include "headless_browser.h"
#include "phone_socket.h"
#include "platform/modal_dialog.h"
#include "platform/remote_plugin.h"
#include "test_support.h"
#include "ui/phone_remote.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/widgets/key_help_overlay.h"
#include "ui/widgets/remote_overlay.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace testing;

namespace {

const QString kOverlayHint = QStringLiteral("スマホのカメラで読み取ってください");

app::PhoneRemote* remoteOf(AppHarness& app) {
    auto* remote = app::PhoneRemote::of(app.navigator());
    if (remote)
        remote->setListenAddress(QStringLiteral("127.0.0.1"));
    return remote;
}

// A key as the window gets it: at the focus widget, or at the window when nothing has focus.
void press(AppHarness& app, Qt::Key key) {
    QWidget* focus = app.view()->window()->focusWidget();
    QTest::keyClick(focus ? focus : app.view()->window(), key);
    app.settle();
}

void open(AppHarness& app, const QStringList& labels) {
    for (const QString& label : labels) {
        click(findButton(app.top(), label));
        app.settle();
    }
}

// Sends word from the phone and waits until the app has taken it.
void send(app::PhoneRemote* remote, PhoneSocket& phone, AppHarness& app, const QString& word) {
    QSignalSpy taken(remote->server(), &platform::RemoteControl::actionRequested);
    phone.send(word);
    QVERIFY2(runEventsUntil([&] { return taken.count() == 1; }), qPrintable(word));
    app.settle();
}

QStringList soundsOf(const std::vector<PlayedSound>& played) {
    QStringList out;
    for (const PlayedSound& s : played)
        out.append(QStringLiteral("%1 %2 %3").arg(s.atMs).arg(s.playerSerial).arg(s.sound));
    return out;
}

// What a phone's camera reads from the screen: the QR codes zbarimg finds in a grab of widget.
QString readQrCode(QWidget* widget) {
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        return QStringLiteral("(zbarimg is missing: scripts/install-deps installs zbar-tools)");
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("overlay.png"));
    if (!widget->grab().save(shot))
        return {};
    QProcess reader;
    reader.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), shot});
    reader.waitForFinished(20000);
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

bool portIsOpen(quint16 port) {
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    return probe.waitForConnected(2000);
}

// The labels of the Chromium page's buttons, with a "-" after each disabled one.
const QString kPhoneButtons =
    QStringLiteral("[...document.querySelectorAll('#actions button')]"
                   ".map(b => b.textContent + (b.disabled ? '-' : '')).join(' ')");

} // namespace

class RemotePlayTest : public QObject {
    Q_OBJECT
private slots:
    // Off at first. R turns it on: the overlay shows the QR code of the address, the address
    // itself and how to use it, and the console names the port but never the token. R again
    // lets every phone go and closes the port; each time on is a fresh token. The key help
    // offers the remote too, and shows its code again once it is on.
    void rTurnsItOnAndOff() {
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        QVERIFY(remote);
        QVERIFY(!remote->isOn());
        QVERIFY(!app.console().join('\n').contains(QStringLiteral("remote:")));

        press(app, Qt::Key_R);
        QVERIFY(remote->isOn());
        auto* overlay = qobject_cast<app::RemoteOverlay*>(app.navigator()->openDialog());
        QVERIFY(overlay);
        const QString address = remote->server()->pageUrl().toString();
        QVERIFY(address.startsWith(QStringLiteral("http://127.0.0.1:")));
        const QStringList texts = visibleTexts(overlay);
        QVERIFY(texts.contains(QStringLiteral("スマホをリモコンにする")));
        QVERIFY(texts.contains(kOverlayHint));
        QVERIFY(texts.contains(address));
        QCOMPARE(overlay->accessibleName(), QStringLiteral("スマホをリモコンにする"));
        QCOMPARE(overlay->code()->accessibleName(), QStringLiteral("QRコード"));
        QCOMPARE(overlay->address()->accessibleName(), address);
        QVERIFY(!overlay->findChild<QLabel*>(QStringLiteral("RemoteOffline")));
        QCOMPARE(readQrCode(overlay), address);

        const QString token = tokenOf(*remote->server());
        const quint16 port = remote->server()->port();
        QVERIFY(app.console().contains(QStringLiteral("remote: listening on port %1").arg(port)));

        PhoneSocket phone(*remote->server());
        QCOMPARE(remote->server()->phoneCount(), 1);
        press(app, Qt::Key_Escape); // closes the overlay; the remote stays on
        QVERIFY(remote->isOn());
        press(app, Qt::Key_R);
        QVERIFY(!remote->isOn());
        QVERIFY(runEventsUntil([&] { return phone.disconnected; }));
        QVERIFY(!portIsOpen(port));
        QCOMPARE(app.console().last(), QStringLiteral("remote: off"));

        // From the key help: its button for the remote closes the help and turns it on.
        press(app, Qt::Key_F1);
        QVERIFY(qobject_cast<app::KeyHelpOverlay*>(app.navigator()->openDialog()));
        click(findButton(app.navigator()->openDialog(), QStringLiteral("スマホをリモコンにする")));
        app.settle();
        QVERIFY(remote->isOn());
        QVERIFY(qobject_cast<app::RemoteOverlay*>(app.navigator()->openDialog()));
        QVERIFY(tokenOf(*remote->server()) != token);
        // Once on, the button shows the same code again (for another phone): it never turns
        // the remote off.
        const QString second = tokenOf(*remote->server());
        press(app, Qt::Key_Escape);
        press(app, Qt::Key_F1);
        click(findButton(app.navigator()->openDialog(), QStringLiteral("スマホをリモコンにする")));
        app.settle();
        QVERIFY(remote->isOn());
        QCOMPARE(tokenOf(*remote->server()), second);
        QVERIFY(qobject_cast<app::RemoteOverlay*>(app.navigator()->openDialog()));

        for (const QString& line : app.console())
            QVERIFY2(!line.contains(token) && !line.contains(second), qPrintable(line));
    }

    // An address the remote cannot listen on: the host is told on screen, and nothing is on.
    void aRemoteThatCannotListenIsSaid() {
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        remote->setListenAddress(QStringLiteral("not an address"));
        press(app, Qt::Key_R);
        QVERIFY(!remote->isOn());
        QVERIFY(app.console().last().startsWith(QStringLiteral("remote: could not listen")));
        platform::ModalDialog* dialog = app.navigator()->openDialog();
        QVERIFY(dialog);
        QVERIFY(!qobject_cast<app::RemoteOverlay*>(dialog));
        QCOMPARE(visibleTexts(dialog).value(0),
                 QStringLiteral("スマホのリモコンを始められませんでした。\n"
                                "ネットワークの設定を確かめて、もう一度 R を押してください。"));
    }

    void aRemoteThatCannotLoadIsSaid_data() {
        QTest::addColumn<QString>("library");
        QTest::newRow("no such library") << QStringLiteral("snapwit_no_such_remote");
        QTest::newRow("a library without the remote's entry") << QStringLiteral("snapwit_audio");
    }
    // The remote's plug-in cannot be loaded: R says why on screen and in the console, nothing
    // listens, the dialog's OK closes it, and the roulette beneath plays as before. R again tries
    // again.
    void aRemoteThatCannotLoadIsSaid() {
        QFETCH(QString, library);
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        remote->setPluginLoader([library] { return platform::loadRemotePlugin(library); });
        open(app, {QStringLiteral("サンプルセット"), QStringLiteral("ルーレット画面")});
        QWidget* roulette = app.top();

        for (int attempt = 0; attempt < 2; ++attempt) {
            press(app, Qt::Key_R);
            QVERIFY(!remote->isOn());
            QVERIFY(!remote->server());
            const QString line = app.console().last();
            QVERIFY2(line.startsWith(QStringLiteral("remote: could not be loaded (")) &&
                         line.contains(library),
                     qPrintable(line));
            platform::ModalDialog* dialog = app.navigator()->openDialog();
            QVERIFY(dialog);
            QVERIFY(!qobject_cast<app::RemoteOverlay*>(dialog));
            QCOMPARE(visibleTexts(dialog).value(0),
                     QStringLiteral("スマホのリモコンを始められませんでした。\n"
                                    "リモコンの部品 lib%1 を読み込めませんでした。\n"
                                    "アプリを入れ直してください。")
                         .arg(library));
            click(findButton(dialog, QStringLiteral("OK")));
            app.settle();
            QVERIFY(!app.navigator()->openDialog());
        }

        QCOMPARE(app.top(), roulette);
        click(findButton(app.top(), QStringLiteral("スタート")));
        app.advance(1000);
        click(findButton(app.top(), QStringLiteral("ストップ")));
        app.advance(6000);
        click(findButton(app.top(), QStringLiteral("合格")));
        app.settle();
        const QStringList sounds = soundsOf(app.audio().played);
        QVERIFY2(sounds.filter(QStringLiteral("sounds/po.mp3")).size() >= 5 &&
                     sounds.last().endsWith(QStringLiteral("sounds/migoto.mp3")),
                 qPrintable(sounds.join('\n')));
    }

    void overlayClosesOnAnyKeyOrClick_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onTheCode");
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("R") << int(Qt::Key_R) << false;
        QTest::newRow("O") << int(Qt::Key_O) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("a click on the code") << 0 << true;
        QTest::newRow("a click beside the card") << 0 << false;
    }
    // On the roulette, whatever closes the overlay does nothing else: no spin, no sound, the
    // page stays, and the remote stays on.
    void overlayClosesOnAnyKeyOrClick() {
        QFETCH(int, key);
        QFETCH(bool, onTheCode);
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        open(app, {QStringLiteral("サンプルセット"), QStringLiteral("ルーレット画面")});
        QWidget* roulette = app.top();
        press(app, Qt::Key_R);
        auto* overlay = qobject_cast<app::RemoteOverlay*>(app.navigator()->openDialog());
        QVERIFY(overlay);
        if (key != 0) {
            press(app, Qt::Key(key));
        } else if (onTheCode) {
            clickAt(overlay->code(), overlay->code()->rect().center());
            app.settle();
        } else {
            clickAt(overlay, QPoint(5, 5));
            app.settle();
        }
        QVERIFY(!app.navigator()->openDialog());
        QVERIFY(remote->isOn());
        QCOMPARE(app.top(), roulette);
        QVERIFY(findButton(app.top(), QStringLiteral("スタート")));
        app.advance(1000);
        QVERIFY(app.audio().played.empty());
    }

    // The phone is sent the top page's title and actions at every push and every change of a
    // label or an enabled state, in the same turn of the event loop (no timer in between), and
    // not for the steps of a spin, which change nothing it shows.
    void stateFollowsThePages() {
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        remote->turnOn();
        press(app, Qt::Key_Escape);
        PhoneSocket phone(*remote->server());
        QCOMPARE(phone.lastTitle(), QStringLiteral("写真で一言・ルーレットソフト"));

        struct Step {
            QString click;
            QString title;
            QStringList buttons;
        };
        const std::vector<Step> steps{
            {QStringLiteral("サンプルセット"),
             QStringLiteral("スライドショー"),
             {"スライドスタート", "全写真を表示", "ルーレット画面", "戻る"}},
            {QStringLiteral("ルーレット画面"),
             QStringLiteral("ルーレット画面"),
             {"スタート", "合格", "残念", "戻る"}},
            {QStringLiteral("スタート"),
             QStringLiteral("ルーレット画面"),
             {"ストップ", "合格", "残念", "戻る"}},
        };
        for (const Step& step : steps) {
            click(findButton(app.top(), step.click));
            // Handed to the server before the click returned.
            QCOMPARE(remote->server()->state().actions.size(), std::size_t(step.buttons.size()));
            app.settle();
            QVERIFY2(runEventsUntil([&] { return phone.lastButtons() == step.buttons; }),
                     qPrintable(phone.lastButtons().join(' ')));
            QCOMPARE(phone.lastTitle(), step.title);
        }
        const int sent = phone.states().size();
        app.advance(1000); // five steps of the spin
        QTest::qWait(20);
        QCOMPARE(phone.states().size(), sent);

        // ストップ: the button waits for the rest, and the phone's with it.
        click(findButton(app.top(), QStringLiteral("ストップ")));
        app.advance(300);
        QVERIFY(runEventsUntil([&] {
            return phone.lastButtons() == QStringList{"スタート-", "合格", "残念", "戻る"};
        }));
        app.advance(6000);
        QVERIFY(runEventsUntil([&] {
            return phone.lastButtons() == QStringList{"スタート", "合格", "残念", "戻る"};
        }));
    }

    // A press on the phone is a click on the button: the same sound requests on the same
    // players at the same virtual times, for スタート, ストップ, 合格 and 残念 on the sample
    // roulette, and 戻る leads to the same page.
    void aPressIsAClick() {
        auto play = [](bool fromPhone) {
            AppHarness app;
            app::PhoneRemote* remote = remoteOf(app);
            remote->turnOn();
            press(app, Qt::Key_Escape);
            std::unique_ptr<PhoneSocket> phone;
            if (fromPhone)
                phone = std::make_unique<PhoneSocket>(*remote->server());
            open(app, {QStringLiteral("サンプルセット"), QStringLiteral("ルーレット画面")});
            const auto act = [&](const QString& word, const QString& label) {
                if (fromPhone)
                    send(remote, *phone, app, word);
                else
                    click(findButton(app.top(), label));
                app.settle();
            };
            act(QStringLiteral("main"), QStringLiteral("スタート"));
            app.advance(1000);
            act(QStringLiteral("main"), QStringLiteral("ストップ"));
            app.advance(6000);
            act(QStringLiteral("pass"), QStringLiteral("合格"));
            app.advance(500);
            act(QStringLiteral("fail"), QStringLiteral("残念"));
            act(QStringLiteral("back"), QStringLiteral("戻る"));
            QStringList out = soundsOf(app.audio().played);
            out.append(QString::fromLatin1(app.top()->metaObject()->className()));
            return out;
        };
        const QStringList clicked = play(false);
        QVERIFY(clicked.size() > 8);
        QVERIFY(clicked.join('\n').contains(QStringLiteral("sounds/migoto.mp3")));
        QCOMPARE(play(true), clicked);
    }

    void whatCannotActDoesNothing_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("acts");
        QTest::newRow("スタート while the roulette slows down")
            << QStringLiteral("slowing") << QStringLiteral("main") << false;
        QTest::newRow("全写真を表示, which the roulette has not")
            << QStringLiteral("") << QStringLiteral("all_photos") << false;
        QTest::newRow("under a dialog")
            << QStringLiteral("dialog") << QStringLiteral("main") << false;
        QTest::newRow("over the key help, which steps aside")
            << QStringLiteral("help") << QStringLiteral("main") << true;
        QTest::newRow("over the QR code, which steps aside")
            << QStringLiteral("overlay") << QStringLiteral("main") << true;
    }
    // A press acts only where a click on the app's own button would; the overlays that any key
    // closes step aside for it.
    void whatCannotActDoesNothing() {
        QFETCH(QString, situation);
        QFETCH(QString, word);
        QFETCH(bool, acts);
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        open(app, {QStringLiteral("サンプルセット"), QStringLiteral("ルーレット画面")});
        remote->turnOn();
        press(app, Qt::Key_Escape);
        auto phone = std::make_unique<PhoneSocket>(*remote->server());
        QWidget* roulette = app.top();
        if (situation == QStringLiteral("slowing")) {
            click(findButton(roulette, QStringLiteral("スタート")));
            app.advance(500);
            click(findButton(roulette, QStringLiteral("ストップ")));
            app.advance(400);
            QVERIFY(!findButton(roulette, QStringLiteral("スタート"))->isEnabled());
        } else if (situation == QStringLiteral("dialog")) {
            (new platform::ModalDialog(roulette, false))->open();
        } else if (situation == QStringLiteral("help")) {
            press(app, Qt::Key_F1);
        } else if (situation == QStringLiteral("overlay")) {
            remote->turnOff();
            remote->turnOn();
            phone = std::make_unique<PhoneSocket>(*remote->server());
        }
        const std::size_t heard = app.audio().played.size();
        send(remote, *phone, app, word);
        QCOMPARE(app.top(), roulette);
        QCOMPARE(app.audio().played.size() > heard, acts);
        QCOMPARE(findButton(roulette, QStringLiteral("ストップ")) != nullptr, acts);
        if (acts)
            QVERIFY(!app.navigator()->openDialog());
    }

    // The mark shows on the play pages while a phone is connected, small, in a corner, and
    // nowhere else.
    void connectedMark() {
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        remote->turnOn();
        QLabel* mark = remote->connectedMark();
        QCOMPARE(mark->text(), QStringLiteral("スマホ接続中"));
        QCOMPARE(mark->accessibleName(), QStringLiteral("スマホ接続中"));
        press(app, Qt::Key_Escape);
        auto phone = std::make_unique<PhoneSocket>(*remote->server());
        QVERIFY(!mark->isVisible()); // home is no play page
        open(app, {QStringLiteral("サンプルセット")});
        QVERIFY(mark->isVisible());
        const QRect area = app.navigator()->rect();
        QVERIFY(area.contains(mark->geometry()));
        QVERIFY(mark->width() < area.width() / 8 && mark->height() < area.height() / 20);
        QVERIFY(mark->geometry().right() > area.width() * 0.9);
        QVERIFY(mark->geometry().bottom() > area.height() * 0.9);
        open(app, {QStringLiteral("ルーレット画面")});
        QVERIFY(mark->isVisible());

        phone->socket().close();
        QVERIFY(runEventsUntil([&] { return !mark->isVisible(); }));
        phone = std::make_unique<PhoneSocket>(*remote->server());
        QVERIFY(runEventsUntil([&] { return mark->isVisible(); }));
        remote->turnOff();
        QVERIFY(!mark->isVisible());
    }

    // A whole round from a phone-sized headless Chromium: the page, opened from the address of
    // the overlay, shows the roulette in the app's Japanese face; スタート, ストップ, 合格 and
    // 戻る are tapped and the app spins, comes to rest with its sound, plays the pass sound and
    // goes back to the slideshow, which the phone then shows.
    void aWholeRoundFromChromium() {
        if (HeadlessBrowser::executable().isEmpty())
            QSKIP("No Chromium on this machine (Debian: apt-get install chromium).");
        AppHarness app;
        app::PhoneRemote* remote = remoteOf(app);
        open(app, {QStringLiteral("サンプルセット"), QStringLiteral("ルーレット画面")});
        auto* roulette = qobject_cast<app::SampleRouletteScreen*>(app.top());
        QVERIFY(roulette);
        press(app, Qt::Key_R);
        auto* overlay = qobject_cast<app::RemoteOverlay*>(app.navigator()->openDialog());
        QVERIFY(overlay);

        HeadlessBrowser phone;
        QVERIFY2(phone.start(QSize(390, 844)), qPrintable(phone.why()));
        QVERIFY(phone.open(QUrl(overlay->address()->text())));
        QVERIFY(phone.waitFor(kPhoneButtons + QStringLiteral(" === 'スタート 合格 残念 戻る'")));
        QCOMPARE(phone.evaluate(QStringLiteral("document.getElementById('title').textContent"))
                     .toString(),
                 QStringLiteral("ルーレット画面"));
        QVERIFY(remote->connectedMark()->isVisible());
        // This machine has no Japanese face of its own: the page took the app's.
        QVERIFY(phone.waitFor(QStringLiteral("document.fonts.status === 'loaded' && "
                                             "[...document.fonts].some(f => f.family === "
                                             "'SnapwitJP' && f.status === 'loaded')")));
        const QByteArray shot = phone.screenshot();
        QVERIFY(shot.startsWith("\x89PNG"));
        // The README's picture of the phone page.
        if (const QByteArray dir = qgetenv("SNAPWIT_PHONE_SHOT_DIR"); !dir.isEmpty()) {
            QFile out(QString::fromLocal8Bit(dir) + QStringLiteral("/phone-remote.png"));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(shot);
        }

        QVERIFY(phone.tap(QStringLiteral("button[data-action=main]")));
        QVERIFY(runEventsUntil([&] { return !roulette->state()->isStopped; }));
        QVERIFY(!app.navigator()->openDialog()); // the overlay stepped aside
        QVERIFY(phone.waitFor(kPhoneButtons + QStringLiteral(" === 'ストップ 合格 残念 戻る'")));
        app.advance(1000);
        QVERIFY(app.audio().played.size() >= 4); // the steps of the spin click
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/po.mp3"));

        QVERIFY(phone.tap(QStringLiteral("button[data-action=main]")));
        QVERIFY(runEventsUntil([&] { return roulette->state()->isStopped; }));
        app.advance(6000);
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/kime.mp3"));
        QVERIFY(phone.waitFor(kPhoneButtons + QStringLiteral(" === 'スタート 合格 残念 戻る'")));

        const std::size_t beforePass = app.audio().played.size();
        QVERIFY(phone.tap(QStringLiteral("button[data-action=pass]")));
        QVERIFY(runEventsUntil([&] { return app.audio().played.size() > beforePass; }));
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/migoto.mp3"));

        QVERIFY(phone.tap(QStringLiteral("button[data-action=back]")));
        QVERIFY(runEventsUntil([&] { return app.top() != roulette; }));
        app.settle();
        QVERIFY(qobject_cast<app::SampleSlideScreen*>(app.top()));
        QVERIFY(phone.waitFor(
            kPhoneButtons +
            QStringLiteral(" === 'スライドスタート 全写真を表示 ルーレット画面 戻る'")));
        QCOMPARE(app.audio().played.size(), beforePass + 1);
        QVERIFY(app.console().contains(
            QStringLiteral("remote: listening on port %1").arg(remote->server()->port())));
    }
};

QTEST_MAIN(RemotePlayTest)
#include "tst_remote_play.moc"
