#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

namespace brelvo {

// A QR code's dark modules, in a unit square, so it paints sharp at any size.
class QrCode {
public:
    // Throws AppException with the encoder's words when the data does not fit a QR code.
    static QrCode encode(const QByteArray& data);

    // Dark modules in the foreground colour over `target`; the light ones are left as they are.
    void paint(QPainter& painter, const QRectF& target, const QColor& colour) const;
    // The dark modules in the unit square, for surfaces that are not a QPainter.
    const QList<QRectF>& modules() const { return m_modules; }

private:
    QList<QRectF> m_modules;   // unit-square coordinates
};

}  // namespace brelvo
