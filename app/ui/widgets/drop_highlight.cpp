#include "ui/widgets/drop_highlight.h"

#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

DropHighlight::DropHighlight(QWidget* page)
    : QWidget(page), label_(new QLabel(QStringLiteral("ここにドロップして写真を追加"), this)) {
    setObjectName(QStringLiteral("dropHighlight"));
    // The drag goes on to the page, which decides what the drop does.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    // A card of its own behind the text: over a grid of photos the veil alone leaves it unreadable.
    label_->setStyleSheet(QStringLiteral("color: #0D47A1; background: rgba(255, 255, 255, 235);"
                                         " border: 2px solid #2196F3; border-radius: 16px;"
                                         " padding: 16px 40px;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_, 0, Qt::AlignCenter);
    page->installEventFilter(this);
    setGeometry(page->rect());
    hide();
}

void DropHighlight::setTextSize(double pixelSize) {
    label_->setFont(theme::font(pixelSize, 900));
}

QString DropHighlight::text() const {
    return label_->text();
}

void DropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x21, 0x96, 0xF3, 0x38));
    QPen frame(theme::kBlue, 4, Qt::DashLine);
    frame.setDashPattern({4, 2});
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), 12, 12);
}

bool DropHighlight::eventFilter(QObject* watched, QEvent* event) {
    // The veil covers the whole page whatever its size.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

} // namespace app
