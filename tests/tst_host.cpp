// The host program: its window, the order of the native registrations, and the real binary.
#include "app_delegate.h"
#include "main_window.h"
#include "platform/lazy_audio.h"
#include "platform/local_file_system.h"
#include "platform/qt_file_dialog.h"
#include "platform/sdl_audio.h"
#include "platform/service_registry.h"
#include "platform/settings_preference_store.h"
#include "test_support.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

class HostTest : public QObject {
    Q_OBJECT
    QTemporaryDir configHome_;

private slots:
    void initTestCase() {
        // The window's real preference store must never touch the user's own.
        qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
    }

    void windowShowsTheUiAtItsDesignedFrame() {
        testing::ConsoleCapture console;
        qputenv("SDL_AUDIODRIVER", "dummy");
        platform::services().reset();
        platform::services().consoleSink = [&](const QString& l) { console.lines.append(l); };
        {
            host::MainWindow window;
            window.awakeFromNib();
            window.show();
            QCoreApplication::processEvents();
            QCOMPARE(window.windowTitle(), QStringLiteral("「写真で一言」ルーレット"));
            QCOMPARE(window.size(), QSize(1280, 800));
            QCOMPARE(window.view()->size(), QSize(1280, 800));
            QVERIFY(console.lines.contains("width1280.0"));
            QVERIFY(console.lines.contains("height800.0"));
            // All four native halves, in the fixed order, each the real one.
            QCOMPARE(platform::services().nativeRegistrations(),
                     QStringList({"audio player", "file-open dialog", "path provider",
                                  "preference store"}));
            QVERIFY(
                dynamic_cast<platform::TempPathProvider*>(platform::services().pathProvider.get()));
            QVERIFY(dynamic_cast<platform::SettingsPreferenceStore*>(
                platform::services().preferenceStore.get()));
            // The sound layer is a plug-in loaded after the first frame, sounds decoded up front.
            auto* lazy =
                dynamic_cast<platform::LazyAudioService*>(platform::services().audio.get());
            QVERIFY(lazy);
            QTRY_VERIFY_WITH_TIMEOUT(lazy->isLoaded(), 5000);
            auto* audio = dynamic_cast<platform::SdlAudioService*>(lazy->backend());
            QVERIFY(audio);
            QCOMPARE(audio->chunksDecoded(), 5); // decoded up front, not on first play
            QVERIFY(dynamic_cast<platform::QtFileDialog*>(platform::services().fileDialog.get()));
        }
        platform::services().reset();
        qunsetenv("SDL_AUDIODRIVER");
    }

    void closingTheWindowEndsTheProgram() {
        qputenv("SDL_AUDIODRIVER", "dummy");
        platform::services().reset();
        testing::ConsoleCapture console;
        host::AppDelegate::attach(); // as the program does before it makes its window
        int exitCode = -1;
        {
            host::MainWindow window;
            window.awakeFromNib();
            window.show();
            QTimer::singleShot(0, &window, [&window] { window.close(); });
            // Only a program that would never end meets this; nothing here waits for it.
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
            guard.start(30000);
            exitCode = QApplication::exec();
            QVERIFY(!window.isVisible());
        }
        QCOMPARE(exitCode, 0);
        platform::services().reset();
        qunsetenv("SDL_AUDIODRIVER");
    }

    void realBinaryPrintsItsSizeAndEndsCleanly() {
        QTemporaryDir config;
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("SDL_AUDIODRIVER", "dummy");
        process.setProcessEnvironment(env);
        process.start(SNAPWIT_BINARY, {});
        QVERIFY(process.waitForStarted(10000));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("height800.0"),
                                 20000);
        QVERIFY(out.contains("width1280.0\nheight800.0\n"));
        // A termination request closes the window, and the program ends as when the user
        // closes it.
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    void realBinaryWithoutASoundDeviceGoesOnSilentlyAndEndsOnCtrlC() {
        QTemporaryDir config;
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("SDL_AUDIODRIVER", "no-such-driver");
        process.setProcessEnvironment(env);
        process.start(SNAPWIT_BINARY, {});
        QVERIFY(process.waitForStarted(10000));
        QByteArray out;
        // The sound layer is loaded just after the first frame, so its line follows the layout's.
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += process.readAllStandardOutput()).contains("No sound device could be opened"),
            20000);
        QTest::qWait(200);
        out += process.readAllStandardOutput();
        const QStringList lines = QString::fromUtf8(out).split('\n');
        QVERIFY(lines.indexOf("height800.0") >= 0);
        QCOMPARE(lines.filter("No sound device could be opened").size(), 1);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
};

QTEST_MAIN(HostTest)
#include "tst_host.moc"
