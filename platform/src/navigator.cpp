#include "platform/navigator.h"

#include "platform/accessible.h"
#include "platform/console.h"
#include "platform/modal_dialog.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QLayout>
#include <QResizeEvent>
#include <cmath>

namespace platform {

namespace {
// While a dialog is open, assistive technology finds only the dialog in the navigator, as keys
// and clicks do: the pages beneath stay on screen, dimmed, but are not there to be read.
class NavigatorAccessible : public QAccessibleWidget {
public:
    explicit NavigatorAccessible(Navigator* navigator) : QAccessibleWidget(navigator) {}

    int childCount() const override { return dialog() ? 1 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        if (ModalDialog* open = dialog())
            return index == 0 ? QAccessible::queryAccessibleInterface(open) : nullptr;
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (ModalDialog* open = dialog())
            return child && child->object() == open ? 0 : -1;
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (ModalDialog* open = dialog())
            return child(0)->rect().contains(x, y) ? child(0) : nullptr;
        return QAccessibleWidget::childAt(x, y);
    }

private:
    ModalDialog* dialog() const { return static_cast<Navigator*>(widget())->openDialog(); }
};

QEasingCurve easeInOutCubicBezier() {
    // The standard ease-in-out cubic (0.42, 0) (0.58, 1). Qt's InOutCubic is another curve.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}
} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    registerAccessible("platform::Navigator", [](QObject* object) -> QAccessibleInterface* {
        return new NavigatorAccessible(static_cast<Navigator*>(object));
    });
    setObjectName(QStringLiteral("Navigator"));
}

Navigator::~Navigator() {
    if (animation_)
        animation_->stop();
}

void Navigator::setRoutes(std::map<QString, RouteBuilder> routes) {
    routes_ = std::move(routes);
}

QWidget* Navigator::pushNamed(const QString& name) {
    auto it = routes_.find(name);
    if (it == routes_.end()) {
        printLine(QStringLiteral("Navigator: no route named \"%1\"").arg(name));
        return nullptr;
    }
    QWidget* page = it->second();
    push(page, Transition::Forward);
    return page;
}

QWidget* Navigator::top() const {
    return pages_.empty() ? nullptr : pages_.back().data();
}

Navigator* Navigator::of(const QWidget* context) {
    for (auto* w = const_cast<QWidget*>(context); w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w))
            return nav;
    }
    return nullptr;
}

void Navigator::push(QWidget* page, Transition transition) {
    if (!page)
        return;
    finishTransition();

    QWidget* previous = top();
    page->setParent(this);
    page->setGeometry(0, 0, width(), height());
    // Pages fit their texts and spacing to their size when resized. Told their size before they
    // are first shown, they are laid out once, in the fonts they are drawn in, rather than first
    // in the default font and again after.
    // (The layout sits out that event: it would otherwise lay the page out first.)
    if (page->testAttribute(Qt::WA_PendingResizeEvent)) {
        page->setAttribute(Qt::WA_PendingResizeEvent, false);
        QLayout* layout = page->layout();
        const bool enabled = layout && layout->isEnabled();
        if (layout)
            layout->setEnabled(false);
        QResizeEvent resized(page->size(), QSize());
        QCoreApplication::sendEvent(page, &resized);
        if (layout)
            layout->setEnabled(enabled);
    }
    pages_.emplace_back(page);

    if (transition == Transition::None || !previous || durationMs_ <= 0) {
        page->show();
        page->raise();
        beneath_ = previous;
        settle();
    } else {
        const int w = width();
        const int from = transition == Transition::Backward ? -w : w;
        page->move(from, 0);
        page->show();
        page->raise();
        beneath_ = previous;
        // While the pages move, neither takes a click (a second press on the page that is
        // leaving must not act twice).
        previous->setAttribute(Qt::WA_TransparentForMouseEvents, true);

        auto* animation = new QVariantAnimation(this);
        animation->setDuration(durationMs_);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // The offset is interpolated linearly with the eased value of t.
        animation->setEasingCurve(transition == Transition::Backward
                                      ? easeInOutCubicBezier()
                                      : QEasingCurve(QEasingCurve::OutCubic));
        QPointer<QWidget> incoming(page);
        connect(
            animation, &QVariantAnimation::valueChanged, page, [incoming, from](const QVariant& v) {
                if (incoming)
                    incoming->move(static_cast<int>(std::lround(from * (1.0 - v.toDouble()))), 0);
            });
        connect(animation, &QVariantAnimation::finished, this, [this] { settle(); });
        animation_ = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // Dialogs stay above every page.
    for (auto* child : findChildren<ModalDialog*>(Qt::FindDirectChildrenOnly))
        child->raise();
    emit pagePushed(page);
}

void Navigator::finishTransition() {
    if (animation_) {
        QPointer<QVariantAnimation> a = animation_;
        a->setCurrentTime(a->duration());
        if (a)
            a->stop();
        settle();
    }
}

void Navigator::settle() {
    animation_ = nullptr;
    if (QWidget* t = top()) {
        t->move(0, 0);
        if (t->size() != size())
            t->resize(size());
    }
    // The route is opaque: the pages beneath are not drawn once the transition has ended.
    if (beneath_ && beneath_ != top()) {
        // The page that leaves takes its keyboard focus with it: hidden with the focus inside,
        // it would hand the focus on to the new page's first button as if Tab had been pressed.
        if (QWidget* focus = window()->focusWidget(); focus && beneath_->isAncestorOf(focus))
            focus->clearFocus();
        beneath_->hide();
        beneath_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    beneath_ = nullptr;
    emit transitionFinished();
}

void Navigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the visible pages follow the window; a hidden page is never shown again.
    if (QWidget* t = top())
        t->resize(size());
    if (beneath_)
        beneath_->resize(size());
    for (auto* dialog : findChildren<ModalDialog*>(Qt::FindDirectChildrenOnly))
        dialog->setGeometry(rect());
}

ModalDialog* Navigator::openDialog() const {
    const auto dialogs = findChildren<ModalDialog*>(Qt::FindDirectChildrenOnly);
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if ((*it)->isOpen())
            return *it;
    return nullptr;
}

} // namespace platform
