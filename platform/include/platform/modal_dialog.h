// An in-window modal dialog: a card over a dimmed barrier that covers the whole navigator.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace platform {

class ModalDialog : public QWidget {
    Q_OBJECT
public:
    // context: any widget inside the navigator the dialog belongs to. A barrier-dismissible
    // dialog closes on a click outside its card (and on Escape).
    ModalDialog(QWidget* context, bool barrierDismissible);

    // The card that holds the dialog's content; fill its layout before open().
    QFrame* card() const { return card_; }
    QVBoxLayout* cardLayout() const { return layout_; }

    bool barrierDismissible() const { return barrierDismissible_; }
    bool isOpen() const { return open_; }

    // Shows the dialog over the navigator and returns at once.
    void open();

public slots:
    // Closes the dialog; it deletes itself afterwards.
    void dismiss();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void placeCard();

    QFrame* card_;
    QVBoxLayout* layout_;
    bool barrierDismissible_;
    bool open_ = false;
    QPointer<QWidget> focusBefore_;
};

} // namespace platform
