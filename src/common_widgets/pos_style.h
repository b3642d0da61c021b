#pragma once

#include <QProxyStyle>

namespace brelvo {

// What the generated style sheet cannot reach: check marks, radio dots, the outlined input
// fields with their fractional focus width and the drop-downs in the same outline (a sheet's
// drop-down either has no arrow or keeps the square button of the style beneath), painted from
// the widget's tokens.
class PosStyle : public QProxyStyle {
public:
    PosStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
};

}  // namespace brelvo
