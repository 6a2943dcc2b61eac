// The slideshow of a user's set: the run's timeline, its sounds and console lines, its stop, and
// the ways out.
#include "platform/photo_view.h"
#include "test_support.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/photo_list_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/color_button.h"

#include <QApplication>
#include <QTest>

using namespace testing;
using app::PhotoModel;

namespace {

// Pushes a fresh SlideScreen for the given set through the harness and returns it typed, so tests
// can reach its state, its photo view and its buttons.
app::SlideScreen* openSlides(AppHarness& app, const std::shared_ptr<PhotoModel>& set) {
    return pushPage(app, new app::SlideScreen(set));
}

// Name of the image source the page's photo view holds; the tests treat an empty name as nothing
// shown.
QString shown(app::SlideScreen* page) {
    return page->photoView()->source().name;
}

// Virtual times of every camera sound played so far, in play order, for comparison with multiples
// of 5000 ms.
std::vector<std::int64_t> cameraTimes(AppHarness& app) {
    std::vector<std::int64_t> times;
    for (const auto& s : app.audio().played) {
        if (s.sound == QStringLiteral("sounds/camera.mp3"))
            times.push_back(s.atMs);
    }
    return times;
}
} // namespace

class SlideshowTest : public QObject {
    Q_OBJECT
private slots:
    // The "none" row drives an empty set through the same timeline.
    void showsEachPhotoForFiveSecondsThenResets_data() {
        QTest::addColumn<int>("n");
        QTest::newRow("three") << 3;
        QTest::newRow("one") << 1;
        QTest::newRow("none") << 0;
    }
    // Traced for n = 3: the press at t = 0 shows photo 0 and plays the camera, 5000 shows photo 1,
    // 10000 shows photo 2, and 15000 clears the view, re-enables start and resets silently; an
    // empty set still spends one 5 s slot.
    void showsEachPhotoForFiveSecondsThenResets() {
        QFETCH(int, n);
        AppHarness app;
        auto set = setOfPaths(n);
        auto* page = openSlides(app, set);
        QVERIFY(shown(page).isEmpty());
        // Cleared so only the lines the run prints are compared.
        app.console().clear();
        auto* start = findButton(page, "スライドスタート");
        click(start);
        QVERIFY(!start->isEnabled());
        QCOMPARE(shown(page), n ? set->photoPathList[0] : QString());
        for (int i = 1; i < n; ++i) {
            // Stepping 4999 then 1 ms pins each change to the exact 5000 ms boundary, not a
            // millisecond early.
            app.advance(4999);
            QCOMPARE(shown(page), set->photoPathList[i - 1]);
            click(start); // disabled: does nothing
            app.advance(1);
            QCOMPARE(shown(page), set->photoPathList[i]);
        }
        // The last photo also gets its full 5 s before start comes back.
        app.advance(4999);
        QVERIFY(!start->isEnabled());
        app.advance(1);
        QVERIFY(start->isEnabled());
        QVERIFY(shown(page).isEmpty());
        // std::max(n, 1) covers the empty set: n = 0 still ends at 5000 ms.
        QCOMPARE(app.nowMs(), 5000 * std::max(n, 1));

        // One camera sound per slot, e.g. n = 3 gives {0, 5000, 10000}, with none at the 15000
        // reset.
        std::vector<std::int64_t> expected;
        for (int i = 0; i < std::max(n, 1); ++i)
            expected.push_back(5000 * i);
        QCOMPARE(cameraTimes(app), expected); // the reset is silent
        // Console lines come only for steps 1 to n-1, so n = 3 prints two lines and n = 1 or 0
        // prints none.
        QStringList lines;
        for (int i = 1; i < n; ++i)
            lines << QStringLiteral("5秒後に実行される:%1").arg(i);
        QCOMPARE(app.console(), lines);
        QCOMPARE(page->state()->photoIndex, 0);
        QVERIFY(page->state()->isStopped);
    }

    // Each exit button paired with the class of the page expected on top after it.
    void leavingDuringARunLetsItFinishItsStepBeneath_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("next");
        QTest::newRow("roulette") << "ルーレット画面"
                                  << "app::RouletteScreen";
        QTest::newRow("grid") << "全写真を表示"
                              << "app::AllImagesScreen";
        QTest::newRow("back") << "戻る"
                              << "app::PhotoListScreen";
    }
    // A five-photo run left at 7 s, between the second and third step: the view is emptied at
    // once, yet the step due at 10 s still fires beneath with its sound and line, and 15 s brings
    // the silent reset instead of a fourth photo.
    void leavingDuringARunLetsItFinishItsStepBeneath() {
        QFETCH(QString, button);
        QFETCH(QString, next);
        AppHarness app;
        auto set = setOfPaths(5);
        auto* page = openSlides(app, set);
        click(findButton(page, "スライドスタート"));
        app.advance(7000);
        app.console().clear();
        click(findButton(page, button));
        // The page leaves at once, its box empty.
        QCOMPARE(QString::fromLatin1(app.top()->metaObject()->className()), next);
        QVERIFY(shown(page).isEmpty());
        // Lets the navigation finish before the virtual clock moves on.
        app.settle();
        app.advance(3000); // t = 10 s: one more step, beneath
        QCOMPARE(cameraTimes(app), (std::vector<std::int64_t>{0, 5000, 10000}));
        QVERIFY(app.console().contains(QStringLiteral("5秒後に実行される:2")));
        QVERIFY(shown(page).isEmpty());
        app.advance(4999);
        QCOMPARE(page->state()->photoIndex, 2);
        app.advance(1); // t = 15 s: the silent reset
        QCOMPARE(page->state()->photoIndex, 0);
        QVERIFY(page->state()->isStopped);
        QCOMPARE(cameraTimes(app).size(), size_t(3));
        // No timer of the abandoned run may stay queued.
        QCOMPARE(app.clock().pendingCount(), size_t(0));
    }

    // Going back from the grid pushes a new SlideScreen on the same set rather than returning to
    // the first page, which is why the depth reaches 4.
    void theWaysOutCarryTheSameSet() {
        AppHarness app;
        auto set = setOfPaths(2);
        auto* page = openSlides(app, set);
        click(findButton(page, "全写真を表示"));
        app.settle();
        auto* grid = qobject_cast<app::AllImagesScreen*>(app.top());
        QVERIFY(grid);
        QCOMPARE(grid->photoModel(), set);
        click(findButton(grid, "戻る"));
        app.settle();
        auto* again = qobject_cast<app::SlideScreen*>(app.top());
        QVERIFY(again && again != page);
        QCOMPARE(again->photoModel(), set);
        QVERIFY(again->state()->isStopped);
        QVERIFY(shown(again).isEmpty());
        QVERIFY(findButton(again, "スライドスタート")->isEnabled());
        QCOMPARE(app.navigator()->depth(), 4); // home, slides, grid, slides
    }

    void theStartButtonPassesItsFocusOnWithARingOnlyForTheKeyboard_data() {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }
    // Focus moves on when start disables itself; the ring follows only when focus came by
    // keyboard.
    void theStartButtonPassesItsFocusOnWithARingOnlyForTheKeyboard() {
        QFETCH(bool, keyboard);
        AppHarness app;
        QApplication::setActiveWindow(app.view()); // a click gives focus in an active window
        auto* page = openSlides(app, setOfPaths(3));
        auto* start = qobject_cast<app::ColorButton*>(findButton(page, "スライドスタート"));
        auto* grid = qobject_cast<app::ColorButton*>(findButton(page, "全写真を表示"));
        QVERIFY(start && grid);
        if (keyboard) {
            // Tab focus is what lights the ring on a ColorButton here.
            start->setFocus(Qt::TabFocusReason);
            QVERIFY(start->showsFocusRing());
            // Space activates the focused button as a click would.
            QTest::keyClick(start, Qt::Key_Space);
        } else {
            click(start);
        }
        QVERIFY(!start->isEnabled());
        if (keyboard) {
            // Disabled at once, it hands the focus to the next button, ring and all.
            QCOMPARE(QApplication::focusWidget(), grid);
            QVERIFY(grid->showsFocusRing());
        } else {
            // A click takes no focus, so no ring lights anywhere.
            for (auto* b : page->findChildren<app::ColorButton*>())
                QVERIFY(!b->showsFocusRing());
        }
    }
};

QTEST_MAIN(SlideshowTest)
#include "tst_slideshow.moc"
