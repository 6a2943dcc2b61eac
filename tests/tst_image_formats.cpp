// The image formats people have: each photo, told by its content whatever its name, is taken in
// by a drop and plays wherever a JPEG does: the editing grid, the slideshow, the roulette and
// the all-photos grid. Formats without a plugin here are skipped, saying so.
#include "platform/photo_files.h"
#include "platform/photo_view.h"
#include "test_support.h"
#include "ui/screens/all_images_screen.h"
#include "ui/screens/register_screen.h"
#include "ui/screens/roulette_screen.h"
#include "ui/screens/slide_screen.h"
#include "ui/widgets/photo_grid.h"

#include <QApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

namespace {

// How a fixture is made: by Qt's own writer, or by ImageMagick (Qt writes no GIF).
enum class Maker { Qt, ImageMagick, None };

// The fixture is filled with (230, 20, 20). These margins still count it as red after lossy
// formats such as JPEG or WebP, and smooth scaling, have shifted its channels.
bool isRed(QColor c) {
    return c.red() > 190 && c.green() < 70 && c.blue() < 70;
}

// What a view shows at its centre.
QColor centreOf(QWidget* view) {
    // Grabbing renders what the widget paints now, so the check is on the drawn picture rather
    // than on the source the view was given.
    const QImage shot = view->grab().toImage();
    return shot.pixelColor(shot.rect().center());
}

} // namespace

// Each data row builds one fixture in its format, or skips with the reason it cannot. The row then
// sends that one file through a drop, the slideshow, the roulette and the all-photos grid, and
// checks for red at each.
class ImageFormatsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // A 60 × 40 red photo in format, under a name that does not tell it ("photo.bin"); a GIF
    // has a blue second frame. Empty with a reason when it cannot be made here.
    QString makeFixture(const QByteArray& format, Maker maker, QString& skipReason) {
        // The reader is checked first: a format Qt cannot read could show nowhere, so the row is
        // skipped rather than failed.
        const QByteArrayList readable = QImageReader::supportedImageFormats();
        if (!readable.contains(format)) {
            skipReason = QStringLiteral("no %1 plugin for Qt here (%2)")
                             .arg(QString(format),
                                  format == "heic" ? QStringLiteral("read through Qt's image "
                                                                    "formats on macOS")
                                                   : QStringLiteral("qt6-image-formats-plugins"));
            return {};
        }
        QImage red(60, 40, QImage::Format_RGB32);
        red.fill(QColor(230, 20, 20));
        const QDir dir(dir_.path());
        // The ".bin" suffix leaves the content alone to tell the format. The format prefix keeps
        // each row's file apart in the shared folder.
        const QString path = dir.filePath(QString(format) + "_photo.bin");
        switch (maker) {
        case Maker::Qt:
            // Writing needs its own plugin check, since a format may be readable here and still
            // not writable.
            if (!QImageWriter::supportedImageFormats().contains(format)) {
                skipReason = QStringLiteral("Qt cannot write %1 here").arg(QString(format));
                return {};
            }
            // A failed save only sets the reason and falls through. The last line then turns any
            // reason into an empty path.
            if (!red.save(path, format.constData()))
                skipReason = QStringLiteral("writing %1 failed").arg(QString(format));
            break;
        case Maker::ImageMagick: {
            const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
            if (convert.isEmpty()) {
                skipReason =
                    QStringLiteral("ImageMagick's convert is missing (scripts/install-deps)");
                return {};
            }
            // The blue second frame means a red centre later proves that the first frame is the
            // one shown.
            QImage blue(60, 40, QImage::Format_RGB32);
            blue.fill(Qt::blue);
            const QString first = dir.filePath("frame_red.png");
            const QString second = dir.filePath("frame_blue.png");
            red.save(first);
            blue.save(second);
            QProcess process;
            // "-delay 10" gives each frame a tenth of a second. The "gif:" prefix makes convert
            // write a GIF despite the ".bin" name.
            process.start(convert, {"-delay", "10", first, second, "gif:" + path});
            // Either a timeout or a non-zero exit skips the row. The fixture is never used
            // half-written.
            if (!process.waitForFinished(30000) || process.exitCode() != 0)
                skipReason = QStringLiteral("convert could not write a GIF");
            break;
        }
        case Maker::None:
            skipReason = QStringLiteral("no %1 writer here").arg(QString(format));
            return {};
        }
        // The path is returned only when no step above left a reason.
        return skipReason.isEmpty() ? path : QString();
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void eachFormatPlaysEverywhere_data() {
        QTest::addColumn<QByteArray>("format");
        // The maker is carried as an int and cast back to Maker in the test.
        QTest::addColumn<int>("maker");
        QTest::newRow("JPEG") << QByteArray("jpeg") << int(Maker::Qt);
        QTest::newRow("PNG") << QByteArray("png") << int(Maker::Qt);
        QTest::newRow("WebP") << QByteArray("webp") << int(Maker::Qt);
        QTest::newRow("GIF, first frame") << QByteArray("gif") << int(Maker::ImageMagick);
        QTest::newRow("BMP") << QByteArray("bmp") << int(Maker::Qt);
        QTest::newRow("TIFF") << QByteArray("tiff") << int(Maker::Qt);
        QTest::newRow("HEIC") << QByteArray("heic") << int(Maker::Qt);
    }
    void eachFormatPlaysEverywhere() {
        QFETCH(QByteArray, format);
        QFETCH(int, maker);
        QString skipReason;
        const QString path = makeFixture(format, Maker(maker), skipReason);
        // QSKIP ends only this data row; the other formats still run.
        if (path.isEmpty())
            QSKIP(qPrintable(skipReason));
        // The name gives no hint, so this passes only if the file is recognised by its bytes.
        QVERIFY(platform::isPhotoFile(path));
        AppHarness app;

        // Dropped on the new set screen, it is taken in and shows in the editing grid.
        app.navigator()->pushNamed("register_screen");
        app.settle();
        auto* editor = qobject_cast<app::RegisterScreen*>(app.top());
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(path)});
        // Enter is sent before drop, in the order a real drag delivers them, so the viewport sees
        // an accepted drag first.
        const QPoint at = editor->grid()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->grid()->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor->grid()->viewport(), &drop);
        // Taking the file in and decoding it both finish later. The cell count is awaited first,
        // then the cell's image.
        QVERIFY(runEventsUntil([&] { return editor->grid()->count() == 1; }));
        QVERIFY(runEventsUntil([&] { return editor->grid()->cellShowsImage(0); }));
        QVERIFY(!editor->grid()->cellShowsError(0));

        // The set is built straight from the one path, so each following screen gets exactly this
        // file.
        const auto set = std::make_shared<app::PhotoModel>("formats", QStringList{path});
        auto* slides = pushPage(app, new app::SlideScreen(set));
        click(findButton(slides, "スライドスタート"));
        QVERIFY(runEventsUntil([&] { return slides->photoView()->isShowingImage(); }));
        QVERIFY2(isRed(centreOf(slides->photoView())), "the slideshow shows another picture");

        auto* roulette = pushPage(app, new app::RouletteScreen(set));
        click(findButton(roulette, "スタート"));
        QVERIFY(runEventsUntil([&] { return roulette->photoView()->isShowingImage(); }));
        QVERIFY2(isRed(centreOf(roulette->photoView())), "the roulette shows another picture");

        auto* all = pushPage(app, new app::AllImagesScreen(set));
        app::PhotoGrid* grid = all->grid();
        QVERIFY(runEventsUntil([&] { return grid->cellShowsImage(0); }));
        // visualRect is in viewport coordinates, the same as the viewport grab. Its centre
        // therefore lands inside cell 0.
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        const QImage shot = grid->viewport()->grab().toImage();
        QVERIFY2(isRed(shot.pixelColor(cell.center())), "the grid shows another picture");
    }
};

QTEST_MAIN(ImageFormatsTest)
#include "tst_image_formats.moc"
