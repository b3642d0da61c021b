#pragma once

#include <QProxyStyle>

namespace brelvo {

// What the generated style sheet cannot reach: check marks, radio dots and the outlined input
// fields with their fractional focus width, painted from the widget's tokens.
class PosStyle : public QProxyStyle {
public:
    PosStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
};

}  // namespace brelvo
