#pragma once

// A camera the test feeds with pictures: no device is needed. A still is the last frame fed,
// unless the camera is told to refuse it.

#include "common_widgets/camera_frame_source.h"

#include <optional>

namespace brelvo::test {

class FedCamera : public CameraFrameSource {
public:
    // Fails as it starts, as a device without a camera does, when `failure` is set.
    explicit FedCamera(std::optional<Failure> failure = std::nullopt) : m_failure(failure) {}

    void start() override
    {
        ++starts;
        if (m_failure)
            emit failed(*m_failure);
    }
    void stop() override { ++stops; }
    bool hasTorch() const override { return torch; }
    bool torchOn() const override { return lit; }
    void setTorch(bool on) override
    {
        lit = on;
        emit torchChanged();
    }
    void capture() override
    {
        ++captures;
        if (refuseCapture || m_last.isNull())
            emit captureFailed();
        else
            emit captured(m_last);
    }

    void push(const QImage& frame)
    {
        m_last = frame;
        emit frameArrived(frame);
    }

    bool torch = true;
    bool lit = false;
    bool refuseCapture = false;
    int starts = 0;
    int stops = 0;
    int captures = 0;

private:
    std::optional<Failure> m_failure;
    QImage m_last;
};

}  // namespace brelvo::test
