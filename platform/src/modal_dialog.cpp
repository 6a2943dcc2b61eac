#include "platform/modal_dialog.h"

#include "platform/accessible.h"
#include "platform/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace platform {

ModalDialog::ModalDialog(QWidget* context, bool barrierDismissible)
    : QWidget(Navigator::of(context) ? static_cast<QWidget*>(Navigator::of(context))
                                     : context->window()),
      card_(new QFrame(this)), layout_(new QVBoxLayout(card_)),
      barrierDismissible_(barrierDismissible) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAccessibleRole(this, QAccessible::Dialog);
    setAccessibleName(QStringLiteral("dialog"));
    card_->setObjectName(QStringLiteral("dialogCard"));
    // A frame, to assistive technology, is a window of its own; the card is a part of this one.
    setAccessibleRole(card_, QAccessible::Grouping);
    card_->setAutoFillBackground(true);
    card_->setStyleSheet(QStringLiteral("#dialogCard { background: white; border-radius: 12px; }"));
    layout_->setContentsMargins(24, 24, 24, 16);
    layout_->setSpacing(20);
    hide();
}

void ModalDialog::open() {
    focusBefore_ = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    open_ = true;
    show();
    raise();
    placeCard();
    // Keyboard users land on the first button of the dialog that the keyboard can reach.
    for (QPushButton* button : card_->findChildren<QPushButton*>()) {
        if (button->focusPolicy() & Qt::TabFocus) {
            button->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    setFocus();
}

void ModalDialog::dismiss() {
    if (!open_)
        return;
    open_ = false;
    hide();
    if (focusBefore_)
        focusBefore_->setFocus();
    emit closed();
    deleteLater();
}

void ModalDialog::placeCard() {
    card_->adjustSize();
    QSize s = card_->sizeHint().expandedTo(card_->minimumSizeHint());
    s = s.boundedTo(size() - QSize(48, 48));
    card_->resize(s);
    card_->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

void ModalDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138)); // the barrier: black at 54 %
}

void ModalDialog::mousePressEvent(QMouseEvent* event) {
    // Clicks never reach the pages beneath; outside the card they close a dismissible dialog.
    event->accept();
    if (barrierDismissible_ && !card_->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && barrierDismissible_) {
        dismiss();
        return;
    }
    event->accept();
}

bool ModalDialog::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the dialog's own controls: the page beneath takes no keys, as it
    // takes no clicks, while the dialog is open.
    QList<QWidget*> stops;
    for (QWidget* w : card_->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops.append(w);
    // With nothing to go round, Tab is a key like any other, for the dialog to take.
    if (stops.isEmpty())
        return false;
    const qsizetype n = stops.size();
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ModalDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

} // namespace platform
