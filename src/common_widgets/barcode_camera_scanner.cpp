/*
 * Shows the camera picture with a box drawn over it and reads barcodes from inside that box. A
 * frame goes from the source to onFrame, which passes it to the body for painting and, at most
 * once per 250 ms, crops it and hands the crop to the decoder; onDetect then closes the page with
 * the first usable value. Painting and cropping take the box from the same geometry functions, so
 * what lies in the box on screen is what gets decoded. scanBarcodeWithCamera wraps the page's
 * whole life in one awaitable call.
 */
#include "common_widgets/barcode_camera_scanner.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/qt_camera_frame_source.h"
#include "core/theme/text_role.h"
#include "utils/barcode_decoder.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

QRectF scanWindowFor(const QSizeF& body)
{
    const double w = body.width() * 0.8;
    // The height also comes from the width: a 400 × 800 body gives a 320 × 160 window at (40,
    // 320). In a body lower than 0.4 of its width the window reaches past the top and bottom.
    const double h = body.width() * 0.4;
    return {(body.width() - w) / 2, (body.height() - h) / 2, w, h};
}

QRect frameRegionFor(const QSize& frame, const QSizeF& body, const QRectF& window)
{
    // An empty frame would make the scale below divide by zero.
    if (frame.isEmpty() || body.isEmpty())
        return {};
    // The larger ratio makes the frame cover the body, so one axis may overhang and its origin
    // turn negative. A 400 × 200 frame in a 400 × 400 body gets scale 2 and origin (-200, 0); the
    // window at (40, 120), 320 × 160, then maps to (120, 60), 160 × 80 in frame pixels.
    const double scale = std::max(body.width() / frame.width(), body.height() / frame.height());
    const QPointF origin((body.width() - frame.width() * scale) / 2, (body.height() - frame.height() * scale) / 2);
    const QRectF inFrame((window.topLeft() - origin) / scale, window.size() / scale);
    // Rounds outwards so that partly covered pixels are kept, then trims whatever falls outside
    // the frame.
    return inFrame.toAlignedRect().intersected(QRect(QPoint(0, 0), frame));
}

std::optional<QString> firstScannedValue(const QStringList& batch)
{
    // A batch of "  ", " 123 " and "456" yields "123".
    for (const QString& value : batch)
        if (const QString trimmed = value.trimmed(); !trimmed.isEmpty())
            return trimmed;
    return std::nullopt;
}

namespace {

// The camera's picture scaled to cover the body, everything outside the scan window dimmed,
// or the failure in place of the picture.
class ScanBody : public QWidget {
public:
    using QWidget::QWidget;

    void showFrame(const QImage& frame)
    {
        m_frame = frame;
        update();
    }

    void showFailure(CameraFrameSource::Failure failure)
    {
        m_failure = failure;
        m_frame = {};
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::black);
        if (m_failure) {
            paintFailure(painter, *m_failure);
            return;
        }
        if (!m_frame.isNull()) {
            // Must stay the same cover-and-centre scaling as in frameRegionFor, or the box on
            // screen and the decoded region drift apart.
            const QSizeF covered = QSizeF(m_frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(QPointF((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
            painter.drawImage(target, m_frame);
        }
        const QRectF window = scanWindowFor(size());
        QPainterPath outside;
        outside.addRect(rect());
        QPainterPath clear;
        clear.addRoundedRect(window, 12, 12);
        painter.fillPath(outside.subtracted(clear), QColor(0, 0, 0, int(0.55 * 255)));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(clear);
        painter.setFont(textFont(TextRole::bodyLarge, font()));
        painter.drawText(QRectF(window.left() + 24, window.bottom() + 24, window.width() - 48, 48),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         QStringLiteral("Hold the barcode inside the box."));
    }

private:
    void paintFailure(QPainter& painter, CameraFrameSource::Failure failure)
    {
        const bool denied = failure == CameraFrameSource::Failure::permissionDenied;
        // The icon's bottom edge sits at half the height, so the text starts 16 pixels below the
        // middle.
        const QRectF icon(width() / 2.0 - 24, height() / 2.0 - 48, 48, 48);
        painter.setPen(QPen(Qt::white, 3));
        painter.setBrush(Qt::NoBrush);
        if (denied) {   // a camera body crossed out
            painter.drawRoundedRect(icon.adjusted(4, 12, -4, -8), 4, 4);
            painter.drawEllipse(icon.center() + QPointF(0, 2), 7, 7);
            painter.drawLine(icon.topLeft() + QPointF(4, 4), icon.bottomRight() - QPointF(4, 4));
        } else {        // an outlined circle with an exclamation mark
            painter.drawEllipse(icon.adjusted(4, 4, -4, -4));
            painter.drawLine(QPointF(icon.center().x(), icon.top() + 14), QPointF(icon.center().x(), icon.center().y() + 4));
            painter.drawPoint(QPointF(icon.center().x(), icon.bottom() - 13));
        }
        painter.setFont(textFont(TextRole::bodyLarge, font()));
        painter.drawText(QRectF(24, icon.bottom() + 16, width() - 48, height() / 2.0),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         denied ? cameraFailureText(failure)
                                : QStringLiteral("The camera could not be started. Type the barcode in, or scan it "
                                                 "with the handheld."));
    }

    QImage m_frame;
    // Once set it is not cleared again, and paintEvent prefers it to frames that still arrive.
    std::optional<CameraFrameSource::Failure> m_failure;
};

// The camera page is black whatever the theme, so its icons are white.
QIcon torchIcon(bool on)
{
    return posIcon(on ? PosIcon::torchOn : PosIcon::torchOff, QColor(Qt::white));
}

}  // namespace

BarcodeCameraScannerPage::BarcodeCameraScannerPage(std::unique_ptr<CameraFrameSource> source, Clock& clock,
                                                   QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_clock(clock), m_body(new ScanBody(this)), m_torch(new QToolButton(this))
{
    setWindowTitle(QStringLiteral("Scan barcode"));
    setProperty("camera", true);   // black, whatever the theme
    auto* bar = new QToolBar(this);
    auto* title = new QLabel(QStringLiteral("Scan barcode"), bar);
    setTextRole(title, TextRole::appBarTitle, TextTone::inherit, QFont::DemiBold);
    bar->addWidget(title);
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_torch->setObjectName(QStringLiteral("barcode-scan-torch"));
    m_torch->setToolTip(QStringLiteral("Light"));
    m_torch->setCheckable(true);
    bar->addWidget(m_torch);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);

    // The source holds the true torch state, so the click asks for the opposite of what the source
    // reports, whatever the button shows. It listens to clicked rather than toggled because
    // setChecked in refreshTorch emits toggled, which would lead back to setTorch.
    connect(m_torch, &QToolButton::clicked, this, [this] { m_source->setTorch(!m_source->torchOn()); });
    connect(m_source.get(), &CameraFrameSource::torchChanged, this, &BarcodeCameraScannerPage::refreshTorch);
    connect(m_source.get(), &CameraFrameSource::frameArrived, this, &BarcodeCameraScannerPage::onFrame);
    connect(m_source.get(), &CameraFrameSource::failed, this, &BarcodeCameraScannerPage::onFailure);
    refreshTorch();
    // Started last, so that a frame or failure signalled from within start() already finds its
    // slots connected.
    m_source->start();
}

BarcodeCameraScannerPage::~BarcodeCameraScannerPage()
{
    m_source->stop();
}

void BarcodeCameraScannerPage::refreshTorch()
{
    m_torch->setVisible(m_source->hasTorch());
    m_torch->setChecked(m_source->torchOn());
    m_torch->setIcon(torchIcon(m_source->torchOn()));
}

void BarcodeCameraScannerPage::onFrame(const QImage& frame)
{
    if (m_done)
        return;
    static_cast<ScanBody*>(m_body)->showFrame(frame);
    const qint64 now = m_clock.nowMicros();
    // Frames between two detections are only shown. After a detection at 1,000,000 µs, a frame at
    // 1,200,000 is skipped and one at 1,250,000 is decoded. The comparison needs Clock::Duration
    // to count in microseconds, as nowMicros does.
    if (m_lastDetectionAt && now - *m_lastDetectionAt < detectionTimeout.count())
        return;
    // Noted before decoding, so a frame that fails or holds no code uses up its turn too.
    m_lastDetectionAt = now;
    const QRect region = frameRegionFor(frame.size(), m_body->size(), scanWindowFor(m_body->size()));
    if (region.isEmpty())
        return;
    QStringList batch;
    try {
        batch = readBarcodes(frame.copy(region));
    } catch (...) {
        return;   // a failed detection is no reason to stop scanning
    }
    onDetect(batch);
}

void BarcodeCameraScannerPage::onDetect(const QStringList& batch)
{
    if (m_done)
        return;
    const std::optional<QString> value = firstScannedValue(batch);
    if (!value)
        return;
    // accept() does not stop the source, which runs until the page is destroyed, so m_done keeps
    // later frames from replacing the first value. The value is stored before accept() because
    // whoever waits for the dialog reads it afterwards.
    m_done = true;
    m_scanned = value;
    accept();
}

void BarcodeCameraScannerPage::onFailure(CameraFrameSource::Failure failure)
{
    // The page stays open to show the reason; the user closes it.
    static_cast<ScanBody*>(m_body)->showFailure(failure);
}

QCoro::Task<std::optional<QString>> scanBarcodeWithCamera(QWidget* context, std::unique_ptr<CameraFrameSource> source,
                                                          Clock& clock)
{
    if (!source)
        source = std::make_unique<QtCameraFrameSource>();
    // The page belongs to the context's window and may be destroyed with it during the wait. The
    // QPointer then reads null and the result is empty, the same as when the user leaves without a
    // scan.
    QPointer<BarcodeCameraScannerPage> page = new BarcodeCameraScannerPage(std::move(source), clock, context->window());
    page->setWindowState(Qt::WindowFullScreen);
    co_await awaitDialog(page);
    std::optional<QString> scanned;
    if (page) {
        scanned = page->scanned();
        page->deleteLater();
    }
    co_return scanned;
}

}  // namespace brelvo
