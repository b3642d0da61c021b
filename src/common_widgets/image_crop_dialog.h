#pragma once

#include "base/async/task_scope.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QSlider;
class QVBoxLayout;

namespace brelvo {

struct ImageCropRequest {
    QByteArray imageBytes;   // a JPEG from prepareForCrop
    QSizeF imageSize;        // its size in image pixels
    double aspectRatio = 1;  // frame width / height
    QString title;
    int maxWidth = 0;        // widest output, in pixels
    QString message;
    std::optional<double> safeBandFraction;   // the strip a wide screen keeps, as a share of the height
};

class CropFrame;

// Lets the user drag and zoom a photo inside a frame of fixed aspect ratio and gives back the
// framed part as a JPEG. Pans and zooms can never uncover the frame.
class ImageCropDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr double maxZoom = 6;

    ImageCropDialog(ImageCropRequest request, QWidget* parent);

    std::optional<QByteArray> result() const { return m_result; }
    QWidget* frame() const;
    QSlider* slider() const { return m_slider; }
    QPushButton* useButton() const { return m_use; }
    QPushButton* cancelButton() const { return m_cancel; }

    std::optional<double> scale() const { return m_scale; }
    double minScale() const { return m_minScale; }
    QPointF offset() const { return m_offset; }
    QSizeF viewport() const { return m_viewport; }
    bool busy() const { return m_busy; }

    // The frame's side of the gestures, in frame coordinates.
    void fit(const QSizeF& size);
    void setScale(double target, std::optional<QPointF> focalPoint = std::nullopt);
    void pan(const QPointF& delta);
    void beginGesture() { m_gestureStartScale = m_scale.value_or(1); }
    double gestureStartScale() const { return m_gestureStartScale; }

    const ImageCropRequest& request() const { return m_request; }
    const QImage& image() const { return m_image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupZoomRow(QVBoxLayout* column);
    void setupSafeBandLegend(QVBoxLayout* column);
    void setupActions(QVBoxLayout* outer);
    void sizeTo(const QSize& window);   // the content follows the window the dialog opened over
    QCoro::Task<void> accept_();
    void setBusy(bool busy);
    void syncSlider();

    ImageCropRequest m_request;
    QImage m_image;
    QWidget* m_content;
    CropFrame* m_frame;
    QSlider* m_slider;
    QPushButton* m_use;
    QPushButton* m_cancel;

    std::optional<double> m_scale;
    double m_minScale = 1;
    QPointF m_offset;
    QSizeF m_viewport;
    double m_gestureStartScale = 1;
    bool m_busy = false;
    std::optional<QByteArray> m_result;
    TaskScope m_tasks;  // last: goes first
};

// Shows the crop dialog over `context`'s window; tapping outside does not close it. The cropped
// JPEG after "Use photo", nothing after "Cancel" or Escape. The crop runs on a worker thread.
QCoro::Task<std::optional<QByteArray>> showImageCropDialog(QWidget* context, ImageCropRequest request);

}  // namespace brelvo
