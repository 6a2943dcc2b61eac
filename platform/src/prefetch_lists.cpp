#include "prefetch_lists.h"

#include <QVarLengthArray>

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
    // In the cache already, the soonest first. Kept on the stack: a page calls this every step.
    QVarLengthArray<const ImageSource*, 128> decoded;
    if (!box.isEmpty()) {
        // A photo not decoded yet is reckoned at the whole box: the list stops where the photos
        // would no longer fit in the cache beside each other.
        const qint64 estimate = qint64(box.width()) * box.height() * 4;
        const qint64 budget = requests_.budget();
        qint64 planned = 0;
        for (int i = 0; i < upcoming.size(); ++i) {
            const ImageSource& source = upcoming.at(i);
            // A photo listed twice is asked for once; one in the cache is only counted and
            // touched again.
            if (source.isNull() || kept.contains(source))
                continue;
            const qint64 bytes = requests_.cachedBytes(source, box);
            planned += bytes >= 0 ? bytes : estimate;
            if (planned > budget && i >= urgent)
                break;
            // The soonest first: the order of the list is the order of the queue.
            const Need need{.kind = i < urgent ? Need::Soon : Need::Prefetch, .order = i};
            const auto ticket = earlier.take(source);
            if (ticket && requests_.renew(ticket, need))
                kept.insert(source, ticket);
            else if (bytes >= 0)
                decoded.append(&source);
            else
                kept.insert(source, requests_.request(source, box, need));
        }
    }
    // The cache gives up the least recently used first: the photo due last is touched first, so
    // that one just shown goes before any still to come.
    for (auto it = decoded.crbegin(); it != decoded.crend(); ++it)
        requests_.touch(**it, box);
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
