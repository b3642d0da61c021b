/*
 * Encodes the text as UTF-8 once, at construction, and paints that code on every repaint; a size
 * of 200 gives a fixed widget of 216 by 216.
 */
#include "qr_on_white.h"

#include <QPainter>

namespace brelvo {

namespace {
constexpr int margin = 8;
}

QrOnWhite::QrOnWhite(const QString& data, int size, QWidget* parent)
    : QWidget(parent), m_code(QrCode::encode(data.toUtf8())), m_size(size)
{
    setFixedSize(sizeHint());
}

QSize QrOnWhite::sizeHint() const
{
    return QSize(m_size + 2 * margin, m_size + 2 * margin);
}

void QrOnWhite::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_code.paint(painter, QRectF(margin, margin, m_size, m_size), Qt::black);
}

}  // namespace brelvo
