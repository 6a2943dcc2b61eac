// The image pipeline and the photo view: decoding at the size shown, EXIF orientation, unreadable
// files, the byte-bounded cache and its checks of changed files, and views that drop their
// images while hidden.
#include "platform/image_decoder.h"
#include "platform/photo_view.h"
#include "platform/service_registry.h"
#include "platform/threaded_image_pipeline.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <qcoro/qcorotask.h>

using platform::ImagePipeline;
using platform::ImageSource;
using platform::PhotoView;
using platform::ThreadedImagePipeline;

namespace {

// A white photo with a red square in the corner it stores first (its top left), so a test can
// tell where that corner ended up.
QImage markedPhoto(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), Qt::red);
    return image;
}

QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// A JPEG whose EXIF block tells viewers to turn it: an APP1 segment with one Orientation entry,
// right after the start-of-image marker.
QByteArray withOrientation(const QByteArray& jpeg, quint16 orientation) {
    QByteArray tiff("MM\0\x2a", 4);
    auto be16 = [&tiff](quint16 v) { tiff.append(char(v >> 8)).append(char(v & 0xff)); };
    auto be32 = [&](quint32 v) {
        be16(quint16(v >> 16));
        be16(quint16(v & 0xffff));
    };
    be32(8);           // first directory right after the header
    be16(1);           // one entry
    be16(0x0112);      // Orientation
    be16(3);           // SHORT
    be32(1);           // one value
    be16(orientation); // the value, left-aligned in four bytes
    be16(0);           //
    be32(0);           // no next directory
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xff));
    segment += app1;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

quint32 pngCrc(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width × height, followed by a few rows of real data.
QByteArray pngClaiming(quint32 width, quint32 height) {
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out(4, '\0');
        qToBigEndian(quint32(data.size()), out.data());
        const QByteArray body = QByteArray(type, 4) + data;
        QByteArray crc(4, '\0');
        qToBigEndian(pngCrc(body), crc.data());
        return out + body + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 2; // RGB
    QByteArray rows;
    for (int y = 0; y < 4; ++y)
        rows += QByteArray(1, '\0') + QByteArray(int(width) * 3, '\x80');
    // qCompress gives a zlib stream, as PNG wants, after four bytes of length.
    const QByteArray packed = qCompress(rows).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", {});
}

// A photo-like picture: smooth gradients in every channel, a red corner and, where asked, an alpha
// that fades from opaque at the left to clear at the right.
QImage gradientPhoto(QSize size, bool fading) {
    QImage image(size, fading ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = fading ? 255 - x * 255 / std::max(1, size.width() - 1) : 255;
            image.setPixel(x, y,
                           qRgba(x * 255 / size.width(), y * 255 / size.height(),
                                 (x + y) * 127 / (size.width() + size.height()) + 64, alpha));
        }
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, size.width() / 4, size.height() / 4), Qt::red);
    return image;
}

// The mean difference of the channels of two images of one size, both premultiplied.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    return double(sum) / (4.0 * double(x.width()) * double(x.height()));
}

bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

QImage load(const ImageSource& source, QSize box) {
    return QCoro::waitFor(ImagePipeline::instance().load(source, box));
}

// Runs the decodes held back one at a time on this thread, each handed back before the next.
void runDecodes(ThreadedImagePipeline& pipeline) {
    while (pipeline.workers().runHeld())
        QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class ImagesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The pipeline of the case, by its own type for its cache and its decodes.
    std::shared_ptr<ThreadedImagePipeline> pipeline_;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(bytes);
        return path;
    }
    QString photo(const QString& name, QSize size, const char* format = "JPEG") {
        return write(name, encode(markedPhoto(size), format));
    }
    ImageSource errorImage() {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        return ImageSource::file(write("error.png", encode(image, "PNG")));
    }

private slots:
    void init() {
        // Every case starts from a fresh pipeline: an empty cache and no decodes counted.
        pipeline_ = std::make_shared<ThreadedImagePipeline>();
        platform::services().imagePipeline = pipeline_;
    }
    void cleanup() {
        platform::services().imagePipeline.reset();
        pipeline_.reset();
    }

    void decodesToFitTheBoxNeverEnlarged_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("wide photo, square box")
            << "JPEG" << QSize(400, 300) << QSize(200, 200) << QSize(200, 150);
        QTest::newRow("tall photo, wide box")
            << "PNG" << QSize(300, 400) << QSize(200, 100) << QSize(75, 100);
        QTest::newRow("height decides")
            << "JPEG" << QSize(400, 300) << QSize(400, 100) << QSize(133, 100);
        QTest::newRow("smaller than the box stays as it is")
            << "PNG" << QSize(400, 300) << QSize(1000, 1000) << QSize(400, 300);
        QTest::newRow("one side fits exactly")
            << "JPEG" << QSize(400, 300) << QSize(400, 900) << QSize(400, 300);
    }
    void decodesToFitTheBoxNeverEnlarged() {
        QFETCH(QString, format);
        QFETCH(QSize, photo);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        const QString path = this->photo("fit." + format.toLower(), photo, qPrintable(format));
        const QImage image = load(ImageSource::file(path), box);
        QCOMPARE(image.size(), expected);
        QCOMPARE(platform::fittedSize(photo, box), expected);
        QVERIFY(isRed(image.pixel(2, 2)));
        QVERIFY(!isRed(image.pixel(image.width() - 2, image.height() - 2)));
    }

    void exifTurnedPhotosComeOutUpright_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QPoint>("redCorner"); // which corner the stored top left ends up in
        const QSize large(1000, 1000);
        QTest::newRow("as stored") << 1 << large << QSize(120, 80) << QPoint(0, 0);
        QTest::newRow("upside down") << 3 << large << QSize(120, 80) << QPoint(1, 1);
        QTest::newRow("turned right") << 6 << large << QSize(80, 120) << QPoint(1, 0);
        QTest::newRow("turned left") << 8 << large << QSize(80, 120) << QPoint(0, 1);
        // The box applies to the upright photo: 80 × 120 shown fits 40 × 60 exactly.
        QTest::newRow("turned right, scaled")
            << 6 << QSize(40, 60) << QSize(40, 60) << QPoint(1, 0);
        QTest::newRow("turned left, wide box")
            << 8 << QSize(60, 30) << QSize(20, 30) << QPoint(0, 1);
    }
    void exifTurnedPhotosComeOutUpright() {
        QFETCH(int, orientation);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        QFETCH(QPoint, redCorner);
        const QString path =
            write(QStringLiteral("turned%1.jpg").arg(orientation),
                  withOrientation(encode(markedPhoto(QSize(120, 80)), "JPEG"), orientation));
        const QImage image = load(ImageSource::file(path), box);
        QCOMPARE(image.size(), expected);
        const int x = redCorner.x() ? image.width() - 2 : 1;
        const int y = redCorner.y() ? image.height() - 2 : 1;
        QVERIFY2(isRed(image.pixel(x, y)), "the marked corner is not where it belongs");
        QVERIFY(!isRed(image.pixel(image.width() - 1 - x, image.height() - 1 - y)));
    }

    void unreadableSourcesGiveANullImage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing file") << "" << QByteArray();
        QTest::newRow("text named like a photo") << "notes.jpg" << QByteArray("no photo here");
        QTest::newRow("empty file") << "empty.png" << QByteArray();
        QTest::newRow("cut-off JPEG")
            << "cut.jpg" << encode(markedPhoto(QSize(64, 64)), "JPEG").left(40);
        // A decompression bomb: refused from its header, never allocated nor decoded for long.
        QTest::newRow("claims 30000 × 30000") << "bomb.png" << pngClaiming(30000, 30000);
    }
    void unreadableSourcesGiveANullImage() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = name.isEmpty() ? dir_.filePath("absent.jpg") : write(name, bytes);
        auto& pipeline = *pipeline_;
        QVERIFY(load(ImageSource::file(path), QSize(200, 200)).isNull());
        // The failure is remembered, holding no image: the unchanged file is not read again.
        const qint64 decodes = pipeline.decodesStarted();
        QVERIFY(load(ImageSource::file(path), QSize(200, 200)).isNull());
        QCOMPARE(pipeline.decodesStarted(), decodes);
        QVERIFY(pipeline.cacheBytes() <= 1024);
    }

    // PNGs are decoded straight to the size shown, a band of rows at a time: whatever their kind,
    // the result is the photo Qt's own whole decode, scaled smoothly, would give.
    void pngsComeOutAsTheWholeDecodeScaled_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QSize>("box");
        const QImage photo = gradientPhoto(QSize(301, 203), false);
        // Neither side a multiple of the reduction, so the last band and column are partial.
        QTest::newRow("colour") << photo << QSize(100, 100);
        QTest::newRow("reduced by a whole factor only") << photo << QSize(100, 67);
        QTest::newRow("smaller than the box") << photo << QSize(400, 400);
        QTest::newRow("half transparent") << gradientPhoto(QSize(301, 203), true) << QSize(90, 90);
        QTest::newRow("grey") << photo.convertToFormat(QImage::Format_Grayscale8) << QSize(64, 64);
        QTest::newRow("16 bits a channel")
            << photo.convertToFormat(QImage::Format_RGBX64) << QSize(100, 100);
        QTest::newRow("palette") << photo.convertToFormat(QImage::Format_Indexed8,
                                                          Qt::ThresholdDither)
                                 << QSize(80, 80);
        QImage wide = photo;
        wide.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("with a colour profile") << wide << QSize(100, 100);
        QTest::newRow("one pixel high") << gradientPhoto(QSize(500, 1), false) << QSize(50, 50);
    }
    void pngsComeOutAsTheWholeDecodeScaled() {
        QFETCH(QImage, picture);
        QFETCH(QSize, box);
        const QString path = write("kind.png", encode(picture, "PNG"));
        QImage expected(path);
        QVERIFY(!expected.isNull());
        if (expected.colorSpace().isValid() &&
            expected.colorSpace() != QColorSpace(QColorSpace::SRgb))
            expected.convertToColorSpace(QColorSpace::SRgb);
        const QSize size = platform::fittedSize(expected.size(), box);
        expected = expected.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        const QImage image = load(ImageSource::file(path), box);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.hasAlphaChannel(), expected.hasAlphaChannel());
        // Averages over other pixel grids differ a little along the red square's edges only.
        const double difference = meanDifference(image, expected);
        QVERIFY2(difference <= 2.0, qPrintable(QString::number(difference)));
    }

    void nullSourcesAndEmptyBoxesGiveANullImage() {
        const QString path = photo("ok.jpg", QSize(40, 40));
        QVERIFY(load(ImageSource(), QSize(100, 100)).isNull());
        QVERIFY(load(ImageSource::file(path), QSize(0, 100)).isNull());
        QVERIFY(load(ImageSource::asset("assets/images/absent.png"), QSize(100, 100)).isNull());
    }

    void theCacheIsBoundedInBytes() {
        auto& pipeline = *pipeline_;
        QCOMPARE(pipeline.cacheLimit(), ThreadedImagePipeline::kDefaultCacheLimit);
        const QSize box(100, 100);
        const qint64 one = 100 * 100 * 4;
        pipeline.setCacheLimit(3 * one);
        QList<ImageSource> sources;
        for (int i = 0; i < 5; ++i) {
            sources << ImageSource::file(photo(QStringLiteral("c%1.png").arg(i), box, "PNG"));
            QVERIFY(!load(sources.last(), box).isNull());
            QVERIFY(pipeline.cacheBytes() <= 3 * one);
        }
        QCOMPARE(pipeline.cacheBytes(), 3 * one);
        // The least recently used went first.
        QVERIFY(pipeline.cached(sources[0], box).isNull());
        QVERIFY(pipeline.cached(sources[1], box).isNull());
        QVERIFY(!pipeline.cached(sources[4], box).isNull());
        // Using one makes it the last to go.
        QVERIFY(!pipeline.cached(sources[2], box).isNull());
        QVERIFY(!load(sources[0], box).isNull());
        QVERIFY(!pipeline.cached(sources[2], box).isNull());
        QVERIFY(pipeline.cached(sources[3], box).isNull());
        // An image larger than the whole cache is handed back but not kept.
        const auto big = ImageSource::file(photo("big.png", QSize(400, 400), "PNG"));
        QCOMPARE(load(big, QSize(400, 400)).size(), QSize(400, 400));
        QVERIFY(pipeline.cached(big, QSize(400, 400)).isNull());
        pipeline.setCacheLimit(one);
        QVERIFY(pipeline.cacheBytes() <= one);
        pipeline.clearCache();
        QCOMPARE(pipeline.cacheBytes(), 0);
    }

    void theSameFileIsDecodedOncePerBox() {
        auto& pipeline = *pipeline_;
        const auto source = ImageSource::file(photo("once.jpg", QSize(300, 200)));
        QCOMPARE(load(source, QSize(150, 150)).size(), QSize(150, 100));
        QCOMPARE(load(source, QSize(150, 150)).size(), QSize(150, 100));
        QCOMPARE(pipeline.decodesStarted(), 1);
        QCOMPARE(load(source, QSize(60, 60)).size(), QSize(60, 40));
        QCOMPARE(pipeline.decodesStarted(), 2);
    }

    void aChangedOrVanishedFileIsNoticed() {
        auto& pipeline = *pipeline_;
        const QString path = photo("changing.png", QSize(100, 50), "PNG");
        const auto source = ImageSource::file(path);
        const QSize box(200, 200);
        QCOMPARE(load(source, box).size(), QSize(100, 50));
        QSignalSpy changed(&pipeline, &ImagePipeline::sourceChanged);

        // An unchanged file: the cached image stays and nothing is announced.
        QVERIFY(!pipeline.cached(source, box).isNull());
        QTest::qWait(50);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!pipeline.cached(source, box).isNull());

        // Another photo under the same name: the hit is answered at once from memory, the check
        // that follows drops it and tells the views.
        QImage other(60, 90, QImage::Format_RGB32);
        other.fill(Qt::blue);
        QVERIFY(other.save(path, "PNG"));
        QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(5),
                                QFileDevice::FileModificationTime);
        QCOMPARE(pipeline.cached(source, box).size(), QSize(100, 50));
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 2000);
        QCOMPARE(changed.first().first().value<ImageSource>(), source);
        QVERIFY(pipeline.cached(source, box).isNull());
        QCOMPARE(load(source, box).size(), QSize(60, 90));

        // load() checks the file before it hands back a cached image.
        QVERIFY(QFile::remove(path));
        QVERIFY(load(source, box).isNull());
        QVERIFY(pipeline.cacheBytes() <= 1024);

        // A file that is back is read again, though its absence was remembered.
        QVERIFY(other.save(path, "PNG"));
        QCOMPARE(load(source, box).size(), QSize(60, 90));
    }

    void theNewestLoadOfABoxWins() {
        auto& pipeline = *pipeline_;
        const auto a = ImageSource::file(photo("a.jpg", QSize(80, 60)));
        const auto b = ImageSource::file(photo("b.jpg", QSize(60, 80)));
        const auto c = ImageSource::file(photo("c.jpg", QSize(50, 50)));
        const QSize box(100, 100);
        auto first = pipeline.load(a, box);
        auto second = pipeline.load(b, box);
        auto otherBox = pipeline.load(c, QSize(40, 40));
        QCOMPARE(QCoro::waitFor(second).size(), QSize(60, 80));
        QVERIFY(QCoro::waitFor(first).isNull());
        QCOMPARE(QCoro::waitFor(otherBox).size(), QSize(40, 40));
    }

    void cancelledRequestsAreNeverDecodedNorDelivered() {
        auto& pipeline = *pipeline_;
        pipeline.workers().hold();
        QList<ImageSource> sources;
        for (int i = 0; i < 40; ++i)
            sources << ImageSource::file(photo(QStringLiteral("q%1.jpg").arg(i), QSize(90, 60)));
        QObject context;
        QList<QSize> delivered;
        QList<ImagePipeline::Ticket> tickets;
        for (const auto& source : sources)
            tickets << pipeline.request(source, QSize(90, 60), &context,
                                        [&](const QImage& image) { delivered << image.size(); });
        for (auto ticket : tickets)
            pipeline.cancel(ticket);
        pipeline.request(sources.first(), QSize(30, 30), &context,
                         [&](const QImage& image) { delivered << image.size(); });
        runDecodes(pipeline);
        QCOMPARE(delivered, QList<QSize>{QSize(30, 20)});
        QCOMPARE(pipeline.decodesStarted(), 1);
    }

    // The view says what a photo is to it; the pipeline decodes what is on screen first (the
    // first in view first, and among equals the newest), then what is due soon, then what is
    // ahead of the view, prefetches last.
    void decodesRunInTheOrderOfNeed() {
        using Need = ImagePipeline::Need;
        auto& pipeline = *pipeline_;
        pipeline.workers().hold();
        const std::vector<std::pair<QString, Need>> requests = {
            {"prefetch", {.kind = Need::Prefetch, .order = 0}},
            {"ahead 2", {.kind = Need::Ahead, .order = 2}},
            {"second in view", {.kind = Need::OnScreen, .order = 1}},
            {"ahead 1", {.kind = Need::Ahead, .order = 1}},
            {"first in view", {.kind = Need::OnScreen, .order = 0}},
            {"soon", {.kind = Need::Soon, .order = 0}},
            {"first in view, newer", {.kind = Need::OnScreen, .order = 0}},
        };
        QObject context;
        QStringList order;
        for (const auto& [name, need] : requests) {
            const auto source = ImageSource::file(photo(name + ".png", QSize(8, 8), "PNG"));
            pipeline.request(
                source, QSize(8, 8), &context, [&order, name](const QImage&) { order << name; },
                need);
        }
        // A cell that scrolled into view overtakes the rest.
        const auto late = ImageSource::file(photo("scrolled.png", QSize(8, 8), "PNG"));
        const auto ticket = pipeline.request(
            late, QSize(8, 8), &context, [&order](const QImage&) { order << "scrolled into view"; },
            {.kind = Need::Prefetch, .order = 5});
        pipeline.setNeed(ticket, {.kind = Need::OnScreen, .order = 0});
        runDecodes(pipeline);
        QCOMPARE(order, QStringList({"scrolled into view", "first in view, newer", "first in view",
                                     "second in view", "soon", "ahead 1", "ahead 2", "prefetch"}));
    }

    void aRequestWhoseContextIsGoneIsNotDelivered() {
        auto& pipeline = *pipeline_;
        const auto source = ImageSource::file(photo("ctx.jpg", QSize(50, 50)));
        bool delivered = false;
        {
            QObject context;
            pipeline.request(source, QSize(50, 50), &context,
                             [&](const QImage&) { delivered = true; });
        }
        QTRY_VERIFY_WITH_TIMEOUT(!pipeline.cached(source, QSize(50, 50)).isNull(), 2000);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }

    void prefetchFillsTheCache() {
        auto& pipeline = *pipeline_;
        QObject page;
        const auto source = ImageSource::file(photo("next.jpg", QSize(300, 300)));
        pipeline.prefetch(&page, {source}, QSize(100, 100));
        QTRY_COMPARE_WITH_TIMEOUT(pipeline.cached(source, QSize(100, 100)).size(), QSize(100, 100),
                                  2000);
        pipeline.prefetch(&page, {source}, QSize(100, 100));
        QCoreApplication::processEvents();
        QCOMPARE(pipeline.decodesStarted(), 1);
    }

    // A page that moves on, hides or goes gives up the photos it no longer needs.
    void prefetchesGivenUpAreNeverDecoded_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("decodes");
        QTest::newRow("moved on") << "moved on" << 1; // to the last photo of the list
        QTest::newRow("hidden") << "hidden" << 0;
        QTest::newRow("gone") << "gone" << 0;
    }
    void prefetchesGivenUpAreNeverDecoded() {
        QFETCH(QString, how);
        QFETCH(int, decodes);
        auto& pipeline = *pipeline_;
        pipeline.workers().hold();
        QList<ImageSource> sources;
        for (int i = 0; i < 40; ++i)
            sources << ImageSource::file(photo(QStringLiteral("w%1.jpg").arg(i), QSize(90, 60)));
        const QSize box(30, 20);
        auto page = std::make_unique<QObject>();
        pipeline.prefetch(page.get(), sources, box, 3);
        if (how == "moved on")
            pipeline.prefetch(page.get(), {sources.last()}, box);
        else if (how == "hidden")
            pipeline.prefetch(page.get(), {}, box);
        else
            page.reset();
        runDecodes(pipeline);
        QCOMPARE(pipeline.decodesStarted(), decodes);
        QCOMPARE(pipeline.cached(sources.last(), box).isNull(), decodes == 0);
    }

    // A roulette hands over its whole set, in due order, at every step. What the cache cannot
    // keep is not asked for, and the photos still to come stay in the cache rather than the one
    // just shown, so that every step finds its photo.
    void prefetchKeepsWhatIsStillToComeWithinTheCache() {
        auto& pipeline = *pipeline_;
        const QSize box(20, 20);
        const qint64 one = 20 * 20 * 4;
        pipeline.setCacheLimit(8 * one); // a list may plan for three quarters: six photos
        QList<ImageSource> sources;
        for (int i = 0; i < 10; ++i)
            sources << ImageSource::file(photo(QStringLiteral("r%1.png").arg(i), box, "PNG"));
        const auto dueFrom = [&](int first) {
            QList<ImageSource> due;
            for (int i = 0; i < sources.size(); ++i)
                due << sources[(first + i) % sources.size()];
            return due;
        };
        pipeline.workers().hold();
        QObject page;
        pipeline.prefetch(&page, dueFrom(0), box, 2);
        runDecodes(pipeline);
        QCOMPARE(pipeline.decodesStarted(), 6);
        for (int step = 1; step < 10; ++step) {
            // The view shows the step's photo from the cache, as a roulette's does.
            QVERIFY2(!pipeline.cached(sources[step], box).isNull(),
                     qPrintable(QString::number(step)));
            pipeline.prefetch(&page, dueFrom(step), box, 2);
            runDecodes(pipeline);
        }
        // The ring is larger than the cache: each step decodes the one photo that came within
        // reach, never one that had been decoded for this round already.
        QCOMPARE(pipeline.decodesStarted(), 6 + 9);
        QVERIFY(pipeline.cacheBytes() <= 8 * one);
    }

    // ---- PhotoView

    void theViewDrawsThePhotoWholeAndNeverEnlarged_data() {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QRect>("expected"); // where the photo lands in a 200 × 200 view
        const int centred = int(PhotoView::Placement::Centered);
        const int topLeft = int(PhotoView::Placement::TopLeft);
        QTest::newRow("small, centred") << QSize(100, 50) << centred << QRect(50, 75, 100, 50);
        QTest::newRow("small, top left") << QSize(100, 50) << topLeft << QRect(0, 0, 100, 50);
        QTest::newRow("large, centred") << QSize(800, 400) << centred << QRect(0, 50, 200, 100);
        QTest::newRow("large, top left") << QSize(400, 800) << topLeft << QRect(0, 0, 100, 200);
    }
    void theViewDrawsThePhotoWholeAndNeverEnlarged() {
        QFETCH(QSize, photo);
        QFETCH(int, placement);
        QFETCH(QRect, expected);
        QImage image(photo, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = dir_.filePath("view.png");
        QVERIFY(image.save(path));
        QWidget window;
        window.setStyleSheet("background: white");
        window.resize(200, 200);
        auto* view = new PhotoView(ImagePipeline::instance(), &window);
        view->setGeometry(0, 0, 200, 200);
        view->setPlacement(PhotoView::Placement(placement));
        window.show();
        view->setSource(ImageSource::file(path));
        QCOMPARE(view->source(), ImageSource::file(path));
        QCOMPARE(view->accessibleName(), QStringLiteral("view.png"));
        QTRY_VERIFY_WITH_TIMEOUT(view->isShowingImage(), 2000);
        const QImage shot = view->grab().toImage();
        auto blue = [&](int x, int y) {
            return qBlue(shot.pixel(x, y)) > 200 && qRed(shot.pixel(x, y)) < 60;
        };
        QVERIFY(blue(expected.left() + 1, expected.top() + 1));
        QVERIFY(blue(expected.right() - 1, expected.bottom() - 1));
        if (expected.left() > 0)
            QVERIFY(!blue(expected.left() - 2, expected.center().y()));
        if (expected.top() > 0)
            QVERIFY(!blue(expected.center().x(), expected.top() - 2));
        if (expected.right() < 198)
            QVERIFY(!blue(expected.right() + 2, expected.center().y()));
        if (expected.bottom() < 198)
            QVERIFY(!blue(expected.center().x(), expected.bottom() + 2));
    }

    void theViewIsEmptyWhileTheNextPhotoDecodes() {
        const auto a = ImageSource::file(photo("first.jpg", QSize(120, 80)));
        const auto b = ImageSource::file(photo("second.jpg", QSize(80, 120)));
        PhotoView view(ImagePipeline::instance());
        view.resize(100, 100);
        view.show();
        QSignalSpy shown(&view, &PhotoView::imageShown);
        view.setSource(a);
        QTRY_VERIFY_WITH_TIMEOUT(view.isShowingImage(), 2000);
        view.setSource(b);
        QVERIFY(!view.isShowingImage()); // not the previous photo
        QVERIFY(view.isPending());
        QCOMPARE(view.accessibleName(), QStringLiteral("second.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(view.isShowingImage(), 2000);
        QCOMPARE(shown.count(), 2);
        // A photo that is cached already shows at once.
        view.setSource(a);
        QVERIFY(view.isShowingImage());
        view.clear();
        QVERIFY(!view.isShowingImage());
        QVERIFY(view.source().isNull());
    }

    void anUnreadablePhotoLeavesTheViewEmptyOrShowsTheErrorImage() {
        PhotoView view(ImagePipeline::instance());
        view.resize(100, 100);
        view.show();
        view.setSource(ImageSource::file(dir_.filePath("gone.jpg")));
        QCOMPARE(view.accessibleName(), QStringLiteral("gone.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(!view.isPending(), 2000);
        QVERIFY(!view.isShowingImage());
        QVERIFY(!view.isShowingError());
        view.setErrorImage(errorImage());
        QTRY_VERIFY_WITH_TIMEOUT(view.isShowingError(), 2000);
        QVERIFY(view.isShowingImage());
        // A readable photo replaces the error image.
        view.setSource(ImageSource::file(photo("fine.jpg", QSize(50, 50))));
        QTRY_VERIFY_WITH_TIMEOUT(view.isShowingImage() && !view.isShowingError(), 2000);
    }

    void aHiddenViewDropsItsImageAndGetsItBackWhenShown() {
        const auto source = ImageSource::file(photo("hide.jpg", QSize(300, 200)));
        QWidget page;
        page.resize(300, 300);
        auto* view = new PhotoView(ImagePipeline::instance(), &page);
        view->setGeometry(0, 0, 300, 300);
        page.show();
        view->setSource(source);
        QTRY_VERIFY_WITH_TIMEOUT(view->isShowingImage(), 2000);
        page.hide(); // the page went beneath a newer one
        QVERIFY(!view->isShowingImage());
        QCOMPARE(view->source(), source);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(view->isShowingImage(), 2000);
        // A source set while hidden is decoded only when the view is shown.
        const auto later = ImageSource::file(photo("later.jpg", QSize(30, 20)));
        page.hide();
        const qint64 decodes = pipeline_->decodesStarted();
        view->setSource(later);
        QTest::qWait(30);
        QCOMPARE(pipeline_->decodesStarted(), decodes);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(view->isShowingImage(), 2000);
    }

    void theViewDecodesAtItsSizeInDevicePixels() {
        const auto source = ImageSource::file(photo("sized.jpg", QSize(1200, 800)));
        PhotoView view(ImagePipeline::instance());
        view.resize(300, 300);
        view.show();
        view.setSource(source);
        QTRY_VERIFY_WITH_TIMEOUT(view.isShowingImage(), 2000);
        const qreal ratio = view.devicePixelRatioF();
        const QSize box(qRound(300 * ratio), qRound(300 * ratio));
        QCOMPARE(ImagePipeline::instance().cached(source, box).size(),
                 platform::fittedSize(QSize(1200, 800), box));
        // A larger view asks for a sharper decode.
        view.resize(600, 600);
        const QSize larger(qRound(600 * ratio), qRound(600 * ratio));
        QTRY_VERIFY_WITH_TIMEOUT(!ImagePipeline::instance().cached(source, larger).isNull(), 2000);
    }

    void theViewFollowsAChangedOrDeletedFile() {
        const QString path = photo("edited.png", QSize(80, 80), "PNG");
        PhotoView view(ImagePipeline::instance());
        view.resize(100, 100);
        view.setErrorImage(errorImage());
        view.show();
        view.setSource(ImageSource::file(path));
        QTRY_VERIFY_WITH_TIMEOUT(view.isShowingImage(), 2000);
        QVERIFY(!view.isShowingError());
        QVERIFY(QFile::remove(path));
        // The next rebuild sets the same source again; the check finds the file gone.
        view.setSource(ImageSource::file(path));
        QTRY_VERIFY_WITH_TIMEOUT(view.isShowingError(), 2000);
    }
};

QTEST_MAIN(ImagesTest)
#include "tst_images.moc"
