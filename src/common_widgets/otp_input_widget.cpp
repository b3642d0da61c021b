/*
 * Turns edits of one hidden line edit into a six-digit code and paints the boxes that show it.
 * readField sorts an edit into type, paste or backspace; these change m_slots and m_cursor inside
 * update(), which compares the code before and after and then calls the owner back. An
 * application-wide event filter also brings in keys pressed while the field lacks focus. m_cursor
 * runs from 0 to length, where length is the position past the last box.
 */
#include "common_widgets/otp_input_widget.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/top_page.h"
#include "core/theme/text_role.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace brelvo {

namespace {

// The hidden field always holds this one character with the caret after it, so every edit,
// including a Backspace that removes it, shows up as a change of the text.
const QString marker = QString(QChar(0x200B));

constexpr int kRowHeight = 60;
constexpr int kBoxMaxWidth = 52;
constexpr int kBoxGap = 3;
constexpr int kHitSlop = 4;

// Keeps ASCII digits alone: "12-34 5" gives "12345", and digits of other scripts are dropped.
QString digitsOf(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

}  // namespace

OtpInputWidget::OtpInputWidget(OtpInputConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)), m_field(new QLineEdit(this)), m_error(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Room for the painted boxes: the field is in no layout, so without this the error label would
    // lie over them.
    layout->addSpacing(kRowHeight);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    setMinimumHeight(kRowHeight);
    setFocusPolicy(Qt::NoFocus);

    m_field->setFrame(false);
    m_field->setContextMenuPolicy(Qt::NoContextMenu);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_field->setProperty("hiddenEntry", true);   // the boxes show what it holds
    setTextRole(m_error, TextRole::dialogBody, TextTone::danger);
    m_field->setText(marker);
    m_field->installEventFilter(this);
    // textEdited does not fire for setText, so readField can put the marker back without calling
    // itself.
    connect(m_field, &QLineEdit::textEdited, this, &OtpInputWidget::readField);
    connect(m_field, &QLineEdit::cursorPositionChanged, this, &OtpInputWidget::keepCaretAtEnd);
    connect(m_field, &QLineEdit::selectionChanged, this, &OtpInputWidget::keepCaretAtEnd);
    qApp->installEventFilter(this);
    setConfig(m_config);
}

OtpInputWidget::~OtpInputWidget()
{
    qApp->removeEventFilter(this);
}

void OtpInputWidget::setConfig(OtpInputConfig config)
{
    m_config = std::move(config);
    m_error->setVisible(m_config.errorText.has_value());
    m_error->setText(m_config.errorText.value_or(QString()));
    // The class's own update(change) hides the inherited repaint, hence the qualified call.
    QWidget::update();
}

// Empty boxes leave no gap: "1", empty, "3" gives "13", so positions are lost.
QString OtpInputWidget::code() const
{
    QString joined;
    for (const QString& slot : m_slots)
        joined += slot;
    return joined;
}

bool OtpInputWidget::full() const
{
    return std::all_of(m_slots.begin(), m_slots.end(), [](const QString& s) { return !s.isEmpty(); });
}

// A change of the boxes has to go through here for the owner to hear of it. Retyping the digit a
// box already holds calls nobody; replacing a 4 by a 5 in a full code calls onChanged and then
// onCompleted again.
void OtpInputWidget::update(const std::function<void()>& change)
{
    const QString before = code();
    const bool wasFull = full();
    change();
    QWidget::update();
    const QString after = code();
    const bool nowFull = full();
    if (after == before && nowFull == wasFull)
        return;
    // Copies: the owner may hand in a new configuration from inside its callback.
    if (const auto onChanged = m_config.onChanged)
        onChanged(after);
    // Read after onChanged has run, so a configuration set there already supplies this callback,
    // and the widget must outlive onChanged.
    if (const auto onCompleted = m_config.onCompleted; nowFull && onCompleted)
        onCompleted(after);
}

void OtpInputWidget::type(QChar digit)
{
    update([&] {
        // Past the last box a further digit is dropped unless the code was refused. The return
        // leaves just the lambda; update() then finds nothing changed.
        if (m_cursor == length) {
            if (!m_config.errorText)
                return;
            m_slots.fill(QString());   // a refused code is typed over from the start
            m_cursor = 0;
        }
        m_slots[m_cursor] = digit;
        ++m_cursor;
    });
}

// After typing 123 the cursor is 3, on an empty box, so box 2 is cleared and the cursor becomes 2.
// Moved back onto a filled box 1, it clears that box and steps to 0.
void OtpInputWidget::backspace()
{
    update([&] {
        if (m_cursor < length && !m_slots[m_cursor].isEmpty())
            m_slots[m_cursor].clear();
        else if (m_cursor > 0)
            m_slots[m_cursor - 1].clear();
        if (m_cursor > 0)
            --m_cursor;
    });
}

// Starts at the first box wherever the cursor is: "123" empties the last three boxes and leaves
// the cursor at 3; eight digits keep the first six.
void OtpInputWidget::paste(const QString& digits)
{
    update([&] {
        for (int i = 0; i < length; ++i)
            m_slots[i] = i < digits.size() ? QString(digits.at(i)) : QString();
        m_cursor = std::min<int>(int(digits.size()), length);
    });
}

void OtpInputWidget::deleteAtCursor()
{
    update([&] {
        if (m_cursor < length)
            m_slots[m_cursor].clear();
    });
}

// Stops at the last box, not at length, so both Left and Right lead from position 6 to 5. No digit
// changes, so the owner is not called.
void OtpInputWidget::moveTo(int index)
{
    m_cursor = std::clamp(index, 0, length - 1);
    QWidget::update();
}

void OtpInputWidget::readField(const QString& text)
{
    // Marker plus "7" types a 7, marker plus "123456" pastes, marker plus a letter is ignored, and
    // an empty text means Backspace.
    const QString digits = digitsOf(text);
    if (digits.size() >= 2)
        paste(digits);   // pasting and autofill
    else if (digits.size() == 1)
        type(digits.at(0));
    else if (!text.contains(marker))
        backspace();     // the marker itself was deleted
    m_field->setText(marker);
    m_field->setCursorPosition(1);
}

void OtpInputWidget::keepCaretAtEnd()
{
    // With the caret before the marker, Backspace would have nothing to delete. The text test
    // leaves an edit alone until readField has handled it; once the caret is at 1 the signals stop
    // repeating.
    if (m_field->text() == marker && (m_field->cursorPosition() != 1 || m_field->hasSelectedText()))
        m_field->setCursorPosition(1);
}

void OtpInputWidget::focusField()
{
    if (m_field->hasFocus())
        QGuiApplication::inputMethod()->show();
    else
        m_field->setFocus(Qt::OtherFocusReason);
}

void OtpInputWidget::pasteFromClipboard()
{
    const QString digits = digitsOf(QGuiApplication::clipboard()->text());
    if (!digits.isEmpty() && isVisible()) {
        paste(digits);
        focusField();
    }
}

// Returning true keeps the key from the line edit, whose own caret must stay behind the marker.
// Enter is consumed even when no onSubmit is set.
bool OtpInputWidget::onFieldKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Left: moveTo(m_cursor - 1); return true;
    case Qt::Key_Right: moveTo(m_cursor + 1); return true;
    case Qt::Key_Home: moveTo(0); return true;
    case Qt::Key_End: moveTo(length - 1); return true;
    case Qt::Key_Delete: deleteAtCursor(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const auto onSubmit = m_config.onSubmit)
            onSubmit();
        return true;
    default: return false;   // digits and Backspace arrive as edits of the field
    }
}

bool OtpInputWidget::onKeyWhileUnfocused(const QKeyEvent& key)
{
    if (key.isAutoRepeat() || m_field->hasFocus() || !isOnTopPage(this))
        return false;
    if (isEditableTextEntry(QApplication::focusWidget()))
        return false;
    // Shift and the keypad flag are left out, so keypad digits count, as do layouts that need
    // Shift for digits.
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    if ((mods & (Qt::ControlModifier | Qt::MetaModifier)) && key.key() == Qt::Key_V) {
        pasteFromClipboard();
        return true;
    }
    if (mods)
        return false;
    const QString text = key.text();
    if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
        // The key is consumed here, so moving the focus afterwards does not enter the digit a
        // second time.
        type(text.at(0));
        focusField();
        return true;
    }
    if (key.key() == Qt::Key_Backspace) {
        backspace();
        focusField();
        return true;
    }
    return false;
}

bool OtpInputWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (const QKeyEvent* key = windowKeyEvent(watched, event, QEvent::KeyPress))
        return onKeyWhileUnfocused(*key);
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress)
            return onFieldKey(*static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::MouseButtonPress) {
            const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x() + m_field->x();
            for (int i = 0; i < length; ++i) {
                const QRect box = boxRect(i);
                // At a width of 300, box 0 ends at 46 and box 1 starts at 53, so with the slop
                // both reach 49 and 50; the break gives those to the lower box. A press outside
                // them all keeps the cursor but still focuses the field.
                if (x >= box.left() - kHitSlop && x <= box.right() + kHitSlop) {
                    moveTo(i);
                    break;
                }
            }
            focusField();
            return true;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            QWidget::update();
        // The field draws nothing: its text caret inverts what lies under it whatever the
        // colours, and showed as a stray bar before the first box. The boxes draw their own.
        if (event->type() == QEvent::Paint)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

QRect OtpInputWidget::rowRect() const
{
    return {0, 0, width(), kRowHeight};
}

QRect OtpInputWidget::boxRect(int index) const
{
    // A width of 300 gives cells of 50, boxes 44 wide and left edges 3, 53, 103; at 600 the boxes
    // stop at 52 and start at 24, 124. Very narrow widgets get width 0, not a negative one.
    const double cell = width() / double(length);
    const int w = std::max(0, std::min(kBoxMaxWidth, int(cell) - 2 * kBoxGap));
    const int left = int(cell * index + (cell - w) / 2);
    return {left, 0, w, kRowHeight};
}

void OtpInputWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_field->setGeometry(rowRect());   // the hidden field lies over the whole row
}

void OtpInputWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_field->setFocus(Qt::OtherFocusReason);
    }
}

void OtpInputWidget::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    const bool error = m_config.errorText.has_value();
    // -1 means no active box: the field lacks focus or the cursor is past the last box.
    const int active = m_field->hasFocus() && m_cursor < length ? m_cursor : -1;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(textFont(TextRole::headlineSmall, font(), QFont::Bold));
    for (int i = 0; i < length; ++i) {
        const bool isActive = i == active;
        const int border = isActive ? 3 : 2;
        const QRectF box = QRectF(boxRect(i)).adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0);
        QColor fill = t.surface;
        if (isActive && !m_slots[i].isEmpty()) {
            fill = t.accent;
            fill.setAlphaF(0.12f);
        }
        painter.setPen(QPen(error ? t.danger : isActive ? t.accent : t.rule, border));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 12, 12);
        if (!m_slots[i].isEmpty()) {
            painter.setPen(t.ink);
            painter.drawText(box, Qt::AlignCenter, m_slots[i]);
        } else if (isActive) {
            painter.fillRect(QRectF(box.center().x() - 1, box.center().y() - 13, 2, 26), error ? t.danger : t.accent);
        }
    }
}

}  // namespace brelvo
