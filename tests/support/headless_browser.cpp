/*
 * Runs Chromium with --remote-debugging-pipe and speaks the DevTools protocol as NUL-terminated
 * JSON over two pipes. start() launches the process, attaches to a new tab and sets up phone
 * emulation. Every later command goes through call(), which writes one message and spins events
 * until readMessages(), driven by a socket notifier on the read pipe, files the answer under its
 * id. Messages without an id are events, of which only the method name is kept for open() to wait
 * on.
 */
#include "headless_browser.h"

#include "test_support.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <fcntl.h>
#include <unistd.h>

namespace testing {

QString HeadlessBrowser::executable() {
    // The two fixed paths are tried in order, and the first executable one wins.
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    }
    return {};
}

HeadlessBrowser::HeadlessBrowser() = default;

HeadlessBrowser::~HeadlessBrowser() {
    // Dropped before shutting down, so readMessages is not called from here on.
    notifier_.reset();
    if (process_ && process_->state() != QProcess::NotRunning) {
        // Browser.close gets a 3-second wait; the process then has 5 seconds to exit before it is
        // killed, and 5 more to be reaped.
        call(QStringLiteral("Browser.close"), {}, false, 3000);
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    // Only ends this side opened are closed; -1 means start() never made the pipes.
    if (toBrowser_ >= 0)
        ::close(toBrowser_);
    if (fromBrowser_ >= 0)
        ::close(fromBrowser_);
}

bool HeadlessBrowser::start(QSize viewport) {
    const QString program = executable();
    if (program.isEmpty()) {
        why_ = QStringLiteral("no Chromium found (Debian: apt-get install chromium)");
        return false;
    }
    // The protocol runs over two pipes that the browser finds as its descriptors 3 and 4.
    int in[2];
    int out[2];
    // O_CLOEXEC keeps every original pipe end out of the browser; only the dup2 copies at 3 and 4,
    // which do not inherit the flag, survive exec.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        why_ = QStringLiteral("no pipes");
        return false;
    }
    // The parent keeps the write end of in and the read end of out; the browser reads commands on
    // 3 and writes answers on 4.
    toBrowser_ = in[1];
    fromBrowser_ = out[0];
    const int childIn = in[0];
    const int childOut = out[1];

    process_ = std::make_unique<QProcess>();
    // Its complaints about the missing system bus and the like are of no interest here.
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child after fork and before exec, placing the browser's ends where
    // --remote-debugging-pipe looks for them.
    process_->setChildProcessModifier([childIn, childOut] {
        ::dup2(childIn, 3);
        ::dup2(childOut, 4);
    });
    // Everything that would reach outside hosts is off: the test contacts only 127.0.0.1.
    process_->start(
        program,
        {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
         QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
         QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
         QStringLiteral("--disable-background-networking"),
         QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
         QStringLiteral("--disable-extensions"), QStringLiteral("--disable-default-apps"),
         QStringLiteral("--disable-domain-reliability"), QStringLiteral("--metrics-recording-only"),
         QStringLiteral("--password-store=basic"), QStringLiteral("--mute-audio"),
         QStringLiteral("--remote-debugging-pipe"),
         QStringLiteral("--user-data-dir=") + profile_.path(), QStringLiteral("about:blank")});
    const bool started = process_->waitForStarted(10000);
    ::close(childIn);
    ::close(childOut);
    if (!started) {
        why_ = QStringLiteral("chromium did not start");
        return false;
    }
    // Set up only after the process started and before the first call, which needs it to see any
    // answer.
    notifier_ = std::make_unique<QSocketNotifier>(fromBrowser_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readMessages(); });

    // createTarget and attachToTarget go to the browser itself (inTab false); flatten true returns
    // a sessionId that later in-tab commands carry.
    const auto target = call(QStringLiteral("Target.createTarget"),
                             {{QStringLiteral("url"), QStringLiteral("about:blank")}}, false);
    if (!target) {
        why_ = QStringLiteral("chromium did not answer on its pipe");
        return false;
    }
    const auto attached = call(QStringLiteral("Target.attachToTarget"),
                               {{QStringLiteral("targetId"), target->value("targetId")},
                                {QStringLiteral("flatten"), true}},
                               false);
    if (!attached) {
        why_ = QStringLiteral("could not attach to the tab");
        return false;
    }
    session_ = attached->value(QStringLiteral("sessionId")).toString();
    call(QStringLiteral("Page.enable"));
    // The viewport is in CSS pixels at a scale factor of 2, so screenshots come out at twice its
    // width and height.
    call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
         {{QStringLiteral("width"), viewport.width()},
          {QStringLiteral("height"), viewport.height()},
          {QStringLiteral("deviceScaleFactor"), 2},
          {QStringLiteral("mobile"), true}});
    // Lets the Input.dispatchTouchEvent calls of tap() reach the page as touches.
    call(QStringLiteral("Emulation.setTouchEmulationEnabled"),
         {{QStringLiteral("enabled"), true}, {QStringLiteral("maxTouchPoints"), 5}});
    return true;
}

void HeadlessBrowser::readMessages() {
    char chunk[65536];
    const ssize_t n = ::read(fromBrowser_, chunk, sizeof chunk);
    // Zero is end of file and negative an error; either way the notifier is switched off so it
    // stops firing.
    if (n <= 0) {
        notifier_->setEnabled(false);
        return;
    }
    buffer_.append(chunk, n);
    qsizetype end;
    // Each NUL ends one message; one read may hold several, and a message cut across reads stays
    // in buffer_ until its NUL arrives.
    while ((end = buffer_.indexOf('\0')) >= 0) {
        const QJsonObject message = QJsonDocument::fromJson(buffer_.left(end)).object();
        buffer_.remove(0, end + 1);
        // Answers are kept whole under their id for call(); events keep only their method name.
        if (message.contains(QStringLiteral("id")))
            answers_[message.value(QStringLiteral("id")).toInt()] = message;
        else
            events_.append(message.value(QStringLiteral("method")).toString());
    }
}

std::optional<QJsonObject> HeadlessBrowser::call(const QString& method, QJsonObject params,
                                                 bool inTab, int timeoutMs) {
    // Before start() made the pipes there is nowhere to send.
    if (toBrowser_ < 0)
        return std::nullopt;
    // Ids start at 1 and only grow, so an answer arriving late is never taken for a newer call's.
    const int id = nextId_++;
    QJsonObject message{{QStringLiteral("id"), id},
                        {QStringLiteral("method"), method},
                        {QStringLiteral("params"), params}};
    // A sessionId routes the command to the tab; without one, or with inTab false, it goes to the
    // browser.
    if (inTab && !session_.isEmpty())
        message.insert(QStringLiteral("sessionId"), session_);
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    qsizetype written = 0;
    // write may take only part of the bytes; the loop continues from where it stopped and gives up
    // on zero or an error.
    while (written < bytes.size()) {
        const ssize_t n = ::write(toBrowser_, bytes.constData() + written,
                                  static_cast<size_t>(bytes.size() - written));
        if (n <= 0)
            return std::nullopt;
        written += n;
    }
    if (!runEventsUntil([&] { return answers_.count(id) != 0; }, timeoutMs))
        return std::nullopt;
    // Erased once taken, so the map does not keep answers already handed out.
    const QJsonObject answer = answers_[id];
    answers_.erase(id);
    // A protocol error answer counts as a failure, like a timeout.
    if (answer.contains(QStringLiteral("error")))
        return std::nullopt;
    return answer.value(QStringLiteral("result")).toObject();
}

bool HeadlessBrowser::open(const QUrl& url) {
    // Load events from earlier pages are dropped first, so only this navigation's event ends the
    // wait.
    events_.removeAll(QStringLiteral("Page.loadEventFired"));
    if (!call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url.toString()}}))
        return false;
    // The navigate answer only means the command was accepted; the page counts as loaded once
    // Page.loadEventFired arrives, within 15 seconds.
    return runEventsUntil([&] { return events_.contains(QStringLiteral("Page.loadEventFired")); },
                          15000);
}

QJsonValue HeadlessBrowser::evaluate(const QString& expression, int timeoutMs) {
    // returnByValue makes the result arrive as JSON instead of a remote object handle, and
    // awaitPromise resolves a promise before answering.
    const auto result = call(QStringLiteral("Runtime.evaluate"),
                             {{QStringLiteral("expression"), expression},
                              {QStringLiteral("returnByValue"), true},
                              {QStringLiteral("awaitPromise"), true}},
                             true, timeoutMs);
    // A thrown exception still gets a normal answer, marked by exceptionDetails; it is mapped to
    // undefined like a failed call.
    if (!result || result->contains(QStringLiteral("exceptionDetails")))
        return QJsonValue(QJsonValue::Undefined);
    return result->value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

bool HeadlessBrowser::waitFor(const QString& expression, int timeoutMs) {
    // !!( ) turns any truthy value into true; an undefined from a throw or timeout reads as false,
    // so the wait goes on, and each poll is itself a call of up to 10 seconds.
    return runEventsUntil(
        [&] { return evaluate(QStringLiteral("!!(%1)").arg(expression)).toBool(); }, timeoutMs);
}

bool HeadlessBrowser::tap(const QString& selector) {
    // The selector goes in as a JSON string literal: for #go the array compacts to ["#go"], and
    // mid(1).chopped(1) leaves "#go" with its quotes and any escapes, a valid JavaScript string.
    const QJsonValue box = evaluate(
        QStringLiteral("(() => { const e = document.querySelector(%1); if (!e) return null;"
                       " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                       " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
            .arg(QString::fromUtf8(
                     QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1)));
    // The expression yields null when nothing matches and undefined when evaluation failed; both
    // end here.
    if (!box.isArray())
        return false;
    // The centre after scrolling, in CSS viewport coordinates, which is what touch points take.
    const QJsonObject point{{QStringLiteral("x"), box.toArray().at(0)},
                            {QStringLiteral("y"), box.toArray().at(1)}};
    const auto down = call(QStringLiteral("Input.dispatchTouchEvent"),
                           {{QStringLiteral("type"), QStringLiteral("touchStart")},
                            {QStringLiteral("touchPoints"), QJsonArray{point}}});
    // The touchEnd lists no points, meaning the finger lifted; it is sent even when the touchStart
    // failed.
    const auto up = call(QStringLiteral("Input.dispatchTouchEvent"),
                         {{QStringLiteral("type"), QStringLiteral("touchEnd")},
                          {QStringLiteral("touchPoints"), QJsonArray{}}});
    return down && up;
}

QByteArray HeadlessBrowser::screenshot() {
    const auto shot = call(QStringLiteral("Page.captureScreenshot"),
                           {{QStringLiteral("format"), QStringLiteral("png")}});
    if (!shot)
        return {};
    // The image arrives base64-encoded in data; any failure gives empty bytes.
    return QByteArray::fromBase64(shot->value(QStringLiteral("data")).toString().toLatin1());
}

} // namespace testing
