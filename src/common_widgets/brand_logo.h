#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

namespace brelvo {

// The app's logo among the bundled assets, black on transparent, so it can be drawn as a mask in
// any theme's ink (the start-up splash and the sign-in pages).
inline const QString kBrandLogoAsset = QStringLiteral(":/icons/brelvo_logo_black_192px.png");

// The logo's shape at `size` (logical pixels, at the device ratio) filled with one colour.
inline QImage tintedLogo(const QImage& logo, const QColor& colour, QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), logo);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), colour);
    return image;
}

}  // namespace brelvo
