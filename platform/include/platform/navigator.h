// The one navigation stack: every page ever shown, in order; pages are only ever added.
#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

namespace platform {

class ModalDialog;

enum class Transition {
    Forward,  // the default push: slides in from the right
    Backward, // the slide of every way back: in from the left on the ease-in-out cubic
    None,     // appears at once (the first page)
};

class Navigator : public QWidget {
    Q_OBJECT
public:
    using RouteBuilder = std::function<QWidget*()>;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    void setRoutes(std::map<QString, RouteBuilder> routes);
    bool hasRoute(const QString& name) const { return routes_.count(name) != 0; }
    // Builds a new page of the named route and pushes it forward; returns it (null for an
    // unknown name, which is a programming error and is logged).
    QWidget* pushNamed(const QString& name);
    // Puts page on top of the stack; the navigator owns it from then on.
    void push(QWidget* page, Transition transition = Transition::Forward);

    const std::vector<QPointer<QWidget>>& pages() const { return pages_; }
    int depth() const { return static_cast<int>(pages_.size()); }
    QWidget* top() const;

    // The navigator that holds context (a page or any widget inside one).
    static Navigator* of(const QWidget* context);

    // Both directions last 300 ms; tests may lengthen or shorten them.
    void setTransitionDuration(int ms) { durationMs_ = ms; }
    int transitionDuration() const { return durationMs_; }
    // The transition in progress, or null. A test may set its current time and read the
    // incoming page's x.
    QVariantAnimation* transitionAnimation() const { return animation_; }
    // Ends a running transition at once, as if its time had run out.
    void finishTransition();

    // The dialog on top, if one is open.
    ModalDialog* openDialog() const;

signals:
    void pagePushed(QWidget* page);
    void transitionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void settle();

    std::map<QString, RouteBuilder> routes_;
    std::vector<QPointer<QWidget>> pages_;
    QPointer<QVariantAnimation> animation_;
    QPointer<QWidget> beneath_;
    int durationMs_ = 300;
};

} // namespace platform
