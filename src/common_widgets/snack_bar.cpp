#include "common_widgets/snack_bar.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/widget_clock.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace brelvo {

namespace {

constexpr int kMargin = 16;
constexpr int kHeight = 48;
constexpr int kMaxWidth = 560;
constexpr int kRing = 18;
constexpr int kLiftGap = 8;
constexpr int kLiftStep = 4;
constexpr const char* kScreenProperty = "brelvoScreen";

bool isControl(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

// The part of `widget` its ancestors let show, in `host`'s coordinates: a button scrolled out of
// its page's view covers nothing.
QRect shownRect(const QWidget* widget, const QWidget* host)
{
    QRect shown(widget->mapTo(host, QPoint(0, 0)), widget->size());
    for (const QWidget* above = widget->parentWidget(); above != nullptr && above != host;
         above = above->parentWidget())
        shown &= QRect(above->mapTo(host, QPoint(0, 0)), above->size());
    return shown & host->rect();
}

// The controls a message along the bottom of `host` could cover. While a dialog lies over the
// window only its own controls count: the page's beneath cannot be pressed anyway.
QList<QRect> shownControls(QWidget* host, const QWidget* bar)
{
    QWidget* scanned = host;
    for (QObject* child : host->children()) {
        auto* dialog = qobject_cast<QDialog*>(child);
        if (dialog && !dialog->isWindow() && dialog->isVisible())
            scanned = dialog;
    }
    QList<QRect> rects;
    for (QWidget* widget : scanned->findChildren<QWidget*>()) {
        if (!isControl(widget) || !widget->isVisible() || widget == bar || bar->isAncestorOf(widget))
            continue;
        if (qobject_cast<QComboBox*>(widget->parentWidget()))
            continue;  // an editable drop-down's own field
        const QRect shown = shownRect(widget, host);
        if (!shown.isEmpty())
            rects.append(shown);
    }
    return rects;
}

QWidget* screenOf(QWidget* context)
{
    for (QWidget* widget = context; widget != nullptr; widget = widget->parentWidget())
        if (widget->property(kScreenProperty).toBool())
            return widget;
    return nullptr;
}

}  // namespace

void markAsScreen(QWidget* page)
{
    page->setProperty(kScreenProperty, true);
}

SnackBar::SnackBar(QWidget* parent) : QWidget(parent)
{
    hide();
    parent->installEventFilter(this);
}

SnackBar::~SnackBar()
{
    if (m_watchingKeys)
        qApp->removeEventFilter(this);
}

SnackBar* SnackBar::of(QWidget* context)
{
    QWidget* window = context->window();
    auto* bar = window->findChild<SnackBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar != nullptr ? bar : new SnackBar(window);
}

SnackBar* SnackBar::showOn(QWidget* context, const QString& text, Tone tone)
{
    SnackBar* bar = of(context);
    bar->belongTo(context);
    bar->startMessage(text, {}, tone);
    return bar;
}

SnackBar* SnackBar::showLeaving(QWidget* context, const QString& text, Tone tone)
{
    SnackBar* bar = of(context);
    bar->belongTo(context);
    bar->leaveScreen();
    bar->startMessage(text, {}, tone);
    return bar;
}

SnackBar* SnackBar::queueOn(QWidget* context, const QString& text, const QString& actionText,
                            std::function<void()> onAction, Tone tone, std::optional<Clock::Duration> lasting)
{
    SnackBar* bar = of(context);
    bar->m_waiting.append({text, actionText, std::move(onAction), tone, lasting, context});
    // A message that offers an action (Retry, Undo) keeps its place until it is answered or its
    // time is up; one that only tells something gives way at once.
    if (bar->isHidden() || bar->m_action.isEmpty()) {
        bar->closeMessage();
        bar->showNext();
    }
    return bar;
}

void SnackBar::belongTo(QWidget* context)
{
    leaveScreen();
    m_context = context;
    QWidget* screen = context ? screenOf(context) : nullptr;
    // A message shown on the way out of a screen is the next screen's to show.
    if (screen == nullptr || !screen->isVisible())
        return;
    m_screen = screen;
    screen->installEventFilter(this);
    m_screenGone = connect(screen, &QObject::destroyed, this, [this] {
        m_screen = nullptr;
        screenGone();
    });
}

void SnackBar::leaveScreen()
{
    if (m_screen)
        m_screen->removeEventFilter(this);
    disconnect(m_screenGone);
    m_screen = nullptr;
}

void SnackBar::showMessage(const QString& text, const QString& actionText, Tone tone)
{
    startMessage(text, actionText, tone);
}

void SnackBar::startMessage(const QString& text, const QString& actionText, Tone tone)
{
    m_text = text;
    m_action = actionText;
    m_tone = tone;
    m_onAction = {};
    delete m_progress;
    lastFor(actionText.isEmpty() ? Clock::Duration(kShownFor) : Clock::Duration(kShownWithActionFor));
    place();
    raise();
    show();
    update();
    // Pages lay themselves out after the change that brought the message.
    placeSoon();
}

// Once per turn of the event loop, however many widgets of the window moved in it.
void SnackBar::placeSoon()
{
    if (m_placeQueued)
        return;
    m_placeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placeQueued = false;
            if (isVisible())
                place();
        },
        Qt::QueuedConnection);
}

SnackBar* SnackBar::withAction(const QString& label, std::function<void()> onAction)
{
    const bool hadAction = !m_action.isEmpty();
    m_action = label;
    m_onAction = std::move(onAction);
    if (!hadAction && m_lasting.isActive())
        lastFor(kShownWithActionFor);
    update();
    return this;
}

SnackBar* SnackBar::withAction(const QString& label, const QObject* receiver, std::function<void()> onAction)
{
    return withAction(label, [receiver = QPointer<const QObject>(receiver), onAction = std::move(onAction)] {
        if (receiver && onAction)
            onAction();
    });
}

SnackBar* SnackBar::lastFor(Clock::Duration lasting, Clock& clock)
{
    m_lasting = clock.singleShot(lasting, [this] { dismiss(); });
    return this;
}

SnackBar* SnackBar::lastFor(Clock::Duration lasting)
{
    return lastFor(lasting, widgetClock(m_context ? m_context.data() : this));
}

SnackBar* SnackBar::keepUntilDismissed()
{
    m_lasting = TimerHandle();
    return this;
}

SnackBar* SnackBar::withProgress(Clock& clock)
{
    delete m_progress;
    m_progress = new ProgressSpinner(kRing, clock, this);
    m_progress->setObjectName(QStringLiteral("snack-bar-progress"));
    m_progress->setGeometry(kMargin, (height() - kRing) / 2, kRing, kRing);
    m_progress->show();
    update();
    return this;
}

void SnackBar::closeMessage()
{
    m_lasting = TimerHandle();
    m_onAction = {};
    leaveScreen();
    hide();
}

void SnackBar::showNext()
{
    if (m_waiting.isEmpty())
        return;
    Waiting next = m_waiting.takeFirst();
    belongTo(next.context);
    startMessage(next.text, next.action, next.tone);
    if (!next.action.isEmpty())
        withAction(next.action, std::move(next.onAction));
    if (next.lasting)
        lastFor(*next.lasting);
}

// The screen may be going with its whole window: the next message waits for the next turn.
void SnackBar::screenGone()
{
    closeMessage();
    showNextSoon();
}

// On the next turn, unless a message came meanwhile; dropped with the bar if it goes first.
void SnackBar::showNextSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isHidden())
                showNext();
        },
        Qt::QueuedConnection);
}

void SnackBar::dismiss()
{
    closeMessage();
    showNext();
}

void SnackBar::clear()
{
    m_waiting.clear();
    closeMessage();
}

void SnackBar::withdraw(const QString& text)
{
    m_waiting.removeIf([&text](const Waiting& waiting) { return waiting.text == text; });
    if (!isHidden() && m_text == text)
        dismiss();
}

void SnackBar::withdrawOn(const QWidget* context, const QString& text)
{
    if (auto* bar = context->window()->findChild<SnackBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->withdraw(text);
}

bool SnackBar::showsProgress() const
{
    return m_progress && !m_progress->isHidden();
}

QRect SnackBar::actionRect() const
{
    if (m_action.isEmpty())
        return {};
    const int w = fontMetrics().horizontalAdvance(m_action) + 2 * kMargin;
    return {width() - w, 0, w, height()};
}

int SnackBar::textLeft() const
{
    return m_progress ? kMargin + kRing + 12 : kMargin;
}

// Along the bottom, in the lowest strip of the window's lower half where it covers no control (a
// page's Save, Next or Finish; between the rows of a dense page such as the payment keys). Where
// no strip is free it covers the least of them.
void SnackBar::place()
{
    QWidget* host = parentWidget();
    const int w = std::min(kMaxWidth, host->width() - 2 * kMargin);
    const int x = (host->width() - w) / 2;
    const int lowestTop = host->height() - kMargin - kHeight;
    const int highestTop = std::min(lowestTop, host->height() / 2);
    const QList<QRect> controls = shownControls(host, this);
    int best = lowestTop;
    qint64 leastCovered = -1;
    for (int top = lowestTop; top >= highestTop; top -= kLiftStep) {
        // A few pixels clear above and below, so the message never touches a button's edge.
        const QRect band(x, top - kLiftGap / 2, w, kHeight + kLiftGap);
        qint64 covered = 0;
        for (const QRect& control : controls) {
            const QRect overlap = control & band;
            covered += qint64(overlap.width()) * overlap.height();
        }
        if (leastCovered < 0 || covered < leastCovered) {
            best = top;
            leastCovered = covered;
        }
        if (covered == 0)
            break;
    }
    setGeometry(x, best, w, kHeight);
}

void SnackBar::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool toned = m_tone != Tone::plain;
    painter.setBrush(m_tone == Tone::danger    ? t.danger
                     : m_tone == Tone::warning ? t.warn
                     : m_tone == Tone::success ? t.success
                                               : t.ink);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const QRect action = actionRect();
    painter.setPen(toned ? t.onAccent : t.canvas);
    const QRect words(textLeft(), 0, width() - textLeft() - kMargin - action.width(), height());
    painter.drawText(words, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, words.width()));
    if (!action.isEmpty()) {
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        painter.setFont(bold);
        painter.setPen(toned ? t.onAccent : t.accent);
        painter.drawText(action, Qt::AlignCenter, m_action);
    }
}

void SnackBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!actionRect().contains(event->position().toPoint())) {
        dismiss();
        return;
    }
    std::function<void()> onAction = std::move(m_onAction);
    closeMessage();
    emit actionTriggered();
    // The action may take the whole window with it: the next message waits for the next turn, and
    // nothing of this bar is touched after the action.
    showNextSoon();
    if (onAction)
        onAction();
}

void SnackBar::showEvent(QShowEvent*)
{
    if (!m_watchingKeys) {
        qApp->installEventFilter(this);
        m_watchingKeys = true;
    }
}

void SnackBar::hideEvent(QHideEvent*)
{
    if (m_watchingKeys) {
        qApp->removeEventFilter(this);
        m_watchingKeys = false;
    }
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize && isVisible())
        place();
    if (watched == m_screen && type == QEvent::Hide)
        screenGone();
    // A page's bottom bar that shows, hides or moves after the message came (a redraw, a
    // layout's next turn) moves the message with it.
    if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) {
        auto* moved = qobject_cast<QWidget*>(watched);
        if (moved && moved != this && !isAncestorOf(moved) && !moved->isWindow() && moved->window() == window()
            && isVisible())
            placeSoon();
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* target = qobject_cast<QWidget*>(watched);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || target == nullptr
        || target->window() != window() || isHidden())
        return false;
    // Escape closes the message first; the next Escape reaches the page.
    event->accept();
    if (type == QEvent::KeyPress)
        dismiss();
    return true;
}

}  // namespace brelvo
