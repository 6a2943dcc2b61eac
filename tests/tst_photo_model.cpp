// The photo set record and its stored text: round trips, the exact bytes, and what is refused.
#include "model/photo_model.h"
#include "model/stored_text.h"
#include "util/shared_preferences_utils.h"

#include <QTest>

using app::PhotoModel;
using app::SharedPreferencesUtil;
using Json = nlohmann::ordered_json;

namespace {
// Builds the string from QChar parts, so the NUL stays inside it; a C string literal would end at
// the NUL. A kept element is stored as a NUL followed by its JSON text, so withNul("", "12") is
// how the tests spell the stored form of the number 12.
QString withNul(const QString& before, const QString& after) {
    return before + QChar(u'\0') + after;
}

// The stored text as the JSON library writes it: what the app's own writer must equal.
QString referenceText(const PhotoModel& model) {
    return QString::fromStdString(model.toJson().dump(-1, ' ', false));
}

// Gives depth opening brackets, then as many closing ones. For example, nested(2) is "[[]]". The
// depth tests place it inside the photoPathList array.
QString nested(int depth) {
    return QString(depth, u'[') + QString(depth, u']');
}
} // namespace

// Tests the set record and its stored text. Encoding must match the JSON library's compact output,
// and decoding must accept any valid JSON text of that shape. Elements that are not strings are
// carried through untouched, and any text that is broken, badly typed or too deep throws
// std::invalid_argument.
class PhotoModelTest : public QObject {
    Q_OBJECT
private slots:
    void setsComeBackUnchanged_data();
    void setsComeBackUnchanged();
    void theStoredTextIsCompactJsonByteForByte_data();
    void theStoredTextIsCompactJsonByteForByte();
    void toJsonGivesExactlyTitleThenPaths();
    // A text that an app writes differently (white space, another order, escapes, more members)
    // is read all the same.
    void anyValidJsonTextIsRead_data();
    void anyValidJsonTextIsRead();
    void elementsThatAreNotTextsAreKeptAndWrittenBack();
    void damagedTextsAreRefused_data();
    void damagedTextsAreRefused();
    void aDeepElementIsAcceptedUpToTheLimit();
    void fromJsonRefusesWhatItCannotWriteBack();
};

// Each row is a title and path list that must survive the encode and decode round trip. The rows
// cover quotes, control characters, NULs, a duplicate path, and an empty path as the last element.
void PhotoModelTest::setsComeBackUnchanged_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("empty title, no photos") << QString() << QStringList();
    QTest::newRow("japanese and other scripts")
        << QStringLiteral("夏の思い出 — Ünïcödé ☀")
        << QStringList{"/Users/太郎/写真/海.jpg", "/home/zoë/Bilder/Straße.png",
                       "/tmp/😀 emoji/κόσμε.jpeg"};
    QTest::newRow("quotes, backslashes, line breaks")
        << QStringLiteral("say \"cheese\" \\ back\nslash\ttab\r\b\f")
        << QStringList{"/tmp/a\"b.jpg", "/tmp/back\\slash.jpg", "/tmp/new\nline.jpg"};
    QTest::newRow("other control characters")
        << withNul("\x01 \x1f \x7f", "after nul")
        << QStringList{QStringLiteral("/tmp/\x02\x1b[0m.jpg"), withNul("/tmp/", "x.jpg")};
    QTest::newRow("a path twice") << QStringLiteral("dup")
                                  << QStringList{"/a.jpg", "/b.jpg", "/a.jpg"};
    // The trailing empty string checks that an empty path is still kept as a path.
    QTest::newRow("a long path") << QStringLiteral("long")
                                 << QStringList{"/" + QString(5000, u'x') + ".jpg", ""};
}

void PhotoModelTest::setsComeBackUnchanged() {
    QFETCH(QString, title);
    QFETCH(QStringList, paths);
    const PhotoModel model(title, paths);
    const QString text = app::stored_text::encode(model);
    // The app's own writer must produce exactly the text the JSON library would, not just text
    // that is equivalent.
    QCOMPARE(text, referenceText(model));
    for (const QString& path : paths)
        QVERIFY(PhotoModel::isPathText(path));

    const app::PhotoModelPtr read = app::stored_text::decode(text);
    QCOMPARE(read->title, title);
    QCOMPARE(read->photoPathList, paths);
    // The general JSON route agrees with the app's own reader.
    const app::PhotoModelPtr viaJson = PhotoModel::fromJson(Json::parse(text.toStdString()));
    QCOMPARE(viaJson->title, title);
    QCOMPARE(viaJson->photoPathList, paths);
}

void PhotoModelTest::theStoredTextIsCompactJsonByteForByte_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("summer") << QStringLiteral("夏") << QStringList{"/a/b.jpg", "/c d.jpg"}
                            << QByteArray(
                                   R"({"title":"夏","photoPathList":["/a/b.jpg","/c d.jpg"]})");
    QTest::newRow("empty") << QString() << QStringList()
                           << QByteArray(R"({"title":"","photoPathList":[]})");
    QTest::newRow("escapes") << withNul("q\"b\\n\n\t\r\b\f\x01\x1f\x7f/é", "")
                             << QStringList{"C:\\x"}
                             << QByteArray(R"({"title":"q\"b\\n\n\t\r\b\f\u0001\u001f)"
                                           "\x7f"
                                           R"(/é\u0000","photoPathList":["C:\\x"]})");
}

void PhotoModelTest::theStoredTextIsCompactJsonByteForByte() {
    QFETCH(QString, title);
    QFETCH(QStringList, paths);
    QFETCH(QByteArray, utf8);
    // The comparison is on UTF-8 bytes, so every byte of the output is checked.
    QCOMPARE(app::stored_text::encode(PhotoModel(title, paths)).toUtf8(), utf8);
}

void PhotoModelTest::toJsonGivesExactlyTitleThenPaths() {
    const Json json = PhotoModel(QStringLiteral("夏"), {"/a.jpg"}).toJson();
    // A size of 2 means no extra members. Because ordered_json keeps insertion order, begin()
    // checks that title comes first.
    QCOMPARE(json.size(), std::size_t(2));
    QCOMPARE(json.begin().key(), std::string("title"));
    QCOMPARE(std::next(json.begin()).key(), std::string("photoPathList"));
    QCOMPARE(json["title"].get<std::string>(), std::string("夏"));
}

void PhotoModelTest::anyValidJsonTextIsRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("further members ignored")
        << R"({"title":"t","photoPathList":["/a"],"cover":{"x":[1,{"y":null}]},"v":2})"
        << "t" << QStringList{"/a"};
    QTest::newRow("other order, white space")
        << " {\n \"photoPathList\" : [ \"/a\" , \"/b\" ] ,\t\"title\" : \"t\" }\r\n"
        << "t" << QStringList{"/a", "/b"};
    QTest::newRow("escapes of every kind")
        << R"({"title":"\u590f\ud83d\ude00\/","photoPathList":["\\\"\b\f\n\r\t"]})"
        << QStringLiteral("夏😀/") << QStringList{"\\\"\b\f\n\r\t"};
}

void PhotoModelTest::anyValidJsonTextIsRead() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QStringList, paths);
    const app::PhotoModelPtr read = app::stored_text::decode(text);
    QCOMPARE(read->title, title);
    QCOMPARE(read->photoPathList, paths);
}

// Elements that are not strings sit in photoPathList as a NUL plus their compact JSON text. Of the
// eight elements here, those at indices 1 to 6 are kept this way.
void PhotoModelTest::elementsThatAreNotTextsAreKeptAndWrittenBack() {
    const QString text = QStringLiteral(
        R"({"title":"t","photoPathList":["/a.jpg",12,-3.5,true,null,{"k":["v",[]]},["x"],"/b.jpg"]})");
    const app::PhotoModelPtr set = app::stored_text::decode(text);
    QCOMPARE(set->photoPathList.size(), 8);
    QCOMPARE(set->photoPathList[1], withNul("", "12"));
    QCOMPARE(set->photoPathList[5], withNul("", R"({"k":["v",[]]})"));
    QVERIFY(PhotoModel::isPathText(set->photoPathList[0]));
    for (int i = 1; i <= 6; ++i)
        QVERIFY(!PhotoModel::isPathText(set->photoPathList[i]));
    // The user is shown a path as itself and a kept element as the text it was stored as.
    QCOMPARE(PhotoModel::displayText(set->photoPathList[0]), QStringLiteral("/a.jpg"));
    // The displayed text drops the leading NUL: the stored "\0true" shows as "true".
    QCOMPARE(PhotoModel::displayText(set->photoPathList[3]), QStringLiteral("true"));
    QCOMPARE(PhotoModel::displayText(set->photoPathList[5]), QStringLiteral(R"({"k":["v",[]]})"));
    // Encoding turns each kept element back into the JSON value it came from, so the output equals
    // the input exactly.
    QCOMPARE(app::stored_text::encode(*set), text);

    // Edits around them leave them as they were.
    set->title = QStringLiteral("u");
    // Removing the first element shifts the kept elements left, but each one is still written back
    // as the same value.
    set->photoPathList.removeFirst();
    set->photoPathList.append(QStringLiteral("/c.jpg"));
    QCOMPARE(
        app::stored_text::encode(*set),
        QStringLiteral(
            R"({"title":"u","photoPathList":[12,-3.5,true,null,{"k":["v",[]]},["x"],"/b.jpg","/c.jpg"]})"));
}

// The rows cover wrong or missing member types, malformed JSON, content after the set (even after
// a NUL), a raw tab inside a string, lone surrogates both escaped and raw, and excess depth.
void PhotoModelTest::damagedTextsAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("title a number") << R"({"title":1,"photoPathList":[]})";
    QTest::newRow("title null") << R"({"title":null,"photoPathList":[]})";
    QTest::newRow("title missing") << R"({"photoPathList":["/a"]})";
    QTest::newRow("paths a string") << R"({"title":"t","photoPathList":"/a.jpg"})";
    QTest::newRow("paths null") << R"({"title":"t","photoPathList":null})";
    QTest::newRow("paths an object") << R"({"title":"t","photoPathList":{"0":"/a"}})";
    QTest::newRow("paths missing") << R"({"title":"t"})";
    QTest::newRow("not JSON") << R"({title:"t",photoPathList:[]})";
    QTest::newRow("cut short") << R"({"title":"t","photoPathList":["/a)";
    QTest::newRow("trailing junk") << R"({"title":"t","photoPathList":[]} x)";
    QTest::newRow("empty text") << "";
    QTest::newRow("an array") << R"(["t",[]])";
    QTest::newRow("a string") << R"("t")";
    QTest::newRow("raw control character") << "{\"title\":\"a\tb\",\"photoPathList\":[]}";
    QTest::newRow("a NUL, then more after the set")
        << withNul(R"({"title":"t","photoPathList":[]})", R"({"title":"u"})");
    QTest::newRow("a NUL after the set") << withNul(R"({"title":"t","photoPathList":[]})", "");
    QTest::newRow("escaped lone surrogate") << R"({"title":"\ud800","photoPathList":[]})";
    QTest::newRow("unpaired surrogate")
        << QString(R"({"title":")") + QChar(0xDC00) + R"(","photoPathList":[]})";
    // The 200000 levels sit in a member the reader otherwise ignores, yet the text is still
    // refused.
    QTest::newRow("deep junk member")
        << R"({"title":"t","photoPathList":[],"junk":)" + nested(200000) + "}";
    QTest::newRow("deep unclosed") << QString(1000000, u'{');
    // Counting the object and the list, this element makes 65 levels of nesting and is refused.
    // The 62 used in the next test makes 64 levels and is accepted.
    QTest::newRow("element too deep") << R"({"title":"t","photoPathList":[)" + nested(63) + "]}";
}

void PhotoModelTest::damagedTextsAreRefused() {
    QFETCH(QString, text);
    // Every row must throw std::invalid_argument specifically; any other exception type fails the
    // row.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, app::stored_text::decode(text));
}

void PhotoModelTest::aDeepElementIsAcceptedUpToTheLimit() {
    const QString text = R"({"title":"t","photoPathList":[)" + nested(62) + "]}";
    const app::PhotoModelPtr set = app::stored_text::decode(text);
    // The deepest element that is accepted must also be written back unchanged.
    QCOMPARE(app::stored_text::encode(*set), text);
}

void PhotoModelTest::fromJsonRefusesWhatItCannotWriteBack() {
    // Built in code, not parsed: far deeper than any text the store accepts.
    Json json = Json::object();
    json["title"] = "t";
    json["photoPathList"] = Json::array();
    // The pointer always follows the array pushed last, so each loop round adds one more level
    // inside the previous one. The result is 100000 nested levels.
    Json* innermost = &json["photoPathList"];
    for (int i = 0; i < 100000; ++i) {
        innermost->push_back(Json::array());
        innermost = &innermost->back();
    }
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PhotoModel::fromJson(json));
    // A top-level array has no title or list members, so it is refused as well.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PhotoModel::fromJson(Json::array()));
}

QTEST_MAIN(PhotoModelTest)
#include "tst_photo_model.moc"
