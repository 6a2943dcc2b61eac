// The game goes on when its surroundings fail: a settings file that cannot be written (the user
// is told, and every list shows what is stored), one that cannot be read (said in the lists, and
// never written over) and font files missing from the resources (the fallback font renders every
// text and the home screen still lays out).
#include "main.h"
#include "model/stored_text.h"
#include "platform/modal_dialog.h"
#include "platform/settings_preference_store.h"
#include "test_support.h"
#include "ui/screens/edit_list_screen.h"
#include "ui/screens/edit_screen.h"
#include "ui/theme.h"
#include "ui/widgets/set_card.h"
#include "util/shared_preferences_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResource>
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

// Types a name as the input method commits it (Japanese is typed through one).
void typeName(QWidget* page, const QString& text) {
    auto* name = page->findChild<QLineEdit*>();
    QVERIFY(name);
    name->setFocus();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QCoreApplication::sendEvent(name, &typed);
}

// From the home screen to the set editing list, once its load has completed.
QStringList openEditList(AppHarness& app, int expectedRows) {
    click(findButton(app.top(), QStringLiteral("セットを作成・編集")));
    app.settle();
    runEventsUntil([&] { return cardTitles(app.top()).size() >= expectedRows; });
    // New cards are shown by an event the layout posts: until it runs they cannot be pressed.
    app.settle();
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
    void aSaveTheDiskRefusesIsSaidAndTheListsShowWhatIsStored_data();
    void aSaveTheDiskRefusesIsSaidAndTheListsShowWhatIsStored();
    void aDamagedStoreIsSaidAndNeverWrittenOver_data();
    void aDamagedStoreIsSaidAndNeverWrittenOver();
    void aMissingFontFileIsReportedAndTheOthersStillLoad();
    void theFacesFolderIsWrittenOnceAndMendedWhenDamaged();
    // Last: it takes the app's resources away for a while.
    void withoutItsFontsTheHomeScreenStillLaysOut();
};

void FaultsTest::aSaveTheDiskRefusesIsSaidAndTheListsShowWhatIsStored_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("writable");
    QTest::newRow("登録, the folder is a regular file; then the folder is made")
        << "blocked folder"
        << "register" << false;
    QTest::newRow("登録 in place, no room for the temporary file's name") << "long name"
                                                                          << "save" << false;
    QTest::newRow("はい, no room for the temporary file's name") << "long name"
                                                                 << "delete" << false;
    QTest::newRow("登録, the folder does not exist yet (it is made)") << "missing folder"
                                                                      << "register" << true;
}

void FaultsTest::aSaveTheDiskRefusesIsSaidAndTheListsShowWhatIsStored() {
    QFETCH(QString, place);
    QFETCH(QString, action);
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
    QStringList changed = before;
    if (action == "register")
        changed.append(QStringLiteral("新しいセット"));
    else if (action == "save")
        changed[0] = QStringLiteral("改名");
    else
        changed.removeFirst();

    {
        Run run(fileName);
        AppHarness& app = run.app;
        QCOMPARE(openEditList(app, before.size()), before);
        if (action == "register") {
            click(findButton(app.top(), QStringLiteral("新規作成")));
            app.settle();
            typeName(app.top(), QStringLiteral("新しいセット"));
            click(findButton(app.top(), QStringLiteral("登録")));
        } else {
            click(findButton(app.top(), before[0]));
            app.settle();
            if (action == "save") {
                app.top()->findChild<QLineEdit*>()->selectAll();
                typeName(app.top(), QStringLiteral("改名"));
                click(findButton(app.top(), QStringLiteral("登録")));
            } else {
                click(findButton(app.top(), QStringLiteral("セットを削除")));
                click(findButton(app.navigator()->openDialog(), QStringLiteral("はい")));
            }
        }
        app.settle();
        // The write ends on the editing list that the page went on to.
        QVERIFY(runEventsUntil([&] {
            return writable ? QFile::exists(fileName) : app.navigator()->openDialog() != nullptr;
        }));
        app.settle();
        QVERIFY(qobject_cast<app::EditListScreen*>(app.top()));
        const QStringList failures = app.console().filter("setPhotoList: the write failed");
        if (writable) {
            QVERIFY(failures.isEmpty());
            QVERIFY(!app.navigator()->openDialog());
            QCOMPARE(cardTitles(app.top()), changed);
        } else {
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures[0].contains("cannot be written"), qPrintable(failures[0]));
            platform::ModalDialog* dialog = app.navigator()->openDialog();
            QCOMPARE(visibleTexts(dialog),
                     QStringList{
                         (action == "delete" ? QStringLiteral("セットを削除できませんでした。\n")
                                             : QStringLiteral("セットを保存できませんでした。\n")) +
                         QStringLiteral("ディスクの空き容量と書き込みの権限を確認してください。")});
            // Behind the dialog, and everywhere after it, the lists show what is stored.
            QVERIFY(runEventsUntil([&] { return cardTitles(app.top()) == before; }));
            click(findButton(dialog, QStringLiteral("OK")));
            app.settle();
            QVERIFY(!app.navigator()->openDialog());
            click(findButton(app.top(), QStringLiteral("戻る")));
            app.settle();
            click(findButton(app.top(), QStringLiteral("セット一覧へ")));
            app.settle();
            QVERIFY(runEventsUntil([&] { return cardTitles(app.top()) == before; }));
        }

        if (place == "blocked folder") {
            // Room again: the same save goes through as usual.
            QVERIFY(QFile::remove(dir.filePath("blocker")));
            QVERIFY(QDir(dir.path()).mkdir("blocker"));
            click(findButton(app.top(), QStringLiteral("戻る")));
            app.settle();
            openEditList(app, 0);
            click(findButton(app.top(), QStringLiteral("新規作成")));
            app.settle();
            typeName(app.top(), QStringLiteral("新しいセット"));
            click(findButton(app.top(), QStringLiteral("登録")));
            app.settle();
            QVERIFY(runEventsUntil([&] { return QFile::exists(fileName); }));
            app.settle();
            QVERIFY(!app.navigator()->openDialog());
            QCOMPARE(cardTitles(app.top()), QStringList{QStringLiteral("新しいセット")});
            before = cardTitles(app.top());
        }
    }

    // The next start (another process: this one's QSettings keeps the refused change in its
    // cache) finds what the lists showed.
    const ProbeRun restarted = runStorageProbe({"--file", fileName, "load"});
    QCOMPARE(restarted.exitCode, 0);
    QStringList stored;
    for (const QString& text : restarted.lines.mid(1))
        stored.append(app::stored_text::decode(text)->title);
    QCOMPARE(stored, writable ? changed : before);
}

void FaultsTest::aDamagedStoreIsSaidAndNeverWrittenOver_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("one set is not JSON") << QByteArray(
        "[General]\nphotoListKey=\"{\\\"title\\\":\\\"A\\\",\\\"photoPathList\\\":[]}\", "
        "{\\\"title\\\":\\\"B\\\",\n");
    QTest::newRow("a set's title is a number") << QByteArray(
        "[General]\nphotoListKey=\"{\\\"title\\\": 3, \\\"photoPathList\\\": []}\"\n");
    QTest::newRow("the value is bytes") << QByteArray("[General]\nphotoListKey=@ByteArray(abc)\n");
}

void FaultsTest::aDamagedStoreIsSaidAndNeverWrittenOver() {
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString fileName = dir.filePath("snapwit.conf");
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    const auto untouched = [&] {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) && file.readAll() == contents;
    };
    const QString said = QStringLiteral("保存されたセットを読み込めませんでした。\n"
                                        "ファイルは変更せずに、そのまま残してあります：\n") +
                         fileName;
    const QString refused =
        QStringLiteral("保存されたセットを読み込めなかったため、何も書き込みませんでした。\n"
                       "ファイルは変更せずに、そのまま残してあります：\n") +
        fileName;
    {
        Run run(fileName);
        AppHarness& app = run.app;
        // Both set lists say it in their list area.
        click(findButton(app.top(), QStringLiteral("セット一覧へ")));
        app.settle();
        QVERIFY(runEventsUntil([&] { return visibleTexts(app.top()).contains(said); }));
        QVERIFY(cardTitles(app.top()).isEmpty());
        click(findButton(app.top(), QStringLiteral("戻る")));
        app.settle();
        click(findButton(app.top(), QStringLiteral("セットを作成・編集")));
        app.settle();
        QVERIFY(runEventsUntil([&] { return visibleTexts(app.top()).contains(said); }));
        QVERIFY(untouched());

        // "登録" refuses to write, and says so; the page and its draft stay.
        click(findButton(app.top(), QStringLiteral("新規作成")));
        app.settle();
        typeName(app.top(), QStringLiteral("新しいセット"));
        click(findButton(app.top(), QStringLiteral("登録")));
        QVERIFY(runEventsUntil([&] { return app.navigator()->openDialog() != nullptr; }));
        QCOMPARE(visibleTexts(app.navigator()->openDialog()), QStringList{refused});
        click(findButton(app.navigator()->openDialog(), QStringLiteral("OK")));
        app.settle();
        QCOMPARE(app.top()->findChild<QLineEdit*>()->text(), QStringLiteral("新しいセット"));
        QVERIFY(untouched());

        // So does "はい" on a set edit screen.
        app.navigator()->push(
            new app::EditScreen(std::make_shared<app::PhotoModel>("A", QStringList()), 0));
        app.settle();
        click(findButton(app.top(), QStringLiteral("セットを削除")));
        click(findButton(app.navigator()->openDialog(), QStringLiteral("はい")));
        QVERIFY(runEventsUntil([&] { return app.navigator()->openDialog() != nullptr; }));
        QCOMPARE(visibleTexts(app.navigator()->openDialog()), QStringList{refused});
        QVERIFY(untouched());
    }
    // Nor at the end of the run.
    QVERIFY(untouched());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"snapwit.conf"});
}

void FaultsTest::aMissingFontFileIsReportedAndTheOthersStillLoad() {
    ConsoleCapture console;
    QFontDatabase::removeAllApplicationFonts();
    const QString missing = QStringLiteral(":/assets/fonts/NotoSansJP-Thin.otf");
    QVERIFY(!app::theme::loadFonts({QStringLiteral(":/assets/fonts/NotoSansJP-Bold.otf"), missing,
                                    QStringLiteral(":/assets/images/0.jpg")}));
    QCOMPARE(
        console.lines,
        QStringList({"The font " + missing + " could not be loaded; texts use the fallback font",
                     "The font :/assets/images/0.jpg could not be loaded; texts use the "
                     "fallback font"}));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("NotoSansJP")));
    console.clear();
    QVERIFY(app::theme::loadFonts());
    QVERIFY(console.lines.isEmpty());
}

void FaultsTest::theFacesFolderIsWrittenOnceAndMendedWhenDamaged() {
    QTemporaryDir cache;
    const auto holdsTheBundledFaces = [](const QString& folder) {
        for (const QString& file : app::theme::fontFiles()) {
            QFile written(folder + u'/' + QFileInfo(file).fileName());
            const QResource face(file);
            if (!written.open(QIODevice::ReadOnly) ||
                written.readAll() !=
                    QByteArray(reinterpret_cast<const char*>(face.data()), face.size()))
                return false;
        }
        return true;
    };
    const QString folder = app::theme::fontFolder(cache.path());
    QVERIFY(folder.startsWith(cache.path() + QStringLiteral("/snapwit/fonts-")));
    QVERIFY(holdsTheBundledFaces(folder));

    // The next start finds the folder as it is and writes nothing.
    QVERIFY(QFile(folder + QStringLiteral("/mark")).open(QIODevice::WriteOnly));
    QCOMPARE(app::theme::fontFolder(cache.path()), folder);
    QVERIFY(QFile::exists(folder + QStringLiteral("/mark")));

    // A face cut short is written again; folders of other builds' faces go, as does one a start
    // left half written, and nothing else.
    QVERIFY(QFile::resize(folder + QStringLiteral("/NotoSansJP-Bold.otf"), 100));
    QVERIFY(QDir().mkpath(cache.path() + QStringLiteral("/snapwit/fonts-0123456789abcdef")));
    QVERIFY(QDir().mkpath(cache.path() + QStringLiteral("/snapwit/fonts-0123456789abcdef-Ab12Cd")));
    QVERIFY(QDir().mkpath(cache.path() + QStringLiteral("/snapwit/photos")));
    QCOMPARE(app::theme::fontFolder(cache.path()), folder);
    QVERIFY(holdsTheBundledFaces(folder));
    QCOMPARE(QDir(cache.path() + QStringLiteral("/snapwit"))
                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList({QFileInfo(folder).fileName(), QStringLiteral("photos")}));

    // Where nothing can be written (here the cache is a file), there is no folder, and the faces
    // still load from the program itself.
    QFile blocked(cache.path() + QStringLiteral("/blocked"));
    QVERIFY(blocked.open(QIODevice::WriteOnly));
    blocked.close();
    QCOMPARE(app::theme::fontFolder(blocked.fileName()), QString());
    QCOMPARE(app::theme::fontFolder(QString()), QString());
    QVERIFY(app::theme::loadFonts());
}

void FaultsTest::withoutItsFontsTheHomeScreenStillLaysOut() {
    QFontDatabase::removeAllApplicationFonts();
    Q_CLEANUP_RESOURCE(app_assets);
    const auto restore = qScopeGuard([] {
        Q_INIT_RESOURCE(app_assets);
        app::theme::loadFonts();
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
