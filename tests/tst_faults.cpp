// The game goes on when its surroundings fail: a settings file that cannot be written (the edit
// stays on screen until the next start) and font files missing from the resources (the fallback
// font renders every text and the home screen still lays out).
#include "main.h"
#include "platform/settings_preference_store.h"
#include "test_support.h"
#include "ui/widgets/set_card_list.h"
#include "util/shared_preferences_utils.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {
const QString kOldSet = QStringLiteral(R"({"title":"前のセット","photoPathList":["/a.jpg"]})");

// A run of the app over the real preference file at fileName.
struct Run {
    explicit Run(const QString& fileName) : app(QSize(1280, 800), false) {
        platform::services().preferenceStore =
            std::make_shared<platform::SettingsPreferenceStore>(fileName);
        app.startApp();
    }
    AppHarness app;
};

QStringList cardTitles(QWidget* page) {
    QStringList titles;
    for (const app::SetCard* card : page->findChildren<app::SetCard*>())
        titles.append(card->text());
    return titles;
}

// From the home screen to the set editing list, once its load has completed.
QStringList openEditList(AppHarness& app, int expectedRows) {
    click(findButton(app.top(), QStringLiteral("セットを作成・編集")));
    app.settle();
    runEventsUntil([&] { return cardTitles(app.top()).size() >= expectedRows; });
    return cardTitles(app.top());
}

// The file name leaves no room for the name of the temporary file that a save writes first
// (file systems allow 255 bytes), while the file itself and its lock still fit: it can be read,
// never replaced, even by root.
QString fileWithoutRoomForTheTemporaryName(const QTemporaryDir& dir) {
    const QString shortName = dir.filePath("short.conf");
    {
        QSettings settings(shortName, QSettings::NativeFormat);
        settings.setValue(app::SharedPreferencesUtil::kPhotoListKey, QStringList{kOldSet});
        settings.sync();
    }
    const QString longName = dir.filePath(QString(249, u'p'));
    QFile::rename(shortName, longName);
    return longName;
}
} // namespace

class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    void aSaveTheDiskRefusesStaysOnScreenUntilTheNextStart_data();
    void aSaveTheDiskRefusesStaysOnScreenUntilTheNextStart();
    void aMissingFontFileIsReportedAndTheOthersStillLoad();
    // Last: it takes the app's resources away for a while.
    void withoutItsFontsTheHomeScreenStillLaysOut();
};

void FaultsTest::aSaveTheDiskRefusesStaysOnScreenUntilTheNextStart_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("writable");
    QTest::newRow("the folder is a regular file") << "blocked folder" << false;
    QTest::newRow("no room for the temporary file's name") << "long name" << false;
    QTest::newRow("the folder does not exist yet (it is made)") << "missing folder" << true;
}

void FaultsTest::aSaveTheDiskRefusesStaysOnScreenUntilTheNextStart() {
    QFETCH(QString, place);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    QString fileName;
    QStringList before;
    if (place == "blocked folder") {
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        fileName = dir.filePath("blocker/snapwit.conf");
    } else if (place == "long name") {
        fileName = fileWithoutRoomForTheTemporaryName(dir);
        before = QStringList{QStringLiteral("前のセット")};
    } else {
        fileName = dir.filePath("not/yet/snapwit.conf");
    }
    const QStringList after = before + QStringList{QStringLiteral("新しいセット")};

    {
        Run run(fileName);
        AppHarness& app = run.app;
        QCOMPARE(openEditList(app, before.size()), before);
        click(findButton(app.top(), QStringLiteral("新規作成")));
        app.settle();
        auto* name = app.top()->findChild<QLineEdit*>();
        QVERIFY(name);
        // Japanese is typed through the input method, which commits the finished text.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("新しいセット"));
        QCoreApplication::sendEvent(name, &typed);
        click(findButton(app.top(), QStringLiteral("登録")));
        app.settle();
        // The app goes on to the list, which shows the new set whatever the disk said.
        runEventsUntil([&] { return cardTitles(app.top()) == after; });
        QCOMPARE(cardTitles(app.top()), after);
        runEventsUntil([&] {
            return writable ? QFile::exists(fileName)
                            : !app.console().filter("setPhotoList").isEmpty();
        });
        const QStringList failures = app.console().filter("setPhotoList: the write failed");
        QCOMPARE(failures.size(), writable ? 0 : 1);
        if (!writable)
            QVERIFY2(failures[0].contains("cannot be written"), qPrintable(failures[0]));
        // Other pages that load the list see the change too, for as long as this run lasts.
        click(findButton(app.top(), QStringLiteral("新しいセット")));
        app.settle();
        QCOMPARE(app.top()->findChild<QLineEdit*>()->text(), QStringLiteral("新しいセット"));
    }

    // The next start (another process: this one's QSettings keeps the refused change in its
    // cache) finds what reached the disk.
    const ProbeRun restarted = runStorageProbe({"--file", fileName, "load"});
    QCOMPARE(restarted.exitCode, 0);
    QStringList stored;
    for (const QString& text : restarted.lines.mid(1))
        stored.append(app::SharedPreferencesUtil::decode(text)->title);
    QCOMPARE(stored, writable ? after : before);
}

void FaultsTest::aMissingFontFileIsReportedAndTheOthersStillLoad() {
    ConsoleCapture console;
    QFontDatabase::removeAllApplicationFonts();
    const QString missing = QStringLiteral(":/assets/fonts/NotoSansJP-Thin.otf");
    QVERIFY(!app::MyApp::loadFonts({QStringLiteral(":/assets/fonts/NotoSansJP-Bold.otf"), missing,
                                    QStringLiteral(":/assets/images/0.jpg")}));
    QCOMPARE(
        console.lines,
        QStringList({"The font " + missing + " could not be loaded; texts use the fallback font",
                     "The font :/assets/images/0.jpg could not be loaded; texts use the "
                     "fallback font"}));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("NotoSansJP")));
    console.clear();
    QVERIFY(app::MyApp::loadFonts());
    QVERIFY(console.lines.isEmpty());
}

void FaultsTest::withoutItsFontsTheHomeScreenStillLaysOut() {
    QFontDatabase::removeAllApplicationFonts();
    Q_CLEANUP_RESOURCE(app_assets);
    const auto restore = qScopeGuard([] {
        Q_INIT_RESOURCE(app_assets);
        app::MyApp::loadFonts();
    });
    QVERIFY(!QFile::exists(QStringLiteral(":/assets/fonts/NotoSansJP-Regular.otf")));

    AppHarness app(QSize(1280, 800));
    // The home screen's face is asked for at once, the other two just after the first frame.
    for (const char* face : {"Black", "Regular", "Bold"})
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.console()
                 .filter(QStringLiteral("NotoSansJP-%1.otf could not be loaded").arg(face))
                 .isEmpty(),
            5000);
    QWidget* home = app.top();
    QVERIFY(home && home->isVisible());
    auto* title = home->findChild<QLabel*>();
    QVERIFY(title && title->isVisible());
    QVERIFY(QFontInfo(title->font()).family() != QStringLiteral("NotoSansJP"));
    QVERIFY(home->rect().contains(title->geometry()));

    QList<QRect> taken{title->geometry()};
    for (const char* label : {"セット一覧へ", "セットを作成・編集", "サンプルセット"}) {
        QAbstractButton* button = findButton(home, QString::fromUtf8(label));
        QVERIFY2(button && button->isVisible(), label);
        const QRect place = button->geometry();
        QVERIFY2(home->rect().contains(place), label);
        for (const QRect& other : taken)
            QVERIFY2(!place.intersects(other), label);
        taken.append(place);
        // The label fits its button in the fallback font.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= place.width(), label);
    }
    // And the game can still be entered.
    click(findButton(home, QStringLiteral("サンプルセット")));
    app.settle();
    QVERIFY(app.top() != home);
}

QTEST_MAIN(FaultsTest)
#include "tst_faults.moc"
