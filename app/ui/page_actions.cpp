/*
 * Binds fixed action ids to a page's buttons and keeps a snapshot of their labels and enabled
 * states, so changed fires only when the list as shown really differs. Enabling is seen through an
 * event filter on each bound button; relabelling relies on the page calling refresh. Triggering is
 * a plain click, the same path as the mouse.
 */
#include "ui/page_actions.h"

#include "ui/party_keys.h"
#include "ui/widgets/page_header.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

namespace app {

const QList<QString>& action::all() {
    static const QList<QString> ids{kMain, kPass, kFail, kAllPhotos, kRoulette, kBack};
    return ids;
}

PageActions::PageActions(QWidget* page) : QObject(page) {
    setObjectName(QStringLiteral("PageActions"));
}

PageActions* PageActions::of(QWidget* page) {
    if (PageActions* actions = find(page))
        return actions;
    return new PageActions(page);
}

PageActions* PageActions::find(const QWidget* page) {
    return page ? page->findChild<PageActions*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PageActions::add(const QString& id, QAbstractButton* button) {
    if (!button)
        return;
    // A duplicate id is stored again, but button returns the first live entry, so the earlier
    // binding wins.
    entries_.push_back({id, button});
    const QString keys = keyNames(id);
    if (!keys.isEmpty()) {
        // Only an icon button gets its label in the tooltip: an arrow named 戻る with keys K reads
        // 戻る（K）, while a text button shows just K.
        const QString label = button->text().isEmpty() ? button->accessibleName() : QString();
        button->setToolTip(
            label.isEmpty() ? keys : label + QStringLiteral("（") + keys + QStringLiteral("）"));
    }
    button->installEventFilter(this);
    // The snapshot is reset without emitting, since binding happens while the page is being built.
    shown_ = list();
}

void PageActions::addHeader(PageHeader* header) {
    setTitle(header->titleLabel()->text());
    add(action::kBack, header->backButton());
}

QAbstractButton* PageActions::button(const QString& id) const {
    // A destroyed button leaves its QPointer null, so that entry is skipped.
    for (const Entry& entry : entries_)
        if (entry.id == id && entry.button)
            return entry.button;
    return nullptr;
}

QList<PageAction> PageActions::list() const {
    QList<PageAction> actions;
    for (const QString& id : action::all()) {
        if (QAbstractButton* b = button(id)) {
            // An icon button shows no text; its accessible name is its label.
            const QString label = b->text().isEmpty() ? b->accessibleName() : b->text();
            actions.append({id, label, b->isEnabled()});
        }
    }
    return actions;
}

bool PageActions::trigger(const QString& id) {
    QAbstractButton* b = button(id);
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

void PageActions::refresh() {
    QList<PageAction> now = list();
    if (now == shown_)
        return;
    shown_ = std::move(now);
    emit changed();
}

bool PageActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace app
