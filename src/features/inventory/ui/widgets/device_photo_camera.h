#pragma once

// The device's camera for certificates and other photos: the camera page over the active window.
// Each photo is written to a file of its own, which the next photo replaces.

#include "common_widgets/camera_frame_source.h"
#include "features/food_safety/services/food_safety_media_service.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

class QWidget;

namespace brelvo {

class DevicePhotoCamera : public PhotoCamera {
public:
    // Without `open` the device's back camera is used; without `context` the active window.
    using OpenCamera = std::function<std::unique_ptr<CameraFrameSource>()>;
    explicit DevicePhotoCamera(OpenCamera open = {}, std::function<QWidget*()> context = {});

    QCoro::Task<std::optional<QString>> takePhoto() override;

private:
    // Held by each photo under way too, so one that ends after the camera went still has it.
    struct Files {
        QTemporaryDir folder;
        QString last;
        int taken = 0;
    };

    OpenCamera m_open;
    std::function<QWidget*()> m_context;
    std::shared_ptr<Files> m_files = std::make_shared<Files>();
};

}  // namespace brelvo
