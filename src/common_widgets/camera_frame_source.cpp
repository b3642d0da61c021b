/*
 * Turns a camera failure into the sentence a page shows the user.
 */
#include "common_widgets/camera_frame_source.h"

namespace brelvo {

QString cameraFailureText(CameraFrameSource::Failure failure)
{
    switch (failure) {
    case CameraFrameSource::Failure::noCamera:
        return QStringLiteral("No camera was found on this device.");
    case CameraFrameSource::Failure::permissionDenied:
        return QStringLiteral("This app cannot use the camera. Allow camera access in your device settings, then try again.");
    // Leaves the switch for the general sentence below, which also serves a value outside the
    // enum.
    case CameraFrameSource::Failure::other:
        break;
    }
    return QStringLiteral("The camera could not be started.");
}

}  // namespace brelvo
