#pragma once

#include <QImage>
#include <QObject>
#include <QString>

namespace brelvo {

// Where the camera pages get their pictures: the device's camera in the app, images in tests.
// `frameArrived` feeds a viewfinder; `capture` asks for one still picture, which comes back by
// `captured`, or `captureFailed` when the camera could not take it.
class CameraFrameSource : public QObject {
    Q_OBJECT
public:
    enum class Failure { noCamera, permissionDenied, other };

    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool hasTorch() const = 0;
    virtual bool torchOn() const = 0;
    virtual void setTorch(bool on) = 0;
    virtual void capture() = 0;

signals:
    void frameArrived(const QImage& frame);
    void captured(const QImage& photo);
    void captureFailed();
    void failed(brelvo::CameraFrameSource::Failure failure);
    void torchChanged();
};

// What a camera page says of a camera that cannot be used.
QString cameraFailureText(CameraFrameSource::Failure failure);

}  // namespace brelvo
