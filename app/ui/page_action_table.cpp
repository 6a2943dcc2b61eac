/*
 * Tracks the top page of one navigator: on each push it reconnects to that page's PageActions and
 * relays their changed signal, while every query reads the navigator's current top afresh rather
 * than the followed pointer.
 */
#include "ui/page_action_table.h"

#include "platform/navigator.h"

#include <QWidget>

namespace app {

PageActionTable::PageActionTable(platform::Navigator* navigator)
    : QObject(navigator), navigator_(navigator) {
    setObjectName(QStringLiteral("PageActionTable"));
    connect(navigator, &platform::Navigator::pagePushed, this, [this](QWidget* page) {
        follow(page);
        emit changed();
    });
    // The page already on top is followed at once; when there is none, find gives null and nothing
    // is connected.
    follow(navigator->top());
}

PageActionTable* PageActionTable::of(const QWidget* context) {
    // Only a direct child of the navigator counts, which is where the constructor's parent places
    // the table.
    const platform::Navigator* navigator = platform::Navigator::of(context);
    return navigator ? navigator->findChild<PageActionTable*>(QString(), Qt::FindDirectChildrenOnly)
                     : nullptr;
}

void PageActionTable::follow(QWidget* page) {
    // Dropping the previous page's connections keeps a covered page from raising changed.
    if (followed_)
        disconnect(followed_.data(), nullptr, this, nullptr);
    followed_ = PageActions::find(page);
    if (followed_)
        connect(followed_, &PageActions::changed, this, &PageActionTable::changed);
}

QWidget* PageActionTable::page() const {
    return navigator_->top();
}

PageActions* PageActionTable::pageActions() const {
    return PageActions::find(page());
}

QString PageActionTable::title() const {
    const PageActions* actions = pageActions();
    return actions ? actions->title() : QString();
}

QList<PageAction> PageActionTable::actions() const {
    const PageActions* actions = pageActions();
    return actions ? actions->list() : QList<PageAction>{};
}

bool PageActionTable::trigger(const QString& id) {
    PageActions* actions = pageActions();
    return actions && actions->trigger(id);
}

} // namespace app
