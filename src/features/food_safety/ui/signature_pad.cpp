/*
 * Lets the user draw a signature with the mouse and hands it back as PNG bytes. The canvas
 * collects strokes as lists of points, and one drawing routine serves both the screen and the
 * saved image, so the two look alike. The canvas signals when a stroke starts or everything is
 * cleared, and the dialog answers by enabling or disabling its buttons. Saving renders the strokes
 * before the dialog is accepted; showSignaturePad awaits the close and returns the bytes, or
 * nothing if the dialog was dismissed.
 */
#include "features/food_safety/ui/signature_pad.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace brelvo {

namespace {

QPen signaturePen()
{
    return QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Shift is added to every point: zero on screen, and in png the offset that moves the drawing to
// the image's corner. Each stroke needs at least one point, because first() is called on it;
// mousePressEvent ensures this by starting a stroke with the press position.
void drawStrokes(QPainter& painter, const QList<QList<QPointF>>& strokes, QPointF shift)
{
    painter.setPen(signaturePen());
    for (const QList<QPointF>& stroke : strokes) {
        // A path with a start and no line would draw nothing, so a single tap is drawn as a point
        // and still leaves a dot.
        if (stroke.size() == 1) {
            painter.drawPoint(stroke.first() + shift);
            continue;
        }
        QPainterPath path(stroke.first() + shift);
        for (qsizetype i = 1; i < stroke.size(); ++i)
            path.lineTo(stroke[i] + shift);
        painter.drawPath(path);
    }
}

}  // namespace

SignatureCanvas::SignatureCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signature-canvas"));
    setFixedHeight(200);
    setAttribute(Qt::WA_StaticContents);
}

void SignatureCanvas::clear()
{
    m_strokes.clear();
    update();
    emit changed();
}

// Crops to the strokes' bounding box with a margin of 3 on each side, which keeps the 3 wide pen
// from being cut at the edges. Points from x 10 to x 110 give a width of 100 + 6 = 106, and the
// shift of 3 - 10 moves them to 3 and 103. A lone dot gives a 6 by 6 image. Without points there
// is no image and the result is nullopt.
std::optional<QByteArray> SignatureCanvas::png(const QList<QList<QPointF>>& strokes)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const QList<QPointF>& stroke : strokes)
        for (const QPointF& point : stroke) {
            // The first point sets all four bounds. Comparing it with the starting zeros would
            // stretch the box to the canvas corner, so a signature beginning at x 50 would keep 50
            // blank columns.
            left = any ? std::min(left, point.x()) : point.x();
            right = any ? std::max(right, point.x()) : point.x();
            top = any ? std::min(top, point.y()) : point.y();
            bottom = any ? std::max(bottom, point.y()) : point.y();
            any = true;
        }
    if (!any)
        return std::nullopt;
    QImage image(int(std::floor(right - left + 6)), int(std::floor(bottom - top + 6)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawStrokes(painter, strokes, QPointF(3 - left, 3 - top));
    // Painting has to end before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void SignatureCanvas::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // The half pixel inset centres the 1 wide border on whole pixels, which keeps it sharp and
    // inside the widget.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(frame, Qt::white);   // the signature is saved on white, so it is drawn on white
    // The clip keeps strokes inside the rounded corners. It is lifted before the border is drawn,
    // since it would cut off the outer half of that line, and the border comes last so that ink
    // does not cover it.
    painter.setClipPath(frame);
    drawStrokes(painter, m_strokes, {});
    painter.setClipping(false);
    painter.setPen(QPen(tokens.rule, 1));
    painter.drawPath(frame);
}

// Each left press starts a new stroke, so lifting the button separates the strokes. The signal is
// sent here because this is where an empty canvas becomes a signed one.
void SignatureCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_strokes.append({event->position()});
    update();
    emit changed();
}

// Move events report no single button, so the held buttons are tested instead. The empty check
// protects last() when there is no stroke to extend. No changed signal is needed: the press has
// already made the canvas non-empty.
void SignatureCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_strokes.isEmpty())
        return;
    m_strokes.last().append(event->position());
    update();
}

SignaturePadDialog::SignaturePadDialog(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("signature-pad-dialog"));
    setModal(true);
    setWindowTitle(title);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(360);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("signature-pad-title"));
    heading->setWordWrap(true);
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    column->addSpacing(12);
    auto* prompt = new QLabel(QStringLiteral("Sign in the box below."));
    setTextRole(prompt, TextRole::bodySmall, TextTone::muted);
    column->addWidget(prompt);
    column->addSpacing(8);
    m_canvas = new SignatureCanvas;
    column->addWidget(m_canvas);
    column->addSpacing(16);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    const auto button = [actions](const QString& key, const QString& text, const char* variant) {
        auto* pushed = new QPushButton(text);
        pushed->setObjectName(key);
        pushed->setProperty("variant", variant);
        // Without this Qt could make one of the buttons the dialog's default, and Enter would then
        // press it.
        pushed->setAutoDefault(false);
        pushed->setMinimumHeight(48);
        actions->addWidget(pushed);
        return pushed;
    };
    m_clear = button(QStringLiteral("signature-pad-clear"), QStringLiteral("Clear"), "text");
    m_cancel = button(QStringLiteral("signature-pad-cancel"), QStringLiteral("Cancel"), "text");
    m_save = button(QStringLiteral("signature-pad-save"), QStringLiteral("Save"), "filled");
    column->addLayout(actions);
    connect(m_clear, &QPushButton::clicked, m_canvas, &SignatureCanvas::clear);
    connect(m_cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_canvas, &SignatureCanvas::changed, this, [this] { follow(); });
    layInWindow(this, card);
    // Sets the buttons' first state, and must come after the canvas and all three buttons exist.
    follow();
}

void SignaturePadDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves it as Cancel does; only a press outside is ignored.
    if (event->key() == Qt::Key_Escape && !m_saving) {
        // The qualified call runs QDialog's own reject whether or not this class overrides it, as
        // the Cancel button does.
        QDialog::reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The one place that decides which buttons work. It has to be called after either input changes:
// the canvas through its changed signal, m_saving through save.
void SignaturePadDialog::follow()
{
    m_clear->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && !m_canvas->isEmpty());
}

void SignaturePadDialog::save()
{
    // The same condition that disables Save is checked again, so a call that does not come from
    // the button can't save an empty canvas or save twice.
    if (m_saving || m_canvas->isEmpty())
        return;
    m_saving = true;
    follow();
    // The image must be stored before accept, because accepting emits finished and the waiting
    // coroutine then reads it.
    m_signature = SignatureCanvas::png(m_canvas->strokes());
    accept();
}

// The title is taken by value so it lives in the coroutine's own frame. The context is used only
// before the first wait, so it need not outlive the dialog; a null context gives a dialog without
// a parent.
QCoro::Task<std::optional<QByteArray>> showSignaturePad(QWidget* context, QString title)
{
    // The parent window can be destroyed during the wait and take the dialog with it. The QPointer
    // then turns null, and the caller gets nullopt as for a cancel.
    QPointer<SignaturePadDialog> dialog = new SignaturePadDialog(title, context ? context->window() : nullptr);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    std::optional<QByteArray> signature = dialog->result() == QDialog::Accepted ? dialog->signature() : std::nullopt;
    // Deletion is deferred because this code may be running from inside the dialog's own finished
    // signal. The result and the signature are copied out first.
    dialog->deleteLater();
    co_return signature;
}

}  // namespace brelvo
