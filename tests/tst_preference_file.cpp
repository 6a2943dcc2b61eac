// The photo sets in the real QSettings file: what one process writes another reads, where the
// file lives, and what happens when the disk refuses a read or a write.
#include "model/stored_text.h"
#include "platform/settings_preference_store.h"
#include "test_support.h"
#include "util/shared_preferences_utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using app::PhotoModel;
using app::PhotoModelList;
using app::PhotoModelPtr;
using app::SharedPreferencesUtil;
using testing::AppHarness;
using testing::finish;
using testing::ProbeRun;
using testing::runStorageProbe;
using testing::startTask;

namespace {
// Encodes each set with stored_text::encode, which is the form the store keeps and the probe
// process prints, so lists can be compared as plain texts.
QStringList texts(const PhotoModelList& list) {
    QStringList out;
    for (const PhotoModelPtr& model : list)
        out.append(app::stored_text::encode(*model));
    return out;
}

// Returns the first count of four sets: non-ASCII and separator characters in paths, quotes, a
// newline, a backslash and a control character in a title plus a repeated path, an empty title
// with no paths, and a set decoded from text whose elements are not strings. count must lie
// between 0 and 4.
PhotoModelList sampleSets(int count) {
    const PhotoModelList all{
        std::make_shared<PhotoModel>(QStringLiteral("夏の海"),
                                     QStringList{QStringLiteral("/Users/太郎/写真/海 1.jpg"),
                                                 QStringLiteral("/tmp/a,b;c=d.jpg")}),
        std::make_shared<PhotoModel>(QStringLiteral("say \"cheese\"\n\\ \x01"),
                                     QStringList{"/x.jpg", "/x.jpg"}),
        std::make_shared<PhotoModel>(QString(), QStringList()),
        app::stored_text::decode(R"({"title":"kept","photoPathList":[1,{"a":null}]})"),
    };
    // Each call builds new models, so lists from two calls never share a PhotoModel.
    return PhotoModelList(all.begin(), all.begin() + count);
}

// Replaces the process-wide preference store, so every later SharedPreferencesUtil call in this
// process reads and writes the given file.
std::shared_ptr<platform::SettingsPreferenceStore> useFile(const QString& fileName) {
    auto store = std::make_shared<platform::SettingsPreferenceStore>(fileName);
    platform::services().preferenceStore = store;
    return store;
}

// Runs setPhotoList to the end. It returns false when the task did not finish or finished without
// a value, and copies the task's error text out when asked.
bool write(const PhotoModelList& list, QString* error = nullptr) {
    auto written = startTask(SharedPreferencesUtil::setPhotoList(list));
    if (!finish(written))
        return false;
    if (error)
        *error = written->error;
    return bool(written->value);
}
} // namespace

class PreferenceFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir configHome_;

private slots:
    void initTestCase();
    void theUsersSetsAreTheNamedKeyOfTheNamedFile();
    void writtenHereIsReadByAnotherProcess_data();
    void writtenHereIsReadByAnotherProcess();
    void writtenByAnotherProcessAtTheUsersLocationIsReadHere();
    void aLoadStartedDuringALargeWriteSeesItAndTheLastWriteLands();
    void aRefusedWriteLeavesWhatIsStoredAndALaterWriteLands();
    void anUnreadableStoreFailsTheFirstOperationAndIsReadAgain();
    void aValueOfAnotherKindIsUnreadableAndNeverWrittenOver_data();
    void aValueOfAnotherKindIsUnreadableAndNeverWrittenOver();
};

// configHome_ is a member, so this folder lasts for every test in the class.
void PreferenceFileTest::initTestCase() {
    // QSettings reads the user's folder once, at its first use in the process.
    qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
}

// Writes through a store built with no file name, then reads the resulting file without the
// program's helpers: the path under the config home, the single key, and one JSON text per set in
// order, including an empty title and an empty path list.
void PreferenceFileTest::theUsersSetsAreTheNamedKeyOfTheNamedFile() {
#if !defined(Q_OS_LINUX)
    QSKIP("the file's place is the Linux one");
#endif
    // Everything else reaches the store through the program's own names; here they are spelled
    // out, since a renamed key or file would hide every user's sets from the next version.
    AppHarness app(QSize(1280, 800), false);
    auto store = std::make_shared<platform::SettingsPreferenceStore>();
    platform::services().preferenceStore = store;
    QVERIFY(write({std::make_shared<PhotoModel>(QStringLiteral("夏"),
                                                QStringList{QStringLiteral("/写真/海 1.jpg")}),
                   std::make_shared<PhotoModel>(QString(), QStringList())}));
    // The file is opened directly below, so every write the store has queued must be on disk
    // first.
    store->waitForWrites();

    const QString file = configHome_.path() + "/snapwit/snapwit.conf";
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // This checks the raw bytes, so a key renamed only inside QSettings' own encoding would still
    // fail here.
    QVERIFY(raw.readAll().contains("\nphotoListKey="));
    QSettings plain(file, QSettings::IniFormat);
    QCOMPARE(plain.childKeys(), QStringList{"photoListKey"});
    QCOMPARE(plain.value("photoListKey").toStringList(),
             QStringList({R"({"title":"夏","photoPathList":["/写真/海 1.jpg"]})",
                          R"({"title":"","photoPathList":[]})"}));
}

void PreferenceFileTest::writtenHereIsReadByAnotherProcess_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("no sets (an empty list, not an absent key)") << 0;
    QTest::newRow("one set (stored as a plain string)") << 1;
    QTest::newRow("several, with every kind of character") << 4;
}

void PreferenceFileTest::writtenHereIsReadByAnotherProcess() {
    QFETCH(int, count);
    AppHarness app(QSize(1280, 800), false);
    QTemporaryDir dir;
    const QString file = dir.filePath("snapwit.conf");
    useFile(file);
    const PhotoModelList sets = sampleSets(count);
    QVERIFY(write(sets));

    // runStorageProbe starts a separate process. "get" prints "present N" followed by each stored
    // text, so the count and the texts are both checked.
    const ProbeRun get = runStorageProbe({"--file", file, "get"});
    QCOMPARE(get.exitCode, 0);
    QCOMPARE(get.lines, QStringList{QStringLiteral("present %1").arg(count)} + texts(sets));
    const ProbeRun load = runStorageProbe({"--file", file, "load"});
    // "load" first prints the "loadPhotoList" line that loadPhotoList writes when it is called,
    // then the loaded sets.
    QCOMPARE(load.lines, QStringList{"loadPhotoList"} + texts(sets));
}

void PreferenceFileTest::writtenByAnotherProcessAtTheUsersLocationIsReadHere() {
    AppHarness app(QSize(1280, 800), false);
    QTemporaryDir configHome;
    const PhotoModelList sets = sampleSets(3);
    // Without --file, the probe uses the default location under the given config home, which is
    // why the file appears at snapwit/snapwit.conf inside it.
    const ProbeRun save = runStorageProbe(QStringList{"save"} + texts(sets), configHome.path());
    QCOMPARE(save.lines, QStringList{"saved"});
    const QString file = configHome.filePath("snapwit/snapwit.conf");
    QVERIFY(QFile::exists(file));

    useFile(file);
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(load));
    QCOMPARE(texts(*load->value), texts(sets));
    // And a third process, at the same place.
    QCOMPARE(runStorageProbe({"load"}, configHome.path()).lines,
             QStringList{"loadPhotoList"} + texts(sets));
}

// 300 sets of 50 paths each, 15000 paths, make the second write large. The load is started after
// it and before the last write, so it must see the large list, while the file must end up holding
// only the last write.
void PreferenceFileTest::aLoadStartedDuringALargeWriteSeesItAndTheLastWriteLands() {
    AppHarness app(QSize(1280, 800), false);
    QTemporaryDir dir;
    const QString file = dir.filePath("snapwit.conf");
    useFile(file);
    PhotoModelList large;
    for (int s = 0; s < 300; ++s) {
        QStringList paths;
        for (int p = 0; p < 50; ++p)
            paths.append(
                QStringLiteral("/home/user/Pictures/party/set %1/IMG_%2.jpg").arg(s).arg(p));
        large.push_back(std::make_shared<PhotoModel>(QStringLiteral("セット %1").arg(s), paths));
    }
    // All four tasks start back to back before any of them is waited on.
    auto first = startTask(SharedPreferencesUtil::setPhotoList(sampleSets(2)));
    auto second = startTask(SharedPreferencesUtil::setPhotoList(large));
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    auto last = startTask(SharedPreferencesUtil::setPhotoList(sampleSets(1)));
    QVERIFY(finish(load));
    QCOMPARE(texts(*load->value), texts(large));
    QVERIFY(finish(first) && finish(second) && finish(last));
    QVERIFY(first->value && second->value && last->value);
    // "present 1" and the single text of sampleSets(1) show that the last write landed after the
    // large one, not before it.
    QCOMPARE(runStorageProbe({"--file", file, "get"}).lines,
             QStringList{"present 1"} + texts(sampleSets(1)));
}

void PreferenceFileTest::aRefusedWriteLeavesWhatIsStoredAndALaterWriteLands() {
    AppHarness app(QSize(1280, 800), false);
    QTemporaryDir dir;
    // The folder of the file is a regular file: no write can succeed, even as root.
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Creating the folder for this path fails because "blocker" is a file.
    const QString file = dir.filePath("blocker/snapwit.conf");
    // location reports the path exactly as it was given.
    QCOMPARE(useFile(file)->location(), file);
    const PhotoModelList sets = sampleSets(2);
    QString error;
    QVERIFY(!write(sets, &error));
    // The returned error and the console line carry the same text, so a user sees why the save was
    // lost.
    QVERIFY2(error.contains("cannot be written"), qPrintable(error));
    const QStringList lines = app.console().filter("setPhotoList: the write failed");
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains(error));
    // Nothing was stored, and the app no longer pretends otherwise.
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(load));
    QVERIFY(load->value && load->value->empty());

    // Room again: the next write lands, and another process reads it.
    QVERIFY(QFile::remove(dir.filePath("blocker")));
    QVERIFY(QDir(dir.path()).mkdir("blocker"));
    QVERIFY(write(sets));
    QCOMPARE(runStorageProbe({"--file", file, "get"}).lines,
             QStringList{"present 2"} + texts(sets));
}

// A folder at the file's path makes the first read fail. Once the folder is removed and another
// process saves, a new load in this process reads the file again instead of keeping the earlier
// failure.
void PreferenceFileTest::anUnreadableStoreFailsTheFirstOperationAndIsReadAgain() {
    AppHarness app(QSize(1280, 800), false);
    QTemporaryDir dir;
    const QString file = dir.filePath("snapwit.conf");
    // A folder where the file should be cannot be read as one.
    QVERIFY(QDir(dir.path()).mkdir("snapwit.conf"));
    useFile(file);
    auto failed = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(failed));
    QVERIFY(failed->failed());
    QVERIFY2(failed->error.contains("cannot be read"), qPrintable(failed->error));

    QVERIFY(QDir(dir.path()).rmdir("snapwit.conf"));
    const PhotoModelList sets = sampleSets(2);
    QCOMPARE(runStorageProbe(QStringList{"--file", file, "save"} + texts(sets)).lines,
             QStringList{"saved"});
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(load));
    QCOMPARE(texts(*load->value), texts(sets));
}

// Each row stores a value QSettings keeps as something other than a list of texts under the photo
// list key.
void PreferenceFileTest::aValueOfAnotherKindIsUnreadableAndNeverWrittenOver_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("bytes") << QVariant(QByteArray("abc"));
    QTest::newRow("a rectangle") << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("a date") << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC));
}

void PreferenceFileTest::aValueOfAnotherKindIsUnreadableAndNeverWrittenOver() {
    QFETCH(QVariant, value);
    AppHarness app(QSize(1280, 800), false);
    QTemporaryDir dir;
    const QString file = dir.filePath("snapwit.conf");
    {
        // As another program, or a hand, may have left it.
        QSettings other(file, QSettings::NativeFormat);
        // The QSettings object goes out of scope at the end of this block, which writes its change
        // to the file before the bytes are read below.
        other.setValue(SharedPreferencesUtil::kPhotoListKey, value);
    }
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The exact file contents, kept so the end of the test can show the failed load and the
    // refused write left them unchanged.
    const QByteArray bytes = in.readAll();
    in.close();
    useFile(file);
    // Read as an empty list, it would be replaced by the next save.
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(load));
    QVERIFY(load->failed());
    QVERIFY2(load->error.contains("not a list of texts"), qPrintable(load->error));
    // The write is refused as well, because the store never got a readable value to replace.
    QVERIFY(!write(sampleSets(1)));
    platform::services().preferenceStore.reset(); // waits for anything under way
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Byte for byte the same as before, so nothing was written over the other kind of value.
    QCOMPARE(in.readAll(), bytes);
}

QTEST_MAIN(PreferenceFileTest)
#include "tst_preference_file.moc"
