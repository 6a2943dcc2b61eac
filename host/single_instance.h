// SingleInstance: one running copy of snapwit per user and store. A second start asks the running
// copy to bring its window to the front and ends, so two copies never keep two in-memory lists of
// sets of which the last to write would drop the other's.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLockFile;

namespace host {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class HandOver {
        Answered, // the running copy brings its window to the front; this start ends
        NoAnswer, // the lock is held, but nobody answered in time
        LockTaken // the running copy ended meanwhile; this start is the running copy now
    };

    // The lock and the socket lie in the user's runtime folder, named after the folder of the
    // user's preferences: copies over different stores (tests, another XDG_CONFIG_HOME) never
    // meet, and each test can give the copies it starts a runtime folder of their own.
    SingleInstance();
    ~SingleInstance() override;

    // Takes the lock without waiting. A lock left by a copy that crashed or was killed is taken
    // over. False when another running copy holds it. When the runtime folder cannot hold a lock
    // at all, the program runs without one (a console line says so) and this returns true.
    bool tryLock();

    // Asks the copy that holds the lock to come to the front (blocking, up to timeoutMs, which
    // covers a running copy that is still starting). Needs an application object.
    HandOver handOver(int timeoutMs = 10000);

    // Answers later starts from the event loop, so their requests wait until the window exists.
    // Needs the application object.
    void listen();

    QString lockPath() const { return base_ + QStringLiteral(".lock"); }
    QString socketPath() const { return base_ + QStringLiteral(".socket"); }

signals:
    // A later start asked this copy to come to the front.
    void activationRequested();

private:
    QString base_;
    std::unique_ptr<QLockFile> lock_;
    bool locked_ = false;
    int listening_ = -1; // the socket later starts connect to, once listening
};

} // namespace host
