// The platform basics: the virtual clock, waits in coroutines, and in-window dialogs.
#include "platform/modal_dialog.h"
#include "platform/navigator.h"
#include "platform/virtual_scheduler.h"
#include "test_support.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
QCoro::Task<> waitTwice(platform::Scheduler& clock, QStringList& log, QPointer<QObject> owner) {
    for (int i = 0; i < 2; ++i) {
        if (!co_await clock.wait(std::chrono::milliseconds(200)) || !owner) {
            log.append("gone");
            co_return;
        }
        log.append(QString::number(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.now()).count()));
    }
    log.append("done");
}
} // namespace

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    // Callbacks due at the same moment run in the order they were scheduled, so "b300" comes
    // before "b300'". The nested callback is scheduled at 100 ms with 250 ms to go, so it is due
    // at 350 ms and not at 250 ms.
    void virtualClockRunsDueCallbacksInOrder() {
        platform::VirtualScheduler clock;
        QStringList log;
        clock.callAfter(std::chrono::milliseconds(300), [&](bool) { log << "b300"; });
        clock.callAfter(std::chrono::milliseconds(100), [&](bool) {
            log << "a100";
            // A callback scheduled from a callback counts from its own moment.
            clock.callAfter(std::chrono::milliseconds(250), [&](bool) { log << "c350"; });
        });
        clock.callAfter(std::chrono::milliseconds(300), [&](bool) { log << "b300'"; });
        // 299 ms stops one millisecond short of the two 300 ms callbacks, so only the one due at
        // 100 ms has run; the next 1 ms reaches both.
        clock.advance(std::chrono::milliseconds(299));
        QCOMPARE(log, QStringList({"a100"}));
        clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(log, QStringList({"a100", "b300", "b300'"}));
        // Only the 350 ms callback is left; running it also moves now() to its due moment, which
        // gives the 350000 µs checked below.
        QVERIFY(clock.runUntilIdle());
        QCOMPARE(log.last(), QStringLiteral("c350"));
        QCOMPARE(clock.now(), std::chrono::microseconds(350000));
    }

    // Three cases for waitTwice: both waits finish, the owner is deleted between them, or the
    // clock is destroyed while a wait is pending.
    void aCoroutineWaitsOnTheClockAndStopsWhenItsOwnerOrClockIsGone() {
        QStringList log;
        {
            platform::VirtualScheduler clock;
            QObject owner;
            // The task is not awaited here: it runs up to its first wait and suspends, and from
            // then on only advancing the clock moves it on.
            waitTwice(clock, log, &owner);
            // 450 ms covers both 200 ms waits, at 200 and 400, so the coroutine reaches "done"
            // inside this scope while the clock and owner still exist.
            clock.advance(std::chrono::milliseconds(450));
            QCOMPARE(log, QStringList({"200", "400", "done"}));
        }
        log.clear();
        {
            platform::VirtualScheduler clock;
            auto* owner = new QObject;
            waitTwice(clock, log, owner);
            // The first wait ends and logs "200"; the owner is then deleted during the second
            // wait, so that wait resumes to a null QPointer and logs "gone".
            clock.advance(std::chrono::milliseconds(200));
            delete owner;
            clock.advance(std::chrono::milliseconds(200));
            QCOMPARE(log, QStringList({"200", "gone"}));
        }
        log.clear();
        {
            auto clock = std::make_unique<platform::VirtualScheduler>();
            QObject owner;
            waitTwice(*clock, log, &owner);
            clock.reset(); // the frame is resumed with "cancelled" and ends: no leak
            QCOMPARE(log, QStringList({"gone"}));
        }
    }

    // For each mode, a click at (5, 5) on the barrier closes only the dismissible dialog; the
    // other one stays open until its own OK button calls dismiss.
    void dialogsCloseOnTheBarrierOnlyWhenAllowed() {
        testing::AppHarness app;
        for (bool dismissible : {true, false}) {
            auto* dialog = new platform::ModalDialog(app.top(), dismissible);
            auto* ok = new QPushButton("OK", dialog->card());
            dialog->cardLayout()->addWidget(ok);
            QObject::connect(ok, &QPushButton::clicked, dialog, &platform::ModalDialog::dismiss);
            // Deleted objects are checked only after deferred deletions are delivered, so the
            // null-guard check passes whether the dialog is deleted at once or through
            // deleteLater.
            QPointer<platform::ModalDialog> guard(dialog);
            dialog->open();
            QCOMPARE(app.navigator()->openDialog(), dialog);
            // The dialog spans the whole navigator area, which is why the point (5, 5) falls on
            // it, outside the card.
            QVERIFY(dialog->geometry().contains(QRect(QPoint(0, 0), app.navigator()->size())));
            testing::clickAt(dialog, QPoint(5, 5)); // on the barrier
            QCOMPARE(dialog->isOpen(), !dismissible);
            if (!dismissible) {
                testing::click(ok);
                QVERIFY(!dialog->isOpen());
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!guard);
            QVERIFY(!app.navigator()->openDialog());
        }
    }

    // Tab and Backtab must keep focus on the dialog's buttons. With one button every key stays on
    // "戻る"; with two, each key moves to the other button, so the expected sequence alternates.
    void tabGoesRoundAnOpenDialogOnly() {
        testing::AppHarness app;
        app.view()->activateWindow();
        for (const QStringList& labels : {QStringList{"戻る"}, QStringList{"いいえ", "はい"}}) {
            auto* dialog = new platform::ModalDialog(app.top(), false);
            for (const QString& label : labels)
                dialog->cardLayout()->addWidget(new QPushButton(label, dialog->card()));
            dialog->open();
            QStringList visited;
            for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
                QTest::keyClick(QApplication::focusWidget(), key);
                auto* focus = qobject_cast<QPushButton*>(QApplication::focusWidget());
                QVERIFY2(focus && dialog->isAncestorOf(focus), qPrintable(labels.join(",")));
                visited << focus->text();
            }
            const QStringList expected = labels.size() == 1
                                             ? QStringList{"戻る", "戻る", "戻る", "戻る"}
                                             : QStringList{"はい", "いいえ", "はい", "いいえ"};
            QCOMPARE(visited, expected);
            // Dismissing and then flushing deferred deletions removes this dialog before the next
            // round opens a new one.
            dialog->dismiss();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
