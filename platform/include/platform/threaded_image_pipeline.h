// ThreadedImagePipeline: the program's image pipeline. Decodes on a pool of worker threads into
// a cache bounded in bytes, and answers tests and benchmarks about its cache and its decodes.
#pragma once

#include "platform/image_pipeline.h"
#include "platform/worker_pool.h"

#include <memory>

namespace platform {

class ThreadedImagePipeline : public ImagePipeline {
    Q_OBJECT
public:
    // Enough for a roulette's hundred photos prepared at its size in a 1280 × 800 window (about
    // 200 MB; one page's list may plan for three quarters of the cache) plus a few screens of
    // thumbnails; what does not fit is decoded again when it is needed.
    static constexpr qint64 kDefaultCacheLimit = qint64(320) << 20;

    // workers: how many decodes may run at once (one per core and one more when 0); all but one
    // may work ahead of need.
    explicit ThreadedImagePipeline(QObject* parent = nullptr, int workers = 0);
    ~ThreadedImagePipeline() override;

    QCoro::Task<QImage> load(ImageSource source, QSize box) override;
    void prefetch(QObject* owner, const QList<ImageSource>& upcoming, QSize box,
                  int urgent = 0) override;
    QImage cached(const ImageSource& source, QSize box) const override;
    Ticket request(const ImageSource& source, QSize box, QObject* context, Done done,
                   Need need = {}) override;
    void cancel(Ticket ticket) override;
    void setNeed(Ticket ticket, Need need) override;

    void setCacheLimit(qint64 bytes);
    qint64 cacheLimit() const;
    qint64 cacheBytes() const;
    void clearCache();

    // How many decodes the workers have started since the pipeline was made (tests and
    // benchmarks check that grids decode only what comes into view).
    qint64 decodesStarted() const;
    int workerCount() const;
    // The decode workers: a test holds them to run the decodes one at a time.
    WorkerPool& workers();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
