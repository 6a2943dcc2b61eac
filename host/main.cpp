// The snapwit program: the application object, the main window, and a clean end on a
// termination request.
#include "app/main.h"
#include "app/ui/theme.h"
#include "app/warm_up.h"
#include "app_delegate.h"
#include "main_window.h"
#include "single_instance.h"

#include <QApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <future>
#include <sys/socket.h>
#include <unistd.h>

#if defined(SNAPWIT_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace {
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[0], &byte, 1);
}

// Ctrl+C and kill close the window, as the user would, so the program ends the usual way.
void closeWindowsOnTermination(QApplication& application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [notifier] {
        char byte;
        [[maybe_unused]] auto n = ::read(signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        QApplication::closeAllWindows();
        QApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

int main(int argc, char* argv[]) {
#if defined(SNAPWIT_FONTCONFIG)
    // Fontconfig reads its configuration and font caches the first time text is laid out: some
    // ten milliseconds the home screen would wait for, done from the first instant beside what
    // main does before the first text. The theme's faces are then given to it as a folder, before
    // the toolkit first lists the fonts: fontconfig keeps what it scanned of a folder in its
    // cache, so after the first start they cost nothing to register and need no read-ahead.
    std::future<void> fonts = std::async(std::launch::async, [] {
        FcInit();
        const QByteArray folder = QFile::encodeName(app::theme::fontFolder(
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
        if (!folder.isEmpty())
            FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.constData()));
    });
#else
    const app::WarmUp warmUp;
#endif
    // The lock is taken while the application object is made: where the runtime folder is on a
    // disk rather than in memory, making the lock file waits for the disk.
    host::SingleInstance instance;
    std::future<bool> locking =
        std::async(std::launch::async, [&instance] { return instance.tryLock(); });
    QApplication application(argc, argv);
    // A second start hands over to the running copy before it opens a window or the store.
    if (!locking.get()) {
        const host::SingleInstance::HandOver outcome = instance.handOver();
        if (outcome == host::SingleInstance::HandOver::Answered)
            return 0;
        if (outcome == host::SingleInstance::HandOver::NoAnswer)
            return 1;
    }
    QApplication::setOrganizationName(QStringLiteral("snapwit"));
    QApplication::setApplicationName(QStringLiteral("snapwit"));
    host::AppDelegate::attach();
    closeWindowsOnTermination(application);
    instance.listen();

#if defined(SNAPWIT_FONTCONFIG)
    fonts.wait();
#endif
    host::MainWindow window;
    QObject::connect(&instance, &host::SingleInstance::activationRequested, &window,
                     &host::MainWindow::bringToFront);
    window.awakeFromNib();
    window.show();
    return QApplication::exec();
}
