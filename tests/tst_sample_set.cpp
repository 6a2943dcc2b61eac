// The sample set: its slideshow, roulette and grid over the ten built-in photos.
#include "platform/photo_view.h"
#include "test_support.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/sample_all_images_screen.h"
#include "ui/screens/sample_roulette_screen.h"
#include "ui/screens/sample_slide_screen.h"
#include "ui/widgets/photo_grid.h"

#include <QTest>
#include <set>

using namespace testing;

namespace {
// Asset path of built-in sample photo n, from 0 to 9.
QString sample(int n) {
    return QStringLiteral("assets/images/%1.jpg").arg(n);
}

// Presses each label on whichever page is on top, settling after each press so that the next
// lookup sees the new page; returns null when the final page is not a Page.
template <typename Page> Page* openFromHome(AppHarness& app, QStringList labels) {
    for (const QString& label : labels) {
        click(findButton(app.top(), label));
        app.settle();
    }
    return qobject_cast<Page*>(app.top());
}
} // namespace

class SampleSetTest : public QObject {
    Q_OBJECT
private slots:
    void aFullSampleSlideshow() {
        AppHarness app;
        auto* page = openFromHome<app::SampleSlideScreen>(app, {"サンプルセット"});
        QVERIFY(page);
        // Cleared after opening, so only the slideshow's own lines remain.
        app.console().clear();
        click(findButton(page, "スライドスタート"));
        // Each photo shows for 5 s: photo 9 comes at 45000 ms and stays until 49999, and at 50000
        // the view is emptied and スライドスタート is enabled again.
        QCOMPARE(page->photoView()->source(), platform::ImageSource::asset(sample(0)));
        app.advance(45000);
        QCOMPARE(page->photoView()->source(), platform::ImageSource::asset(sample(9)));
        app.advance(4999);
        QCOMPARE(page->photoView()->source().name, sample(9));
        app.advance(1);
        QVERIFY(page->photoView()->source().isNull());
        QVERIFY(findButton(page, "スライドスタート")->isEnabled());

        // One camera sound per photo, at 0, 5000, up to 45000 ms.
        std::vector<std::int64_t> cameras;
        for (const auto& s : app.audio().played)
            if (s.sound == "sounds/camera.mp3")
                cameras.push_back(s.atMs);
        QCOMPARE(int(cameras.size()), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(cameras[size_t(i)], 5000 * i);
        // Nine console lines numbered 1 to 9, one per later photo; the first photo writes none.
        QStringList lines;
        for (int i = 1; i <= 9; ++i)
            lines << QStringLiteral("5秒後に実行される:%1").arg(i);
        QCOMPARE(app.console(), lines);
    }

    void sampleRouletteStartThenStopAtOnce() {
        AppHarness app;
        auto* page =
            openFromHome<app::SampleRouletteScreen>(app, {"サンプルセット", "ルーレット画面"});
        QVERIFY(page);
        click(findButton(page, "合格"));
        const int pagePlayer = app.audio().played.back().playerSerial;
        app.audio().played.clear();

        // Unlike the user-set roulette, スタート itself clicks, at 0 ms.
        click(findButton(page, "スタート"));
        QCOMPARE(page->photoView()->source().name, sample(0));
        click(findButton(page, "ストップ"));
        const auto& played = app.audio().played;
        QCOMPARE(int(played.size()), 1); // the click at the start
        QCOMPARE(played[0].atMs, 0);
        QCOMPARE(played[0].sound, QStringLiteral("sounds/po.mp3"));
        // Each step exactly on time, no earlier and no later, and each with its click but the
        // slow step that reaches photo 5.
        const std::vector<std::int64_t> steps{300, 600, 1200, 2100, 3300, 4800};
        for (size_t i = 0; i < steps.size(); ++i) {
            const int photo = int(i + 1);
            const size_t soundsBefore = played.size();
            // 1 ms before the step, the previous photo still shows and no new sound has played.
            app.advance(steps[i] - app.nowMs() - 1);
            QCOMPARE(page->state()->photoIndex, photo - 1);
            QCOMPARE(played.size(), soundsBefore);
            app.advance(1);
            QCOMPARE(page->state()->photoIndex, photo);
            QCOMPARE(page->photoView()->source().name, sample(photo));
            QStringList sounds;
            for (size_t k = soundsBefore; k < played.size(); ++k) {
                QCOMPARE(played[k].atMs, steps[i]);
                sounds << played[k].sound;
            }
            // The step reaching photo 5 is silent; the last one, reaching photo 6, plays po.mp3
            // and kime.mp3 together.
            if (photo == 5)
                QCOMPARE(sounds, QStringList());
            else if (photo == 6)
                QCOMPARE(sounds, QStringList({"sounds/po.mp3", "sounds/kime.mp3"}));
            else
                QCOMPARE(sounds, QStringList({"sounds/po.mp3"}));
        }
        // Every click has an empty identifier and a player other than the page's; kime.mp3 is on
        // the page's player.
        for (const auto& s : played) {
            if (s.sound == "sounds/po.mp3") {
                QVERIFY(s.identifier.isEmpty());
                QVERIFY(s.playerSerial != pagePlayer);
            }
        }
        QCOMPARE(played.back().playerSerial, pagePlayer);
        QCOMPARE(app.clock().pendingCount(), size_t(0));
        QCOMPARE(page->state()->photoIndex, 6);
        // Every step had a player of its own.
        std::set<int> serials;
        for (const auto& s : played)
            if (s.sound == "sounds/po.mp3")
                serials.insert(s.playerSerial);
        QCOMPARE(int(serials.size()), 6);
    }

    void aRunningPhaseClicksOnPhotoFiveAndWrapsAfterNine() {
        AppHarness app;
        auto* page =
            openFromHome<app::SampleRouletteScreen>(app, {"サンプルセット", "ルーレット画面"});
        click(findButton(page, "スタート"));
        app.audio().played.clear();
        // Ten running steps of 300 ms at 3100 ms show 1 through 9, then 0.
        app.advance(300 * 10 + 100); // ten running steps: 1 ... 9, 0
        QCOMPARE(page->state()->photoIndex, 0);
        // During the running phase photo 5 clicks too, so all ten steps make a sound.
        QCOMPARE(int(app.audio().played.size()), 10); // photo 5 clicks while running
        click(findButton(page, "ストップ"));
        QVERIFY(app.clock().runUntilIdle());
        // The sample roulette rests six on, not seven.
        QCOMPARE(page->state()->photoIndex, 6); // (0 + 6) mod 10
        // A second spin starts where the first came to rest.
        click(findButton(page, "スタート"));
        QCOMPARE(page->photoView()->source().name, sample(6));
    }

    // Ten square cells, five to a row: cell i sits in column i mod 5 and row i / 5, so cell 7 is
    // column 2, row 1.
    void sampleGridShowsTwoFullRows() {
        AppHarness app;
        auto* page =
            openFromHome<app::SampleAllImagesScreen>(app, {"サンプルセット", "全写真を表示"});
        QVERIFY(page);
        auto* grid = page->grid();
        QCOMPARE(grid->count(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(grid->sourceAt(i).name, sample(i));
            const QRect cell = grid->visualRect(grid->model()->index(i, 0));
            QCOMPARE(cell.width(), grid->cellSize());
            QCOMPARE(cell.height(), grid->cellSize());
            QCOMPARE(cell.x() / grid->cellSize(), i % 5);
            QCOMPARE(cell.y() / grid->cellSize(), i / 5);
        }
        // 戻る from the grid leads to a sample slideshow that is stopped and shows no photo.
        click(findButton(page, "戻る"));
        app.settle();
        auto* slides = qobject_cast<app::SampleSlideScreen*>(app.top());
        QVERIFY(slides);
        QVERIFY(slides->state()->isStopped);
        QVERIFY(slides->photoView()->source().isNull());
    }

    void theSampleRouletteLeadsBackToANewSampleSlideshow() {
        AppHarness app;
        auto* page =
            openFromHome<app::SampleRouletteScreen>(app, {"サンプルセット", "ルーレット画面"});
        click(findButton(page, "スタート"));
        // 700 ms is within the running phase, between the second and third steps.
        app.advance(700);
        click(findButton(page, "戻る"));
        app.settle();
        QVERIFY(qobject_cast<app::SampleSlideScreen*>(app.top()));
        // The spin runs out beneath and ends.
        QVERIFY(app.clock().runUntilIdle());
        QCOMPARE(app.audio().played.back().sound, QStringLiteral("sounds/kime.mp3"));
        // And the sample slideshow's back arrow leads home.
        click(findButton(app.top(), "戻る"));
        app.settle();
        QVERIFY(qobject_cast<app::HomeScreen*>(app.top()));
    }

    // The first page is left mid-slideshow; the second one opened must be stopped, with an audio
    // player of its own and スライドスタート enabled.
    void openingTheSampleSetTwiceGivesTwoIndependentPages() {
        AppHarness app;
        auto* first = openFromHome<app::SampleSlideScreen>(app, {"サンプルセット"});
        click(findButton(first, "スライドスタート"));
        click(findButton(first, "戻る"));
        app.settle();
        auto* second = openFromHome<app::SampleSlideScreen>(app, {"サンプルセット"});
        QVERIFY(first && second && first != second);
        QVERIFY(second->state()->isStopped);
        QVERIFY(second->state()->audioPlayer != first->state()->audioPlayer);
        QVERIFY(findButton(second, "スライドスタート")->isEnabled());
    }
};

// Builds the application object and runs every private slot of SampleSetTest in order.
QTEST_MAIN(SampleSetTest)
#include "tst_sample_set.moc"
