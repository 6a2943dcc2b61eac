/*
 * Builds a modal overlay card that stacks a title, a QR code, a scanning hint, the address as
 * selectable text, an offline warning only when asked for, and a closing note. Any mouse press or
 * key press closes it. Fonts and the code's pixel size are recomputed from the overlay's width and
 * height on every resize.
 */
#include "ui/widgets/remote_overlay.h"

#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QResizeEvent>
#include <algorithm>

namespace app {

namespace {
// Plain text format keeps the text from being read as rich text, and the same text serves as the
// label's accessible name.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(text);
    return label;
}
} // namespace

// modules_ keeps the unscaled code image; code_ gets its pixmap only in resizeEvent, so it shows
// nothing until the first resize.
RemoteOverlay::RemoteOverlay(QWidget* context, const QUrl& address, const QImage& code,
                             bool offline)
    : platform::ModalDialog(context, true), modules_(code),
      title_(plainLabel(QStringLiteral("スマホをリモコンにする"), card())),
      code_(new QLabel(card())),
      hint_(plainLabel(QStringLiteral("スマホのカメラで読み取ってください"), card())),
      address_(plainLabel(QString::fromLatin1(address.toEncoded()), card())),
      footer_(plainLabel(
          QStringLiteral(
              "いずれかのキーかクリックで閉じます。リモコンはもう一度 R を押すまで使えます"),
          card())) {
    setObjectName(QStringLiteral("RemoteOverlay"));
    setAccessibleName(title_->text());
    code_->setObjectName(QStringLiteral("RemoteQrCode"));
    code_->setAccessibleName(QStringLiteral("QRコード"));
    code_->setAlignment(Qt::AlignCenter);
    address_->setObjectName(QStringLiteral("RemoteAddress"));
    // The address is for typing into a phone's browser; it can be selected too.
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    footer_->setStyleSheet(QStringLiteral("color: rgba(0,0,0,138);"));
    cardLayout()->setContentsMargins(40, 28, 40, 20);
    cardLayout()->setSpacing(12);
    cardLayout()->addWidget(title_);
    cardLayout()->addWidget(code_, 0, Qt::AlignCenter);
    cardLayout()->addWidget(hint_);
    cardLayout()->addWidget(address_);
    if (offline) {
        offline_ = plainLabel(
            QStringLiteral("このパソコンはネットワークにつながっていません。\nスマホと同じ Wi-Fi "
                           "につないでから、リモコンを入れ直してください（R を2回）。"),
            card());
        offline_->setObjectName(QStringLiteral("RemoteOffline"));
        offline_->setStyleSheet(QStringLiteral("color: #f44336;"));
        cardLayout()->addWidget(offline_);
    }
    cardLayout()->addWidget(footer_);
}

void RemoteOverlay::mousePressEvent(QMouseEvent* event) {
    // The event is accepted so it goes no further, and a press of any button closes the overlay.
    event->accept();
    dismiss();
}

void RemoteOverlay::keyPressEvent(QKeyEvent* event) {
    event->accept();
    dismiss();
}

void RemoteOverlay::resizeEvent(QResizeEvent* event) {
    const double w = event->size().width();
    const double h = event->size().height();
    // Font sizes are fractions of the width: at 1280 wide the title is 32, the hint about 22.9,
    // the address 20 and the footer 16.
    title_->setFont(theme::font(w / 40, 900));
    hint_->setFont(theme::font(w / 56, 700));
    address_->setFont(theme::font(w / 64));
    if (offline_)
        offline_->setFont(theme::font(w / 72, 700));
    footer_->setFont(theme::font(w / 80));
    // Whole pixels a module keep the code sharp for a phone's camera.
    if (!modules_.isNull()) {
        // The code gets 42% of the shorter side, or 34% when the offline warning needs room; at
        // 1280 by 720 that is about 302 px.
        const int side = theme::px(std::min(w, h) * (offline_ ? 0.34 : 0.42));
        // A whole scale factor keeps every module the same size: a 33-module code aimed at 302 px
        // scales by 9 to 297 px, and a target smaller than the code still scales by 1.
        const int scale = std::max(1, side / modules_.width());
        // FastTransformation copies pixels without smoothing, so module edges stay hard.
        code_->setPixmap(QPixmap::fromImage(modules_.scaled(
            modules_.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }
    ModalDialog::resizeEvent(event);
}

} // namespace app
