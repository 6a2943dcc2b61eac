#include "single_instance.h"

#include "platform/console.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The copies talk over a plain Unix-domain socket rather than Qt's local sockets: Qt Network
// and the libraries it brings would be loaded at every start for two short lines.
namespace host {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
// A request longer than this is no request of ours.
constexpr qsizetype kMaxRequest = 64;

// The same user's copies meet here: the runtime folder is private to the user (0700).
QString baseName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    const QString store = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(store).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return runtime + QStringLiteral("/snapwit-") + QString::fromLatin1(key);
}

// A socket that never blocks and is not inherited by programs started from here. (macOS knows
// no SOCK_NONBLOCK, SOCK_CLOEXEC, accept4 nor MSG_NOSIGNAL.)
int prepared(int fd) {
    if (fd < 0)
        return fd;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return fd;
}

// Sends bytes on a socket whose other end may be gone, without a SIGPIPE.
bool sendAll(int fd, const QByteArray& bytes) {
#if defined(MSG_NOSIGNAL)
    constexpr int kFlags = MSG_NOSIGNAL;
#else
    constexpr int kFlags = 0;
#endif
    return ::send(fd, bytes.constData(), std::size_t(bytes.size()), kFlags) ==
           ssize_t(bytes.size());
}

// The socket's address; false when the path does not fit in one.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return true;
}

// Waits for fd to be ready for events, up to ms; false on a timeout or an error.
bool waitFor(int fd, short events, int ms) {
    pollfd entry{.fd = fd, .events = events, .revents = 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, std::max(0, ms));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & (events | POLLHUP)) != 0;
}

// Asks the copy listening at path to come forward: true when it answered that it did.
bool askToActivate(const QString& path, const QDeadlineTimer& deadline) {
    sockaddr_un address{};
    if (!addressOf(path, address))
        return false;
    const int fd = prepared(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (fd < 0)
        return false;
    bool answered = false;
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result != 0 && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, 200)) {
        int error = 0;
        socklen_t length = sizeof error;
        result =
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    }
    if (result == 0 && sendAll(fd, kActivate)) {
        QByteArray answer;
        while (!answer.contains('\n') && answer.size() < kMaxRequest &&
               waitFor(fd, POLLIN, int(std::max<qint64>(1, deadline.remainingTime())))) {
            char chunk[16];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            answer.append(chunk, n);
        }
        answered = answer == kDone;
    }
    ::close(fd);
    return answered;
}

// One later start's request, read as it arrives without blocking the event loop.
class Request : public QObject {
public:
    // Owned by the application object, so it goes while there still is an event loop.
    Request(int fd, SingleInstance* instance)
        : QObject(QCoreApplication::instance()), fd_(fd),
          notifier_(fd, QSocketNotifier::Read, this) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, instance] {
            char chunk[16];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            if (n > 0)
                line_.append(chunk, n);
            if (n > 0 && !line_.contains('\n') && line_.size() < kMaxRequest)
                return;
            if (line_ == kActivate) {
                emit instance->activationRequested();
                sendAll(fd_, kDone);
            }
            notifier_.setEnabled(false);
            deleteLater();
        });
    }
    ~Request() override { ::close(fd_); }

private:
    int fd_;
    QSocketNotifier notifier_;
    QByteArray line_;
};
} // namespace

SingleInstance::SingleInstance() : base_(baseName()) {}

SingleInstance::~SingleInstance() {
    if (listening_ >= 0) {
        ::close(listening_);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    if (lock_ && locked_)
        lock_->unlock();
}

bool SingleInstance::tryLock() {
    if (base_.isEmpty()) {
        platform::printLine(QStringLiteral("No runtime folder: a second start will not find this "
                                           "one"));
        return true;
    }
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(lockPath());
        // Never stale by age: a party lasts for hours. A lock whose process is gone (a crash,
        // kill -9) is taken over all the same.
        lock_->setStaleLockTime(0);
    }
    if (lock_->tryLock(0)) {
        locked_ = true;
        return true;
    }
    if (lock_->error() == QLockFile::LockFailedError)
        return false;
    platform::printLine(QStringLiteral("The lock %1 cannot be made: a second start will not find "
                                       "this one")
                            .arg(lockPath()));
    return true;
}

SingleInstance::HandOver SingleInstance::handOver(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (askToActivate(socketPath(), deadline)) {
            platform::printLine(QStringLiteral("snapwit is already running; its window was "
                                               "brought to the front"));
            return HandOver::Answered;
        }
        // The running copy may still be starting (it listens once its window exists), or it may
        // have ended: then this start takes its place.
        if (tryLock())
            return HandOver::LockTaken;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    platform::printLine(
        QStringLiteral("snapwit is already running but did not answer (%1)").arg(socketPath()));
    return HandOver::NoAnswer;
}

void SingleInstance::listen() {
    if (!locked_ || listening_ >= 0)
        return;
    const auto fail = [this](const QString& why) {
        platform::printLine(QStringLiteral("A second start will not find this one: %1").arg(why));
    };
    sockaddr_un address{};
    if (!addressOf(socketPath(), address))
        return fail(QStringLiteral("the path %1 is too long").arg(socketPath()));
    const int fd = prepared(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // A socket file left by a copy that was killed is in the way; the lock says it is ours now.
    ::unlink(address.sun_path);
    // Only this user may connect, whatever the folder allows.
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(fd, 4) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    listening_ = fd;
    // Owned by the application object, so it goes while there still is an event loop.
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        int client;
        while ((client = prepared(::accept(listening_, nullptr, nullptr))) >= 0)
            new Request(client, this);
    });
}

} // namespace host
