#include "prefetch_lists.h"

namespace platform {

void PrefetchLists::set(QObject* owner, const QList<ImageSource>& upcoming, QSize box, int urgent) {
    using Need = ImagePipeline::Need;
    auto it = lists_.find(owner);
    QHash<ImageSource, ImagePipeline::Ticket> earlier;
    if (it != lists_.end()) {
        earlier = std::move(it->tickets);
        it->tickets.clear();
        if (it->box != box) {
            for (auto ticket : std::as_const(earlier))
                requests_.cancel(ticket);
            earlier.clear();
        }
    }
    QHash<ImageSource, ImagePipeline::Ticket> kept;
    if (!box.isEmpty()) {
        for (int i = 0; i < upcoming.size(); ++i) {
            const ImageSource& source = upcoming.at(i);
            if (source.isNull() || kept.contains(source))
                continue;
            // The soonest first: the order of the list is the order of the queue.
            const Need need{.kind = i < urgent ? Need::Soon : Need::Prefetch, .order = i};
            const auto ticket = earlier.take(source);
            if (ticket && requests_.renew(ticket, need))
                kept.insert(source, ticket);
            else if (!requests_.isCached(source, box))
                kept.insert(source, requests_.request(source, box, need));
        }
    }
    // What left the list is given up, unless its decode has begun or a view waits for it.
    for (auto ticket : std::as_const(earlier))
        requests_.cancel(ticket);
    if (kept.isEmpty()) {
        if (it != lists_.end()) {
            QObject::disconnect(it->ownerGone);
            lists_.erase(it);
        }
        return;
    }
    if (it == lists_.end()) {
        it = lists_.insert(owner, {});
        it->ownerGone =
            QObject::connect(owner, &QObject::destroyed, context_, [this, owner] { clear(owner); });
    }
    it->box = box;
    it->tickets = std::move(kept);
}

void PrefetchLists::clear(QObject* owner) {
    auto it = lists_.find(owner);
    if (it == lists_.end())
        return;
    const List list = std::move(*it);
    lists_.erase(it);
    QObject::disconnect(list.ownerGone);
    for (auto ticket : list.tickets)
        requests_.cancel(ticket);
}

void PrefetchLists::forgetAll() {
    for (auto& list : lists_)
        QObject::disconnect(list.ownerGone);
    lists_.clear();
}

} // namespace platform
