/*
 * Lets the user take one still photo from a live camera picture in a modal card. Frames feed the
 * viewfinder and enable the button; a click asks the source for a still, and its answer either
 * closes the page with the photo or lets the user try again. Three pieces of state steer this:
 * m_taking while a still is awaited, m_failed once the camera is unusable, and m_photo once there
 * is a result. takePhotoWithCamera opens the page, waits and hands the photo out.
 */
#include "common_widgets/camera_photo_page.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/qt_camera_frame_source.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace brelvo {

namespace {

// The whole of the camera's picture, fitted and centred on black, as the photo will hold it.
class Viewfinder : public QWidget {
public:
    Viewfinder()
    {
        setObjectName(QStringLiteral("camera-photo-viewfinder"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMinimumSize(240, 180);
    }

    void showFrame(const QImage& frame)
    {
        m_frame = frame;
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Gives a 4:3 area, 480 wide to 360 high; multiplying first keeps the integer division from
    // losing more than the last fraction.
    int heightForWidth(int width) const override { return width * 3 / 4; }
    QSize sizeHint() const override { return {480, 360}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        // The smaller ratio wins, so nothing is cropped: a 1920 × 1080 frame in a 480 × 360 area
        // becomes 480 × 270, with 45 pixels of black above and below.
        const QSizeF fitted = QSizeF(m_frame.size()).scaled(size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_frame);
    }

private:
    QImage m_frame;
};

}  // namespace

CameraPhotoPage::CameraPhotoPage(std::unique_ptr<CameraFrameSource> source, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_source(std::move(source)), m_viewfinder(new Viewfinder),
      m_message(new QLabel), m_take(new QPushButton(QStringLiteral("Take photo")))
{
    setObjectName(QStringLiteral("camera-photo"));
    setWindowTitle(QStringLiteral("Take a photo"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(280);
    card->setMaximumWidth(640);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Take a photo"));
    setTextRole(title, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(title);
    column->addWidget(m_viewfinder);
    m_message->setObjectName(QStringLiteral("camera-photo-message"));
    m_message->setWordWrap(true);
    setTextRole(m_message, TextRole::dialogBody, TextTone::ink);
    m_message->hide();
    column->addWidget(m_message);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("camera-photo-cancel"));
    cancel->setProperty("variant", "text");
    // Buttons in a dialog are auto-default, so Enter could otherwise press Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    m_take->setObjectName(QStringLiteral("camera-photo-take"));
    m_take->setEnabled(false);   // until the camera shows something
    connect(m_take, &QPushButton::clicked, this, [this] {
        if (m_taking || m_failed)
            return;
        // Set before capture(), because onCaptured drops a still that arrives while m_taking is
        // false, and a source may answer within the call.
        m_taking = true;
        m_take->setEnabled(false);
        m_source->capture();
    });
    actions->addWidget(m_take);
    column->addLayout(actions);

    connect(m_source.get(), &CameraFrameSource::frameArrived, this, &CameraPhotoPage::onFrame);
    connect(m_source.get(), &CameraFrameSource::captured, this, &CameraPhotoPage::onCaptured);
    connect(m_source.get(), &CameraFrameSource::captureFailed, this, [this] {
        m_taking = false;
        // A camera that has failed for good must not get its button back through a late
        // captureFailed.
        m_take->setEnabled(!m_failed);
        say(QStringLiteral("The photo could not be taken. Try again."));
    });
    // Nothing to take any more: only the way out is left.
    connect(m_source.get(), &CameraFrameSource::failed, this, [this, cancel](CameraFrameSource::Failure failure) {
        // Not reset again, so onFrame ignores later frames and the button stays off. Clearing
        // m_taking also makes onCaptured drop a still that was on its way.
        m_failed = true;
        m_taking = false;
        m_take->setEnabled(false);
        m_take->hide();
        cancel->setText(QStringLiteral("Close"));
        m_viewfinder->hide();
        say(cameraFailureText(failure));
    });
    // Comes after the connections, so a failure reported from within start() still reaches the
    // handler above.
    m_source->start();
}

CameraPhotoPage::~CameraPhotoPage()
{
    m_source->stop();
}

void CameraPhotoPage::onFrame(const QImage& frame)
{
    if (m_failed || m_photo)
        return;
    static_cast<Viewfinder*>(m_viewfinder)->showFrame(frame);
    // While a still is awaited the picture keeps moving but the button stays disabled, which
    // prevents a second request.
    if (!m_taking)
        m_take->setEnabled(true);
}

void CameraPhotoPage::onCaptured(const QImage& photo)
{
    if (!m_taking || m_photo)
        return;
    // Stored before accept(), as the waiting coroutine reads photo() once the dialog is done. The
    // source runs on until the destructor, and the check above keeps a further still from
    // replacing this one.
    m_photo = photo;
    accept();
}

void CameraPhotoPage::say(const QString& sentence)
{
    m_message->setText(sentence);
    m_message->show();
}

QCoro::Task<std::optional<QImage>> takePhotoWithCamera(QWidget* context, std::unique_ptr<CameraFrameSource> source)
{
    if (!source)
        source = std::make_unique<QtCameraFrameSource>(QtCameraFrameSource::Stills::yes);
    QPointer<CameraPhotoPage> page = new CameraPhotoPage(std::move(source), context);
    co_await awaitDialog(page);
    std::optional<QImage> photo;
    // Null when the page was destroyed with its window during the wait; the result is then empty,
    // as it is after Cancel. Otherwise the photo is copied out before deleteLater hands the page,
    // and with it the camera, to the event loop for destruction.
    if (page) {
        photo = page->photo();
        page->deleteLater();
    }
    co_return photo;
}

}  // namespace brelvo
