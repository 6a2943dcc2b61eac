// Awkward image files in every view that shows photos: the editing grids show the error image
// for what cannot be read, the slideshow, the roulette and the all-photos grid leave its place
// empty; what can be read shows, upright. Nothing crashes, hangs a worker or stalls the UI.
#include "bad_images.h"
#include "platform/image_pipeline.h"
#include "platform/photo_view.h"
#include "test_support.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/edit_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_grid.h"

#include <QTemporaryDir>
#include <QTest>

using namespace testing;
using platform::ImagePipeline;
using platform::ImageSource;

namespace {

// The longest the UI thread may be held up while a view shows the corpus.
constexpr double kMaxStallMs = 50;

// Whether an image shows the upright turned photo: red above, blue below, about where given.
bool redAboveBlue(const QImage& image, QPoint top, QPoint bottom) {
    // The thresholds leave a margin for colour drift from decoding and scaling: a sample with red
    // 200 and blue 40 counts as red, while one with red 160 and blue 160 passes neither the red
    // test nor the blue test.
    const QColor up = image.pixelColor(top);
    const QColor down = image.pixelColor(bottom);
    return up.red() > 150 && up.blue() < 100 && down.blue() > 150 && down.red() < 100;
}

} // namespace

// Each slot builds its own harness and stall watch; only the temporary folder and the corpus made
// in initTestCase are shared across slots.
class BadImagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Filled once in initTestCase; entries with a non-empty skipReason stay here so the pipeline
    // test can report them as skipped by name.
    QList<BadImage> corpus_;

    // The cases that could be made here, in order: the photo set of every view.
    QList<BadImage> usable() const {
        // The corpus order is kept, so index i here is grid cell i and step i of a single-photo
        // view; a corpus A, B (skipped), C gives [A, C], and C is cell 1.
        QList<BadImage> cases;
        for (const BadImage& c : corpus_)
            if (c.skipReason.isEmpty())
                cases.append(c);
        return cases;
    }
    // Built fresh on each call from usable(), so every view receives the paths in the same order
    // as the expected results.
    std::shared_ptr<app::PhotoModel> corpusSet() const {
        QStringList paths;
        for (const BadImage& c : usable())
            paths.append(c.path);
        return std::make_shared<app::PhotoModel>(QStringLiteral("bad"), paths);
    }

    // Steps a single-photo view through the corpus: shows step i, waits until its decode is
    // settled, checks what it shows; advance moves it to the next photo.
    void stepThrough(platform::PhotoView* view, StallWatch& watch,
                     const std::function<void()>& advance) {
        // The view must already be on the first usable photo when this starts; the callers' start
        // click puts it there.
        const auto cases = usable();
        for (int i = 0; i < cases.size(); ++i) {
            const BadImage& c = cases[i];
            // Checking the source first means each turn must move the view exactly one photo; a
            // skipped or repeated photo fails here, not later as a wrong decode result.
            QCOMPARE(view->source().name, c.path);
            // The 10 s bound turns a decode that never settles into a failure naming the case.
            QVERIFY2(runEventsUntil([&] { return !view->isPending(); }, 10000),
                     qPrintable(c.name + ": still decoding"));
            QVERIFY2(view->isShowingImage() == c.decodable,
                     qPrintable(c.name + (c.decodable ? ": not shown" : ": shown")));
            // Single-photo views never show the error image; an unreadable photo leaves the area
            // empty instead.
            QVERIFY(!view->isShowingError());
            if (c.name == "exif_rotated") {
                // The probe points sit 20 px above and below the widget's centre, where the turned
                // photo's red and blue halves should land.
                const QImage shot = view->grab().toImage();
                const QPoint centre = view->rect().center();
                QVERIFY2(redAboveBlue(shot, centre - QPoint(0, 20), centre + QPoint(0, 20)),
                         "the turned photo is not upright");
            }
            // The watch is resynchronised after the waits and grabs, before the next advance runs
            // inside watch.turn.
            watch.resync();
            // For n cases, advance runs n-1 times, so the loop ends with the view still on the
            // last photo.
            if (i + 1 < cases.size())
                watch.turn(advance);
        }
    }

    // Waits until every cell of a grid is built and its decode settled.
    static bool gridSettled(app::PhotoGrid* grid, const QSet<int>& ready) {
        // A cell counts as settled once it is built and either reported through cellReady or
        // already showing an image. The ready set covers cells whose decode finished with nothing
        // to show, which cellShowsImage alone cannot tell apart from a cell still decoding.
        for (int i = 0; i < grid->count(); ++i)
            if (!grid->isCellBuilt(i) || (!ready.contains(i) && !grid->cellShowsImage(i)))
                return false;
        return true;
    }

    // The turned photo's cell: red above blue inside the cell, where its placement puts it.
    static bool cellUpright(app::PhotoGrid* grid, int index, bool topLeft) {
        // visualRect is in viewport coordinates, so the viewport is grabbed rather than the whole
        // grid, which keeps the rectangle and the pixels in the same frame.
        const QRect cell = grid->visualRect(grid->model()->index(index, 0));
        const QImage shot = grid->viewport()->grab().toImage();
        // With topLeft, the probe centre is 28 px right of and 48 px below the cell's corner: a
        // cell at (100, 50) is probed at (128, 78) and (128, 118). Otherwise the cell's centre is
        // used.
        const QPoint centre = topLeft ? cell.topLeft() + QPoint(8 + 20, 8 + 40) : cell.center();
        return redAboveBlue(shot, centre - QPoint(0, 20), centre + QPoint(0, 20));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The files live in dir_, which lasts as long as the test object, so every slot reads the
        // same files.
        corpus_ = makeBadImages(QDir(dir_.path()));
    }

    // The pipeline answers every case, quickly: a photo at its upright size, or nothing.
    void thePipelineDecodesOrRefusesEachCase_data() {
        // There is one row per corpus entry, skipped ones included, so each skip is reported under
        // its own name.
        QTest::addColumn<int>("index");
        for (int i = 0; i < corpus_.size(); ++i)
            QTest::newRow(qPrintable(corpus_[i].name)) << i;
    }
    void thePipelineDecodesOrRefusesEachCase() {
        QFETCH(int, index);
        const BadImage& c = corpus_[index];
        if (!c.skipReason.isEmpty())
            QSKIP(qPrintable(c.skipReason));
        AppHarness app(QSize(1280, 800), false); // a fresh pipeline
        QImage image;
        bool done = false;
        QObject context;
        // A decodable case must come back at exactly shownSize within the 200×200 request; a null
        // image counts as a refusal.
        ImagePipeline::instance().request(ImageSource::file(c.path), QSize(200, 200), &context,
                                          [&](const QImage& decoded) {
                                              image = decoded;
                                              done = true;
                                          });
        QVERIFY2(runEventsUntil([&] { return done; }, 5000), "no answer within 5 s");
        QCOMPARE(!image.isNull(), c.decodable);
        if (c.decodable)
            QCOMPARE(image.size(), c.shownSize);
    }

    void editingGridsShowTheErrorImageForWhatCannotBeRead_data() {
        QTest::addColumn<bool>("newSet");
        // True builds the set on RegisterScreen, adding one file at a time; false opens a
        // prefilled set on EditScreen.
        QTest::newRow("RegisterScreen") << true;
        QTest::newRow("EditScreen") << false;
    }
    void editingGridsShowTheErrorImageForWhatCannotBeRead() {
        QFETCH(bool, newSet);
        AppHarness app;
        StallWatch watch;
        const auto set = corpusSet();
        app::SetEditorPage* page = nullptr;
        if (newSet) {
            // Each photo added through "写真を追加", as the user would.
            app.navigator()->pushNamed(QStringLiteral("register_screen"));
            app.settle();
            page = qobject_cast<app::RegisterScreen*>(app.top());
            QVERIFY(page);
            for (const QString& path : set->photoPathList) {
                const int before = page->grid()->count();
                // The answer is scripted before the click, and the wait for the count to grow by
                // one keeps each addition separate, so a photo that cannot be read must still add
                // its own cell.
                app.fileDialog().choose(path);
                watch.turn([&] { click(findButton(page, QStringLiteral("写真を追加"))); });
                QVERIFY(runEventsUntil([&] { return page->grid()->count() == before + 1; }));
            }
        } else {
            app.prefillPhotoSets({{set->title, set->photoPathList}});
            app.navigator()->push(new app::EditScreen(set, 0));
            app.settle();
            page = qobject_cast<app::EditScreen*>(app.top());
            QVERIFY(page);
        }
        app::PhotoGrid* grid = page->grid();
        const auto cases = usable();
        // Either way of making the set must give one cell per usable case, in corpus order.
        QCOMPARE(grid->count(), int(cases.size()));
        watch.resync();
        // Every cell has to end up showing something; in these grids, the error image counts as
        // showing an image.
        QVERIFY2(runEventsUntil([&] {
                     for (int i = 0; i < grid->count(); ++i)
                         if (!grid->cellShowsImage(i))
                             return false;
                     return true;
                 }),
                 "some cells show nothing");
        for (int i = 0; i < cases.size(); ++i)
            QVERIFY2(grid->cellShowsError(i) == !cases[i].decodable,
                     qPrintable(cases[i].name +
                                (cases[i].decodable ? ": error image" : ": no error image")));
        // The position of the turned case in usable order, which is also its cell index.
        const int turned =
            int(std::find_if(cases.begin(), cases.end(),
                             [](const BadImage& c) { return c.name == "exif_rotated"; }) -
                cases.begin());
        // The editing grids place the photo from the cell's top-left corner, hence true.
        QVERIFY2(cellUpright(grid, turned, true), "the turned photo is not upright");
        QVERIFY2(watch.ownWorstMs() <= kMaxStallMs,
                 qPrintable(QString::number(watch.ownWorstMs())));
    }

    void theSlideshowLeavesTheBoxEmptyForWhatCannotBeRead() {
        AppHarness app;
        StallWatch watch;
        app.navigator()->push(new app::SlideScreen(corpusSet()));
        app.settle();
        auto* page = qobject_cast<app::SlideScreen*>(app.top());
        QVERIFY(page);
        watch.turn([&] { click(findButton(page, QStringLiteral("スライドスタート"))); });
        // Each step moves the harness clock by 5000 ms, which this test relies on to bring up the
        // next slide.
        stepThrough(page->photoView(), watch, [&] { app.advance(5000); });
        QVERIFY2(watch.ownWorstMs() <= kMaxStallMs,
                 qPrintable(QString::number(watch.ownWorstMs())));
    }

    void theRouletteLeavesTheAreaEmptyForWhatCannotBeRead() {
        AppHarness app;
        StallWatch watch;
        app.navigator()->push(new app::RouletteScreen(corpusSet()));
        app.settle();
        auto* page = qobject_cast<app::RouletteScreen*>(app.top());
        QVERIFY(page);
        watch.turn([&] { click(findButton(page, QStringLiteral("スタート"))); });
        // The roulette is stepped with 200 ms clock advances instead.
        stepThrough(page->photoView(), watch, [&] { app.advance(200); });
        // The spin runs out as usual.
        click(findButton(page, QStringLiteral("ストップ")));
        // runUntilIdle must report success, meaning the harness clock has no work left once the
        // spin stops.
        QVERIFY(app.clock().runUntilIdle());
        QVERIFY(findButton(page, QStringLiteral("スタート"))->isEnabled());
        QVERIFY2(watch.ownWorstMs() <= kMaxStallMs,
                 qPrintable(QString::number(watch.ownWorstMs())));
    }

    void theAllPhotosGridLeavesTheCellEmptyForWhatCannotBeRead() {
        AppHarness app;
        StallWatch watch;
        // The page is made before it is pushed, so the cellReady connection is in place before any
        // cell can report.
        auto* page = new app::AllImagesScreen(corpusSet());
        app::PhotoGrid* grid = page->grid();
        QSet<int> ready;
        connect(grid, &app::PhotoGrid::cellReady, this, [&](int index) { ready.insert(index); });
        // The push runs inside watch.turn so that building the grid counts toward the stall limit.
        watch.turn([&] { app.navigator()->push(page); });
        app.settle();
        const auto cases = usable();
        QCOMPARE(grid->count(), int(cases.size()));
        watch.resync();
        QVERIFY2(runEventsUntil([&] { return gridSettled(grid, ready); }), "cells still decoding");
        for (int i = 0; i < cases.size(); ++i) {
            QVERIFY2(grid->cellShowsImage(i) == cases[i].decodable,
                     qPrintable(cases[i].name + (cases[i].decodable ? ": empty" : ": shown")));
            // Unlike the editing grids, this grid never shows the error image; an unreadable cell
            // stays empty.
            QVERIFY(!grid->cellShowsError(i));
            if (cases[i].name == "exif_rotated")
                QVERIFY2(cellUpright(grid, i, false), "the turned photo is not upright");
        }
        QVERIFY2(watch.ownWorstMs() <= kMaxStallMs,
                 qPrintable(QString::number(watch.ownWorstMs())));
    }
};

QTEST_MAIN(BadImagesTest)
#include "tst_bad_images.moc"
