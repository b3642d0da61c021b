#pragma once

#include "common_widgets/camera_frame_source.h"

#include <QMediaCaptureSession>
#include <QVideoSink>

#include <memory>

class QCamera;
class QImageCapture;

namespace brelvo {

// The device's back camera (or its only one) through Qt Multimedia. One that takes stills also
// keeps an image capture in its session; a scanner needs only the frames.
class QtCameraFrameSource : public CameraFrameSource {
    Q_OBJECT
public:
    enum class Stills { no, yes };

    explicit QtCameraFrameSource(Stills stills = Stills::no, QObject* parent = nullptr);
    ~QtCameraFrameSource() override;

    void start() override;
    void stop() override;
    bool hasTorch() const override;
    bool torchOn() const override;
    void setTorch(bool on) override;
    void capture() override;

private:
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QImageCapture> m_stills;
};

}  // namespace brelvo
