#pragma once

#include "common_widgets/barcode_camera_scanner.h"

#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

class QCamera;

namespace brelvo {

// The device's back camera (or its only one) through Qt Multimedia.
class QtCameraFrameSource : public BarcodeFrameSource {
    Q_OBJECT
public:
    explicit QtCameraFrameSource(QObject* parent = nullptr);
    ~QtCameraFrameSource() override;

    void start() override;
    void stop() override;
    bool hasTorch() const override;
    bool torchOn() const override;
    void setTorch(bool on) override;

private:
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
};

}  // namespace brelvo
