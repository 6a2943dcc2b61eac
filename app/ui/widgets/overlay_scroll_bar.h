// OverlayScrollBarStyle: a thin scroll bar that lies over the content, as on macOS, so that a
// scrolling view keeps its whole width for the content.
#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace app {

class OverlayScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The width of the bar, laid over the right edge of the content.
    static constexpr int kExtent = 8;

    // Gives area's vertical scroll bar this look and lays it over the content.
    static void apply(QAbstractScrollArea* area);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl subControl, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    explicit OverlayScrollBarStyle(QStyle* base);
};

} // namespace app
