// The roulette over a user's set: the timeline of a spin, where it comes to rest, its sounds, and
// the ways a spin ends.
#include "platform/photo_view.h"
#include "test_support.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace testing;
using app::PhotoModel;

namespace {

// Pushes a new roulette page over the given set and returns it, so tests can press its buttons and
// read its state.
app::RouletteScreen* openRoulette(AppHarness& app, const std::shared_ptr<PhotoModel>& set) {
    return pushPage(app, new app::RouletteScreen(set));
}

// Name of the photo view's current source; empty while the page shows nothing.
QString shown(app::RouletteScreen* page) {
    return page->photoView()->source().name;
}
} // namespace

class RouletteTest : public QObject {
    Q_OBJECT
private slots:
    // Stop is pressed at once, yet seven steps still follow, 200, 200, 400, 600, 800, 1000 and
    // 1200 ms apart, taking photo 0 to photo 7; each step is checked 1 ms early, still on the old
    // photo, and then exactly on time.
    void startThenStopAtOnceRunsOutOverSixSlowSteps() {
        AppHarness app;
        auto set = setOfPaths(10);
        auto* page = openRoulette(app, set);
        QVERIFY(shown(page).isEmpty());  // a fresh page shows no photo
        // The 合格 sound is played on the page's own player, so its serial is taken and the list
        // cleared before the spin.
        click(findButton(page, "合格")); // learns which player is the page's own
        const int pagePlayer = app.audio().played.back().playerSerial;
        app.audio().played.clear();

        click(findButton(page, "スタート"));
        QCOMPARE(shown(page), set->photoPathList[0]);
        QVERIFY(app.audio().played.empty()); // no sound at the start
        click(findButton(page, "ストップ"));
        // The stop does not redraw at once.
        QVERIFY(findButton(page, "ストップ"));

        const std::vector<std::int64_t> steps{200, 400, 800, 1400, 2200, 3200, 4400};
        for (size_t i = 0; i < steps.size(); ++i) {
            // Moves to 1 ms before step i; for i = 0 at time 0, that is 199 ms.
            app.advance(steps[i] - app.nowMs() - 1);
            QCOMPARE(shown(page), set->photoPathList[int(i)]);
            app.advance(1);
            QCOMPARE(shown(page), set->photoPathList[int(i + 1)]);
            // Once the slow-down has begun, スタート stays disabled until the spin comes to rest.
            if (i == 0) {
                auto* start = findButton(page, "スタート");
                QVERIFY(start && !start->isEnabled());
            }
        }
        const auto& played = app.audio().played;
        // Seven step clicks plus the closing sound: each click is po.mp3 on a player other than
        // the page's, with identifier "2" for the first step and "3" for the rest.
        QCOMPARE(int(played.size()), 8);
        for (size_t i = 0; i < steps.size(); ++i) {
            QCOMPARE(played[i].atMs, steps[i]);
            QCOMPARE(played[i].sound, QStringLiteral("sounds/po.mp3"));
            QCOMPARE(played[i].identifier, i == 0 ? QStringLiteral("2") : QStringLiteral("3"));
            QVERIFY(played[i].playerSerial != pagePlayer);
        }
        // kime.mp3 plays at the same moment as the last step, on the page's own player; the spin
        // rests on 0 + 7 = 7 and leaves no timer pending.
        QCOMPARE(played[7].atMs, 4400);
        QCOMPARE(played[7].sound, QStringLiteral("sounds/kime.mp3"));
        QCOMPARE(played[7].playerSerial, pagePlayer);
        QCOMPARE(page->state()->photoIndex, 7);
        QVERIFY(findButton(page, "スタート")->isEnabled());
        QCOMPARE(app.clock().pendingCount(), size_t(0));
    }

    // The page decodes its whole set from the moment it opens, so even the first spin finds every
    // step's photo ready: each is on show the moment its step comes.
    void everyPhotoIsReadyFromTheFirstSpin() {
        AppHarness app;
        QTemporaryDir dir;
        QStringList paths;
        // Twelve real JPEG files of distinct hues, so the pipeline has to decode each one.
        for (int i = 0; i < 12; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30, 200, 200));
            paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            QVERIFY(image.save(paths.last()));
        }
        auto set = std::make_shared<PhotoModel>(QStringLiteral("set"), paths);
        auto* page = openRoulette(app, set);
        auto& pipeline = app.imagePipeline();
        // The cache is keyed by the view's size in device pixels, so the lookup uses the same box.
        const QSize box = page->photoView()->size() * page->devicePixelRatioF();
        QVERIFY(runEventsUntil([&] {
            return std::all_of(paths.begin(), paths.end(), [&](const QString& path) {
                return !pipeline.cached(platform::ImageSource::file(path), box).isNull();
            });
        }));

        click(findButton(page, "スタート"));
        // Fourteen running steps wrap past the last photo: step 12 shows paths[0] and step 13
        // shows paths[1], each already decoded.
        for (int step = 1; step <= 14; ++step) {
            app.advance(200);
            QCOMPARE(shown(page), paths[step % 12]);
            QVERIFY2(page->photoView()->isShowingImage(), qPrintable(QString::number(step)));
        }
        // Twelve decodes in all: the wrap decodes nothing twice.
        QCOMPARE(pipeline.decodesStarted(), 12);
    }

    // n is the set size and p the number of running steps before the stop; for n = 3 and p = 5,
    // photo 2 shows at the stop and the spin rests on (2 + 7) mod 3 = 0.
    void comesToRestSevenOnFromWhereItWasStopped_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("p");
        for (int n : {1, 3, 10})
            for (int p : {0, 1, 2, 5, 9})
                QTest::addRow("n%d p%d", n, p) << n << p;
    }
    void comesToRestSevenOnFromWhereItWasStopped() {
        QFETCH(int, n);
        QFETCH(int, p);
        AppHarness app;
        auto set = setOfPaths(n);
        auto* page = openRoulette(app, set);
        click(findButton(page, "スタート"));
        // The extra 50 ms lands between steps, so the stop never coincides with a step firing.
        app.advance(200 * p + 50); // p running steps: photo p mod n is showing
        QCOMPARE(page->state()->photoIndex, p % n);
        click(findButton(page, "ストップ"));
        // Fires every pending timer on the virtual clock until none is left, so the spin comes to
        // rest.
        QVERIFY(app.clock().runUntilIdle());
        QCOMPARE(page->state()->photoIndex, (p % n + 7) % n);
        QCOMPARE(shown(page), set->photoPathList[(p % n + 7) % n]);

        // A second spin starts where the first came to rest.
        const int rest = page->state()->photoIndex;
        // スタート shows the resting photo at once, and the second spin again rests seven on.
        click(findButton(page, "スタート"));
        QCOMPARE(shown(page), set->photoPathList[rest]);
        click(findButton(page, "ストップ"));
        QVERIFY(app.clock().runUntilIdle());
        QCOMPARE(page->state()->photoIndex, (rest + 7) % n);
    }

    void passAndFailSoundOnThePagePlayerDuringASpin() {
        AppHarness app;
        auto* page = openRoulette(app, setOfPaths(4));
        click(findButton(page, "スタート"));
        // At 500 ms the spin is still running; the 合格 sound comes on the page player at that
        // moment.
        app.advance(500);
        click(findButton(page, "合格"));
        const auto pass = app.audio().played.back();
        QCOMPARE(pass.sound, QStringLiteral("sounds/migoto.mp3"));
        QCOMPARE(pass.atMs, 500);
        // At 600 ms the third running step fires and clicks, so the pass sound does not pause the
        // steps.
        app.advance(100);
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/po.mp3")); // steps go on
        // 残念 plays on the same player as 合格.
        click(findButton(page, "残念"));
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/zanen.mp3"));
        QCOMPARE(app.audio().played.back().playerSerial, pass.playerSerial);
        click(findButton(page, "ストップ"));
        QVERIFY(app.clock().runUntilIdle());
        // The closing sound comes on the same player, replacing the pass sound if it still plays.
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/kime.mp3"));
        QCOMPARE(app.audio().played.back().playerSerial, pass.playerSerial);
    }

    // With no photos, スタート does nothing: it stays enabled, no photo is shown, no timer is set and
    // no sound plays, even 5 s later.
    void aSetWithoutPhotosDoesNotSpin() {
        AppHarness app;
        auto* page = openRoulette(app, setOfPaths(0));
        click(findButton(page, "スタート"));
        QVERIFY(findButton(page, "スタート")->isEnabled());
        QVERIFY(shown(page).isEmpty());
        QCOMPARE(app.clock().pendingCount(), size_t(0));
        app.advance(5000);
        QVERIFY(app.audio().played.empty());
    }

    void leavingInTheRunningPhaseLetsTheSpinRunOutBeneath() {
        AppHarness app;
        auto set = setOfPaths(10);
        auto* page = openRoulette(app, set);
        click(findButton(page, "スタート"));
        // Five running steps at 200 ms each have shown photo 5.
        app.advance(1000); // five running steps
        // 戻る leads to a slideshow over the same set, while the roulette page stays alive and its
        // spin goes on.
        click(findButton(page, "戻る"));
        app.settle();
        auto* slide = qobject_cast<app::SlideScreen*>(app.top());
        QVERIFY(slide && slide != static_cast<QWidget*>(page));
        QCOMPARE(slide->photoModel(), set);
        app.audio().played.clear();
        // The wait in progress ends in one running step at 1200 ms, then the slow-down:
        // 4.2 s later the spin rests, beneath the slideshow.
        QVERIFY(app.clock().runUntilIdle());
        const auto& played = app.audio().played;
        QCOMPARE(int(played.size()), 8);
        QCOMPARE(played.front().atMs, 1200);
        QCOMPARE(played.back().atMs, 1200 + 4200);
        QCOMPARE(played.back().sound, QStringLiteral("sounds/kime.mp3"));
        QCOMPARE(page->state()->photoIndex, (5 + 7) % 10);
        QCOMPARE(app.top(), static_cast<QWidget*>(slide));
    }

    void comingBackGivesAFreshRoulette() {
        AppHarness app;
        auto set = setOfPaths(5);
        app.navigator()->push(new app::SlideScreen(set));
        app.settle();
        // The roulette is opened from the slideshow's ルーレット画面 button rather than pushed directly,
        // so this path is tested.
        click(findButton(app.top(), "ルーレット画面"));
        app.settle();
        auto* first = qobject_cast<app::RouletteScreen*>(app.top());
        QVERIFY(first);
        QCOMPARE(first->photoModel(), set);
        click(findButton(first, "スタート"));
        click(findButton(first, "ストップ"));
        QVERIFY(app.clock().runUntilIdle());
        click(findButton(first, "戻る"));
        app.settle();
        // After a full spin and 戻る, the same button makes a new page, at photo 0, showing nothing,
        // with スタート enabled.
        click(findButton(app.top(), "ルーレット画面"));
        app.settle();
        auto* second = qobject_cast<app::RouletteScreen*>(app.top());
        QVERIFY(second && second != first);
        QCOMPARE(second->state()->photoIndex, 0);
        QVERIFY(shown(second).isEmpty());
        QVERIFY(findButton(second, "スタート")->isEnabled());
    }
};

QTEST_MAIN(RouletteTest)
#include "tst_roulette.moc"
