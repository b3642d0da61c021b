/*
 * Shows a product's photos as a strip of tiles, opens one in a zoomable viewer, and asks in a
 * sheet where a photo should come from. The strip keeps its own list of keys, the first being the
 * primary photo, and a map of thumbs by key. The star and remove buttons change that list, tell
 * the owner through m_onChanged and leave the redraw to the event loop; the owner's keys come in
 * by setInputs. The viewer and the sheet are coroutines that build their widgets and then wait for
 * them to close.
 */
#include "features/products/ui/widgets/product_image_gallery.h"

#include "common_widgets/await_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/product_image.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "utils/error_handlers.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWheelEvent>

#include <QCoro/QCoroSignal>

namespace brelvo {

// The tooltip is also the accessible name, as the button has no text. `onPressed` is called
// without a test, so it must hold a function.
ScrimIconButton::ScrimIconButton(PosIcon icon, const QString& tooltip, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // A thumb's target round a small disc, so the photo stays in view.
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
}

void ScrimIconButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = tokens.surface;
    fill.setAlphaF(0.75);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Centred in the 48 pixel button: 12 + 24 + 12. The icon is inset by 4 on each side and so is
    // 16 across.
    const QRectF disc(QPointF(12, 12), QSizeF(24, 24));
    painter.drawEllipse(disc);
    paintPosIcon(painter, m_icon, disc.adjusted(4, 4, -4, -4), tokens.ink);
}

namespace {

// A photo tile: the picture, and on an editable strip its star and remove buttons.
QWidget* photoTile(ProviderContainer& container, const QString& key, const std::optional<QString>& thumb, bool primary,
                   bool editable, std::function<void()> onOpen, std::function<void()> onPrimary,
                   std::function<void()> onRemove)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("photo-tile-") + key);
    tile->setFixedSize(ProductImageGallery::tileSize, ProductImageGallery::tileSize);
    // `fetchStored` is set just when no thumb was handed in.
    auto* picture = new ProductImage(container,
                                     {.thumbB64 = thumb,
                                      .imageKey = key,
                                      .width = ProductImageGallery::tileSize,
                                      .height = ProductImageGallery::tileSize,
                                      .fit = ImageFit::cover,
                                      .fetchStored = !thumb},
                                     tile);
    picture->setGeometry(tile->rect());
    // Covers the whole picture to take the tap. It is made before the star and remove buttons
    // because later siblings lie on top; made after them, it would take their clicks.
    auto* open = new QPushButton(tile);
    open->setFlat(true);
    open->setProperty("variant", "bare");
    open->setGeometry(tile->rect());
    open->setAccessibleName(QStringLiteral("Open photo"));
    QObject::connect(open, &QPushButton::clicked, open, [onOpen = std::move(onOpen)] { onOpen(); });
    if (editable) {
        auto* star = new ScrimIconButton(primary ? PosIcon::star : PosIcon::starOutline,
                                         primary ? QStringLiteral("Primary photo") : QStringLiteral("Set as primary"),
                                         std::move(onPrimary), tile);
        star->setObjectName(QStringLiteral("photo-primary"));
        star->move(0, 0);
        auto* remove = new ScrimIconButton(PosIcon::close, QStringLiteral("Remove photo"), std::move(onRemove), tile);
        remove->setObjectName(QStringLiteral("photo-remove"));
        // The button is 48 wide, so this puts it flush with the right edge, opposite the star.
        remove->move(ProductImageGallery::tileSize - 48, 0);
    }
    return tile;
}

// The last tile of an editable strip: a frame with a camera icon and a label. It handles no
// clicks.
class AddTile : public QWidget {
public:
    AddTile()
    {
        setObjectName(QStringLiteral("photo-add-tile"));
        setFixedSize(ProductImageGallery::tileSize, ProductImageGallery::tileSize);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(4, 4, 4, 4);
        column->addStretch(1);
        column->addWidget(new IconView(posIcon(PosIcon::photoCamera, TextTone::muted), 24), 0, Qt::AlignHCenter);
        auto* words = new QLabel(QStringLiteral("iOS/Android only"));
        setTextRole(words, TextRole::labelSmall, TextTone::muted);
        words->setAlignment(Qt::AlignCenter);
        words->setWordWrap(true);
        column->addWidget(words);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PosTokensContext::of(this).rule, 1));
        // A pen one pixel wide is centred on its path, so moving the path in by half a pixel puts
        // the line on whole pixels, inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

ProductImageGallery::ProductImageGallery(ProviderContainer& container, QStringList imageKeys,
                                         std::optional<QString> thumbB64, bool editable, Changed onChanged,
                                         QWidget* parent)
    : QWidget(parent), m_container(container), m_inputKeys(imageKeys), m_keys(std::move(imageKeys)),
      m_editable(editable), m_onChanged(std::move(onChanged)), m_strip(new QWidget), m_row(new QHBoxLayout(m_strip)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ProductImageGallery"); })
{
    // The one thumb handed in belongs to the first photo. The others start without one.
    if (!m_keys.isEmpty())
        m_thumbs.insert(m_keys.first(), thumbB64);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(stripHeight);
    scroll->setWidget(m_strip);
    // Comes after setWidget, which turns on the widget's background filling and would undo this if
    // called later.
    m_strip->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_row->setContentsMargins(0, 4, 0, 4);
    m_row->setSpacing(8);
    if (!m_editable) {
        m_none = new QLabel(QStringLiteral("No photos"));
        m_none->setObjectName(QStringLiteral("gallery-no-photos"));
        setTextRole(m_none, TextRole::bodyMedium, TextTone::muted);
        m_row->addWidget(m_none);
    }
    // The tiles get a box and a layout of their own, so that the keyed set arranges nothing but
    // tiles and the label and the add tile keep their places around it.
    m_tileBox = new QWidget;
    auto* tiles = new QHBoxLayout(m_tileBox);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    m_tiles = std::make_unique<KeyedLooks<QWidget, PhotoLook>>(tiles);
    m_row->addWidget(m_tileBox);
    if (m_editable)
        m_row->addWidget(new AddTile);
    // Takes the spare width, so that a few tiles stay at the left.
    m_row->addStretch(1);
    column->addWidget(scroll);
    // Needs m_none, m_tileBox and m_tiles settled, so it comes last.
    rebuild();
}

void ProductImageGallery::setInputs(QStringList imageKeys, std::optional<QString> thumbB64)
{
    // Compares with the keys last exchanged with the owner. An owner that answers a change by
    // passing the same list back causes no second rebuild.
    if (imageKeys == m_inputKeys)
        return;
    m_inputKeys = imageKeys;
    m_keys = std::move(imageKeys);
    // A thumb already held for the first key stays; the one handed in only fills a gap.
    if (!m_keys.isEmpty() && !m_thumbs.value(m_keys.first()))
        m_thumbs.insert(m_keys.first(), thumbB64);
    rebuild();
}

void ProductImageGallery::rebuild()
{
    // Null on an editable strip, which shows the add tile even without photos.
    if (m_none)
        m_none->setVisible(m_keys.isEmpty());
    m_tileBox->setVisible(!m_keys.isEmpty());
    QList<PhotoLook> looks;
    // Being primary follows from the place and is part of the look. When c of a, b, c is made
    // primary, the order becomes c, a, b: the looks of c and a change, while b's stays equal.
    for (int i = 0; i < m_keys.size(); ++i)
        looks.append({.key = m_keys[i], .thumb = m_thumbs.value(m_keys[i]), .primary = i == 0});
    m_tiles->set(looks, &PhotoLook::key, [this](const PhotoLook& look) {
        return photoTile(
            m_container, look.key, look.thumb, look.primary, m_editable,
            [this, key = look.key, thumb = look.thumb] {
                // Runs as a task of the gallery, so a failure in the viewer goes to the handler
                // given to m_tasks in the constructor.
                m_tasks.start(showProductImageViewer(m_container, this, key, thumb));
            },
            [this, key = look.key] { setPrimary(key); }, [this, key = look.key] { remove(key); });
    });
}

void ProductImageGallery::setPrimary(const QString& key)
{
    // An unknown key gives -1 and the primary photo 0. Neither moves anything, but the keys are
    // reported all the same.
    const qsizetype at = m_keys.indexOf(key);
    if (at > 0)
        m_keys.move(at, 0);
    emitChange();
}

// Takes out every entry with this key and forgets its thumb. When the first photo goes, the next
// one becomes primary by its place alone.
void ProductImageGallery::remove(const QString& key)
{
    m_keys.removeAll(key);
    m_thumbs.remove(key);
    emitChange();
}

void ProductImageGallery::emitChange()
{
    // Set before the owner is told: if it calls setInputs with this list from inside m_onChanged,
    // that call returns early. Otherwise the rebuild would run at once and could destroy the
    // button whose click is still being handled.
    m_inputKeys = m_keys;
    // The thumb of the photo now first; none when the strip is empty or no thumb is held for that
    // photo.
    const std::optional<QString> thumb = m_keys.isEmpty() ? std::nullopt : m_thumbs.value(m_keys.first());
    // Out of the button that asked: the strip follows the new order.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    if (m_onChanged)
        m_onChanged(m_keys, thumb);
}

namespace {

// The picture in the viewer: zoomed by the wheel or a pinch from 1 to 5 times; a tap closes.
class ZoomArea : public QWidget {
public:
    ZoomArea(ProductImage* picture, std::function<void()> onTap) : m_picture(picture), m_onTap(std::move(onTap))
    {
        // Makes the picture a child, so the area owns it and clips it when it is zoomed beyond the
        // edges.
        picture->setParent(this);
    }
    double zoom() const { return m_zoom; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void wheelEvent(QWheelEvent* event) override
    {
        // The two factors undo each other, as 1.25 times 0.8 is 1. From 1, seven steps in give
        // about 4.77, and the eighth, about 5.96, is cut to 5.
        m_zoom = std::clamp(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8), 1.0, 5.0);
        place();
    }
    // A plain QWidget ignores a press and lets it go on to its parent; the area keeps it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the area is not a tap, so a press can be called off by dragging out.
        if (rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    // Sizes the picture to the area times the zoom and centres it. An area 800 wide at zoom 1.25
    // gives a picture 1000 wide at x = -100, cut by 100 on each side. The picture's inputs and its
    // geometry are set together so that both hold the same size.
    void place()
    {
        const QSize size = this->size() * m_zoom;
        m_picture->setInputs([&] {
            ProductImageInputs inputs = m_picture->inputs();
            inputs.width = size.width();
            inputs.height = size.height();
            return inputs;
        }());
        m_picture->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    }

    ProductImage* m_picture;
    std::function<void()> m_onTap;
    double m_zoom = 1;
};

}  // namespace

QCoro::Task<void> showProductImageViewer(ProviderContainer& container, QWidget* context, QString imageKey,
                                         std::optional<QString> thumbB64)
{
    // A guarded pointer, since the dialog is a child of the window and may be destroyed with it
    // during the wait.
    QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("product-image-viewer"));
    dialog->setModal(true);
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("product-image-viewer-page"));
    page->setProperty("backdrop", "black");
    // `fetchStored` is set here even with a thumb, unlike in a tile. Width and height are left out
    // because ZoomArea sets them on each resize and zoom step.
    auto* picture = new ProductImage(container, {.thumbB64 = thumbB64,
                                                 .imageKey = imageKey,
                                                 .fit = ImageFit::contain,
                                                 .borderRadius = 0.0,
                                                 .fetchStored = true});
    auto* area = new ZoomArea(picture, [dialog] {
        if (dialog)
            dialog->accept();
    });
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area);
    auto* close = new QToolButton(page);
    close->setObjectName(QStringLiteral("product-image-viewer-close"));
    close->setIcon(posIcon(PosIcon::close, QColor(Qt::white)));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setFixedSize(48, 48);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::accept);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    // The button is in no layout and overlaps the area, so it must lie above it to be seen and
    // clicked.
    close->raise();
    if (QWidget* window = dialog->parentWidget()) {
        // Turns the dialog into a plain child laid over the window, which is why the geometry is
        // the window's own rect. show comes afterwards because changing the flags hides a widget.
        dialog->setWindowFlags(Qt::Widget);
        dialog->setGeometry(window->rect());
        dialog->show();
        // 48 for the button and 8 of margin: in a window 1024 wide it starts at 968 and ends at
        // 1016.
        close->move(window->width() - 56, 8);
    }
    co_await awaitDialog(dialog);
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<std::optional<ImageSource>> pickImageSourceSheet(QWidget* context)
{
    QWidget* over = context ? context->window() : nullptr;
    // Without a window there is nothing to lay the sheet over, and the caller gets the same answer
    // as for a dismissed sheet.
    if (!over)
        co_return std::nullopt;
    QPointer<BottomSheet> sheet = new BottomSheet(over);
    sheet->setObjectName(QStringLiteral("image-source-sheet"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    // Shared between this coroutine and the click handlers, so it lives as long as either does. It
    // stays empty when the sheet closes without a choice.
    auto answer = std::make_shared<std::optional<ImageSource>>();
    const auto row = [&](PosIcon icon, const QString& text, ImageSource source, const char* name) {
        auto* button = new QPushButton(posIcon(icon, TextTone::ink), text);
        button->setObjectName(QLatin1String(name));
        button->setProperty("variant", "text");
        button->setMinimumHeight(56);
        button->setProperty("textAlign", "left");
        button->setProperty("inset", "wide");
        // The answer is written before the sheet is closed, because closing ends the wait below,
        // after which the answer is read.
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, answer, source] {
            *answer = source;
            if (sheet)
                sheet->close();
        });
        column->addWidget(button);
    };
    row(PosIcon::photoCamera, QStringLiteral("Take photo"), ImageSource::camera, "image-source-camera");
    row(PosIcon::photoLibrary, QStringLiteral("Choose from gallery"), ImageSource::gallery, "image-source-gallery");
    sheet->setContent(content);
    if (!co_await openSheetUntilClosed(sheet))
        co_return std::nullopt;   // gone with its window
    co_return *answer;
}

}  // namespace brelvo
