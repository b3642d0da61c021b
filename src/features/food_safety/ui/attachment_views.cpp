/*
 * Shows attached files as tiles and opens photos in a full-window viewer. An AttachmentValue
 * builds its tile from a media map and, on a click, loads the bytes from the media service or a
 * local file and hands them to the share sheet. FullScreenImageDialog keeps the thumbnail as a
 * fallback, loads the full picture on first show and passes the image it has to a ZoomableImage,
 * which holds zoom and offset. Both loaders run in m_tasks and check its token after an await;
 * that check has to stay ahead of any use of the widget's members.
 */
#include "features/food_safety/ui/attachment_views.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/media_ref.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QGestureEvent>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QWheelEvent>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace brelvo {

namespace {

constexpr auto kOpenNoticeLasting = std::chrono::seconds(4);
// Relative to the fitted size, not to the image's own pixels.
constexpr double kMostZoom = 8;
constexpr char16_t kCloudSync = 0xeb5a;
constexpr char16_t kBrokenImage = 0xe3ad;

}  // namespace

// The MIME type decides first; the extension is consulted when the type is absent or matches
// nothing, as with application/octet-stream. Both are lowered, so "IMAGE/PNG" and "scan.PDF"
// match.
AttachmentIcon attachmentIconFor(const std::optional<QString>& mimeType, const std::optional<QString>& fileName)
{
    const QString type = mimeType.value_or(QString()).toLower();
    if (type.startsWith(QLatin1String("image/")))
        return AttachmentIcon::image;
    if (type == QLatin1String("application/pdf"))
        return AttachmentIcon::pdf;
    // Tables are tested before documents because the xlsx type,
    // application/vnd.openxmlformats-officedocument.spreadsheetml.sheet, contains "document" too.
    // Testing csv here also keeps text/csv from getting the text icon.
    if (type.contains(QLatin1String("sheet")) || type.contains(QLatin1String("excel")) || type.contains(QLatin1String("csv")))
        return AttachmentIcon::table;
    if (type.contains(QLatin1String("word")) || type.contains(QLatin1String("document")))
        return AttachmentIcon::document;
    if (type.startsWith(QLatin1String("text/")))
        return AttachmentIcon::text;
    const QString name = fileName.value_or(QString());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Takes what follows the last dot: "plan.v2.PDF" gives "pdf". Without a dot the extension is
    // empty and the generic icon is reached.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension == QLatin1String("pdf"))
        return AttachmentIcon::pdf;
    static const QStringList pictures{"jpg", "jpeg", "png", "heic", "webp", "gif"};
    if (pictures.contains(extension))
        return AttachmentIcon::image;
    if (extension == QLatin1String("doc") || extension == QLatin1String("docx"))
        return AttachmentIcon::document;
    if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx") || extension == QLatin1String("csv"))
        return AttachmentIcon::table;
    if (extension == QLatin1String("txt"))
        return AttachmentIcon::text;
    return AttachmentIcon::file;
}

char16_t glyphOf(AttachmentIcon icon)
{
    switch (icon) {
    case AttachmentIcon::image: return 0xe3f4;
    case AttachmentIcon::pdf: return 0xe415;
    case AttachmentIcon::table: return 0xe265;
    case AttachmentIcon::document: return 0xe873;
    case AttachmentIcon::text: return 0xef42;
    case AttachmentIcon::file: return 0xe24d;
    }
    // Reached for a value outside the enum. Having no default label lets the compiler warn when a
    // new icon lacks a case.
    return 0xe24d;
}

// Each failure, from an absent URI to bytes that are no picture, gives a null QImage, which
// redraw() tests for.
QImage thumbnailImage(const std::optional<QString>& dataUri)
{
    if (!dataUri)
        return {};
    const qsizetype comma = dataUri->indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    // Decoding stops at a bad character; the default mode would skip it and pass altered bytes to
    // the image reader.
    const auto decoded = QByteArray::fromBase64Encoding(dataUri->mid(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QImage::fromData(*decoded);
}

// ---------------------------------------------------------------------------------------------

AttachmentValue::AttachmentValue(ProviderContainer& container, QJsonValue value, std::function<void()> onRemove,
                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_value(std::move(value)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "AttachmentValue"); })
{
    setObjectName(QStringLiteral("attachment-value"));
    auto* row = new QHBoxLayout(this);
    if (!m_value.isObject()) {
        row->setContentsMargins(0, 0, 0, 0);
        auto* dash = new QLabel(QStringLiteral("—"));
        setTextRole(dash, TextRole::bodyLarge, TextTone::ink);
        row->addWidget(dash);
        row->addStretch(1);
        return;
    }
    // Set for a media map alone. The dash tile has returned above without a spinner or buttons, so
    // code using those pointers must be reached behind this flag, as open() does.
    m_framed = true;
    const QJsonObject map = m_value.toObject();
    const std::optional<QString> name = mediaText(map, mediaKeys::filename);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);
    auto* icon =
        new IconView(glyphIcon(glyphOf(attachmentIconFor(mediaText(map, mediaKeys::mimeType), name)), TextTone::muted),
                     24);
    icon->setObjectName(QStringLiteral("attachment-icon"));
    icon->setProperty("decorative", true);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addLayout(setupTexts(map), 1);
    setupActions(row, std::move(onRemove));
}

QVBoxLayout* AttachmentValue::setupTexts(const QJsonObject& map)
{
    const std::optional<QString> name = mediaText(map, mediaKeys::filename);
    // Read leniently: a tile shows whatever map it is given, and a kind it does not know is no
    // reason to show nothing.
    MediaRef ref;
    ref.filename = name;
    // A missing or non-numeric size leaves the field at its default. If readableSize() then gives
    // empty text, no size label is built.
    if (const QJsonValue size = map.value(mediaKeys::sizeBytes); size.isDouble())
        ref.sizeBytes = qint64(size.toDouble());
    // A map without a stored key is shown as still uploading.
    const bool stored = mediaText(map, mediaKeys::s3Key).has_value();
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("attachment-name"));
    setTextRole(m_name, TextRole::bodyMedium, TextTone::ink);
    m_name->setProperty("elides", true);
    m_name->setMinimumWidth(0);
    // Ignored drops the label's width hint, so a long file name cannot widen the tile. The tooltip
    // carries the full name.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString shown = name.value_or(QStringLiteral("Attachment"));
    m_name->setText(shown);
    m_name->setToolTip(shown);
    column->addWidget(m_name);

    auto* facts = new QHBoxLayout;
    facts->setContentsMargins(0, 0, 0, 0);
    facts->setSpacing(0);
    const QString size = ref.readableSize();
    if (!size.isEmpty()) {
        m_size = new QLabel(size);
        m_size->setObjectName(QStringLiteral("attachment-size"));
        setTextRole(m_size, TextRole::bodySmall, TextTone::muted);
        facts->addWidget(m_size);
    }
    if (!stored) {
        if (m_size)
            facts->addSpacing(8);
        auto* sync = new IconView(glyphIcon(kCloudSync, TextTone::muted), 13);
        sync->setProperty("decorative", true);
        facts->addWidget(sync, 0, Qt::AlignVCenter);
        facts->addSpacing(4);
        m_uploading = new QLabel(QStringLiteral("Uploading…"));
        m_uploading->setObjectName(QStringLiteral("attachment-uploading"));
        setTextRole(m_uploading, TextRole::bodySmall, TextTone::muted);
        facts->addWidget(m_uploading);
    }
    facts->addStretch(1);
    column->addLayout(facts);
    return column;
}

void AttachmentValue::setupActions(QHBoxLayout* row, std::function<void()> onRemove)
{
    m_spinner = new ProgressSpinner(18, m_container.read(clockProvider));
    m_spinner->setObjectName(QStringLiteral("attachment-opening"));
    m_spinner->setFixedSize(48, 48);
    // Margins of 15 on both sides leave 48 - 30 = 18, the spinner's own size.
    m_spinner->setContentsMargins(15, 15, 15, 15);
    m_spinner->hide();
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_open = iconButton(PosIcon::openInNew, QStringLiteral("Open"), QStringLiteral("attachment-open"));
    connect(m_open, &QToolButton::clicked, this, [this] { open(); });
    row->addWidget(m_open, 0, Qt::AlignVCenter);
    // An empty function means the caller offers no removal, so no button is built and m_remove is
    // not assigned.
    if (onRemove) {
        m_remove = iconButton(PosIcon::trash, QStringLiteral("Remove attachment"), QStringLiteral("attachment-remove"),
                              TextTone::danger);
        connect(m_remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
        row->addWidget(m_remove, 0, Qt::AlignVCenter);
    }
}

void AttachmentValue::paintEvent(QPaintEvent*)
{
    if (!m_framed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PosTokensContext::of(this).rule, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1 px line on pixel centres and inside the widget: at a width
    // of 200 it runs from 0.5 to 199.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// Swaps the open button for the spinner and back. m_busy also makes open() turn away a second
// click while the first is being served.
void AttachmentValue::setBusy(bool busy)
{
    m_busy = busy;
    m_spinner->setVisible(busy);
    m_open->setVisible(!busy);
}

void AttachmentValue::open()
{
    if (!m_framed || m_busy)
        return;
    setBusy(true);
    m_tasks.start(openFile());
}

// A stored key wins over the local file; with neither, a notice says so. A failure in fetching,
// reading or sharing ends in the catch and becomes one general notice, so the details of an
// exception thrown inside do not reach the person.
QCoro::Task<void> AttachmentValue::openFile()
{
    // Token, map and services are taken into locals before the first await, so no member is read
    // between the awaits, when the tile may already be gone.
    const CancellationToken alive = m_tasks.token();
    const QJsonObject map = m_value.toObject();
    const QString type = mediaText(map, mediaKeys::mimeType).value_or(QStringLiteral("application/octet-stream"));
    const std::optional<QString> key = mediaText(map, mediaKeys::s3Key);
    // A path a synced record carries is opened only inside the app's own media folders.
    const std::optional<QString> named = mediaText(map, mediaKeys::localPath);
    const std::optional<QString> path = named ? FoodSafetyMediaService::mediaLocalFile(*named) : std::nullopt;
    QString fileName = mediaText(map, mediaKeys::filename).value_or(QString());
    ShareSheet& share = m_container.read(shareSheetProvider);
    FoodSafetyMediaService& media = m_container.read(foodSafetyMediaServiceProvider);
    Clock& clock = m_container.read(clockProvider);
    std::optional<QString> notice;
    try {
        QByteArray bytes;
        bool found = true;
        if (key) {
            QCoro::Task<QByteArray> fetching = media.fetchBytes(*key, false);
            bytes = co_await fetching;
            // A nameless record takes the last part of its key: "a/b/photo.jpg" gives "photo.jpg".
            if (fileName.isEmpty())
                fileName = key->section(QLatin1Char('/'), -1);
        } else if (path && QFileInfo::exists(*path)) {
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly))
                throw AppException(QStringLiteral("Could not read ") + *path);
            bytes = file.readAll();
            if (fileName.isEmpty())
                fileName = QFileInfo(*path).fileName();
        } else {
            found = false;
            notice = QStringLiteral("Attachment is not available yet.");
        }
        // The token is tested again after the fetch, so no share sheet opens for a tile that has
        // gone.
        if (found && alive) {
            QCoro::Task<ShareResult> sharing = share.shareFileWithResult(bytes, fileName, type, QString());
            const ShareResult shared = co_await std::move(sharing);
            // Other outcomes leave the notice unset and pass silently.
            if (shared.outcome == ShareOutcome::shared)
                notice = savedFileText(shared);
        }
    } catch (...) {
        notice = QStringLiteral("Could not open the attachment.");
    }
    if (!alive)
        co_return;
    // Reached after success and failure alike; otherwise the button would stay hidden and open()
    // would keep refusing.
    setBusy(false);
    if (notice)
        SnackBar::showOn(this, *notice)->lastFor(kOpenNoticeLasting, clock);
}

// ---------------------------------------------------------------------------------------------

ZoomableImage::ZoomableImage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("full-screen-image"));
    // Pinching on a touch screen needs touch events accepted as well as the gesture grabbed.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setCursor(Qt::OpenHandCursor);
}

// Zoom and offset start over, so callers should pass an image when it has changed, not on each
// redraw.
void ZoomableImage::setImage(const QImage& image)
{
    m_image = image;
    m_zoom = 1;
    m_offset = {};
    update();
}

// The rectangle the picture covers in widget coordinates: fitted, multiplied by the zoom, then
// moved from the centre by the offset. An 800x400 image in a 400x300 view fits as 400x200 and
// covers 800x400 at zoom 2.
QRectF ZoomableImage::fitted() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF shown = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    const QPointF centre = QRectF(rect()).center() + m_offset;
    return QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void ZoomableImage::clampOffset()
{
    // The picture never leaves more than half of the view empty on a side it could fill.
    const QSizeF shown = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
    // Half the overhang is how far the picture may move either way. Shown at 800x400 in a 400x300
    // view, that is 200 across and 50 down. A side that fits gets 0, which pins it to the centre.
    const double spareX = std::max(0.0, (shown.width() - width()) / 2);
    const double spareY = std::max(0.0, (shown.height() - height()) / 2);
    m_offset.setX(std::clamp(m_offset.x(), -spareX, spareX));
    m_offset.setY(std::clamp(m_offset.y(), -spareY, spareY));
}

void ZoomableImage::zoomBy(double factor, QPointF anchor)
{
    if (m_image.isNull())
        return;
    const double next = std::clamp(m_zoom * factor, 1.0, kMostZoom);
    // The step comes from the limited zoom: at 6, a factor of 2 stops at 8, so the offset has to
    // scale by 8 / 6 and not by 2.
    const double applied = next / m_zoom;
    // The point under the anchor stays where it is.
    const QPointF centre = QRectF(rect()).center();
    // With the centre at 200, the anchor at 300, no offset and a step of 2, this gives 100 - 100 *
    // 2 = -100. The spot 100 right of the centre grows out to 200 and is shifted back to 100.
    m_offset = anchor - centre - (anchor - centre - m_offset) * applied;
    m_zoom = next;
    // Must follow the new m_zoom, on which the limits depend. Near an edge it can pull the picture
    // off the anchor.
    clampOffset();
    update();
}

void ZoomableImage::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted(), m_image);
}

void ZoomableImage::wheelEvent(QWheelEvent* event)
{
    // One standard wheel notch is 120, so a notch up zooms by 1.25, a notch down by 0.8, and a
    // fine wheel's 60 by about 1.12.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.25, steps), event->position());
    event->accept();
}

void ZoomableImage::mousePressEvent(QMouseEvent* event)
{
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ZoomableImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_offset += event->position() - m_dragFrom;
    // Moving the start along makes each event add just its own step. At the fitted size both
    // limits are 0, so dragging leaves the picture in place.
    m_dragFrom = event->position();
    clampOffset();
    update();
}

void ZoomableImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_zoom > 1) {
        m_zoom = 1;
        m_offset = {};
        update();
    } else {
        zoomBy(2, event->position());
    }
}

bool ZoomableImage::event(QEvent* event)
{
    switch (event->type()) {
    // Breaks out to QWidget::event, so the release still gets its normal handling.
    case QEvent::MouseButtonRelease:
        setCursor(Qt::OpenHandCursor);
        break;
    case QEvent::Gesture:
        if (auto* pinch = static_cast<QPinchGesture*>(static_cast<QGestureEvent*>(event)->gesture(Qt::PinchGesture))) {
            // The factor is the change since the previous pinch event, so successive steps
            // multiply up. The centre point comes in screen coordinates and has to be mapped.
            zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            return true;
        }
        break;
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The value is a relative change: 0.1 means a factor of 1.1, and -0.1 one of 0.9.
            zoomBy(1 + gesture->value(), gesture->position());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

FullScreenImageDialog::FullScreenImageDialog(ProviderContainer& container, std::optional<QString> s3Key,
                                             std::optional<QString> localPath, std::optional<QString> thumbnail,
                                             QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_s3Key(s3Key && !s3Key->isEmpty() ? s3Key : std::nullopt),
      m_localPath(localPath && !localPath->isEmpty() ? FoodSafetyMediaService::mediaLocalFile(*localPath)
                                                     : std::nullopt),
      m_preview(thumbnailImage(thumbnail)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "FullScreenImageDialog"); })
{
    setObjectName(QStringLiteral("full-screen-image-dialog"));
    setModal(true);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("full-screen-image-content"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    auto* centre = new QVBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    m_picture = new ZoomableImage;
    centre->addWidget(m_picture, 1);
    // Spinner, broken icon and close button sit in no layout. redraw() places them by hand, so all
    // three must exist before it first runs.
    m_spinner = new ProgressSpinner(36, m_container.read(clockProvider), content);
    m_spinner->setObjectName(QStringLiteral("full-screen-image-loading"));
    m_spinner->hide();
    m_broken = new IconView(glyphIcon(kBrokenImage, TextTone::muted), 64, content);
    m_broken->setObjectName(QStringLiteral("full-screen-image-broken"));
    m_broken->hide();
    m_close = new QToolButton(content);
    m_close->setObjectName(QStringLiteral("full-screen-image-close"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setFixedSize(48, 48);
    m_close->setIconSize(QSize(24, 24));
    m_close->setIcon(posIcon(PosIcon::close, PosTokensContext::of(this).surface));
    m_close->setProperty("imageViewerClose", true);
    // reject() emits finished, which showFullScreenImage() is waiting for.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    layInWindow(this, content, OverlayScrim::dim);
    redraw();
}

// Loading begins with the first show; a later show event stops at m_started, so the picture is not
// fetched again.
void FullScreenImageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The spinner is put up before the task starts, and for a stored key alone, since reading a
    // local file involves no await.
    if (m_s3Key) {
        m_loading = true;
        redraw();
    }
    m_tasks.start(loadFullPicture());
}

void FullScreenImageDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    redraw();
}

void FullScreenImageDialog::paintEvent(QPaintEvent*)
{
    // The photo sits on the dark of a darkroom, whatever the theme.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 230));
}

// A stored key rules out the local path, even when its fetch fails. A local file that cannot be
// opened leaves the dialog as the constructor drew it.
QCoro::Task<void> FullScreenImageDialog::loadFullPicture()
{
    const CancellationToken alive = m_tasks.token();
    if (m_s3Key) {
        FoodSafetyMediaService& media = m_container.read(foodSafetyMediaServiceProvider);
        QByteArray bytes;
        try {
            QCoro::Task<QByteArray> fetching = media.fetchBytes(*m_s3Key);
            bytes = co_await fetching;
        } catch (...) {
            // The preview stays.
        }
        if (!alive)
            co_return;
        // After a failed fetch the bytes are empty and this is a null image, so redraw() falls
        // back to the preview or, without one, the broken icon.
        m_full = QImage::fromData(bytes);
        m_loading = false;
        redraw();
    } else if (m_localPath) {
        QFile file(*m_localPath);
        if (file.open(QIODevice::ReadOnly)) {
            m_full = QImage::fromData(file.readAll());
            redraw();
        }
    }
}

// Brings visibility, image and positions in line with the members, and may be called repeatedly.
// One of three is shown: the spinner while loading, the broken icon when there is no image,
// otherwise the picture. While loading, even an existing preview is hidden.
void FullScreenImageDialog::redraw()
{
    const QImage& shown = m_full.isNull() ? m_preview : m_full;
    m_spinner->setVisible(m_loading);
    m_broken->setVisible(!m_loading && shown.isNull());
    m_picture->setVisible(!m_loading && !shown.isNull());
    // Resizing comes through here too; without this comparison each resize would reset the zoom
    // and offset.
    if (m_picture->image().cacheKey() != shown.cacheKey())
        m_picture->setImage(shown);
    const QPoint middle = rect().center();
    // 18 and 32 are half of the spinner's 36 and the icon's 64, which centres them.
    m_spinner->setGeometry(QRect(QPoint(0, 0), m_spinner->sizeHint()).translated(middle - QPoint(18, 18)));
    m_broken->setGeometry(QRect(middle - QPoint(32, 32), QSize(64, 64)));
    // In a dialog 1000 wide the button lands at 1000 - 8 - 48 = 944. Raising it keeps it above the
    // picture, which fills the same area.
    m_close->move(width() - 8 - m_close->width(), 8);
    m_close->raise();
}

QWidget* attachmentValueWidget(ProviderContainer& container, QJsonValue value, std::function<void()> onRemove,
                               QWidget* parent)
{
    return new AttachmentValue(container, std::move(value), std::move(onRemove), parent);
}

QCoro::Task<void> showFullScreenImage(ProviderContainer& container, QWidget* context, std::optional<QString> s3Key,
                                      std::optional<QString> localPath, std::optional<QString> thumbnail)
{
    // The dialog is a child of the context's window and can be destroyed with it during the wait.
    // The QPointer then turns null, where a plain pointer would dangle.
    QPointer<FullScreenImageDialog> dialog =
        new FullScreenImageDialog(container, std::move(s3Key), std::move(localPath), std::move(thumbnail), context);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // Deletion is left to the event loop, because finished is emitted from within the dialog's own
    // code.
    if (dialog)
        dialog->deleteLater();
}

}  // namespace brelvo
