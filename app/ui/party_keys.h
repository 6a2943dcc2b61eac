// PartyKeys: the game from a keyboard or a presenter remote. Keys trigger the top page's actions
// (see page_actions.h), toggle fullscreen and open the key help; in fullscreen the mouse pointer
// hides on the play pages while the mouse rests.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace platform {
class Navigator;
}

namespace app {

class KeyHelpOverlay;
class PageActionTable;

// The keys of an action as the help and the tooltips name them ("" for an action without keys).
QString keyNames(const QString& actionId);

// One row of the key help: the keys, and what they do.
struct KeyHelpRow {
    QString keys;
    QString effect;
    // For the keys of other features the help offers a button too: this action, or the key's
    // own when it is empty.
    std::function<void()> action = {};
};

class PartyKeys : public QObject {
    Q_OBJECT
public:
    // The pointer hides after this long without a mouse move.
    static constexpr int kPointerIdleMs = 2000;

    PartyKeys(platform::Navigator* navigator, PageActionTable* table);
    ~PartyKeys() override;
    static PartyKeys* of(const QWidget* context);

    bool isFullScreen() const;
    void toggleFullScreen();

    // Opens the key help over the navigator; any key or click closes it.
    void showKeyHelp();
    KeyHelpOverlay* keyHelp() const;
    // The help's rows: the built-in keys, then those added with addKey.
    QList<KeyHelpRow> helpRows() const;

    // A key of another feature, under the same rules as the built-in ones (never while a text
    // field has focus or a dialog is open). key is a Qt::Key, pressed without modifiers.
    void addKey(int key, const KeyHelpRow& help, std::function<void()> action);

    bool isPointerHidden() const { return pointerHidden_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ExtraKey {
        int key;
        KeyHelpRow help;
        std::function<void()> action;
    };

    bool handleKey(QKeyEvent* event);
    bool moveFocus(QWidget* page, bool forward);
    // Whether w has the focus and shows it: the keyboard brought it (Tab, an arrow key), not
    // the window's activation, which focuses the first button unseen.
    bool showsFocus(const QWidget* w) const;
    QWidget* window() const;

    // The pointer: hidden in fullscreen on a play page once the mouse has rested.
    bool pointerMayHide() const;
    void pointerMoved();
    void updatePointer();
    void scheduleIdleCheck();
    void setPointerHidden(bool hidden);

    QPointer<platform::Navigator> navigator_;
    PageActionTable* table_;
    QPointer<KeyHelpOverlay> help_;
    QPointer<QWidget> keyboardFocus_;
    std::vector<ExtraKey> extraKeys_;
    bool pointerHidden_ = false;
    bool idleCheckPending_ = false;
    std::int64_t lastMoveUs_ = 0;
    QPointF lastPointerAt_{-1, -1};
};

} // namespace app
