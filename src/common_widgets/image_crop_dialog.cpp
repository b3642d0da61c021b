/*
 * Lets a photo be dragged and zoomed under a frame of fixed ratio, then cuts out what the frame
 * shows. The dialog holds the scale and offset, and `CropFrame` paints from them and turns mouse,
 * trackpad and touch input into calls on the dialog. `sizeTo` sets the frame's size, and the
 * resize that follows reaches `fit`, which gives the first scale; until then there is none, and
 * panning or accepting does nothing. The slider, the gestures and `fit` all pass the offset
 * through `clampCropOffset`. `accept_` turns the placement into a crop rectangle and has a worker
 * make the JPEG.
 */
#include "common_widgets/image_crop_dialog.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "base/async/on_worker.h"
#include "core/theme/text_role.h"
#include "utils/error_logger.h"
#include "utils/image_helpers.h"
#include "utils/log_categories.h"

#include <QGestureEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// The slider counts in whole numbers, so the zoom range of 1 to 6 is cut into 1000 steps, each
// 0.005 of the smallest scale.
constexpr int kSliderSteps = 1000;


}  // namespace

// The frame the photo is moved and zoomed in; its size follows the dialog's layout.
class CropFrame : public QWidget {
public:
    CropFrame(ImageCropDialog* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        setCursor(Qt::OpenHandCursor);
        // Without this grab no `QEvent::Gesture` would reach `event()`, and a touch pinch would do
        // nothing.
        grabGesture(Qt::PinchGesture);
        setAttribute(Qt::WA_AcceptTouchEvents);
    }

    // The width follows from the height: 200 at a ratio of 1.5 gives 300 by 200. Neither side goes
    // below one pixel.
    void setFrameHeight(int height)
    {
        const int h = std::max(1, height);
        setFixedSize(std::max(1, int(std::lround(h * m_dialog->request().aspectRatio))), h);
    }

protected:
    void resizeEvent(QResizeEvent*) override { m_dialog->fit(size()); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setClipRect(rect());
        painter.fillRect(rect(), QColor(0, 0, 0, int(0.12 * 255)));
        // A photo point p lands at offset + p * scale. Translating before scaling keeps the offset
        // in frame pixels, and the reset afterwards lets the band below be drawn in frame pixels
        // too.
        if (const std::optional<double> scale = m_dialog->scale()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.translate(m_dialog->offset());
            painter.scale(*scale, *scale);
            painter.drawImage(QPointF(0, 0), m_dialog->image());
            painter.resetTransform();
        }
        // The band is centred: at height 300 and a fraction of 0.5 it is 150 high, from 75 to 225,
        // and the strips above and below it are dimmed.
        if (const std::optional<double> band = m_dialog->request().safeBandFraction) {
            const double bandHeight = height() * *band;
            const double top = (height() - bandHeight) / 2;
            const QColor dim(0, 0, 0, int(0.2 * 255));
            painter.fillRect(QRectF(0, 0, width(), top), dim);
            painter.fillRect(QRectF(0, top + bandHeight, width(), height() - top - bandHeight), dim);
            painter.setPen(QPen(Qt::white, 1));
            painter.drawLine(QPointF(0, top), QPointF(width(), top));
            painter.drawLine(QPointF(0, top + bandHeight), QPointF(width(), top + bandHeight));
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_dialog->beginGesture();
        m_last = event->position();
        setCursor(Qt::ClosedHandCursor);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // Each move pans by the distance since the last event. `m_last` follows the cursor even
        // when the pan was clamped, so turning back from an edge moves the photo at once.
        m_dialog->pan(event->position() - m_last);
        m_last = event->position();
    }

    void mouseReleaseEvent(QMouseEvent*) override { setCursor(Qt::OpenHandCursor); }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) {   // trackpad pinch
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::BeginNativeGesture) {
                m_dialog->beginGesture();
                m_trackpadFactor = 1;
            } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // Each trackpad event carries only its own change, so the changes are multiplied
                // up: two of 0.1 give 1.21. The product applies to the scale at the start of the
                // gesture, not to the current one.
                m_trackpadFactor *= 1 + gesture->value();
                m_dialog->setScale(m_dialog->gestureStartScale() * m_trackpadFactor, gesture->position());
            }
            return true;
        }
        if (event->type() == QEvent::Gesture) {   // touch pinch
            auto* gestures = static_cast<QGestureEvent*>(event);
            if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
                const QPointF focal = mapFromGlobal(pinch->centerPoint());
                if (pinch->state() == Qt::GestureStarted)
                    m_dialog->beginGesture();
                // `totalScaleFactor` already counts from the start of the pinch, so it needs no
                // running product. While it is 1, the fingers only drag the photo.
                if (pinch->totalScaleFactor() != 1)
                    m_dialog->setScale(m_dialog->gestureStartScale() * pinch->totalScaleFactor(), focal);
                m_dialog->pan(focal - mapFromGlobal(pinch->lastCenterPoint()));
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    ImageCropDialog* m_dialog;
    QPointF m_last;
    double m_trackpadFactor = 1;
};

// `m_request` must stay declared before `m_image` and `m_tasks`: the argument is moved into it
// first, and the image is decoded from the member. Bytes that do not decode give a null image,
// which draws nothing.
ImageCropDialog::ImageCropDialog(ImageCropRequest request, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_request(std::move(request)),
      m_image(QImage::fromData(m_request.imageBytes)),
      m_tasks(logFailureTo(lcWidgets(), "ImageCropDialog"))
{
    setWindowTitle(m_request.title);
    setModal(true);
    auto* outer = new QVBoxLayout(inWindowCard(this));
    outer->setContentsMargins(24, 24, 24, 16);
    auto* title = new QLabel(m_request.title);
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    outer->addWidget(title);

    // Only the message, frame and zoom row scroll; the title and the buttons stay outside and so
    // remain in view in a low window.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_content = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* message = new QLabel(m_request.message);
    message->setWordWrap(true);
    setTextRole(message, TextRole::dialogNote);
    column->addWidget(message);

    m_frame = new CropFrame(this, content);
    column->addWidget(m_frame, 0, Qt::AlignHCenter);

    setupZoomRow(column);
    if (m_request.safeBandFraction)
        setupSafeBandLegend(column);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    setupActions(outer);
    if (parent != nullptr)
        parent->window()->installEventFilter(this);
    // Comes after the rows are built, because it sets the sizes of `m_content` and `m_frame` and
    // reads the size hint of the whole layout.
    sizeTo(parent != nullptr ? parent->window()->size() : QSize(800, 600));
}

void ImageCropDialog::setupZoomRow(QVBoxLayout* column)
{
    auto* zoomRow = new QHBoxLayout;
    auto* zoomOut = new QToolButton;
    zoomOut->setIcon(posIcon(PosIcon::zoomOut, TextTone::ink));
    zoomOut->setEnabled(false);
    auto* zoomIn = new QToolButton;
    zoomIn->setIcon(posIcon(PosIcon::zoomIn, TextTone::ink));
    zoomIn->setEnabled(false);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(0, kSliderSteps);
    zoomRow->addWidget(zoomOut);
    zoomRow->addWidget(m_slider, 1);
    zoomRow->addWidget(zoomIn);
    column->addLayout(zoomRow);
    // Position 0 is the smallest scale, 500 is 3.5 times it and 1000 is 6 times it. With no focal
    // point given, the slider zooms about the centre of the frame.
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        const double target = m_minScale * (1 + (maxZoom - 1) * position / double(kSliderSteps));
        if (!m_scale || std::abs(target - *m_scale) > 1e-9 * target)
            setScale(target);
    });
}

void ImageCropDialog::setupSafeBandLegend(QVBoxLayout* column)
{
    auto* legend = new QHBoxLayout;
    auto* line = new QFrame;
    line->setFixedSize(14, 2);
    line->setAutoFillBackground(true);   // white, as the band's lines on the photo
    QPalette white = line->palette();
    white.setColor(QPalette::Window, Qt::white);
    line->setPalette(white);
    auto* text = new QLabel(QStringLiteral(
        "Keep what matters between the lines — that band is what stays visible on a wide screen."));
    text->setWordWrap(true);
    setTextRole(text, TextRole::dialogNote);
    legend->addWidget(line);
    legend->addWidget(text, 1);
    column->addLayout(legend);
}

void ImageCropDialog::setupActions(QVBoxLayout* outer)
{
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_use = new QPushButton(QStringLiteral("Use photo"));
    // Holds the width of the label, so the button does not shrink when `setBusy` empties its text.
    m_use->setMinimumWidth(m_use->sizeHint().width());
    // The bar is a child of the button outside any layout; `setBusy` finds it by its object name
    // and places it by hand.
    auto* progress = new QProgressBar(m_use);   // in place of the label while the crop is made
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setObjectName(QStringLiteral("crop-progress"));
    progress->hide();
    actions->addWidget(m_cancel);
    actions->addWidget(m_use);
    outer->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &ImageCropDialog::reject);
    connect(m_use, &QPushButton::clicked, this, [this] { m_tasks.start(accept_()); });
}

QWidget* ImageCropDialog::frame() const
{
    return m_frame;
}

void ImageCropDialog::sizeTo(const QSize& window)
{
    const int contentWidth = std::max(1, std::min(window.width() - 80, 460));
    const double frameHeight = std::min({contentWidth / m_request.aspectRatio, window.height() * 0.42, 320.0});
    m_content->setFixedWidth(contentWidth);
    m_frame->setFrameHeight(int(std::floor(frameHeight)));
    if (isWindow())
        resize(contentWidth + 48, sizeHint().height());
}

bool ImageCropDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && parentWidget() != nullptr && watched == parentWidget()->window())
        sizeTo(static_cast<QWidget*>(watched)->size());
    return QDialog::eventFilter(watched, event);
}

// A new frame size starts the placement over, centred at the smallest scale. The same size again
// returns early, which keeps the user's zoom and position.
void ImageCropDialog::fit(const QSizeF& size)
{
    if (size == m_viewport)
        return;
    m_viewport = size;
    m_minScale = minCoverScale(m_request.imageSize, size);
    m_scale = m_minScale;
    // With a photo of 3000 by 2000, a frame of 300 by 300 and a scale of 0.15, the photo is 450 by
    // 300 and its offset is (-75, 0).
    const QPointF centred((size.width() - m_request.imageSize.width() * m_minScale) / 2,
                          (size.height() - m_request.imageSize.height() * m_minScale) / 2);
    m_offset = clampCropOffset(m_request.imageSize, centred, size, m_minScale);
    syncSlider();
    m_frame->update();
}

// Keeps the photo point under the focal point in place. With offset -100, focal 150 and the scale
// going from 0.2 to 0.4, the point is 250 / 0.2 = 1250 and the new offset 150 - 500 = -350. The
// final clamp may shift it near an edge.
void ImageCropDialog::setScale(double target, std::optional<QPointF> focalPoint)
{
    const double next = std::clamp(target, m_minScale, maxZoom * m_minScale);
    const double current = m_scale.value_or(next);
    const QPointF focal = focalPoint.value_or(QPointF(m_viewport.width() / 2, m_viewport.height() / 2));
    const QPointF underFocal = (focal - m_offset) / current;
    m_scale = next;
    m_offset = clampCropOffset(m_request.imageSize, focal - underFocal * next, m_viewport, next);
    syncSlider();
    m_frame->update();
}

void ImageCropDialog::pan(const QPointF& delta)
{
    if (!m_scale)
        return;
    m_offset = clampCropOffset(m_request.imageSize, m_offset + delta, m_viewport, *m_scale);
    m_frame->update();
}

void ImageCropDialog::syncSlider()
{
    const double scale = std::clamp(m_scale.value_or(m_minScale), m_minScale, maxZoom * m_minScale);
    // Without the blocker the rounded position would come back as a new scale: a pinch to 2.0013
    // times the smallest scale gives position 200, which the slider's handler reads as exactly 2.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(int(std::lround((scale / m_minScale - 1) / (maxZoom - 1) * kSliderSteps)));
}

void ImageCropDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_slider->setEnabled(!busy);
    m_use->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_use->setText(busy ? QString() : QStringLiteral("Use photo"));
    auto* progress = m_use->findChild<QProgressBar*>(QStringLiteral("crop-progress"));
    // Worked out on each call, since the button's size is known only after layout. In a button 36
    // high the bar is 4 high, with 12 free at either side.
    progress->setGeometry(m_use->rect().adjusted(12, m_use->height() / 2 - 2, -12, -(m_use->height() / 2 - 2)));
    progress->setVisible(busy);
}

QCoro::Task<void> ImageCropDialog::accept_()
{
    if (!m_scale || m_busy)
        co_return;
    // Taken before the wait, because the dialog may be destroyed during it and its members could
    // then not be read.
    const CancellationToken alive = m_tasks.token();
    setBusy(true);
    // The rectangle is fixed here; the frame still takes drags while the worker runs, and they do
    // not alter this crop. The worker gets copies and never touches the dialog.
    const QRectF rect = cropRectFor(m_request.imageSize, m_offset, m_viewport, *m_scale);
    const QByteArray bytes = m_request.imageBytes;
    const int maxWidth = m_request.maxWidth;
    std::exception_ptr failure;
    QByteArray cropped;
    try {
        QCoro::Task<QByteArray> work = onWorker([bytes, maxWidth, rect] { return cropJpeg(bytes, maxWidth, rect); });
        cropped = co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // The token is tested first, since `isVisible` needs a living dialog. Escape still closes the
    // dialog while it is busy, and the crop is then dropped.
    if (!alive || !isVisible())
        co_return;
    if (failure) {
        setBusy(false);
        SnackBar::showOn(this, QStringLiteral("Couldn't use that image: ") + ErrorLogger::errorText(failure));
        co_return;
    }
    // Set before `accept()`, as `showImageCropDialog` reads the result once the dialog has
    // finished.
    m_result = cropped;
    m_busy = false;
    accept();
}

// `context` must not be null. The dialog belongs to its window and can be destroyed with it during
// the wait; the `QPointer` is then null and the result empty.
QCoro::Task<std::optional<QByteArray>> showImageCropDialog(QWidget* context, ImageCropRequest request)
{
    QPointer<ImageCropDialog> dialog = new ImageCropDialog(std::move(request), context->window());
    co_await awaitDialog(dialog);
    std::optional<QByteArray> result;
    if (dialog) {
        result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}

}  // namespace brelvo
