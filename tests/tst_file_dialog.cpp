// The file-open dialog: the Qt dialog the program shows, and the scripted one the UI tests use.
#include "platform/qt_file_dialog.h"
#include "test_support.h"

#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Answer = std::optional<QString>;

// The filter built from this group expands to six patterns, as the first filter row shows.
const platform::FileFilterGroup kImages{QStringLiteral("images"), {"jpg", "png"}};

// Runs one request; `answer` is filled when the dialog completes.
QCoro::Task<> request(platform::FileDialog& dialog, platform::FileFilterGroup group,
                      std::optional<Answer>& answer) {
    // The outer optional stays empty until the dialog completes; an empty inner value means the
    // dialog was cancelled.
    answer = co_await dialog.openFile(std::move(group));
}

// Only a visible dialog counts, so this returns null once the shown dialog has closed, even if the
// object still exists.
QFileDialog* openDialogOf(QWidget& window) {
    for (auto* dialog : window.findChildren<QFileDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT
private slots:
    // The rows show the rule: each given extension is listed with its jpg/jpeg twin right after
    // it, then the upper-case forms in the same order, with duplicates dropped. For example,
    // {"jpeg"} gives *.jpeg *.jpg *.JPEG *.JPG.
    void theFilterNamesTheGroupAndItsExtensions_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("filter");
        // File names are case-sensitive here, so the cameras' upper-case names are listed too,
        // and ".jpeg" is the same format as ".jpg".
        QTest::newRow("images") << "images" << QStringList{"jpg", "png"}
                                << "images (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)";
        QTest::newRow("upper case given")
            << "photos" << QStringList{"jpg", "JPG"} << "photos (*.jpg *.jpeg *.JPG *.JPEG)";
        QTest::newRow("jpeg given")
            << "photos" << QStringList{"jpeg"} << "photos (*.jpeg *.jpg *.JPEG *.JPG)";
        QTest::newRow("other formats alone")
            << "pictures" << QStringList{"png", "gif"} << "pictures (*.png *.gif *.PNG *.GIF)";
    }
    void theFilterNamesTheGroupAndItsExtensions() {
        QFETCH(QString, label);
        QFETCH(QStringList, extensions);
        QFETCH(QString, filter);
        QCOMPARE(platform::QtFileDialog::nameFilter({label, extensions}), filter);
    }

    // Where the dialog matches names case-sensitively, the filter still lets a camera's
    // "IMG_0001.JPG" and the ".jpeg" spelling through, and nothing else.
    void theImagesFilterMatchesEveryCaseAndSpelling() {
        QTemporaryDir dir;
        const QStringList wanted{"IMG_0001.JPG", "b.jpeg", "c.PNG", "d.png", "e.jpg", "g.JPEG"};
        // The decoys check that the extension, and not a substring, decides: h.jpg.txt and a bare
        // "jpg" must not match.
        for (const QString& name : wanted + QStringList{"f.gif", "h.jpg.txt", "jpg"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString filter = platform::QtFileDialog::nameFilter(kImages);
        const qsizetype open = filter.indexOf('(');
        // The text between the parentheses is taken by skipping past "(" and dropping the final
        // ")", then split on spaces into patterns.
        const QStringList patterns =
            filter.mid(open + 1, filter.size() - open - 2).split(' ', Qt::SkipEmptyParts);
        QStringList matched =
            QDir(dir.path()).entryList(patterns, QDir::Files | QDir::CaseSensitive);
        matched.sort();
        QStringList expected = wanted;
        expected.sort();
        QCOMPARE(matched, expected);
    }

    void theQtDialogAsksForOneFileAndCompletesWithItsPath_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void theQtDialogAsksForOneFileAndCompletesWithItsPath() {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString photo = dir.filePath("IMG_0001.JPG");
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QWidget window;
        window.resize(800, 600);
        window.show();
        platform::QtFileDialog dialog(&window);
        std::optional<Answer> answer;
        // The coroutine is started without being awaited; control comes back here at its first
        // suspension.
        request(dialog, kImages, answer);
        // The request returns at once; the dialog runs on the UI thread's own event loop.
        QVERIFY(!answer);
        QFileDialog* shown = openDialogOf(window);
        QVERIFY(shown);
        QCOMPARE(shown->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(shown->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(shown->nameFilters(),
                 QStringList{"images (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"});
        QCOMPARE(shown->windowModality(), Qt::WindowModal);
        if (accept) {
            shown->setDirectory(dir.path());
            shown->selectFile(photo);
            // The accept slot is reached by name through the meta-object system.
            QVERIFY(QMetaObject::invokeMethod(shown, "accept"));
        } else {
            shown->reject();
        }
        // QTRY_VERIFY keeps the event loop running while it polls, which is where the dialog's
        // completion is delivered.
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, accept ? Answer(photo) : Answer());
        QTRY_VERIFY(!openDialogOf(window));
    }

    void aDialogWhoseWindowClosesCompletesAsCancelled() {
        auto window = std::make_unique<QWidget>();
        window->show();
        platform::QtFileDialog dialog(window.get());
        std::optional<Answer> answer;
        request(dialog, kImages, answer);
        QVERIFY(openDialogOf(*window));
        // Destroying the window also destroys the dialog, which is its child.
        window.reset();
        // Not inside the window's destruction, but right after it.
        QVERIFY(!answer);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, Answer());
    }

    void theScriptedDialogAnswersInTurnThroughTheEventLoop() {
        testing::ScriptedFileDialog dialog;
        // Answers are queued before any request and used in order: the first request gets the
        // path, and the second gets the cancellation.
        dialog.choose("/photos/a.jpg");
        dialog.cancel();
        std::optional<Answer> first, second, third;
        request(dialog, kImages, first);
        request(dialog, {"pictures", {"png"}}, second);
        request(dialog, kImages, third);
        // Nothing completes inside the request.
        QVERIFY(!first && !second && !third);
        // The queued answers are delivered only when posted events run.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(*first, Answer("/photos/a.jpg"));
        QCOMPARE(*second, Answer());
        // The third waits until the test answers it.
        QVERIFY(!third);
        // The third request has no queued answer left, so it stays pending.
        QCOMPARE(dialog.pendingCount(), 1);
        dialog.choose("/photos/b.png");
        QCoreApplication::sendPostedEvents();
        QCOMPARE(*third, Answer("/photos/b.png"));
        // Every request is recorded in order, including the cancelled one and the one that waited.
        QCOMPARE(dialog.requests().size(), std::size_t(3));
        QCOMPARE(dialog.requests()[1].label, QStringLiteral("pictures"));
        QCOMPARE(dialog.requests()[1].extensions, QStringList{"png"});
    }

    void theScriptedDialogCancelsWhatIsLeftWhenItGoes() {
        std::optional<Answer> answered, waiting;
        {
            testing::ScriptedFileDialog dialog;
            dialog.choose("/photos/a.jpg");
            // No posted events run before the dialog goes, so this queued answer is never
            // delivered and ends as a cancellation, like the request that had no answer.
            request(dialog, kImages, answered); // its answer not yet delivered
            request(dialog, kImages, waiting);  // no answer at all
        }
        QCOMPARE(*answered, Answer());
        QCOMPARE(*waiting, Answer());
    }

    void theHarnessInstallsTheScriptedDialog() {
        testing::AppHarness app(QSize(1280, 800), false);
        // The harness puts its scripted dialog into the platform services, which is the dialog the
        // UI tests answer through fileDialog().
        QCOMPARE(platform::services().fileDialog.get(), &app.fileDialog());
    }
};

QTEST_MAIN(FileDialogTest)
#include "tst_file_dialog.moc"
