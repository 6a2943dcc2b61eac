// PageNotice: a line of news at the foot of a page ("写真を3枚追加しました"), shown over the
// page's content for a few seconds or until the next news replaces it.
#pragma once

#include <QLabel>
#include <chrono>

namespace app {

class PageNotice : public QLabel {
    Q_OBJECT
public:
    // How long news stays on the page.
    static constexpr std::chrono::milliseconds kShownFor{4000};

    explicit PageNotice(QWidget* page);

    // Shows text for kShownFor (on the platform scheduler), replacing what was shown.
    void showFor(const QString& text);
    // Shows text until the next news or dismiss() (a progress line).
    void showUntilReplaced(const QString& text);
    void dismiss();

    // Places the notice centred near the bottom of area (in the page's coordinates).
    void placeOver(const QRect& area);
    void setTextSize(double pixelSize);

private:
    void showText(const QString& text);

    quint64 serial_ = 0;
    QRect area_;
};

} // namespace app
