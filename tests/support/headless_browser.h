// A headless Chromium for tests, driven over the DevTools protocol on a pipe (no debugging port
// is opened): one phone-sized tab that a test can point at a page, read, tap and photograph.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QSize>
#include <QSocketNotifier>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>

namespace testing {

class HeadlessBrowser {
public:
    // The Chromium of the system (Debian's chromium package), or an empty string when there is
    // none.
    static QString executable();

    HeadlessBrowser();
    ~HeadlessBrowser();

    // Starts the browser with one tab of viewport size (CSS pixels, a phone's touch screen).
    // Returns false with why() set when it cannot.
    bool start(QSize viewport);
    QString why() const { return why_; }

    // Loads url in the tab and waits for its load event.
    bool open(const QUrl& url);
    // Evaluates a JavaScript expression in the page (promises are awaited); its value, or an
    // undefined value when it threw or timed out.
    QJsonValue evaluate(const QString& expression, int timeoutMs = 10000);
    // Waits until expression is true in the page.
    bool waitFor(const QString& expression, int timeoutMs = 10000);
    // Taps the centre of the first element matching selector with a finger, as a user would.
    bool tap(const QString& selector);
    // A PNG of the tab.
    QByteArray screenshot();

private:
    // Sends one command and waits for its answer; nothing when it failed or timed out.
    std::optional<QJsonObject> call(const QString& method, QJsonObject params = {},
                                    bool inTab = true, int timeoutMs = 15000);
    void readMessages();

    QString why_;
    QTemporaryDir profile_;
    std::unique_ptr<QProcess> process_;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray buffer_;
    std::map<int, QJsonObject> answers_;
    QStringList events_;
    int nextId_ = 1;
    QString session_;
};

} // namespace testing
