// The set chooser: the stored sets, the check that a set's files still exist, the missing-file
// message, and the way into the slideshow.
#include "platform/modal_dialog.h"
#include "test_support.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_list.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;
using Sets = std::vector<std::pair<QString, QStringList>>;

namespace {
// Fills the store before startApp, so the app's very first load reads these sets. The default
// window is 1280 by 800.
std::unique_ptr<AppHarness> withSets(const Sets& sets, QSize size = QSize(1280, 800)) {
    auto app = std::make_unique<AppHarness>(size, false);
    app->prefillPhotoSets(sets);
    app->startApp();
    return app;
}

// Goes from the home screen to the chooser and lets the push settle. The result is null if the
// click led to any other screen.
app::PhotoListScreen* openChooser(AppHarness& app) {
    click(findButton(app.top(), "セット一覧へ"));
    app.settle();
    return qobject_cast<app::PhotoListScreen*>(app.top());
}

// Writes one byte so that the set's existence check finds the file. The returned path is the one
// built from dir and name.
QString touch(const QTemporaryDir& dir, const QString& name) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return file.fileName();
}

// Clicks a row and lets the file tests (real, on worker threads) run to their end.
void clickRow(AppHarness& app, app::PhotoListScreen* page, int row, int expectedLines) {
    // Emptying the console first means that only lines caused by this click are counted.
    app.console().clear();
    click(page->list()->cards()->card(row));
    // Waits for two things. The per-file lines come from worker threads, and the click must also
    // have an outcome: a new top page or an open dialog. A set of three files with one missing
    // waits for three lines and the dialog.
    QVERIFY(runEventsUntil([&] {
        return app.console().filter(QRegularExpression("(は存在します|が存在しません)$")).size() >=
                   expectedLines &&
               (app.top() != page || app.navigator()->openDialog());
    }));
    // Settles so that any transition started by the outcome has ended before the caller looks at
    // the screens.
    app.settle();
}
} // namespace

class SetChooserTest : public QObject {
    Q_OBJECT
private slots:
    void aSetWithAMissingFileIsNotOpened() {
        QTemporaryDir dir;
        const QString a = touch(dir, "a.jpg"), c = touch(dir, "c.jpg");
        const QString b = dir.filePath("gone.jpg");
        auto app = withSets({{"旅行", {a, b, c}}});
        auto* page = openChooser(*app);
        QVERIFY(visibleTexts(page).contains("どのセットで遊びますか？"));
        QCOMPARE(page->list()->cards()->rowCount(), 1);
        clickRow(*app, page, 0, 3);
        // The lines come in the set's own order, even though each file is tested on a worker
        // thread.
        QCOMPARE(app->console(),
                 QStringList({a + "は存在します", b + "が存在しません", c + "は存在します"}));
        auto* dialog = app->navigator()->openDialog();
        QVERIFY(dialog);
        // The dialog cannot be dismissed by its barrier, which is why the outside click below
        // leaves it open.
        QVERIFY(!dialog->barrierDismissible());
        QVERIFY(
            visibleTexts(dialog).contains("写真名が変更、もしくは元のフォルダから移動しています。\n"
                                          "「セットを作成・編集」で編集してください。"));
        QCOMPARE(app->top(), static_cast<QWidget*>(page)); // no slideshow
        clickAt(dialog, QPoint(3, 3));                     // a click outside does nothing
        QVERIFY(dialog->isOpen());
        click(findButton(dialog, "戻る"));
        app->settle();
        QVERIFY(!app->navigator()->openDialog());
        QCOMPARE(app->top(), static_cast<QWidget*>(page));
        // After 戻る, the chooser is the same page and still shows its one row.
        QCOMPARE(page->list()->cards()->rowCount(), 1);
    }

    void aCompleteSetOpensItsSlideshow() {
        QTemporaryDir dir;
        const QString a = touch(dir, "a.jpg"), b = touch(dir, "b.jpg");
        // Two sets share a title, so the slideshow must be chosen by row and not by title. The
        // third set has no photos.
        auto app = withSets({{"同じ", {a}}, {"同じ", {a, b}}, {"空", {}}});
        auto* page = openChooser(*app);
        QCOMPARE(page->list()->cards()->rowCount(), 3);

        // Row 1 is the second 同じ set, which has two files and so gives two lines.
        clickRow(*app, page, 1, 2);
        QCOMPARE(app->console(), QStringList({a + "は存在します", b + "は存在します"}));
        auto* slides = qobject_cast<app::SlideScreen*>(app->top());
        QVERIFY(slides);
        QCOMPARE(slides->photoModel()->photoPathList, QStringList({a, b})); // its own set
        // The slideshow opens in its stopped state.
        QVERIFY(slides->state()->isStopped);

        // Back to a new chooser; the other set with the same title opens its own set.
        click(findButton(slides, "戻る"));
        app->settle();
        page = qobject_cast<app::PhotoListScreen*>(app->top());
        QVERIFY(page);
        // Row 0 holds only a, so one line is awaited.
        clickRow(*app, page, 0, 1);
        QCOMPARE(qobject_cast<app::SlideScreen*>(app->top())->photoModel()->photoPathList,
                 QStringList({a}));

        // A set without photos opens at once, with no line.
        click(findButton(app->top(), "戻る"));
        app->settle();
        page = qobject_cast<app::PhotoListScreen*>(app->top());
        app->console().clear();
        click(page->list()->cards()->card(2));
        // With no files there is no existence line, so only the change of page is awaited rather
        // than going through clickRow.
        QVERIFY(runEventsUntil([&] { return app->top() != page; }));
        QVERIFY(qobject_cast<app::SlideScreen*>(app->top()));
        QVERIFY(app->console().filter("存在").isEmpty());

        // The chooser's back arrow leads home.
        click(findButton(app->top(), "戻る"));
        app->settle();
        click(findButton(app->top(), "戻る"));
        app->settle();
        QVERIFY(qobject_cast<app::HomeScreen*>(app->top()));
    }

    void aFailedOrEmptyLoadShowsNoRows() {
        AppHarness app(QSize(1280, 800), false);
        // A stored text that is a list of numbers rather than a set gives no rows and no dialog.
        app.prefillPhotoTexts({"[1, 2]"});
        app.startApp();
        auto* page = openChooser(app);
        QCOMPARE(page->list()->cards()->rowCount(), 0);
        QVERIFY(!app.navigator()->openDialog());
        // An empty store gives no rows either.
        auto empty = withSets({});
        QCOMPARE(openChooser(*empty)->list()->cards()->rowCount(), 0);
    }

    void theListScrollsWhenDraggedWithTheMouse() {
        Sets many;
        // Twelve sets make the list taller than the 800-pixel window, so the scroll bar has a
        // range.
        for (int i = 0; i < 12; ++i)
            many.push_back({QStringLiteral("セット%1").arg(i), {}});
        auto app = withSets(many);
        auto* page = openChooser(*app);
        auto* area = page->list()->cards();
        QCOMPARE(area->rowCount(), 12);
        QScrollBar* bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The press lands on a card, which keeps the mouse while it is dragged.
        QWidget* card = area->card(2);
        const QPoint from(card->width() / 2, card->height() / 2);
        QTest::mousePress(card, Qt::LeftButton, {}, from);
        // The moves go up in 10-pixel steps to 300 pixels. The check below asks for at least 250
        // of those pixels to have scrolled.
        for (int dy = 10; dy <= 300; dy += 10)
            QTest::mouseMove(card, from - QPoint(0, dy));
        QTest::mouseRelease(card, Qt::LeftButton, {}, from - QPoint(0, 300));
        app->settle();
        // After the release, the card is no longer shown as pressed.
        QVERIFY(!area->card(2)->isDown());
        QVERIFY2(bar->value() >= 250, qPrintable(QString::number(bar->value())));
        // The drag was no click on the row where it ended.
        QCOMPARE(app->top(), static_cast<QWidget*>(page));
        QVERIFY(!app->navigator()->openDialog());
    }
};

QTEST_MAIN(SetChooserTest)
#include "tst_set_chooser.moc"
