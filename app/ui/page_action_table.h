// PageActionTable: the actions of whichever page is on top of a navigator, as one table that
// keys and remotes use; it follows every push.
#pragma once

#include "ui/page_actions.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace platform {
class Navigator;
}

namespace app {

class PageActionTable : public QObject {
    Q_OBJECT
public:
    explicit PageActionTable(platform::Navigator* navigator);
    // The table of the navigator that holds context (a page or the navigator itself).
    static PageActionTable* of(const QWidget* context);

    QWidget* page() const;
    PageActions* pageActions() const;
    QString title() const;
    QList<PageAction> actions() const;
    // What a click on the action's button does on the top page; false when the action is
    // absent or disabled (and nothing happened).
    bool trigger(const QString& id);

signals:
    // The top page changed, or its title, a label or an enabled state did.
    void changed();

private:
    void follow(QWidget* page);

    platform::Navigator* navigator_;
    QPointer<PageActions> followed_;
};

} // namespace app
