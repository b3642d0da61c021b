// Attachment and signature fields: the file is kept in the record's media folder first and the
// answer is its reference map; the cloud copy comes when the filed record is sent. A file the
// answer drops is deleted at once only when nothing else can still need it.

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/media_ref.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/ui/attachment_view_hooks.h"
#include "features/food_safety/ui/attachment_views.h"
#include "features/food_safety/ui/form_editor_parts.h"
#include "features/food_safety/ui/signature_pad.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr char16_t kPaperClip = 0xe226;
constexpr char16_t kDraw = 0xe746;
constexpr char16_t kBrokenImageGlyph = 0xe3ad;

// Looks the editor up by id at each call instead of keeping a pointer, because the widget can
// change or go while a task waits. With no editor shown there is nothing to redraw: the answer and
// its busy mark live in the host, and an editor built later reads them from there.
void refreshShown(FieldEditorHost& host, const QString& fieldId)
{
    if (FieldEditor* shown = host.shownEditor(fieldId))
        shown->refresh();
}

// A dropped map's files go at once only when they were never uploaded, lie in this record's own
// folder and belong to no filed record being corrected; any other is handed to the screen, which
// deletes it once the record is saved without it (and never on "Discard").
void dropMedia(FieldEditorHost& host, const QJsonValue& previous)
{
    // A field that had no file yet holds no map, so a first pick or a first signature ends here.
    if (!previous.isObject())
        return;
    const QJsonObject item = previous.toObject();
    const bool uploaded = mediaText(item, mediaKeys::s3Key).has_value();
    const QString folder = host.ensureRecordId();
    const bool ours = FoodSafetyMediaService::ownLocalFile(folder, item).has_value();
    // All three tests must hold for the direct delete. A map without an `s3Key`, whose file lies
    // in this folder, is deleted now in a host task; the same map with an `s3Key`, or the same
    // file while amending, goes to `releaseMedia`.
    if (!uploaded && ours && !host.amending())
        host.tasks().start(host.container().read(foodSafetyMediaServiceProvider).deletePhoto(folder, item));
    else
        host.releaseMedia(item);
}

// Serves both "Add Attachment" and "Replace". The field is taken by value because the coroutine
// goes on after the click handler has returned, when a reference to the editor's field might no
// longer hold.
QCoro::Task<void> pickAttachment(FieldEditorHost& host, FormElement field)
{
    // Taken before the first wait, so that it can be asked afterwards whether the host may still
    // be touched. Each path that resumes checks it before using `host`.
    const CancellationToken open = host.tasks().token();
    const QString id = field.id;
    const QString folder = host.ensureRecordId();
    // Reading the old answer before the picker opens is enough here: the busy mark set next
    // disables this field's buttons until the pick ends.
    const QJsonValue previous = host.value(id);
    host.setMediaBusy(id, true);
    refreshShown(host, id);
    try {
        const std::optional<QJsonObject> picked =
            co_await host.container().read(foodSafetyMediaServiceProvider).pickAttachmentToLocal(folder);
        if (open.isCancelled())
            co_return;
        // An empty result leaves the answer and its file as they were. Otherwise the new map is
        // stored first and the old file dropped after it, so a pick that throws never costs the
        // user the attachment already there.
        if (picked) {
            host.setValue(id, *picked);
            dropMedia(host, previous);
        }
    } catch (const FoodSafetyMediaException& failure) {
        // This kind of failure brings its own text for the user; any other is logged and answered
        // with a general sentence.
        if (!open.isCancelled())
            host.showMessage(failure.userMessage());
    } catch (...) {
        if (!open.isCancelled()) {
            qCWarning(lcFoodSafety).noquote() << QStringLiteral("attachment: the pick failed: ")
                                                     + ErrorLogger::errorText(std::current_exception())
                                                     + QLatin1Char('\n');
            host.showMessage(QStringLiteral("Could not add attachment. Please try again."));
        }
    }
    if (open.isCancelled())
        co_return;
    // Reached after a pick, an empty result and a failure alike. Skipping it on one of these paths
    // would leave the field's buttons disabled.
    host.setMediaBusy(id, false);
    refreshShown(host, id);
}

// Serves both "Add Signature" and "Re-sign". `context` is a QPointer, so it turns null if the
// editor is destroyed, where a plain pointer would dangle.
QCoro::Task<void> captureSignature(FieldEditorHost& host, FormElement field, QPointer<QWidget> context)
{
    const CancellationToken open = host.tasks().token();
    const std::optional<QByteArray> png = co_await showSignaturePad(context, fieldLabel(field));
    // Leaving here needs no clean-up, because the busy mark is set only once there is a signature
    // to store.
    if (open.isCancelled() || !png)
        co_return;
    const QString id = field.id;
    // Read after the pad has closed, not before: the field is not marked busy while the pad is
    // open, so an earlier copy could be out of date and the wrong file would be dropped.
    const QJsonValue previous = host.value(id);
    host.setMediaBusy(id, true);
    refreshShown(host, id);
    // Nothing from here to the end waits, so the token needs no second check. Adding a `co_await`
    // below would make one necessary before `host` is used again.
    try {
        const QString folder = host.ensureRecordId();
        const QJsonObject saved =
            host.container().read(foodSafetyMediaServiceProvider).saveSignatureToLocal(folder, *png);
        // Reached only when the save did not throw, so a failed save keeps the former signature
        // and its file.
        host.setValue(id, saved);
        dropMedia(host, previous);
    } catch (const FoodSafetyMediaException& failure) {
        host.showMessage(QStringLiteral("Signature error: ") + failure.userMessage());
    } catch (...) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("signature: the capture failed: ")
                                                 + ErrorLogger::errorText(std::current_exception()) + QLatin1Char('\n');
        host.showMessage(QStringLiteral("Could not save signature. Please try again."));
    }
    host.setMediaBusy(id, false);
    refreshShown(host, id);
}

// Asks first, then empties the answer and hands the old map to `dropMedia`. `noun` is the word put
// into the dialog's title and text, such as "signature" in "Remove signature?".
QCoro::Task<void> removeMedia(FieldEditorHost& host, FormElement field, QString noun, QPointer<QWidget> context)
{
    const CancellationToken open = host.tasks().token();
    const QJsonValue held = host.value(field.id);
    // Without a stored map there is nothing to remove, and without the editor there is no widget
    // to show the dialog over.
    if (!held.isObject() || !context)
        co_return;
    const std::optional<bool> yes =
        co_await showAlertDialog(context, QStringLiteral("Remove ") + noun + QLatin1Char('?'),
                                 QStringLiteral("This deletes the ") + noun + QStringLiteral(" from this check."),
                                 QStringLiteral("Cancel"), QStringLiteral("Remove"), [](AlertDialog& dialog) {
                                     dialog.setObjectName(QStringLiteral("form-media-remove"));
                                     dialog.defaultButton()->setProperty("tone", QStringLiteral("danger"));
                                 });
    // An empty optional also compares unequal to true, so a dialog closed without an answer counts
    // as "Cancel".
    if (open.isCancelled() || yes != true)
        co_return;
    // Read again because the answer may have changed while the dialog was open. What is dropped
    // must be the file the field holds now, not the one it held when the button was pressed.
    const QJsonValue removed = host.value(field.id);
    if (!removed.isObject())
        co_return;
    // The answer is emptied before the file goes, so it no longer refers to the file by the time a
    // delete starts.
    host.setValue(field.id, QJsonValue::Null);
    dropMedia(host, removed);
    refreshShown(host, field.id);
}

// The add button's icon, or a small spinner while the field's file is being stored.
QPushButton* addButton(const QString& text, const QIcon& icon, const QString& key, bool busy, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setProperty("variant", QStringLiteral("outlined"));
    if (busy) {
        // A button's icon is a still picture, so the moving spinner is a child widget laid over
        // the button's left side by a layout of its own.
        auto* spinner = new ProgressSpinner(18, Clock::system(), button);
        spinner->setObjectName(QStringLiteral("form-media-spinner"));
        auto* inside = new QHBoxLayout(button);
        inside->setContentsMargins(14, 0, 0, 0);
        inside->addWidget(spinner, 0, Qt::AlignVCenter);
        inside->addStretch(1);
        // The button does not count the inner layout when it places its text, so the leading
        // spaces make the room for the spinner.
        button->setText(QStringLiteral("      ") + text);
    } else {
        button->setIcon(icon);
    }
    // Keeps a second pick or capture for the same field from starting while one is being stored.
    button->setEnabled(!busy);
    return button;
}

// The common frame of both media fields: label, help text, a body that changes with the answer,
// and the error line. Subclasses supply only the body through `draw`. They must call `refresh` in
// their own constructors, since `draw` is pure virtual and cannot be reached from this one.
class MediaEditor : public FieldEditor {
public:
    MediaEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent) : FieldEditor(host, field, parent)
    {
        auto* column = editorColumn(this, 6);
        column->addWidget(inputLabel(fieldLabel(field), this));
        if (field.helpText && !field.helpText->isEmpty()) {
            auto* help = noteLabel(*field.helpText);
            help->setObjectName(QStringLiteral("form-field-help"));
            column->addWidget(help);
        }
        m_body = new QWidget(this);
        // Emplaced only now because it needs the column of `m_body`, which does not exist before
        // this point.
        m_shown.emplace(editorColumn(m_body, 4));
        column->addWidget(m_body);
        m_note = errorLine(QStringLiteral("form-field-error"), this);
        column->addWidget(m_note);
    }

    void setMissing(bool missing) override
    {
        FieldEditor::setMissing(missing);
        showError(m_note, missing ? QStringLiteral("Required") : QString());
    }
    void refresh() override
    {
        // Drawn again only when the answer or its busy mark changed.
        const Look look{host().value(field().id), host().mediaBusy(field().id)};
        // There is a single entry under a fixed key, so only its look can differ. Going from
        // {null, false} to {null, true} when a pick starts changes the look, and the add button is
        // drawn again, disabled and with its spinner.
        m_shown->set(
            {look}, [](const Look&) { return QStringLiteral("body"); },
            [this](const Look& shown) {
                auto* holder = new QWidget;
                draw(editorColumn(holder, 4), shown.value, shown.busy);
                return holder;
            });
    }
    void takeFocus() override
    {
        // Searched at each call because a redraw replaces the buttons. In an attachment this finds
        // "Add Attachment" or "Replace", as its remove button is a QToolButton; in a signature,
        // "Add Signature" or "Re-sign".
        if (QWidget* first = m_body->findChild<QPushButton*>())
            first->setFocus();
    }

protected:
    // Fills an empty column from `value` and `busy` alone. Anything else that affects the picture
    // would have to join `Look`, or a change to it would not cause a redraw.
    virtual void draw(QVBoxLayout* column, const QJsonValue& value, bool busy) = 0;
    // The task belongs to the host's scope and not to this editor, so it can outlive the button,
    // and even the editor, that started it.
    void start(QCoro::Task<void>&& task) { host().tasks().start(std::move(task)); }

private:
    // Everything the body depends on; the defaulted comparison takes in both members.
    struct Look {
        QJsonValue value;
        bool busy = false;
        bool operator==(const Look&) const = default;
    };

    QWidget* m_body = nullptr;
    std::optional<KeyedLooks<QWidget, Look>> m_shown;
    QLabel* m_note = nullptr;
};

// Draws either the add button with its limits line or a box with icon, name, size and the two
// actions. The choice rests on whether the answer is a map at all, so a map without a file name
// still gets the box, titled "Attachment".
class AttachmentFieldEditor : public MediaEditor {
public:
    AttachmentFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : MediaEditor(host, field, parent)
    {
        // The first drawing; here the object is already of this class, so the base's `refresh`
        // reaches the right `draw`.
        refresh();
    }

protected:
    void draw(QVBoxLayout* column, const QJsonValue& value, bool busy) override
    {
        if (!value.isObject()) {
            auto* holder = new QWidget;
            auto* lines = editorColumn(holder, 4);
            QPushButton* add = addButton(QStringLiteral("Add Attachment"), glyphIcon(kPaperClip, TextTone::accent),
                                         QStringLiteral("form-attachment-add"), busy, holder);
            connect(add, &QPushButton::clicked, this, [this] { start(pickAttachment(host(), field())); });
            lines->addWidget(add, 0, Qt::AlignLeft);
            auto* limits = noteLabel(QStringLiteral("PDF, image, or document · max 25 MB"));
            limits->setObjectName(QStringLiteral("form-attachment-limits"));
            lines->addWidget(limits);
            column->addWidget(holder);
            return;
        }
        const QJsonObject map = value.toObject();
        const std::optional<QString> name = mediaText(map, mediaKeys::filename);
        const std::optional<QString> type = mediaText(map, mediaKeys::mimeType);
        QString size;
        // The size is an extra: if the map cannot be read as a `MediaRef`, the size line is left
        // out and the name and both buttons still show, so the user can replace or remove the
        // file.
        try {
            size = MediaRef::fromJson(map).readableSize();
        } catch (...) {
            size.clear();
        }
        auto* box = new ToneBox(nullptr, [](const PosTokens& tokens) { return tokens.rule; });
        box->setObjectName(QStringLiteral("form-attachment-box"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 4, 8);
        row->setSpacing(12);
        row->addWidget(new IconView(glyphIcon(glyphOf(attachmentIconFor(type, name)), TextTone::muted), 28));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new ElidedLabel;
        title->setObjectName(QStringLiteral("form-attachment-name"));
        setTextRole(title, TextRole::bodyMedium, TextTone::ink);
        // With the Ignored policy the label's text width does not count in the layout. A long file
        // name is thus cut to the room left instead of widening the form, and the tooltip gives it
        // in full.
        title->setMinimumWidth(40);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        const QString shown = name.value_or(QStringLiteral("Attachment"));
        title->setText(shown);
        title->setToolTip(shown);
        title->setProperty("elides", true);
        texts->addWidget(title);
        if (!size.isEmpty()) {
            auto* sizeLine = noteLabel(size);
            sizeLine->setObjectName(QStringLiteral("form-attachment-size"));
            texts->addWidget(sizeLine);
        }
        row->addLayout(texts, 1);
        auto* replace = new QPushButton(QStringLiteral("Replace"));
        replace->setObjectName(QStringLiteral("form-attachment-replace"));
        replace->setProperty("variant", QStringLiteral("text"));
        replace->setEnabled(!busy);
        // The same task as for adding: it reads the map held now and drops it once the new one is
        // stored.
        connect(replace, &QPushButton::clicked, this, [this] { start(pickAttachment(host(), field())); });
        row->addWidget(replace);
        QToolButton* remove = iconButton(PosIcon::trash, QStringLiteral("Remove"),
                                         QStringLiteral("form-attachment-remove"), TextTone::danger);
        remove->setEnabled(!busy);
        connect(remove, &QToolButton::clicked, this,
                [this] { start(removeMedia(host(), field(), QStringLiteral("attachment"), this)); });
        row->addWidget(remove);
        column->addWidget(box);
    }
};

// Shows the signature and opens it full-screen on a tap.
class SignatureThumb : public QWidget {
public:
    SignatureThumb(QImage image, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_image(std::move(image)), m_onTap(std::move(onTap))
    {
        setFixedSize(120, 64);
        setCursor(Qt::PointingHandCursor);
    }
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath frame;
        // The half-pixel inset puts the one-pixel pen on pixel centres: at a width of 120 the
        // outline runs from 0.5 to 119.5 and is drawn sharp, without being cut at the widget's
        // edge.
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(frame, QColor(0xF7, 0xF7, 0xF7));
        painter.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1));
        painter.drawPath(frame);
        if (m_image.isNull()) {
            // A preview that does not decode: the broken-image sign, as the viewer shows it.
            painter.setFont(iconFont(32));
            painter.setPen(QColor(0x6B, 0x6B, 0x6B));
            painter.drawText(rect(), Qt::AlignCenter, QString(QChar(kBrokenImageGlyph)));
            return;
        }
        const QRect inner = rect().adjusted(4, 4, -4, -4);
        // Fits the image into the 112 by 56 area inside the margin and keeps its shape: 400 by 100
        // becomes 112 by 28, and 300 by 300 becomes 56 by 56.
        const QSize fitted = m_image.size().scaled(inner.size(), Qt::KeepAspectRatio);
        const QRect target(inner.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setClipPath(frame);
        painter.drawImage(target, m_image);
    }
    // QWidget ignores a press by default, which would pass it on to the parent; accepting it makes
    // sure that the release comes here.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release decides, so a press can be taken back by dragging off the thumb before
        // letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    QImage m_image;
    std::function<void()> m_onTap;
};

// Draws either the add button or the thumbnail with its actions. Here the choice rests on the
// thumbnail text, not on the answer being a map as for attachments.
class SignatureFieldEditor : public MediaEditor {
public:
    SignatureFieldEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : MediaEditor(host, field, parent)
    {
        refresh();
    }

protected:
    void draw(QVBoxLayout* column, const QJsonValue& value, bool busy) override
    {
        // An answer that is not a map turns into an empty object, so a null answer has no
        // thumbnail and takes the add branch without a test of its own.
        const QJsonObject map = value.toObject();
        const std::optional<QString> thumbnail = mediaText(map, mediaKeys::thumbnail);
        if (!thumbnail) {
            QPushButton* add = addButton(QStringLiteral("Add Signature"), glyphIcon(kDraw, TextTone::accent),
                                         QStringLiteral("form-signature-add"), busy, nullptr);
            connect(add, &QPushButton::clicked, this, [this] { start(captureSignature(host(), field(), this)); });
            column->addWidget(add, 0, Qt::AlignLeft);
            return;
        }
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        const std::optional<QString> key = mediaText(map, mediaKeys::s3Key);
        const std::optional<QString> path = mediaText(map, mediaKeys::localPath);
        // The handler keeps copies of the three texts because the map is local to this call. They
        // stay in step with the answer, as a changed answer draws a new thumb.
        auto* thumb = new SignatureThumb(thumbnailImage(thumbnail), [this, key, path, thumbnail] {
            host().tasks().start(showFullScreenImage(host().container(), this, key, path, thumbnail));
        });
        thumb->setObjectName(QStringLiteral("form-signature-image"));
        row->addWidget(thumb, 0, Qt::AlignTop);
        auto* actions = new QVBoxLayout;
        actions->setSpacing(0);
        auto* resign = new QPushButton(posIcon(PosIcon::edit, TextTone::accent), QStringLiteral("Re-sign"));
        resign->setObjectName(QStringLiteral("form-signature-resign"));
        resign->setProperty("variant", QStringLiteral("text"));
        resign->setEnabled(!busy);
        // Starts the same capture as the add button. The present signature stays until a new one
        // has been saved, so closing the pad without signing changes nothing.
        connect(resign, &QPushButton::clicked, this, [this] { start(captureSignature(host(), field(), this)); });
        actions->addWidget(resign, 0, Qt::AlignLeft);
        auto* remove = new QPushButton(posIcon(PosIcon::trash, TextTone::danger), QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("form-signature-remove"));
        remove->setProperty("variant", QStringLiteral("text"));
        remove->setProperty("tone", QStringLiteral("danger"));
        remove->setEnabled(!busy);
        connect(remove, &QPushButton::clicked, this,
                [this] { start(removeMedia(host(), field(), QStringLiteral("signature"), this)); });
        actions->addWidget(remove, 0, Qt::AlignLeft);
        row->addLayout(actions);
        row->addStretch(1);
        column->addWidget(holder);
    }
};

}  // namespace

// The editor comes back already drawn from the host's present answer, and `parent` owns it.
FieldEditor* buildAttachmentField(FieldEditorHost& host, const FormElement& field, QWidget* parent)
{
    return new AttachmentFieldEditor(host, field, parent);
}

FieldEditor* buildSignatureField(FieldEditorHost& host, const FormElement& field, QWidget* parent)
{
    return new SignatureFieldEditor(host, field, parent);
}

}  // namespace brelvo
