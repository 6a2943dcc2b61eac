// RemoteControl: the phone remote's server as the app drives it. The server itself lives in the
// remote's plug-in (see remote_plugin.h).
#pragma once

#include "platform/remote_state.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

namespace platform {

// The phone remote's server: serves the remote page and its WebSocket to holders of the token,
// pushes the state it is handed and reports the actions phones ask for.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Adds a file that the page may load, under /<token>/name, from a Qt resource.
    virtual void addPageFile(const QString& name, const QString& resourcePath,
                             const QByteArray& contentType) = 0;

    // Listens on address (an IPv4 address's text; port 0: any free port) with a fresh token and
    // writes one console line with the port. Returns false, with a console line, when the port
    // cannot be opened.
    virtual bool start(const QString& address, quint16 port = 0) = 0;
    // Closes every connection and the port; the token is forgotten.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    virtual quint16 port() const = 0;
    // The page's address, token included: what the QR code holds.
    virtual QUrl pageUrl() const = 0;
    virtual int phoneCount() const = 0;

    // What the phones show; sent to each of them at once when it differs from the last one.
    virtual void setState(remote::State state) = 0;
    virtual const remote::State& state() const = 0;

signals:
    // A phone asked for the action id (one of the remote's words).
    void actionRequested(const QString& id);
    void phoneCountChanged(int count);
};

} // namespace platform
