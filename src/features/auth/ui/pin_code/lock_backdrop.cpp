/*
 * Stacks the lock page from a Backdrop, whose builder callback makes m_layer and puts the
 * foreground in it, and from a header and a wordmark laid over that same layer by hand. Resizes,
 * arrival animation ticks, header changes and logo changes all end in place(), which turns the
 * backdrop's progress into opacity and offset through settlingAt(). The site name and logo come
 * from the watched lockHeaderViewProvider, while LockClock renews its own text on a timer that
 * runs between show and hide.
 */
#include "features/auth/ui/pin_code/lock_backdrop.h"

#include "common_widgets/backdrop.h"
#include "common_widgets/pos_tokens_context.h"
#include "base/clock_provider.h"
#include "base/random_source.h"
#include "core/theme/pos_preset.h"
#include "core/theme/text_role.h"
#include "features/auth/services/lock_header_view.h"
#include "utils/date_extensions.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace brelvo {

namespace {

// Inclusive bound on the accent's chroma: 0.02 still counts as coloured, 0.019 makes tintFor()
// take its fallback.
constexpr double kTintChromaFloor = 0.02;
constexpr int kLogoGap = 16;
constexpr double kWordmarkSpacing = 5;
constexpr double kWordmarkOpacity = 0.7;
constexpr double kSettleDrop = 12;

// "B R E L V O" in the dialog title's face (20 px, semi-bold), spaced, in the muted ink.
class Wordmark : public QLabel {
public:
    explicit Wordmark(QWidget* parent) : QLabel(QStringLiteral("B R E L V O"), parent)
    {
        setObjectName(QStringLiteral("lock-wordmark"));
        // The spaced face is set on the label itself, not just on the painter, because place()
        // sizes the wordmark by sizeHint() and would otherwise measure a narrower text than the
        // one drawn.
        QFont face = textFont(TextRole::dialogTitle, font());
        face.setLetterSpacing(QFont::AbsoluteSpacing, kWordmarkSpacing);
        setFont(face);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor ink = PosTokensContext::of(this).inkMuted;
        // Scales the ink's own alpha instead of replacing it: an ink at 0.5 is drawn at 0.35. The
        // arrival fade comes on top through the graphics effect.
        ink.setAlphaF(ink.alphaF() * kWordmarkOpacity);
        QPainter painter(this);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Recognises the preset by canvas and accent together; the first match in list order wins. The
// result is a reference into what allPresets() yields, so that list must outlive the call.
const PosPreset& presetInUse(const PosTokens& tokens)
{
    for (const PosPreset& preset : allPresets()) {
        const PosTokensPtr own = preset.tokens();
        if (own->canvas == tokens.canvas && own->accent == tokens.accent)
            return preset;
    }
    // Static because it is returned by reference; a plain local would be gone by the time the
    // caller reads it.
    static const PosPreset paper = presetFor(QStringLiteral("paper"), false);
    return paper;
}

}  // namespace

QString lockClockText(const QDateTime& at)
{
    return formatDate(at, QStringLiteral("h:mm a  ·  EEEE d MMMM"));
}

// The delay must be below 1, as the rest of the run, 1 - delay, is the divisor. With a delay of
// 0.15, a value of 0.15 gives opacity 0 and a shift of 12, 0.575 is halfway through the element's
// own run, and 1 gives opacity 1 and no shift.
Settling settlingAt(double value, double delay)
{
    // Built once, as this runs twice for each animation tick.
    static const QEasingCurve easeOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    // The clamp keeps an element waiting: at value 0.1 with a delay of 0.45 the quotient is
    // negative and becomes 0.
    const double t = std::clamp((value - delay) / (1 - delay), 0.0, 1.0);
    const double e = easeOut.valueForProgress(t);
    return {e, (1 - e) * kSettleDrop};
}

// --- LockClock ---

LockClock::LockClock(Clock& clock, QWidget* parent) : QLabel(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("lock-clock"));
    setTextRole(this, TextRole::bodyMedium, TextTone::muted);
    refresh();
}

// Starts the ticks that hideEvent() cancels, so a clock nobody sees does no work.
void LockClock::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    m_ticks = m_clock.repeating(kTick, [this] { refresh(); });
}

void LockClock::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    m_ticks.cancel();
}

void LockClock::refresh()
{
    setText(lockClockText(m_clock.now()));
}

// --- LockBackdrop ---

Oklch LockBackdrop::tintFor(const PosTokens& tokens)
{
    const Oklch accent = Oklch::fromColor(tokens.accent);
    if (accent.c >= kTintChromaFloor)
        return accent;
    // A near-grey accent has no dependable hue, so the hue is taken from the matching preset's
    // temperature, at fixed lightness and chroma.
    return Oklch{0.6, 0.12, hueOf(presetInUse(tokens).temperature)};
}

LockBackdrop::LockBackdrop(ProviderContainer& container, QWidget* foreground, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container)
{
    setObjectName(QStringLiteral("lock-backdrop"));
    // The lock screen fills the window: a dialog page hosting it keeps no margin around it.
    setProperty("fillsWindow", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder must have run by the time this constructor call returns: the header and wordmark
    // below take m_layer as their parent.
    m_backdrop = new Backdrop(
        tintFor(PosTokensContext::of(this)), RandomSource::secure(),
        [this, foreground](Backdrop*, QVariantAnimation* arrival) {
            m_arrival = arrival;
            m_layer = new QWidget;
            auto* fill = new QVBoxLayout(m_layer);
            fill->setContentsMargins(0, 0, 0, 0);
            if (foreground)
                fill->addWidget(foreground);
            return m_layer;
        },
        this);
    layout->addWidget(m_backdrop);

    Clock& clock = container.read(clockProvider);
    m_header = new QWidget(m_layer);
    m_header->setObjectName(QStringLiteral("lock-header"));
    m_header->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(kLogoGap);
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    m_siteName = new QLabel(m_header);
    m_siteName->setObjectName(QStringLiteral("lock-site-name"));
    setTextRole(m_siteName, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    m_siteName->hide();
    lines->addWidget(m_siteName);
    m_clock = new LockClock(clock, m_header);
    lines->addWidget(m_clock);
    m_headerRow->addLayout(lines);
    // One effect covers logo, name and clock, so they fade as a unit. The wordmark needs its own
    // because its delay differs.
    m_headerFade = new QGraphicsOpacityEffect(m_header);
    m_header->setGraphicsEffect(m_headerFade);

    m_wordmark = new Wordmark(m_layer);
    m_wordmark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_wordmarkFade = new QGraphicsOpacityEffect(m_wordmark);
    m_wordmark->setGraphicsEffect(m_wordmarkFade);
    // The foreground fills the whole layer, so its later siblings are raised to be drawn over it;
    // being transparent to the mouse, they leave it the presses.
    m_header->raise();
    m_wordmark->raise();

    if (m_arrival)
        connect(m_arrival, &QVariantAnimation::valueChanged, this, [this] { place(); });
    m_consumer.watch(lockHeaderViewProvider, [this](const LockHeaderView& view) {
        // The whole name is kept apart from the label's text, which place() shortens. Eliding the
        // shortened text again could not bring letters back when the window widens.
        m_siteName->setProperty("fullText", view.siteName.value_or(QString()));
        m_siteName->setVisible(view.siteName.has_value());
        showLogo(view.logoKey);
        place();
    });
    place();
}

void LockBackdrop::showLogo(const std::optional<QString>& key)
{
    const QString wanted = key.value_or(QString());
    // Nothing to do for an unchanged key, unless the factory gave no widget for it last time; then
    // it is asked again.
    if (wanted == m_logoKey && (m_logo || wanted.isEmpty()))
        return;
    m_logoKey = wanted;
    delete m_logo;
    m_logo = nullptr;
    if (!wanted.isEmpty()) {
        const QSize size(kLogoSize, kLogoSize);
        m_logo = m_container.read(storefrontLogoFactoryProvider)(wanted, size, m_header);
        if (m_logo) {
            m_logo->setObjectName(QStringLiteral("lock-logo"));
            // place() reserves exactly kLogoSize plus the gap, 48 + 16 = 64 px, so the logo may
            // not take another width.
            m_logo->setFixedSize(size);
            m_headerRow->insertWidget(0, m_logo);
        }
    }
    place();
}

void LockBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void LockBackdrop::place()
{
    if (!m_layer)
        return;
    const double value = m_backdrop->progress();
    // At a width of 800 the room is 800 - 64 = 736 px, and a logo leaves 672 of it for the name.
    // Very narrow windows give 0, not a negative width.
    const int room = std::max(0, width() - 2 * kMargin);

    const int logoRoom = m_logo ? kLogoSize + kLogoGap : 0;
    const QString name = m_siteName->property("fullText").toString();
    m_siteName->setText(m_siteName->fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, room - logoRoom)));
    const Settling header = settlingAt(value, kHeaderDelay);
    m_headerFade->setOpacity(header.opacity);
    // As wide as the room, so a longer clock line a minute later still fits; presses pass through it.
    m_header->setGeometry(kMargin, kMargin + qRound(header.shiftDown), room, m_header->sizeHint().height());

    const Settling mark = settlingAt(value, kWordmarkDelay);
    m_wordmarkFade->setOpacity(mark.opacity);
    const QSize markSize = m_wordmark->sizeHint();
    // In an 800 by 600 window a mark of 120 by 24 goes to x 340, y 544, and starts its arrival 12
    // px lower.
    m_wordmark->setGeometry((width() - markSize.width()) / 2,
                            height() - kMargin - markSize.height() + qRound(mark.shiftDown), markSize.width(),
                            markSize.height());
}

// The page comes back without a parent, so the caller must put it in a layout or own it. The
// dialog moves into the page's layer and is destroyed with it.
QWidget* lockedPin(ProviderContainer& container, QWidget* dialog)
{
    return new LockBackdrop(container, dialog);
}

}  // namespace brelvo
