#pragma once

#include "base/clock.h"
#include "base/di/provider.h"
#include "common_widgets/camera_frame_source.h"

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace brelvo {

// The window codes are read in: centred in the page's body, 0.8 of its width wide and half as tall.
QRectF scanWindowFor(const QSizeF& body);

// The part of a frame under `window` when the frame is scaled to cover `body`, centred.
QRect frameRegionFor(const QSize& frame, const QSizeF& body, const QRectF& window);

// The first value of a batch of detected codes that is not blank, trimmed.
std::optional<QString> firstScannedValue(const QStringList& batch);

// Full-screen camera view that closes with the first code read inside the scan window.
class BarcodeCameraScannerPage : public QDialog {
    Q_OBJECT
public:
    static constexpr Clock::Duration detectionTimeout = std::chrono::milliseconds(250);

    BarcodeCameraScannerPage(std::unique_ptr<CameraFrameSource> source, Clock& clock, QWidget* parent);
    ~BarcodeCameraScannerPage() override;

    std::optional<QString> scanned() const { return m_scanned; }
    QWidget* body() const { return m_body; }
    QToolButton* torchButton() const { return m_torch; }

private:
    void onFrame(const QImage& frame);
    void onDetect(const QStringList& batch);
    void onFailure(CameraFrameSource::Failure failure);
    void refreshTorch();

    std::unique_ptr<CameraFrameSource> m_source;
    Clock& m_clock;
    QWidget* m_body;
    QToolButton* m_torch;
    std::optional<qint64> m_lastDetectionAt;
    std::optional<QString> m_scanned;
    bool m_done = false;
};

// Opens the camera scan page over `context`'s window: the code read, or nothing when the user
// leaves. Without a source it uses the device's back camera.
QCoro::Task<std::optional<QString>> scanBarcodeWithCamera(QWidget* context,
                                                          std::unique_ptr<CameraFrameSource> source = nullptr,
                                                          Clock& clock = Clock::system());

// Callers take the camera scan from here, so a test or another device can replace it.
using BarcodeCameraScan = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;
inline const Provider<BarcodeCameraScan> barcodeCameraScanProvider{[](Ref&) -> BarcodeCameraScan {
    return [](QWidget* context) { return scanBarcodeWithCamera(context); };
}};

}  // namespace brelvo
