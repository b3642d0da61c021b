#pragma once

#include "utils/qr_code.h"

#include <QWidget>

namespace brelvo {

// A QR code on a white card with an 8-pixel white margin, so it scans on any background.
class QrOnWhite : public QWidget {
    Q_OBJECT
public:
    QrOnWhite(const QString& data, int size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QrCode m_code;
    int m_size;
};

}  // namespace brelvo
