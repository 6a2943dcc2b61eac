#include "shrink.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>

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

// Where each source column's pixel goes: into target column first with weight, and what is
// left of it into the next column.
struct Span {
    int first;
    float weight;
};

std::vector<Span> spans(int from, int to) {
    auto out = std::vector<Span>(std::size_t(from));
    const double step = double(from) / to; // source pixels per target pixel
    for (int i = 0; i < from; ++i) {
        const int first = std::min(to - 1, int(i / step));
        const double end = (first + 1) * step;
        out[std::size_t(i)] = {first, float(std::min(1.0, end - i))};
    }
    return out;
}

// Area averaging from a premultiplied or opaque 32-bit image at most a few times larger than
// size: each source row is spread over its columns, then over the one or two rows it covers.
QImage averageTo(const QImage& source, QSize size) {
    const int w = size.width();
    const int h = size.height();
    QImage out(size, source.format());
    if (out.isNull())
        return {};
    const auto columns = spans(source.width(), w);
    const auto rows = spans(source.height(), h);
    const float area = float(source.width()) / float(w) * float(source.height()) / float(h);
    std::vector<float> across(std::size_t(w) * 4);
    std::vector<float> sums(std::size_t(w) * 4 * 2, 0.f); // the current target row and the next
    int current = 0;
    const auto write = [&](int y, const float* sum) {
        auto* line = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x, sum += 4) {
            const auto channel = [&](int c) {
                return quint32(std::clamp(int(std::lround(sum[c] / area)), 0, 255));
            };
            const quint32 a = channel(0);
            line[x] = (a << 24) | (std::min(a, channel(1)) << 16) | (std::min(a, channel(2)) << 8) |
                      std::min(a, channel(3));
        }
    };
    for (int y = 0; y < source.height(); ++y) {
        std::fill(across.begin(), across.end(), 0.f);
        const auto* line = reinterpret_cast<const quint32*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const quint32 p = line[x];
            const float value[4] = {float(p >> 24), float((p >> 16) & 0xff), float((p >> 8) & 0xff),
                                    float(p & 0xff)};
            const Span& span = columns[std::size_t(x)];
            float* first = &across[std::size_t(span.first) * 4];
            for (int c = 0; c < 4; ++c)
                first[c] += value[c] * span.weight;
            if (span.weight < 1.f && span.first + 1 < w) {
                float* next = first + 4;
                for (int c = 0; c < 4; ++c)
                    next[c] += value[c] * (1.f - span.weight);
            }
        }
        const Span& span = rows[std::size_t(y)];
        while (current < span.first) { // a target row is complete
            write(current, sums.data());
            std::copy(sums.begin() + w * 4, sums.end(), sums.begin());
            std::fill(sums.begin() + w * 4, sums.end(), 0.f);
            ++current;
        }
        for (std::size_t i = 0; i < across.size(); ++i) {
            sums[i] += across[i] * span.weight;
            if (span.weight < 1.f && span.first + 1 < h)
                sums[across.size() + i] += across[i] * (1.f - span.weight);
        }
    }
    for (; current < h; ++current) {
        write(current, sums.data());
        std::copy(sums.begin() + w * 4, sums.end(), sums.begin());
        std::fill(sums.begin() + w * 4, sums.end(), 0.f);
    }
    return out;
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
    QImage reduced = reducer.take();
    if (reduced.size() != size)
        reduced = averageTo(reduced, size);
    reduced.setColorSpace(image.colorSpace());
    return reduced;
}

} // namespace platform
