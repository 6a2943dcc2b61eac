// The photo set store over the in-memory preference store: what loads see after writes, in what
// order things happen, copies, and how damaged data and platform failures end.
#include "model/stored_text.h"
#include "test_support.h"
#include "util/shared_preferences_utils.h"

#include <QTest>

using app::PhotoModel;
using app::PhotoModelList;
using app::PhotoModelPtr;
using app::SharedPreferencesUtil;
using testing::AppHarness;
using testing::finish;
using testing::startTask;

namespace {
PhotoModelPtr set(const QString& title, QStringList paths = {}) {
    return std::make_shared<PhotoModel>(title, std::move(paths));
}

QStringList titles(const PhotoModelList& list) {
    QStringList out;
    for (const PhotoModelPtr& model : list)
        out.append(model->title);
    return out;
}

QStringList texts(const PhotoModelList& list) {
    QStringList out;
    for (const PhotoModelPtr& model : list)
        out.append(app::stored_text::encode(*model));
    return out;
}

// Loads and waits for the result; fails the test when the load fails.
PhotoModelList loadNow() {
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    if (!finish(load) || !load->value) {
        QTest::qFail(qPrintable("the load failed: " + load->error), __FILE__, __LINE__);
        return {};
    }
    return *load->value;
}

const QString kGood = QStringLiteral(R"({"title":"good","photoPathList":["/a.jpg"]})");
} // namespace

class PhotoStoreTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartWithNothingStoredLoadsAnEmptyList();
    void aLoadRightAfterAWriteSeesTheWrite();
    void loadsAreIndependentCopies();
    void aWriteTakesTheSetsAsTheyWereWhenItStarted();
    void writesReachThePlatformInStartOrder();
    void oneDamagedSetFailsTheWholeLoad_data();
    void oneDamagedSetFailsTheWholeLoad();
    // What an outside editor may store: loaded, written back and loaded again, every set keeps
    // its title and elements (the fuzz target checks the same on generated data).
    void storedTextsFromOutsideSurviveAWriteBack_data();
    void storedTextsFromOutsideSurviveAWriteBack();
    void operationsWaitForASlowFirstReadInOrder();
    void aFailedFirstReadFailsThatOperationAndIsTriedAgain();
    void aRefusedWriteIsPrintedAndTheCopyShowsWhatIsStored_data();
    void aRefusedWriteIsPrintedAndTheCopyShowsWhatIsStored();
};

void PhotoStoreTest::firstStartWithNothingStoredLoadsAnEmptyList() {
    AppHarness app(QSize(1280, 800), false);
    for (int round = 0; round < 2; ++round) {
        app.console().clear();
        auto load = startTask(SharedPreferencesUtil::loadPhotoList());
        // Printed at the call, before anything is read; the result comes later.
        QCOMPARE(app.console(), QStringList{"loadPhotoList"});
        QVERIFY(!load->done);
        QVERIFY(finish(load));
        QVERIFY(load->value);
        QVERIFY(load->value->empty());
    }
    // The platform was read once; reading wrote nothing.
    QCOMPARE(app.store().platformReads, 1);
    QVERIFY(app.store().writes.empty());
    QVERIFY(!app.storedPhotoTexts());

    auto get = startTask(SharedPreferencesUtil::getPhotoList());
    QVERIFY(!get->done);
    QVERIFY(finish(get));
    QCOMPARE(*get->value, std::optional<QStringList>());
}

void PhotoStoreTest::aLoadRightAfterAWriteSeesTheWrite() {
    AppHarness app(QSize(1280, 800), false);
    // Saved in the order A, B, C; each step starts the write and loads at once, as the screens
    // do when they move on to a new set editing list.
    PhotoModelList list{set("A", {"/a1.jpg", "/a2.jpg"}),
                        set(QStringLiteral("B 夏"), {"/写真/b.jpg"}), set("C")};
    // The disk is slow: the load is answered while the platform write is still under way.
    app.store().holdWrites();
    auto write = startTask(SharedPreferencesUtil::setPhotoList(list));
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(load));
    QCOMPARE(titles(*load->value), QStringList({"A", QStringLiteral("B 夏"), "C"}));
    QCOMPARE(texts(*load->value), texts(list));
    QVERIFY(!write->done);
    QVERIFY(!app.storedPhotoTexts());
    app.store().releaseWrites();
    QVERIFY(finish(write));
    QVERIFY(write->value);
    QCOMPARE(app.storedPhotoTexts(), std::optional(texts(list)));

    // Replacing B keeps it second.
    PhotoModelList edited = *load->value;
    edited[1]->title = "B2";
    edited[1]->photoPathList.append("/b2.jpg");
    SharedPreferencesUtil::setPhotoList(edited);
    PhotoModelList afterEdit = loadNow();
    QCOMPARE(titles(afterEdit), QStringList({"A", "B2", "C"}));
    QCOMPARE(afterEdit[1]->photoPathList, QStringList({QStringLiteral("/写真/b.jpg"), "/b2.jpg"}));

    // Deleting A closes the gap.
    afterEdit.erase(afterEdit.begin());
    SharedPreferencesUtil::setPhotoList(afterEdit);
    QCOMPARE(titles(loadNow()), QStringList({"B2", "C"}));

    // Deleting the last sets stores an empty list, not an absent key.
    SharedPreferencesUtil::setPhotoList({});
    QVERIFY(loadNow().empty());
    app.settle();
    QCOMPARE(app.storedPhotoTexts(), std::optional(QStringList()));
    auto get = startTask(SharedPreferencesUtil::getPhotoList());
    QVERIFY(finish(get));
    QCOMPARE(*get->value, std::optional(QStringList()));
    QVERIFY(app.console().filter("failed").isEmpty());
}

void PhotoStoreTest::loadsAreIndependentCopies() {
    AppHarness app(QSize(1280, 800), false);
    app.prefillPhotoSets({{"A", {"/a.jpg"}}});
    PhotoModelList first = loadNow();
    PhotoModelList second = loadNow();
    QVERIFY(first[0] != second[0]);
    first.push_back(set("new"));
    first[0]->title = "changed";
    first[0]->photoPathList.append("/x.jpg");
    QCOMPARE(second.size(), std::size_t(1));
    QCOMPARE(second[0]->title, QStringLiteral("A"));
    QCOMPARE(second[0]->photoPathList, QStringList{"/a.jpg"});
    const PhotoModelList third = loadNow();
    QCOMPARE(texts(third), texts(second));
    QVERIFY(app.store().writes.empty());
}

void PhotoStoreTest::aWriteTakesTheSetsAsTheyWereWhenItStarted() {
    AppHarness app(QSize(1280, 800), false);
    PhotoModelList list{set("A", {"/a.jpg"}), set("B", {"/b.jpg"})};
    const QStringList written = texts(list);
    auto write = startTask(SharedPreferencesUtil::setPhotoList(list));
    // The caller goes on editing its records while the write is under way.
    list[0]->title = "changed";
    list[0]->photoPathList.clear();
    list[1]->photoPathList.append("/later.jpg");
    list.push_back(set("C"));
    QCOMPARE(texts(loadNow()), written);
    QVERIFY(finish(write));
    QCOMPARE(app.storedPhotoTexts(), std::optional(written));
}

void PhotoStoreTest::writesReachThePlatformInStartOrder() {
    AppHarness app(QSize(1280, 800), false);
    const PhotoModelList lists[] = {{set("A")}, {set("A"), set("B")}, {set("B")}};
    for (const PhotoModelList& list : lists)
        SharedPreferencesUtil::setPhotoList(list);
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    // One settle finishes it all, as screen tests expect.
    app.settle();
    QVERIFY(load->done);
    QCOMPARE(app.store().writes.size(), std::size_t(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(app.store().writes[i].second, texts(lists[i]));
    QCOMPARE(app.storedPhotoTexts(), std::optional(texts(lists[2])));
}

void PhotoStoreTest::oneDamagedSetFailsTheWholeLoad_data() {
    QTest::addColumn<QString>("damaged");
    QTest::newRow("title a number") << R"({"title":7,"photoPathList":[]})";
    QTest::newRow("title missing") << R"({"photoPathList":[]})";
    QTest::newRow("title null") << R"({"title":null,"photoPathList":[]})";
    QTest::newRow("paths a string") << R"({"title":"t","photoPathList":"/a.jpg"})";
    QTest::newRow("paths missing") << R"({"title":"t"})";
    QTest::newRow("paths null") << R"({"title":"t","photoPathList":null})";
    QTest::newRow("not JSON") << "not json";
    QTest::newRow("not an object") << R"([{"title":"t","photoPathList":[]}])";
    QTest::newRow("deeply nested junk") << QString(100000, u'[') + QString(100000, u']');
    QTest::newRow("not valid Unicode")
        << QString(R"({"title":")") + QChar(0xD800) + R"(","photoPathList":[]})";
    // Found by the fuzz target: the JSON library stops at a NUL, so what followed one was dropped.
    QTest::newRow("a NUL and more after a good set") << kGood + QChar(u'\0') + "junk";
}

void PhotoStoreTest::oneDamagedSetFailsTheWholeLoad() {
    QFETCH(QString, damaged);
    AppHarness app(QSize(1280, 800), false);
    const QStringList stored{kGood, damaged, kGood};
    app.prefillPhotoTexts(stored);
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(load));
    QVERIFY(load->failed());
    QVERIFY2(load->error.contains("element 1"), qPrintable(load->error));
    QCOMPARE(app.console(), QStringList{"loadPhotoList"});
    // Nothing was skipped, repaired or written back.
    app.settle();
    QCOMPARE(app.storedPhotoTexts(), std::optional(stored));
    QVERIFY(app.store().writes.empty());
    auto get = startTask(SharedPreferencesUtil::getPhotoList());
    QVERIFY(finish(get));
    QCOMPARE(*get->value, std::optional(stored));
}

void PhotoStoreTest::storedTextsFromOutsideSurviveAWriteBack_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("written");
    // A path that begins with NUL looked like the mark of a kept non-text element and came back
    // as the JSON value after the NUL: "\u00001" turned into the number 1.
    QTest::newRow("a path that begins with NUL and then a number")
        << R"({"title":"t","photoPathList":["\u00001"]})"
        << R"({"title":"t","photoPathList":["\u00001"]})";
    QTest::newRow("a path that begins with NUL and then other JSON")
        << R"({"title":"t","photoPathList":["\u0000true","\u0000[1,{}]","\u0000\"a\"",7]})"
        << R"({"title":"t","photoPathList":["\u0000true","\u0000[1,{}]","\u0000\"a\"",7]})";
    QTest::newRow("a path that is NUL alone or NUL and text")
        << R"({"title":"\u0000","photoPathList":["\u0000","\u0000x",""]})"
        << R"({"title":"\u0000","photoPathList":["\u0000","\u0000x",""]})";
    QTest::newRow("numbers at the edges")
        << R"({"title":"n","photoPathList":[123456789012345678901234567890,-0,1E2,18446744073709551615,-9223372036854775808]})"
        << R"({"title":"n","photoPathList":[1.2345678901234568e+29,0,100.0,18446744073709551615,-9223372036854775808]})";
    QTest::newRow("white space, another order, escapes, further members")
        << " { \"photoPathList\" : [ \"\\u00e9\\/\" ] , \"x\" : 1 , \"title\" : \"\\ud83d\\ude00\" "
           "} "
        << QStringLiteral(R"({"title":"😀","photoPathList":["é/"]})");
}

void PhotoStoreTest::storedTextsFromOutsideSurviveAWriteBack() {
    QFETCH(QString, stored);
    QFETCH(QString, written);
    AppHarness app(QSize(1280, 800), false);
    app.prefillPhotoTexts({stored, kGood});
    const PhotoModelList loaded = loadNow();
    QCOMPARE(loaded.size(), std::size_t(2));
    auto write = startTask(SharedPreferencesUtil::setPhotoList(loaded));
    QVERIFY(finish(write) && write->value);
    QCOMPARE(app.storedPhotoTexts(), std::optional(QStringList{written, kGood}));

    const PhotoModelList again = loadNow();
    QCOMPARE(again.size(), loaded.size());
    QCOMPARE(again[0]->title, loaded[0]->title);
    QCOMPARE(again[0]->photoPathList, loaded[0]->photoPathList);
}

void PhotoStoreTest::operationsWaitForASlowFirstReadInOrder() {
    AppHarness app(QSize(1280, 800), false);
    app.prefillPhotoSets({{"old", {}}});
    app.store().holdReads();
    auto before = startTask(SharedPreferencesUtil::loadPhotoList());
    auto write = startTask(SharedPreferencesUtil::setPhotoList({set("new")}));
    auto after = startTask(SharedPreferencesUtil::loadPhotoList());
    app.settle();
    QVERIFY(!before->done && !write->done && !after->done);
    app.store().releaseReads();
    QVERIFY(finish(before) && finish(write) && finish(after));
    QCOMPARE(titles(*before->value), QStringList{"old"});
    QCOMPARE(titles(*after->value), QStringList{"new"});
    QCOMPARE(app.store().platformReads, 1);
}

void PhotoStoreTest::aFailedFirstReadFailsThatOperationAndIsTriedAgain() {
    AppHarness app(QSize(1280, 800), false);
    app.prefillPhotoSets({{"stored", {"/s.jpg"}}});
    app.store().failingReads = 2;
    auto load = startTask(SharedPreferencesUtil::loadPhotoList());
    QVERIFY(finish(load));
    QVERIFY(load->failed());
    // A write as the first operation fails the same way and changes nothing.
    auto write = startTask(SharedPreferencesUtil::setPhotoList({set("lost")}));
    QVERIFY(finish(write));
    QVERIFY(write->failed());
    QCOMPARE(app.console().filter("setPhotoList: the write failed").size(), 1);

    QCOMPARE(titles(loadNow()), QStringList{"stored"});
    QCOMPARE(app.store().platformReads, 3);
    QVERIFY(app.store().writes.empty());
}

void PhotoStoreTest::aRefusedWriteIsPrintedAndTheCopyShowsWhatIsStored_data() {
    QTest::addColumn<QStringList>("writes");  // each writes a list of one set of that title
    QTest::addColumn<QList<bool>>("refused"); // what the disk does with each, in order
    QTest::addColumn<QString>("shown");       // what loads give once every write has ended
    QTest::newRow("the only write refused") << QStringList{"A"} << QList<bool>{true} << "stored";
    QTest::newRow("a landed write, then a refused one")
        << QStringList{"A", "B"} << QList<bool>{false, true} << "A";
    QTest::newRow("a refused write while a later one lands")
        << QStringList{"A", "B"} << QList<bool>{true, false} << "B";
    QTest::newRow("both refused") << QStringList{"A", "B"} << QList<bool>{true, true} << "stored";
}

void PhotoStoreTest::aRefusedWriteIsPrintedAndTheCopyShowsWhatIsStored() {
    QFETCH(QStringList, writes);
    QFETCH(QList<bool>, refused);
    QFETCH(QString, shown);
    AppHarness app(QSize(1280, 800), false);
    app.prefillPhotoSets({{"stored", {}}});
    app.store().refuseWrites.assign(refused.begin(), refused.end());
    // Every write is under way before the disk answers the first.
    app.store().holdWrites();
    std::vector<std::shared_ptr<testing::TaskOutcome<std::monostate>>> started;
    for (const QString& title : writes)
        started.push_back(startTask(SharedPreferencesUtil::setPhotoList({set(title)})));
    // Meanwhile a load sees the last write, as always.
    QCOMPARE(titles(loadNow()), QStringList{writes.last()});
    app.store().releaseWrites();
    for (std::size_t i = 0; i < started.size(); ++i) {
        QVERIFY(finish(started[i]));
        QCOMPARE(started[i]->failed(), refused[qsizetype(i)]);
    }
    const QStringList lines = app.console().filter("setPhotoList: the write failed");
    QCOMPARE(lines.size(), int(refused.count(true)));
    QVERIFY2(lines[0].contains("cannot be written"), qPrintable(lines[0]));
    // Loads now give what the next start would find.
    QCOMPARE(titles(loadNow()), QStringList{shown});
    QCOMPARE(app.storedPhotoTexts(), std::optional(texts({set(shown)})));
    // A later write lands as usual.
    auto later = startTask(SharedPreferencesUtil::setPhotoList({set("later")}));
    QVERIFY(finish(later) && later->value);
    QCOMPARE(titles(loadNow()), QStringList{"later"});
    QCOMPARE(app.storedPhotoTexts(), std::optional(texts({set("later")})));
}

QTEST_MAIN(PhotoStoreTest)
#include "tst_photo_store.moc"
