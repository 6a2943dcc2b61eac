#include "ui/party_keys.h"

#include "platform/navigator.h"
#include "platform/service_registry.h"
#include "ui/page_action_table.h"
#include "ui/widgets/color_button.h"
#include "ui/widgets/key_help_overlay.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>

namespace app {

namespace {

const QString kSeparator = QStringLiteral(" / ");

QString backKeyName() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("⌘[");
#else
    return QStringLiteral("Alt+←");
#endif
}

QString fullScreenKeyNames() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("F11") + kSeparator + QStringLiteral("⌃⌘F");
#else
    return QStringLiteral("F11");
#endif
}

// Keys typed into a text field are text, never actions.
bool isTextField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

bool isArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// The action a key stands for on a page of play, "" for none.
QString actionForKey(const QKeyEvent* event, bool plain) {
    if (plain) {
        switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_PageDown:
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return action::kMain;
        case Qt::Key_O:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            return action::kPass;
        case Qt::Key_X:
        case Qt::Key_B:
        case Qt::Key_Period:
        case Qt::Key_Down:
            return action::kFail;
        case Qt::Key_Escape:
        case Qt::Key_Backspace:
            return action::kBack;
        default:
            break;
        }
    }
    if (event->matches(QKeySequence::Back))
        return action::kBack;
#if !defined(Q_OS_MACOS)
    if (event->key() == Qt::Key_Left &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier)
        return action::kBack;
#endif
    return {};
}

} // namespace

QString keyNames(const QString& actionId) {
    QStringList names;
    if (actionId == action::kMain)
        names = {QStringLiteral("スペース"), QStringLiteral("PageDown"), QStringLiteral("→"),
                 QStringLiteral("Enter")};
    else if (actionId == action::kPass)
        names = {QStringLiteral("O"), QStringLiteral("↑"), QStringLiteral("PageUp")};
    else if (actionId == action::kFail)
        names = {QStringLiteral("X"), QStringLiteral("B"), QStringLiteral("."),
                 QStringLiteral("↓")};
    else if (actionId == action::kBack)
        names = {QStringLiteral("Esc"), QStringLiteral("Backspace"), backKeyName()};
    return names.join(kSeparator);
}

PartyKeys::PartyKeys(platform::Navigator* navigator, PageActionTable* table)
    : QObject(navigator), navigator_(navigator), table_(table) {
    setObjectName(QStringLiteral("PartyKeys"));
    connect(table_, &PageActionTable::changed, this, [this] { updatePointer(); });
    // A new page starts without keyboard focus. Left where it was, the focus would move on to the
    // new page's first button when the old page hides (its back arrow, say), and Enter would
    // then press that instead of the page's main action.
    connect(navigator, &platform::Navigator::pagePushed, this, [this](QWidget* page) {
        QWidget* focus = window() ? window()->focusWidget() : nullptr;
        if (focus && page && !page->isAncestorOf(focus) && !navigator_->openDialog())
            focus->clearFocus();
    });
    qApp->installEventFilter(this);
}

PartyKeys::~PartyKeys() {
    setPointerHidden(false);
}

PartyKeys* PartyKeys::of(const QWidget* context) {
    const platform::Navigator* navigator = platform::Navigator::of(context);
    return navigator ? navigator->findChild<PartyKeys*>(QString(), Qt::FindDirectChildrenOnly)
                     : nullptr;
}

QWidget* PartyKeys::window() const {
    return navigator_ ? navigator_->window() : nullptr;
}

bool PartyKeys::isFullScreen() const {
    const QWidget* w = window();
    return w && w->windowState().testFlag(Qt::WindowFullScreen);
}

void PartyKeys::toggleFullScreen() {
    QWidget* w = window();
    if (!w)
        return;
    // The other flags (maximised) come back when fullscreen is left.
    w->setWindowState(w->windowState() ^ Qt::WindowFullScreen);
    w->show();
}

QList<KeyHelpRow> PartyKeys::helpRows() const {
    QList<KeyHelpRow> rows{
        {keyNames(action::kMain),
         QStringLiteral("ルーレットのスタート・ストップ、スライドショーのスライドスタート")},
        {keyNames(action::kPass), QStringLiteral("ルーレットの合格")},
        {keyNames(action::kFail), QStringLiteral("ルーレットの残念")},
        {keyNames(action::kBack), QStringLiteral("戻る（全画面のときは Esc でまず全画面を終了）")},
        {fullScreenKeyNames(), QStringLiteral("全画面表示の切り替え")},
        {QStringLiteral("↑ ↓ ← →") + kSeparator + QStringLiteral("Enter"),
         QStringLiteral("ホームとセット一覧で、ボタンやセットを選んで開く")},
        {QStringLiteral("?") + kSeparator + QStringLiteral("F1"), QStringLiteral("このキー一覧")},
    };
    for (const ExtraKey& extra : extraKeys_) {
        KeyHelpRow row = extra.help;
        if (!row.action)
            row.action = extra.action;
        rows.append(row);
    }
    return rows;
}

KeyHelpOverlay* PartyKeys::keyHelp() const {
    return help_;
}

void PartyKeys::showKeyHelp() {
    if (!navigator_ || (help_ && help_->isOpen()))
        return;
    help_ = new KeyHelpOverlay(navigator_, helpRows());
    help_->open();
}

void PartyKeys::addKey(int key, const KeyHelpRow& help, std::function<void()> action) {
    extraKeys_.push_back({key, help, std::move(action)});
}

bool PartyKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !navigator_ || widget->window() != window())
            return false;
        // An unhandled key climbs from the focus widget to its parents, passing this filter
        // each time; it is handled once, at the widget that got it first.
        QWidget* focus = window()->focusWidget();
        if (widget != (focus ? focus : window()))
            return false;
        return handleKey(static_cast<QKeyEvent*>(event));
    }
    case QEvent::MouseMove:
        if (event->spontaneous()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* handle = qobject_cast<QWindow*>(watched);
            if ((widget && widget->window() == window()) ||
                (handle && window() && handle == window()->windowHandle())) {
                const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
                if (at != lastPointerAt_) {
                    lastPointerAt_ = at;
                    pointerMoved();
                }
            }
        }
        return false;
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == window()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool byKeyboard = reason == Qt::TabFocusReason ||
                                    reason == Qt::BacktabFocusReason ||
                                    reason == Qt::ShortcutFocusReason;
            keyboardFocus_ = byKeyboard ? widget : nullptr;
        }
        return false;
    }
    case QEvent::WindowStateChange:
        if (watched == window()) {
            // Entering fullscreen counts as a move: the pointer rests from now on.
            lastMoveUs_ = platform::services().registeredScheduler().now().count();
            updatePointer();
        }
        return false;
    default:
        return false;
    }
}

bool PartyKeys::handleKey(QKeyEvent* event) {
    // The key help closes on any key, and the key does nothing else.
    if (help_ && help_->isOpen()) {
        help_->dismiss();
        return true;
    }
    // A dialog keeps its own keys (Enter, and Escape where it may be dismissed).
    if (navigator_->openDialog())
        return false;
    QWidget* focus = window()->focusWidget();
    if (isTextField(focus))
        return false;

    const int key = event->key();
    const bool plain =
        (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier;
    // A held key acts once: a remote's button held down must not start and stop the roulette.
    const bool repeat = event->isAutoRepeat();

    if (plain && (key == Qt::Key_Question || key == Qt::Key_F1)) {
        if (!repeat)
            showKeyHelp();
        return true;
    }
    if ((plain && key == Qt::Key_F11) || event->matches(QKeySequence::FullScreen)) {
        if (!repeat)
            toggleFullScreen();
        return true;
    }
    for (const ExtraKey& extra : extraKeys_) {
        if (plain && key == extra.key) {
            if (!repeat)
                extra.action();
            return true;
        }
    }
    if (plain && key == Qt::Key_Escape && isFullScreen()) {
        if (!repeat)
            toggleFullScreen();
        return true;
    }

    PageActions* actions = table_->pageActions();
    if (!actions)
        return false;
    if (plain && isArrow(key) && actions->arrowsMoveFocus()) {
        moveFocus(table_->page(), key == Qt::Key_Down || key == Qt::Key_Right);
        return true;
    }
    // Enter and Space on a button that shows the keyboard focus press that button, as they
    // always have; the game's keys never take a keyboard user's button away.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        qobject_cast<QAbstractButton*>(focus) && showsFocus(focus))
        return false;
    if (key == Qt::Key_Backspace && actions->editsText())
        return false;
    const QString id = actionForKey(event, plain);
    // A key of an action the page has is the page's, even while the action is disabled: Space
    // must not fall through to a button that has the focus unseen.
    if (id.isEmpty() || !actions->has(id))
        return false;
    if (!repeat)
        actions->trigger(id);
    return true;
}

bool PartyKeys::moveFocus(QWidget* page, bool forward) {
    QList<QWidget*> stops;
    const PageActions* actions = PageActions::find(page);
    QWidget* back = actions ? actions->button(action::kBack) : nullptr;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus))
            stops.append(b);
    }
    if (stops.isEmpty())
        return false;
    QWidget* focus = page->window()->focusWidget();
    // From a focus nobody sees, the first arrow starts afresh.
    const qsizetype at = showsFocus(focus) ? stops.indexOf(focus) : -1;
    qsizetype next;
    if (at < 0) {
        // From nowhere, down starts at the first button or card below the back arrow.
        next = forward ? (stops.first() == back && stops.size() > 1 ? 1 : 0) : stops.size() - 1;
    } else {
        next = std::clamp<qsizetype>(at + (forward ? 1 : -1), 0, stops.size() - 1);
    }
    QWidget* target = stops[next];
    // Tab focus: the focus ring shows, as it does for keyboard focus (also on a button that had
    // the focus unseen).
    if (target->hasFocus() && !showsFocus(target))
        target->clearFocus();
    target->setFocus(Qt::TabFocusReason);
    for (QWidget* w = target->parentWidget(); w && w != page; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(target);
            break;
        }
    }
    return true;
}

bool PartyKeys::showsFocus(const QWidget* w) const {
    if (!w || !w->hasFocus())
        return false;
    if (const auto* button = qobject_cast<const ColorButton*>(w))
        return button->showsFocusRing();
    return w == keyboardFocus_;
}

bool PartyKeys::pointerMayHide() const {
    const PageActions* actions = table_->pageActions();
    return isFullScreen() && actions && actions->isPlayPage();
}

void PartyKeys::pointerMoved() {
    lastMoveUs_ = platform::services().registeredScheduler().now().count();
    setPointerHidden(false);
    if (pointerMayHide())
        scheduleIdleCheck();
}

void PartyKeys::updatePointer() {
    if (!pointerMayHide())
        setPointerHidden(false);
    else if (!pointerHidden_)
        scheduleIdleCheck();
}

void PartyKeys::scheduleIdleCheck() {
    // One check at a time; a move since it was set only makes it look again later.
    if (idleCheckPending_)
        return;
    platform::Scheduler& clock = platform::services().registeredScheduler();
    const std::int64_t idleUs = std::int64_t(kPointerIdleMs) * 1000;
    const std::int64_t due = std::max<std::int64_t>(0, lastMoveUs_ + idleUs - clock.now().count());
    idleCheckPending_ = true;
    QPointer<PartyKeys> self(this);
    clock.callAfter(platform::Micros(due), [self, idleUs](bool fired) {
        if (!self)
            return;
        self->idleCheckPending_ = false;
        if (!fired || !self->pointerMayHide())
            return;
        const std::int64_t now = platform::services().registeredScheduler().now().count();
        if (now - self->lastMoveUs_ >= idleUs)
            self->setPointerHidden(true);
        else
            self->scheduleIdleCheck();
    });
}

void PartyKeys::setPointerHidden(bool hidden) {
    if (hidden == pointerHidden_)
        return;
    pointerHidden_ = hidden;
    if (hidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace app
