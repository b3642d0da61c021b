#pragma once

// How staff see the evidence a record or a supplier holds: one attached file as a framed line
// they can open, and one photo over the whole window. Both read stored copies through the
// food-safety media service and local copies from this device.

#include "base/async/task_scope.h"
#include "features/food_safety/ui/attachment_view_hooks.h"

#include <QDialog>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class Clock;
class FoodSafetyMediaService;
class ProgressSpinner;
class ProviderContainer;
class ShareSheet;

enum class AttachmentIcon { image, pdf, table, document, text, file };

// The pictogram of a file: by its type first, then by its name's extension.
AttachmentIcon attachmentIconFor(const std::optional<QString>& mimeType, const std::optional<QString>& fileName);
// Its glyph in the icon font.
char16_t glyphOf(AttachmentIcon icon);

// A photo's preview from its data URI: the Base64 text after the first comma; a null image
// without a comma or with text that does not decode to a picture.
QImage thumbnailImage(const std::optional<QString>& dataUri);

// One attached file: its pictogram, name ("Attachment" without one), size, "Uploading…" while it
// has no stored key, "Open" (hands the file to the share sheet) and, given a remove action,
// "Remove attachment". A value that is not a map shows "—".
class AttachmentValue : public QWidget {
    Q_OBJECT
public:
    AttachmentValue(ProviderContainer& container, QJsonValue value, std::function<void()> onRemove = {},
                    QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* sizeLabel() const { return m_size; }
    QLabel* uploadingLabel() const { return m_uploading; }
    QToolButton* openButton() const { return m_open; }
    QToolButton* removeButton() const { return m_remove; }
    // "Open".
    void open();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* setupTexts(const QJsonObject& map);
    void setupActions(QHBoxLayout* row, std::function<void()> onRemove);
    QCoro::Task<void> openFile();
    void setBusy(bool busy);

    ProviderContainer& m_container;
    QJsonValue m_value;
    bool m_framed = false;
    bool m_busy = false;
    QLabel* m_name = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_uploading = nullptr;
    QToolButton* m_open = nullptr;
    QToolButton* m_remove = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// The picture, scaled to fit whole; the wheel or a pinch zooms it and a drag moves it.
class ZoomableImage : public QWidget {
    Q_OBJECT
public:
    explicit ZoomableImage(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    double zoom() const { return m_zoom; }
    // Zooms by `factor` about `anchor` (widget coordinates), between 1 and 8 times the fit.
    void zoomBy(double factor, QPointF anchor);
    QPointF offset() const { return m_offset; }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF fitted() const;
    void clampOffset();

    QImage m_image;
    double m_zoom = 1;
    QPointF m_offset;
    QPointF m_dragFrom;
};

// One photo over the whole window: the full picture once read (from the local file while the
// photo has no stored key, else fetched by the key with a spinner meanwhile), until then the
// preview, and a broken-image sign with neither. Closed by the button at the top right.
class FullScreenImageDialog : public QDialog {
    Q_OBJECT
public:
    FullScreenImageDialog(ProviderContainer& container, std::optional<QString> s3Key, std::optional<QString> localPath,
                          std::optional<QString> thumbnail, QWidget* parent);

    bool loading() const { return m_loading; }
    bool hasFullPicture() const { return !m_full.isNull(); }
    ZoomableImage* picture() const { return m_picture; }
    QWidget* brokenSign() const { return m_broken; }
    ProgressSpinner* spinner() const { return m_spinner; }
    QToolButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> loadFullPicture();
    void redraw();

    ProviderContainer& m_container;
    std::optional<QString> m_s3Key;
    std::optional<QString> m_localPath;
    QImage m_preview;
    QImage m_full;
    bool m_loading = false;
    bool m_started = false;
    ZoomableImage* m_picture = nullptr;
    QWidget* m_broken = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QToolButton* m_close = nullptr;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
