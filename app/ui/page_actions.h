// PageActions: the actions one page declares, for keys and remotes (PageActionTable follows the
// page on top): each action is a button of the page, named by a fixed id, and triggering it is a
// click on that button, so it has the same sounds and the same timeline.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QAbstractButton;
class QWidget;

namespace app {

class PageHeader;

// The fixed vocabulary of action ids; a remote sends them verbatim.
namespace action {
// スタート/ストップ on the roulette pages, スライドスタート on the slideshow pages.
inline const QString kMain = QStringLiteral("main");
inline const QString kPass = QStringLiteral("pass");            // 合格
inline const QString kFail = QStringLiteral("fail");            // 残念
inline const QString kAllPhotos = QStringLiteral("all_photos"); // 全写真を表示
inline const QString kRoulette = QStringLiteral("roulette");    // ルーレット画面
inline const QString kBack = QStringLiteral("back");            // 戻る, the back arrow
// Every id, in the order the actions of a page are listed.
const QList<QString>& all();
} // namespace action

struct PageAction {
    QString id;
    QString label; // as its button shows it now ("戻る" for the back arrow)
    bool enabled = false;
    friend bool operator==(const PageAction&, const PageAction&) = default;
};

// The actions one page declares: a child of the page, made by the page's constructor.
class PageActions : public QObject {
    Q_OBJECT
public:
    // The page's table, made on first use.
    static PageActions* of(QWidget* page);
    // The page's table, or null when the page declares none.
    static PageActions* find(const QWidget* page);

    void setTitle(const QString& title) { title_ = title; }
    QString title() const { return title_; }
    // Binds id to button; the button's tooltip then names the keys of the action.
    void add(const QString& id, QAbstractButton* button);
    // The header's title and its back arrow.
    void addHeader(PageHeader* header);

    // In the order of action::all().
    QList<PageAction> list() const;
    bool has(const QString& id) const { return button(id) != nullptr; }
    // The button bound to id, or null.
    QAbstractButton* button(const QString& id) const;
    // Clicks the action's button when it is there and enabled; returns whether it did.
    bool trigger(const QString& id);

    // Pages of play (slideshow, roulette, grid): the mouse pointer hides there in fullscreen.
    void setPlayPage(bool play) { playPage_ = play; }
    bool isPlayPage() const { return playPage_; }
    // Pages of buttons and cards (home, set lists): the arrow keys move the keyboard focus.
    void setArrowsMoveFocus(bool move) { arrowsMoveFocus_ = move; }
    bool arrowsMoveFocus() const { return arrowsMoveFocus_; }
    // Pages that edit text (the set editors): Backspace there is for the text only, even when
    // the field has lost the focus, so that it never throws the edits away by going back.
    void setEditsText(bool edits) { editsText_ = edits; }
    bool editsText() const { return editsText_; }

    // The page calls this after it relabelled a button; enabling is noticed by itself.
    void refresh();

signals:
    // A label or an enabled state changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PageActions(QWidget* page);

    struct Entry {
        QString id;
        QPointer<QAbstractButton> button;
    };
    std::vector<Entry> entries_;
    QString title_;
    QList<PageAction> shown_;
    bool playPage_ = false;
    bool arrowsMoveFocus_ = false;
    bool editsText_ = false;
};

} // namespace app
