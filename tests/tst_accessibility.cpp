// What assistive technology and UI automation see: every control of every page has a name, and
// every action can be done from the keyboard.
#include "platform/modal_dialog.h"
#include "platform/photo_view.h"
#include "test_support.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_grid.h"

#include <QAccessible>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ListItem:
    case QAccessible::Cell:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The names of every visible control under iface; unnamed ones are listed as "<unnamed role>",
// a control whose description only repeats its name as "<name twice>", and a part of the page
// announced as a window of its own (a frame) as "<frame>".
void collect(QAccessibleInterface* iface, QStringList& names, int depth = 0) {
    if (!iface || depth > 40 || iface->state().invisible)
        return;
    if (isControl(iface->role())) {
        const QString name = iface->text(QAccessible::Name);
        names << (name.isEmpty() ? QStringLiteral("<unnamed %1>").arg(int(iface->role())) : name);
        if (!name.isEmpty() && iface->text(QAccessible::Description) == name)
            names << QStringLiteral("<name twice: %1>").arg(name);
    }
    if (depth > 0 && iface->role() == QAccessible::Border)
        names << QStringLiteral("<frame>");
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), names, depth + 1);
}

QStringList controlsOf(QWidget* page) {
    QStringList names;
    collect(QAccessible::queryAccessibleInterface(page), names);
    return names;
}

void press(QWidget* focus, Qt::Key key) {
    QTest::keyClick(focus, key);
}

// Tabs until the focused widget's accessible name or text is label; fails after 40 tabs.
QWidget* tabTo(QWidget* window, const QString& label) {
    for (int i = 0; i < 40; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (auto* b = qobject_cast<QAbstractButton*>(f))
            if (b->text() == label || b->accessibleName() == label)
                return f;
        QTest::keyClick(f ? f : window, Qt::Key_Tab);
    }
    return nullptr;
}
} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlOfEveryPageHasAName() {
        QTemporaryDir dir;
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString photo = dir.filePath("p.png");
        image.save(photo);
        AppHarness app(QSize(1280, 800), false);
        app.prefillPhotoSets({{"旅", {photo, photo}}});
        app.startApp();
        auto set = std::make_shared<app::PhotoModel>("旅", QStringList{photo, photo});

        struct Visit {
            const char* name;
            std::function<void()> open;
            QStringList expected;
        };
        const std::vector<Visit> visits{
            {"home", [] {}, {"セット一覧へ", "セットを作成・編集", "サンプルセット"}},
            {"chooser", [&] { click(findButton(app.top(), "セット一覧へ")); }, {"戻る", "旅"}},
            {"slideshow",
             [&] { app.navigator()->push(new app::SlideScreen(set)); },
             {"戻る", "スライドスタート", "全写真を表示", "ルーレット画面"}},
            {"roulette",
             [&] { click(findButton(app.top(), "ルーレット画面")); },
             {"戻る", "スタート", "合格", "残念"}},
            {"grid",
             [&] {
                 app.navigator()->push(new app::SlideScreen(set));
                 app.settle();
                 click(findButton(app.top(), "全写真を表示"));
             },
             {"戻る", "p.png"}},
            {"edit list",
             [&] { app.navigator()->pushNamed("edit_list_screen"); },
             {"戻る", "旅", "新規作成"}},
            {"register",
             [&] { app.navigator()->pushNamed("register_screen"); },
             {"戻る", "セットの名前", "写真を追加", "写真を全て削除", "登録"}},
            {"edit",
             [&] { app.navigator()->push(new app::EditScreen(set, 0)); },
             {"戻る", "セットの名前", "写真を削除", "写真を追加", "セットを削除", "登録"}},
            {"sample slideshow",
             [&] { app.navigator()->pushNamed("sample_slide_screen"); },
             {"戻る", "スライドスタート", "全写真を表示", "ルーレット画面"}},
            {"sample roulette",
             [&] { app.navigator()->pushNamed("sample_roulette_screen"); },
             {"戻る", "スタート", "合格", "残念"}},
            {"sample grid",
             [&] { app.navigator()->pushNamed("sample_all_screen"); },
             {"戻る", "0.jpg", "9.jpg"}},
        };
        for (const auto& visit : visits) {
            visit.open();
            app.settle();
            QTest::qWait(50);
            const QStringList names = controlsOf(app.top());
            QVERIFY2(names.filter("<").isEmpty(),
                     qPrintable(QString("%1: %2").arg(visit.name, names.join(", "))));
            for (const QString& label : visit.expected)
                QVERIFY2(names.contains(label),
                         qPrintable(
                             QString("%1 lacks %2: %3").arg(visit.name, label, names.join(", "))));
            // Only one back control: the balancing place on the right is no control at all.
            QVERIFY2(names.count("戻る") <= 1, visit.name);
        }

        // Dialogs too.
        app.navigator()->push(new app::EditScreen(set, 0));
        app.settle();
        click(findButton(app.top(), "セットを削除"));
        const QStringList dialog = controlsOf(app.navigator()->openDialog());
        QCOMPARE(dialog, QStringList({"いいえ", "はい"}));
        // While it is open, the page beneath is not there to be read, as it takes no keys.
        QCOMPARE(controlsOf(app.navigator()), dialog);
        // Announced as a dialog, and a play page's photo as an image, named by its file while it
        // shows one.
        QCOMPARE(QAccessible::queryAccessibleInterface(app.navigator()->openDialog())->role(),
                 QAccessible::Dialog);
        app.navigator()->push(new app::SlideScreen(set));
        app.settle();
        auto* photoView = app.top()->findChild<platform::PhotoView*>();
        QVERIFY(photoView);
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(photoView);
        QCOMPARE(shown->role(), QAccessible::Graphic);
        QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("写真"));
        click(findButton(app.top(), "スライドスタート"));
        app.clock().advance(std::chrono::seconds(1));
        QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("p.png"));
    }

    // Tab stops only on controls that show the focus and say what they are: the lists of sets
    // take no stop of their own around their cards.
    void tabStopsOnlyOnNamedControls_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("chooser") << "セット一覧へ" << QStringList{"戻る", "旅", "犬"};
        QTest::newRow("edit list")
            << "セットを作成・編集" << QStringList{"戻る", "旅", "犬", "新規作成"};
    }
    void tabStopsOnlyOnNamedControls() {
        QFETCH(QString, opener);
        QFETCH(QStringList, stops);
        AppHarness app(QSize(1280, 800), false);
        app.prefillPhotoSets({{"旅", {}}, {"犬", {}}});
        app.startApp();
        app.view()->activateWindow();
        click(findButton(app.top(), opener));
        app.settle();
        QStringList visited;
        for (qsizetype i = 0; i < 2 * stops.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : app.view(), Qt::Key_Tab);
            focus = QApplication::focusWidget();
            QVERIFY(focus);
            const QString name =
                QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name);
            visited << (name.isEmpty()
                            ? QStringLiteral("<%1>").arg(focus->metaObject()->className())
                            : name);
        }
        // Two rounds of the cycle, from wherever the first Tab landed.
        const qsizetype start = stops.indexOf(visited.first());
        QVERIFY2(start >= 0, qPrintable(visited.join(", ")));
        QStringList expected;
        for (qsizetype i = 0; i < visited.size(); ++i)
            expected << stops[(start + i) % stops.size()];
        QCOMPARE(visited, expected);
    }

    void theGameCanBePlayedFromTheKeyboard() {
        AppHarness app;
        app.view()->activateWindow();
        QWidget* window = app.view();
        // Home: Tab to "サンプルセット", Enter.
        QWidget* focus = tabTo(window, "サンプルセット");
        QVERIFY(focus);
        press(focus, Qt::Key_Return);
        app.settle();
        QCOMPARE(QString(app.top()->metaObject()->className()), "app::SampleSlideScreen");
        // Sample slideshow: Tab to "ルーレット画面", Space.
        focus = tabTo(window, "ルーレット画面");
        QVERIFY(focus);
        press(focus, Qt::Key_Space);
        app.settle();
        QCOMPARE(QString(app.top()->metaObject()->className()), "app::SampleRouletteScreen");
        // Roulette: start and stop with Enter on the one button, then pass.
        focus = tabTo(window, "スタート");
        QVERIFY(focus);
        press(focus, Qt::Key_Return);
        QCOMPARE(static_cast<QAbstractButton*>(focus)->text(), QStringLiteral("ストップ"));
        press(focus, Qt::Key_Enter);
        QVERIFY(app.clock().runUntilIdle());
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/kime.mp3"));
        focus = tabTo(window, "合格");
        press(focus, Qt::Key_Space);
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/migoto.mp3"));
        // And back, with the back arrow.
        focus = tabTo(window, "戻る");
        QVERIFY(focus);
        press(focus, Qt::Key_Return);
        app.settle();
        QCOMPARE(QString(app.top()->metaObject()->className()), "app::SampleSlideScreen");
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
