/*
 * Shows news in a dark rounded label over the page, hidden until then. Each show or dismiss raises
 * a serial, and the timer set by showFor hides the notice only if the serial is unchanged, so
 * newer news is not cut short. placeOver remembers the area, so that showText and setTextSize can
 * place the notice again after the text or font changes.
 */
#include "ui/widgets/page_notice.h"

#include "platform/service_registry.h"
#include "ui/theme.h"

#include <QPointer>
#include <algorithm>

namespace app {

PageNotice::PageNotice(QWidget* page) : QLabel(page) {
    setObjectName(QStringLiteral("pageNotice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("#pageNotice { color: white; background: rgba(33, 33, 33, 225); "
                                 "border-radius: 8px; padding: 8px 20px; }"));
    hide();
}

void PageNotice::showFor(const QString& text) {
    showText(text);
    // Read after showText has raised it, so it names this news.
    const quint64 serial = serial_;
    // If the notice is deleted before the timer fires, the callback does nothing.
    QPointer<PageNotice> self(this);
    platform::services().registeredScheduler().callAfter(
        std::chrono::duration_cast<platform::Micros>(kShownFor), [self, serial](bool fired) {
            // Newer news keeps its own time.
            if (fired && self && self->serial_ == serial)
                self->dismiss();
        });
}

void PageNotice::showUntilReplaced(const QString& text) {
    showText(text);
}

void PageNotice::dismiss() {
    // A pending timer from an earlier showFor no longer matches.
    ++serial_;
    hide();
}

void PageNotice::showText(const QString& text) {
    ++serial_;
    setText(text);
    placeOver(area_);
    show();
    raise();
}

void PageNotice::placeOver(const QRect& area) {
    area_ = area;
    // An empty area is kept but the geometry is left as it is.
    if (area.isEmpty())
        return;
    // One line when it fits; the padding of the style sheet comes on top of the text.
    const int oneLine = fontMetrics().horizontalAdvance(text()) + 48;
    // Capped 32 pixels short of the area: in a 400 wide area, text 500 wide gets 368 and wraps.
    const int width = std::max(1, std::min(area.width() - 32, oneLine));
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // Centred across the area, its bottom 16 pixels above the area's bottom.
    setGeometry(area.left() + (area.width() - width) / 2, area.bottom() - height - 16, width,
                height);
}

void PageNotice::setTextSize(double pixelSize) {
    setFont(theme::font(pixelSize, 700));
    placeOver(area_);
}

} // namespace app
