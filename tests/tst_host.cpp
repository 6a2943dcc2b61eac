// The host program: its window, the order of the native registrations, and the real binary.
#include "app_delegate.h"
#include "main_window.h"
#include "platform/lazy_audio.h"
#include "platform/plugin_library.h"
#include "platform/qt_file_dialog.h"
#include "platform/sdl_audio.h"
#include "platform/service_registry.h"
#include "platform/settings_preference_store.h"
#include "platform/temp_path_provider.h"
#include "test_support.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

namespace {
// The real program, offscreen, over its own store and runtime folder.
struct Copy {
    Copy(const QString& config, const QString& runtime) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("XDG_CACHE_HOME", runtime + QStringLiteral("/cache"));
        env.insert("SDL_AUDIODRIVER", "dummy");
        process.setProcessEnvironment(env);
        process.start(SNAPWIT_BINARY, {});
    }
    ~Copy() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Waits until the program has printed line (a whole line).
    bool printed(const QString& line, int timeoutMs = 20000) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            out += process.readAllStandardOutput();
            if (QString::fromUtf8(out).split('\n').contains(line))
                return true;
            if (clock.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
        }
    }
    QProcess process;
    QByteArray out;
};
#ifdef Q_OS_LINUX
// The libraries the dynamic loader maps for file at start, its own and theirs, by file name.
QStringList librariesOf(const QString& file) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {file});
    ldd.waitForFinished(20000);
    QStringList names;
    for (const QString& line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split('\n'))
        names.append(line.trimmed().section(QLatin1Char(' '), 0, 0));
    names.removeAll(QString());
    return names;
}
#endif
} // namespace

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
            // The window and its view are made before the theme sets the application font, which
            // reaches them only once the event loop runs: the home screen is still built and
            // laid out in the theme font, not first in the toolkit's default.
            QList<QWidget*> widgets = window.view()->findChildren<QWidget*>();
            widgets.append(window.view());
            for (QWidget* widget : widgets)
                QVERIFY2(widget->font().family() == QStringLiteral("NotoSansJP"),
                         widget->metaObject()->className());
            window.show();
            QCoreApplication::processEvents();
            QCOMPARE(window.windowTitle(), QStringLiteral("「写真で一言」ルーレット"));
            // Assistive technology sees a window (a frame) by that title, not an anonymous pane.
            QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
            QCOMPARE(frame->role(), QAccessible::Window);
            QCOMPARE(frame->text(QAccessible::Name), window.windowTitle());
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
        env.insert("XDG_CACHE_HOME", config.path() + QStringLiteral("/cache"));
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

    // Fontconfig is given the theme's faces as a folder in the user's cache, written by the first
    // start and found as it is by the next; the home screen is drawn in them either way.
    void theRealBinaryKeepsTheThemeFacesInTheCacheFolder() {
#ifndef Q_OS_LINUX
        QSKIP("The faces are given to fontconfig, the font service on Linux");
#else
        QTemporaryDir config, runtime;
        const QDir cache(runtime.path() + QStringLiteral("/cache/snapwit"));
        QString folder;
        for (int start = 0; start < 2; ++start) {
            Copy copy(config.path(), runtime.path());
            QVERIFY(copy.printed(QStringLiteral("height800.0")));
            const QStringList folders = cache.entryList({QStringLiteral("fonts-*")}, QDir::Dirs);
            QCOMPARE(folders.size(), 1);
            const QDir faces(cache.filePath(folders.first()));
            for (const QString& file : app::theme::fontFiles())
                QCOMPARE(QFileInfo(faces.filePath(QFileInfo(file).fileName())).size(),
                         QResource(file).size());
            // The home screen's face is read from there (FreeType maps the file it reads).
            const QByteArray black =
                QFile::encodeName(faces.filePath(QStringLiteral("NotoSansJP-Black.otf")));
            const auto mapped = [&copy, &black] {
                QFile maps(QStringLiteral("/proc/%1/maps").arg(copy.process.processId()));
                return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(black);
            };
            QTRY_VERIFY_WITH_TIMEOUT(mapped(), 10000);
            if (start == 0) {
                folder = faces.path();
                QVERIFY(QFile(faces.filePath(QStringLiteral("mark"))).open(QIODevice::WriteOnly));
            } else {
                QCOMPARE(faces.path(), folder);
                QVERIFY(faces.exists(QStringLiteral("mark")));
            }
            copy.process.terminate();
            QVERIFY(copy.process.waitForFinished(10000));
            QCOMPARE(copy.process.exitCode(), 0);
            QVERIFY2(!copy.out.contains("could not be loaded"), copy.out.constData());
        }
#endif
    }

    // The program starts without the phone remote's network libraries, which only the remote's
    // plug-in brings, when the remote is first turned on. The plug-in beside it does carry them,
    // so the check can see them where they are.
    void theProgramStartsWithoutTheRemotesNetworkLibraries() {
#ifndef Q_OS_LINUX
        QSKIP("ldd, which follows every library loaded at start, is a Linux tool");
#else
        const QStringList remoteOnly{
            QStringLiteral("libQt6Network"), QStringLiteral("libQt6HttpServer"),
            QStringLiteral("libQt6WebSockets"), QStringLiteral("libqrencode"),
            QStringLiteral("libsnapwit_remote")};
        const auto remoteLibraries = [&](const QStringList& libraries) {
            QStringList out;
            for (const QString& library : libraries) {
                for (const QString& name : remoteOnly) {
                    if (library.startsWith(name + QLatin1Char('.')))
                        out.append(library);
                }
            }
            return out;
        };
        const QStringList program = librariesOf(QStringLiteral(SNAPWIT_BINARY));
        QVERIFY2(program.contains(QStringLiteral("libApp.so")) &&
                     program.contains(QStringLiteral("libplatform.so")),
                 qPrintable(program.join(' ')));
        QVERIFY2(remoteLibraries(program).isEmpty(), qPrintable(program.join(' ')));

        const QStringList plugin =
            librariesOf(platform::pluginLibraryPath(QStringLiteral("snapwit_remote")) + ".so");
        QCOMPARE(remoteLibraries(plugin).size(), 4);
#endif
    }

    void aSecondStartBringsTheRunningWindowForwardAndEnds() {
        QTemporaryDir config, runtime;
        Copy first(config.path(), runtime.path());
        QVERIFY(first.printed("height800.0"));
        Copy second(config.path(), runtime.path());
        QVERIFY(second.process.waitForFinished(20000));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        // It opened no window and no store of its own.
        QCOMPARE(QString::fromUtf8(second.process.readAllStandardOutput()),
                 QStringLiteral("snapwit is already running; its window was brought to the "
                                "front\n"));
        QVERIFY(first.printed("A second start brought this window to the front"));
        QCOMPARE(first.process.state(), QProcess::Running);

        // A copy over another store is another game, and runs beside it.
        QTemporaryDir otherConfig;
        Copy other(otherConfig.path(), runtime.path());
        QVERIFY(other.printed("height800.0"));

        // Once the first has ended, the next start is the running copy.
        first.process.terminate();
        QVERIFY(first.process.waitForFinished(10000));
        Copy third(config.path(), runtime.path());
        QVERIFY(third.printed("height800.0"));
    }

    void aLockLeftByAKilledCopyDoesNotBlockTheNextStart() {
        QTemporaryDir config, runtime;
        Copy killed(config.path(), runtime.path());
        QVERIFY(killed.printed("height800.0"));
        const QStringList left = QDir(runtime.path()).entryList(QDir::System | QDir::Files);
        QCOMPARE(left.filter(QRegularExpression("^snapwit-.*\\.lock$")).size(), 1);
        QCOMPARE(left.filter(QRegularExpression("^snapwit-.*\\.socket$")).size(), 1);
        ::kill(pid_t(killed.process.processId()), SIGKILL);
        QVERIFY(killed.process.waitForFinished(10000));
        // Its lock and socket are still there, and are taken over.
        QCOMPARE(QDir(runtime.path()).entryList(QDir::System | QDir::Files), left);
        Copy next(config.path(), runtime.path());
        QVERIFY(next.printed("height800.0"));
        // And the copy that took over answers the one after it.
        Copy after(config.path(), runtime.path());
        QVERIFY(after.process.waitForFinished(20000));
        QCOMPARE(after.process.exitCode(), 0);
        QVERIFY(next.printed("A second start brought this window to the front"));
    }

    void realBinaryWithoutASoundDeviceGoesOnSilentlyAndEndsOnCtrlC() {
        QTemporaryDir config;
        QProcess process;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("XDG_CACHE_HOME", config.path() + QStringLiteral("/cache"));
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
