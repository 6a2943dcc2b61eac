#include "shrink.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

BlockReducer::BlockReducer(int width, int height, int k, Pixels pixels)
    : width_(width), height_(height), k_(k), pixels_(pixels), out_((width + k - 1) / k),
      image_(out_, (height + k - 1) / k,
             pixels == Pixels::Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied),
      sums_(std::size_t(out_) * 4, 0) {}

void BlockReducer::add(const quint32* row) {
    switch (pixels_) {
    case Pixels::Opaque:
        addRow<Pixels::Opaque>(row);
        break;
    case Pixels::Straight:
        addRow<Pixels::Straight>(row);
        break;
    case Pixels::Premultiplied:
        addRow<Pixels::Premultiplied>(row);
        break;
    }
    ++rowsInBand_;
    if (++row_ == height_ || rowsInBand_ == k_)
        flush();
}

template <BlockReducer::Pixels kPixels> void BlockReducer::addRow(const quint32* row) {
    quint32* sum = sums_.data();
    for (int x = 0; x < width_; x += k_, sum += 4) {
        const int end = std::min(width_, x + k_);
        quint32 a = 0, r = 0, g = 0, b = 0;
        for (int i = x; i < end; ++i) {
            const quint32 p = row[i];
            if constexpr (kPixels == Pixels::Straight) {
                // Premultiplied here, times 255: the colours of clear pixels must not bleed.
                const quint32 alpha = p >> 24;
                a += alpha;
                r += ((p >> 16) & 0xff) * alpha;
                g += ((p >> 8) & 0xff) * alpha;
                b += (p & 0xff) * alpha;
            } else {
                a += p >> 24;
                r += (p >> 16) & 0xff;
                g += (p >> 8) & 0xff;
                b += p & 0xff;
            }
        }
        sum[0] += a;
        sum[1] += r;
        sum[2] += g;
        sum[3] += b;
    }
}

void BlockReducer::flush() {
    auto* line = reinterpret_cast<quint32*>(image_.scanLine(band_));
    const quint32* sum = sums_.data();
    for (int o = 0; o < out_; ++o, sum += 4) {
        const quint32 columns = quint32(std::min(width_, (o + 1) * k_) - o * k_);
        const quint32 count = columns * quint32(rowsInBand_);
        const auto mean = [count](quint32 s) { return (s + count / 2) / count; };
        if (pixels_ == Pixels::Opaque) {
            line[o] = 0xff000000u | (mean(sum[1]) << 16) | (mean(sum[2]) << 8) | mean(sum[3]);
            continue;
        }
        const quint32 a = mean(sum[0]);
        const auto channel = [&](quint32 s) {
            if (pixels_ == Pixels::Premultiplied)
                return std::min(a, mean(s));
            const quint64 scale = quint64(count) * 255;
            return std::min<quint32>(a, quint32((quint64(s) + scale / 2) / scale));
        };
        line[o] = (a << 24) | (channel(sum[1]) << 16) | (channel(sum[2]) << 8) | channel(sum[3]);
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    ++band_;
    rowsInBand_ = 0;
}

int wholeFactor(QSize size, QSize shown) {
    if (shown.isEmpty())
        return 1;
    // At most 128, so that the sums of a block of premultiplied colours fit in 32 bits.
    return std::clamp(std::min(size.width() / shown.width(), size.height() / shown.height()), 1,
                      128);
}

namespace {

// The source pixels one target pixel covers along one axis, and the share of each in 256ths
// (256 = all of it); the shares of a target pixel add up to 256 exactly.
struct Taps {
    std::vector<int> first;            // per target pixel, its first source pixel
    std::vector<int> count;            // per target pixel, how many source pixels it covers
    std::vector<std::uint16_t> weight; // per target pixel, count shares, one after another
    std::vector<int> offset;           // per target pixel, where its shares start in weight
};

Taps tapsFor(int from, int to) {
    Taps taps;
    taps.first.resize(std::size_t(to));
    taps.count.resize(std::size_t(to));
    taps.offset.resize(std::size_t(to));
    const double step = double(from) / to; // source pixels per target pixel
    for (int t = 0; t < to; ++t) {
        const double begin = t * step;
        const double end = std::min(double(from), (t + 1) * step);
        const int first = std::min(from - 1, int(begin));
        const int last = std::min(from - 1, std::max(first, int(std::ceil(end)) - 1));
        taps.first[std::size_t(t)] = first;
        taps.count[std::size_t(t)] = last - first + 1;
        taps.offset[std::size_t(t)] = int(taps.weight.size());
        int given = 0;
        for (int i = first; i <= last; ++i) {
            const double covered = std::min(end, double(i + 1)) - std::max(begin, double(i));
            const int share =
                i == last ? 256 - given
                          : std::clamp(int(std::lround(covered / step * 256)), 0, 256 - given);
            taps.weight.push_back(std::uint16_t(share));
            given += share;
        }
    }
    return taps;
}

// Area averaging from a premultiplied or opaque 32-bit image at most a few times larger than
// size, in fixed point: the rows each target row covers are first added up a byte at a time
// (a loop the compiler turns into vector instructions), then that one row is spread over the
// target's columns. Each channel of the four is handled alike, whatever byte it sits in.
QImage averageTo(const QImage& source, QSize size) {
    const int w = size.width();
    const int h = size.height();
    QImage out(size, source.format());
    if (out.isNull())
        return {};
    const Taps columns = tapsFor(source.width(), w);
    const Taps rows = tapsFor(source.height(), h);
    const std::size_t bytes = std::size_t(source.width()) * 4;
    std::vector<std::uint16_t> column(bytes); // at most 255 × 256: fits 16 bits
    for (int y = 0; y < h; ++y) {
        std::fill(column.begin(), column.end(), 0);
        const std::uint16_t* rowShare = &rows.weight[std::size_t(rows.offset[std::size_t(y)])];
        for (int r = 0; r < rows.count[std::size_t(y)]; ++r) {
            const uchar* line = source.constScanLine(rows.first[std::size_t(y)] + r);
            const std::uint16_t share = rowShare[r];
            std::uint16_t* sum = column.data();
            for (std::size_t i = 0; i < bytes; ++i)
                sum[i] = std::uint16_t(sum[i] + share * line[i]);
        }
        uchar* target = out.scanLine(y);
        for (int x = 0; x < w; ++x, target += 4) {
            const std::uint16_t* sum = &column[std::size_t(columns.first[std::size_t(x)]) * 4];
            const std::uint16_t* share =
                &columns.weight[std::size_t(columns.offset[std::size_t(x)])];
            std::uint32_t total[4] = {1u << 15, 1u << 15, 1u << 15, 1u << 15}; // rounds
            for (int i = 0; i < columns.count[std::size_t(x)]; ++i, sum += 4)
                for (int c = 0; c < 4; ++c)
                    total[c] += std::uint32_t(share[i]) * sum[c];
            for (int c = 0; c < 4; ++c)
                target[c] = uchar(total[c] >> 16);
        }
        // Rounding may lift a premultiplied colour a step above its alpha.
        if (source.format() == QImage::Format_ARGB32_Premultiplied) {
            auto* line = reinterpret_cast<quint32*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const quint32 p = line[x];
                const quint32 a = p >> 24;
                line[x] = (a << 24) | (std::min(a, (p >> 16) & 0xff) << 16) |
                          (std::min(a, (p >> 8) & 0xff) << 8) | std::min(a, p & 0xff);
            }
        }
    }
    return out;
}

} // namespace

namespace {

// image reduced by the whole factor k, its rows read one at a time; null when out of memory.
QImage blockReduced(const QImage& image, int k, BlockReducer::Pixels pixels,
                    QImage::Format native) {
    BlockReducer reducer(image.width(), image.height(), k, pixels);
    if (!reducer.ok())
        return {};
    // Other formats are converted a row at a time: a one-row image is never handed to the pool.
    std::vector<quint32> converted;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        if (image.format() != native) {
            QImage row(line, image.width(), 1, image.bytesPerLine(), image.format());
            row.setColorTable(image.colorTable());
            const QImage as = row.convertToFormat(native);
            converted.assign(reinterpret_cast<const quint32*>(as.constScanLine(0)),
                             reinterpret_cast<const quint32*>(as.constScanLine(0)) + image.width());
            reducer.add(converted.data());
        } else {
            reducer.add(reinterpret_cast<const quint32*>(line));
        }
    }
    return reducer.take();
}

} // namespace

QImage shrinkTo(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty())
        return {};
    const bool alpha = image.hasAlphaChannel();
    using Pixels = BlockReducer::Pixels;
    const Pixels pixels = !alpha ? Pixels::Opaque
                          : image.format() == QImage::Format_ARGB32_Premultiplied
                              ? Pixels::Premultiplied
                              : Pixels::Straight;
    const QImage::Format native = !alpha ? QImage::Format_RGB32
                                  : pixels == Pixels::Premultiplied
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_ARGB32;
    const int k = wholeFactor(image.size(), size);
    // An image the area average can read as it is needs no whole-factor pass, nor its copy.
    const bool averageOnly =
        k == 1 && image.size() != size && image.format() == native && pixels != Pixels::Straight;
    QImage reduced = averageOnly ? image : blockReduced(image, k, pixels, native);
    if (reduced.isNull())
        return {};
    if (reduced.size() != size)
        reduced = averageTo(reduced, size);
    reduced.setColorSpace(image.colorSpace());
    return reduced;
}

} // namespace platform
