// PrefetchLists: for each page, the photos it shows next, kept wanted by a request each until
// they leave its list, the page hides, or the page goes.
#pragma once

#include "platform/image_pipeline.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <functional>

namespace platform {

class PrefetchLists {
public:
    // What the lists ask of the pipeline.
    struct Requests {
        std::function<ImagePipeline::Ticket(const ImageSource&, QSize, ImagePipeline::Need)>
            request;
        std::function<void(ImagePipeline::Ticket)> cancel;
        // Gives a request another need; false when it is no longer waiting.
        std::function<bool(ImagePipeline::Ticket, ImagePipeline::Need)> renew;
        std::function<bool(const ImageSource&, QSize)> isCached;
    };

    PrefetchLists(QObject* context, Requests requests)
        : context_(context), requests_(std::move(requests)) {}

    // Replaces owner's list (see ImagePipeline::prefetch()).
    void set(QObject* owner, const QList<ImageSource>& upcoming, QSize box, int urgent);
    // Gives up every list without cancelling (the pipeline is going).
    void forgetAll();

private:
    struct List {
        QSize box;
        QHash<ImageSource, ImagePipeline::Ticket> tickets;
        QMetaObject::Connection ownerGone;
    };
    void clear(QObject* owner);

    QObject* context_;
    Requests requests_;
    QHash<QObject*, List> lists_;
};

} // namespace platform
