#pragma once

#include "common_widgets/camera_frame_source.h"

#include <QDialog>
#include <QImage>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace brelvo {

// The camera's picture in a card over the window, and "Take photo": closes with the still it
// took. A camera that cannot be used says why in place of the picture.
class CameraPhotoPage : public QDialog {
    Q_OBJECT
public:
    CameraPhotoPage(std::unique_ptr<CameraFrameSource> source, QWidget* parent);
    ~CameraPhotoPage() override;

    std::optional<QImage> photo() const { return m_photo; }
    QWidget* viewfinder() const { return m_viewfinder; }
    QLabel* message() const { return m_message; }
    QPushButton* takeButton() const { return m_take; }

private:
    void onFrame(const QImage& frame);
    void onCaptured(const QImage& photo);
    void say(const QString& sentence);

    std::unique_ptr<CameraFrameSource> m_source;
    QWidget* m_viewfinder;
    QLabel* m_message;
    QPushButton* m_take;
    bool m_failed = false;
    bool m_taking = false;
    std::optional<QImage> m_photo;
};

// Opens the photo page over `context`'s window: the photo taken, or nothing when the user leaves.
// Without a source it uses the device's back camera.
QCoro::Task<std::optional<QImage>> takePhotoWithCamera(QWidget* context, std::unique_ptr<CameraFrameSource> source = nullptr);

}  // namespace brelvo
