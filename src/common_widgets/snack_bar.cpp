#include "common_widgets/snack_bar.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {
constexpr int kMargin = 16;
constexpr int kHeight = 48;
constexpr int kMaxWidth = 560;
constexpr int kRing = 18;
}  // namespace

SnackBar::SnackBar(QWidget* parent) : QWidget(parent)
{
    hide();
    parent->installEventFilter(this);
}

SnackBar* SnackBar::showOn(QWidget* context, const QString& text, Tone tone)
{
    QWidget* window = context->window();
    auto* bar = window->findChild<SnackBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar == nullptr)
        bar = new SnackBar(window);
    bar->showMessage(text, {}, tone);
    return bar;
}

void SnackBar::showMessage(const QString& text, const QString& actionText, Tone tone)
{
    m_text = text;
    m_action = actionText;
    m_tone = tone;
    m_lasting = TimerHandle();
    delete m_progress;
    place();
    raise();
    show();
    update();
}

void SnackBar::dismiss()
{
    m_lasting = TimerHandle();
    hide();
}

SnackBar* SnackBar::lastFor(Clock::Duration lasting, Clock& clock)
{
    m_lasting = clock.singleShot(lasting, [this] { hide(); });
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

void SnackBar::place()
{
    const QWidget* host = parentWidget();
    const int w = std::min(kMaxWidth, host->width() - 2 * kMargin);
    setGeometry((host->width() - w) / 2, host->height() - kHeight - kMargin, w, kHeight);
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
    if (actionRect().contains(event->position().toPoint())) {
        hide();
        emit actionTriggered();
    }
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

}  // namespace brelvo
