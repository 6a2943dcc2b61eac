#include "single_instance.h"

#include "platform/console.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

namespace host {

namespace {
const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");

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
} // namespace

SingleInstance::SingleInstance() : base_(baseName()) {}

SingleInstance::~SingleInstance() {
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
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(200)) {
            socket.write(kActivate);
            QByteArray answer;
            while (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
                answer += socket.readAll();
                if (answer.contains('\n'))
                    break;
            }
            if (answer == kDone) {
                platform::printLine(QStringLiteral("snapwit is already running; its window was "
                                                   "brought to the front"));
                return HandOver::Answered;
            }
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
    if (!locked_)
        return;
    // Owned by the application object, so it closes while there still is an event loop.
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that was killed is in the way; the lock says it is ours now.
    QLocalServer::removeServer(socketPath());
    if (!server->listen(socketPath())) {
        platform::printLine(
            QStringLiteral("A second start will not find this one: %1").arg(server->errorString()));
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kActivate) {
                    emit activationRequested();
                    socket->write(kDone);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    });
}

} // namespace host
