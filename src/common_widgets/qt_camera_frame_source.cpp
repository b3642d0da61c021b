/*
 * Feeds camera images to listeners as signals by joining a camera, a video sink and, if asked, a
 * still capture in one session. The sink and capture are connected once at construction, while
 * start() chooses a device and builds the camera. Until then the torch queries answer false and a
 * capture fails.
 */
#include "common_widgets/qt_camera_frame_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageCapture>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoFrame>

namespace brelvo {

QtCameraFrameSource::QtCameraFrameSource(Stills stills, QObject* parent) : CameraFrameSource(parent)
{
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        const QImage image = frame.toImage();
        // Frames that cannot be turned into an image are dropped silently.
        if (!image.isNull())
            emit frameArrived(image);
    });
    if (stills == Stills::yes) {
        m_stills = std::make_unique<QImageCapture>();
        connect(m_stills.get(), &QImageCapture::imageCaptured, this, [this](int, const QImage& photo) {
            if (photo.isNull())
                emit captureFailed();
            else
                emit captured(photo);
        });
        connect(m_stills.get(), &QImageCapture::errorOccurred, this, [this] { emit captureFailed(); });
    }
}

QtCameraFrameSource::~QtCameraFrameSource()
{
    stop();
}

void QtCameraFrameSource::start()
{
    QCameraDevice device = QMediaDevices::defaultVideoInput();
    // The system default is only the starting choice: a back-facing camera replaces it, and with
    // several the last one listed wins.
    for (const QCameraDevice& input : QMediaDevices::videoInputs())
        if (input.position() == QCameraDevice::BackFace)
            device = input;
    if (device.isNull()) {
        // Reported from the event loop, so the signal never fires inside start() itself.
        QTimer::singleShot(0, this, [this] { emit failed(Failure::noCamera); });
        return;
    }
    m_camera = std::make_unique<QCamera>(device);
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            emit failed(Failure::other);
    });
    // Whether a torch is supported may depend on the camera being active, so listeners are told to
    // ask again.
    connect(m_camera.get(), &QCamera::activeChanged, this, &CameraFrameSource::torchChanged);
    m_session.setCamera(m_camera.get());
    m_session.setVideoSink(&m_sink);
    if (m_stills)
        m_session.setImageCapture(m_stills.get());
    m_camera->start();
}

void QtCameraFrameSource::stop()
{
    // The camera object stays after a stop, so the torch queries still reach it; the next start()
    // replaces it.
    if (m_camera)
        m_camera->stop();
}

bool QtCameraFrameSource::hasTorch() const
{
    return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

bool QtCameraFrameSource::torchOn() const
{
    return m_camera && m_camera->torchMode() == QCamera::TorchOn;
}

void QtCameraFrameSource::setTorch(bool on)
{
    if (!m_camera)
        return;
    m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
    // Sent whether or not the device took the mode, so listeners should read torchOn() for the
    // actual state.
    emit torchChanged();
}

void QtCameraFrameSource::capture()
{
    // Without a camera there is nothing to take; one still starting answers with its own error.
    if (!m_stills || !m_camera) {
        emit captureFailed();
        return;
    }
    m_stills->capture();
}

}  // namespace brelvo
