// The photo grid: five columns of square cells, scrolling by bar and by mouse drag, cells built
// only near the view, the cross of removable cells, the error image, and hidden grids.
#include "platform/service_registry.h"
#include "platform/threaded_image_pipeline.h"
#include "ui/widgets/photo_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

using app::PhotoGrid;
using platform::ImagePipeline;
using platform::ImageSlot;
using platform::ImageSource;

namespace {

bool isBlue(QRgb pixel) {
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

} // namespace

class PhotoGridTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The pipeline of the case, by its own type for the decodes it started.
    std::shared_ptr<platform::ThreadedImagePipeline> pipeline_;

    // n blue photos of size, each a file of its own.
    QList<ImageSource> photos(int n, QSize size = QSize(120, 90)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QList<ImageSource> sources;
        for (int i = 0; i < n; ++i) {
            const QString path = dir_.filePath(QStringLiteral("p%1x%2-%3.jpg")
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(i, 3, 10, QLatin1Char('0')));
            if (!QFile::exists(path))
                image.save(path, "JPEG", 90);
            sources << ImageSource::file(path);
        }
        return sources;
    }

    static QRect cellRect(const PhotoGrid& grid, int index) {
        return grid.visualRect(grid.model()->index(index, 0));
    }

    static bool allShown(const PhotoGrid& grid, int from, int to) {
        for (int i = from; i <= to; ++i)
            if (!grid.cellShowsImage(i))
                return false;
        return true;
    }

private slots:
    void init() {
        pipeline_ = std::make_shared<platform::ThreadedImagePipeline>();
        platform::services().imagePipeline = pipeline_;
    }
    void cleanup() {
        platform::services().imagePipeline.reset();
        pipeline_.reset();
    }

    void sevenPhotosMakeARowOfFiveAndARowOfTwo() {
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.resize(500, 400);
        grid.show();
        const auto sources = photos(7);
        grid.setSources(sources);
        QCOMPARE(grid.count(), 7);
        QCOMPARE(grid.sourceAt(6), sources[6]);
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 0, 6), 3000);
        QCOMPARE(grid.cellSize(), 100);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(cellRect(grid, i), QRect((i % 5) * 100, (i / 5) * 100, 100, 100));
            // Screen readers name each cell after its photo.
            QCOMPARE(grid.model()->index(i, 0).data(Qt::AccessibleTextRole).toString(),
                     QFileInfo(sources[i].name).fileName());
        }
        // The photo sits inside the 8-pixel margin; the rest of the second row stays empty.
        const QImage shot = grid.viewport()->grab().toImage();
        QVERIFY(isBlue(shot.pixel(150, 150)));  // cell 6
        QVERIFY(!isBlue(shot.pixel(250, 150))); // where an eighth photo would be
        QVERIFY(!isBlue(shot.pixel(104, 50)));  // the margin of cell 1
        QVERIFY(isBlue(shot.pixel(110, 50)));
        QVERIFY(!isBlue(shot.pixel(196, 50)));
    }

    void thePhotoSitsCentredOrAtTheTopLeft_data() {
        QTest::addColumn<int>("placement");
        QTest::addColumn<bool>("cornerIsPhoto");
        QTest::newRow("centred") << int(ImageSlot::Placement::Centered) << false;
        QTest::newRow("top left") << int(ImageSlot::Placement::TopLeft) << true;
    }
    void thePhotoSitsCentredOrAtTheTopLeft() {
        QFETCH(int, placement);
        QFETCH(bool, cornerIsPhoto);
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.setPlacement(ImageSlot::Placement(placement));
        grid.resize(500, 400);
        grid.show();
        grid.setSources(photos(1, QSize(120, 60))); // shown 84 × 42 in a cell of 100
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellShowsImage(0), 3000);
        const QImage shot = grid.viewport()->grab().toImage();
        QCOMPARE(isBlue(shot.pixel(10, 10)), cornerIsPhoto);
        QVERIFY(isBlue(shot.pixel(50, cornerIsPhoto ? 30 : 50)));
        QVERIFY(!isBlue(shot.pixel(50, cornerIsPhoto ? 70 : 85)));
    }

    void theThirdRowIsReachedByScrolling_data() {
        QTest::addColumn<bool>("drag");
        QTest::newRow("scroll bar") << false;
        QTest::newRow("mouse drag") << true;
    }
    void theThirdRowIsReachedByScrolling() {
        QFETCH(bool, drag);
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.resize(500, 210); // two rows fit
        grid.show();
        grid.setSources(photos(12));
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 0, 9), 3000);
        const QRect view = grid.viewport()->rect();
        QVERIFY(view.contains(cellRect(grid, 9)));
        QVERIFY(!view.contains(cellRect(grid, 10)));
        QScrollBar* bar = grid.verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        // The bar lies over the cells' right margin: the cells stay a fifth of the width, with
        // no strip beside them, and the photos of the last column show whole.
        QCOMPARE(grid.cellSize(), 100);
        QCOMPARE(cellRect(grid, 4), QRect(400, 0, 100, 100));
        QVERIFY(grid.viewport()->geometry().contains(
            QRect(bar->mapTo(&grid, QPoint(0, 0)), bar->size())));
        QVERIFY(bar->width() <= 8);
        QVERIFY(isBlue(grid.grab().toImage().pixel(450, 50)));
        if (drag) {
            QWidget* viewport = grid.viewport();
            QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(250, 190));
            QTest::mouseMove(viewport, QPoint(250, 175));
            QTest::mouseMove(viewport, QPoint(250, 100));
            QTest::mouseMove(viewport, QPoint(250, 5));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(250, 5));
        } else {
            // Presses on the bar below its handle page down, as on any scroll bar.
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 200));
            QCOMPARE(bar->value(), bar->maximum());
        }
        QVERIFY(grid.verticalScrollBar()->value() > 0);
        QVERIFY(view.contains(cellRect(grid, 10)));
        QVERIFY(view.contains(cellRect(grid, 11)));
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 10, 11), 3000);
        // Still five columns: the third row starts at the left edge.
        QCOMPARE(cellRect(grid, 10).left(), 0);
        QCOMPARE(cellRect(grid, 11).left(), grid.cellSize());
    }

    void onlyTheCellsNearTheViewAreDecoded() {
        const auto sources = photos(200);
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.resize(500, 300); // three rows and a bit in view
        grid.show();
        grid.setSources(sources);
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 0, 19), 3000);
        QTest::qWait(100); // let the cells ahead finish too
        auto& pipeline = *pipeline_;
        // The view and a screen ahead of it: eight rows of 200 photos.
        QVERIFY2(pipeline.decodesStarted() <= 45,
                 qPrintable(QString::number(pipeline.decodesStarted())));
        QVERIFY(grid.isCellBuilt(20));
        QVERIFY(!grid.isCellBuilt(60));
        QVERIFY(!grid.isCellBuilt(199));

        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 195, 199), 3000);
        // The first rows are far behind now: their images are let go.
        QVERIFY(!grid.isCellBuilt(0));
        QVERIFY(!grid.cellShowsImage(0));
        QVERIFY2(pipeline.decodesStarted() <= 100,
                 qPrintable(QString::number(pipeline.decodesStarted())));
    }

    void theCrossOfACellAsksForItsRemoval() {
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.resize(500, 400);
        grid.show();
        grid.setSources(photos(5));
        QVERIFY(!grid.removeButton(2)); // not removable
        grid.setRemovable(true);
        QAbstractButton* cross = grid.removeButton(2);
        QVERIFY(cross);
        QCOMPARE(cross->accessibleName(), QStringLiteral("写真を削除"));
        QVERIFY(cross->isVisible());
        // At the cell's top right, inside its margin.
        const QRect cell = cellRect(grid, 2);
        QCOMPARE(cross->geometry().right(), cell.right() - 8);
        QCOMPARE(cross->geometry().top(), cell.top() + 8);

        QSignalSpy removed(&grid, &PhotoGrid::removeRequested);
        QApplication::setActiveWindow(&grid);
        QTest::mouseClick(cross, Qt::LeftButton);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toInt(), 2);
        // A click leaves the keyboard focus where it was.
        QVERIFY(!cross->hasFocus());

        // Keyboard users reach the crosses with Tab, in the order of the cells.
        QApplication::setActiveWindow(&grid);
        grid.removeButton(0)->setFocus();
        QTest::keyClick(grid.removeButton(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid.removeButton(1));
        QTest::keyClick(grid.removeButton(1), Qt::Key_Space);
        QCOMPARE(removed.count(), 2);
        QCOMPARE(removed.last().first().toInt(), 1);

        // A press on the cell itself does nothing.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellRect(grid, 3).center());
        QCOMPARE(removed.count(), 2);

        grid.setRemovable(false);
        QVERIFY(!grid.removeButton(2));
    }

    void tabWalksTheCrossesRightAfterTheGridAndScrollsEachIntoView() {
        QWidget page;
        auto* before = new QPushButton(QStringLiteral("前"), &page);
        auto* grid = new PhotoGrid(platform::ImagePipeline::instance(), &page);
        grid->setGeometry(0, 40, 500, 220); // cells of 100: two rows and a bit in view
        grid->setRemovable(true);
        grid->setSources(photos(30));
        auto* after = new QPushButton(QStringLiteral("後"), &page);
        after->move(0, 270);
        page.resize(500, 300);
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        for (int index = 0; index < 30; ++index) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), grid->removeButton(index));
            QVERIFY2(grid->viewport()->rect().contains(grid->removeButton(index)->geometry()),
                     qPrintable(QString::number(index)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    void aNarrowerGridHasSmallerCellsInFiveColumns() {
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.resize(500, 400);
        grid.show();
        const auto sources = photos(7, QSize(400, 300));
        grid.setSources(sources);
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 0, 6), 3000);
        QCOMPARE(grid.cellSize(), 100);
        grid.resize(250, 400);
        QTRY_COMPARE(grid.cellSize(), 50);
        QTRY_COMPARE(cellRect(grid, 4), QRect(200, 0, 50, 50));
        QCOMPARE(cellRect(grid, 5), QRect(0, 50, 50, 50));
        // The cells are decoded again at their new size.
        const qreal ratio = grid.devicePixelRatioF();
        const QSize box(qRound(34 * ratio), qRound(34 * ratio));
        QTRY_VERIFY_WITH_TIMEOUT(!ImagePipeline::instance().cached(sources[6], box).isNull(), 3000);
    }

    void unreadablePhotosShowTheErrorImageOrNothing() {
        const auto readable = photos(1);
        QFile text(dir_.filePath("note.jpg"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a photo");
        text.close();
        const QList<ImageSource> sources{readable[0],
                                         ImageSource::file(dir_.filePath("missing.jpg")),
                                         ImageSource::file(text.fileName())};
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.resize(500, 400);
        grid.show();
        QSignalSpy ready(&grid, &PhotoGrid::cellReady);
        grid.setSources(sources);
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 3, 3000);
        QVERIFY(grid.cellShowsImage(0));
        QVERIFY(!grid.cellShowsImage(1)); // no error image: the cell stays empty
        QVERIFY(!grid.cellShowsError(1));

        // The editing grids show the asset error image instead.
        const auto errorImage = ImageSource::asset("assets/images/errorImage.png");
        QVERIFY(
            !QCoro::waitFor(ImagePipeline::instance().load(errorImage, QSize(84, 84))).isNull());
        grid.setErrorImage(errorImage);
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellShowsError(1) && grid.cellShowsError(2), 3000);
        QVERIFY(!grid.cellShowsError(0));

        // A file deleted after its cell was built shows the error image from the next build on.
        QVERIFY(QFile::remove(readable[0].name));
        grid.setSources(sources);
        QTRY_VERIFY_WITH_TIMEOUT(grid.cellShowsError(0), 3000);
    }

    void aHiddenGridDropsItsImages() {
        QWidget page;
        page.resize(500, 400);
        auto* grid = new PhotoGrid(platform::ImagePipeline::instance(), &page);
        grid->setGeometry(0, 0, 500, 400);
        page.show();
        grid->setSources(photos(7));
        QTRY_VERIFY_WITH_TIMEOUT(allShown(*grid, 0, 6), 3000);
        page.hide(); // the page went beneath a newer one
        for (int i = 0; i < 7; ++i) {
            QVERIFY(!grid->cellShowsImage(i));
            QVERIFY(!grid->isCellBuilt(i));
        }
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(allShown(*grid, 0, 6), 3000);
    }

    void aChangedFileWhileALayoutIsPendingRebuildsOnlyTheCellsStillNear() {
        // One photo in sixty cells: when its file changes, every built cell asks again. The grid
        // has just become lower, and its layout, still pending, runs inside the first of those
        // rebuilds and drops the cells that are now far from the view.
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.setRemovable(true);
        grid.resize(500, 400);
        grid.show();
        const ImageSource photo = photos(1).front();
        grid.setSources(QList<ImageSource>(60, photo));
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 0, 39), 3000);
        QVERIFY(grid.isCellBuilt(39));
        grid.resize(500, 100);
        emit ImagePipeline::instance().sourceChanged(photo);
        QVERIFY(!grid.isCellBuilt(39));
        QVERIFY(!grid.removeButton(39));
        QTRY_VERIFY_WITH_TIMEOUT(allShown(grid, 0, 4), 3000);
    }

    void anEmptyGridShowsNoCells() {
        PhotoGrid grid(platform::ImagePipeline::instance());
        grid.resize(500, 400);
        grid.show();
        grid.setSources(photos(3));
        grid.setSources({});
        QCOMPARE(grid.count(), 0);
        QVERIFY(!grid.cellShowsImage(0));
        QVERIFY(!grid.removeButton(0));
        QCOMPARE(grid.verticalScrollBar()->maximum(), 0);
    }
};

QTEST_MAIN(PhotoGridTest)
#include "tst_photo_grid.moc"
