/*
 * Steps a shared day offset back and forth, shows the matching date and reports each choice made
 * here to a callback. The arrows and the date button all go through `handleDateChanged()`, which
 * stores the offset in the provider, while a watch on that provider redraws the label when the
 * offset changes elsewhere. Separately, each resize compares the width with `naturalWidth()` and
 * passes one factor to `applyScale()` for icons, buttons and text.
 */
#include "day_selector_widget.h"

#include "common_widgets/pos_icon.h"
#include "base/clock_provider.h"
#include "core/theme/text_role.h"
#include "utils/date_extensions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

namespace {
constexpr int kArrowSide = 48;
constexpr int kArrowIcon = 24;
constexpr int kDatePadding = 48;   // both sides of a text button, as the theme pads it
}  // namespace

DaySelectorWidget::DaySelectorWidget(ProviderContainer& container, std::function<void(QDateTime)> onDateChanged,
                                     QWidget* parent)
    : QWidget(parent),
      m_consumer(container),
      m_onDateChanged(std::move(onDateChanged)),
      m_back(new QToolButton(this)),
      m_date(new QPushButton(this)),
      m_forward(new QToolButton(this))
{
    m_back->setObjectName(QStringLiteral("day-back"));
    m_back->setIcon(posIcon(PosIcon::arrowBack));
    m_forward->setObjectName(QStringLiteral("day-forward"));
    m_forward->setIcon(posIcon(PosIcon::arrowForward));
    m_date->setObjectName(QStringLiteral("day-date"));
    m_date->setProperty("variant", QStringLiteral("text"));
    m_date->setToolTip(QStringLiteral("Reset to today"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_back);
    row->addWidget(m_date);
    row->addWidget(m_forward);

    // The arrows read the shared offset at the time of the click instead of keeping a copy, so a
    // step starts from what another selector may have set.
    connect(m_back, &QToolButton::clicked, this, [this] {
        handleDateChanged(m_consumer.container().read(daySelectorOffsetProvider) - 1);
    });
    connect(m_forward, &QToolButton::clicked, this, [this] {
        handleDateChanged(m_consumer.container().read(daySelectorOffsetProvider) + 1);
    });
    connect(m_date, &QPushButton::clicked, this, [this] { handleDateChanged(0); });

    m_consumer.watch(daySelectorOffsetProvider, [this](int offset) {
        m_date->setText(formatDate(chosenMoment(offset), labelPattern()));
        // A new label can change the natural width, so the scale is worked out again.
        if (isVisible())
            fitToWidth();
    });
    // `m_scale` starts at 0, so this first call gets past the equality test and gives the buttons
    // their sizes.
    applyScale(1.0);
}

int DaySelectorWidget::naturalWidth() const
{
    // Measured with the role's font at full size, not the button's current one, which may already
    // be scaled down and would distort the next factor.
    const QFont font = textFont(TextRole::labelLarge, m_date->font());
    return 2 * kArrowSide + QFontMetrics(font).horizontalAdvance(m_date->text()) + kDatePadding;
}

QSize DaySelectorWidget::sizeHint() const
{
    return {naturalWidth(), kArrowSide};
}

QSize DaySelectorWidget::minimumSizeHint() const
{
    // Lets a parent layout squeeze the row below its natural width; `fitToWidth()` then shrinks
    // the contents.
    return {0, 0};
}

void DaySelectorWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

// The row keeps its natural size where it fits and is scaled down as a whole where it does not.
void DaySelectorWidget::fitToWidth()
{
    // With a label 96 wide the natural width is 2 * 48 + 96 + 48 = 240; at a width of 180 the
    // factor is 0.75, giving arrows of 36 and icons of 18. It stays between a quarter and full
    // size, so extra room does not enlarge the row.
    applyScale(std::clamp(double(width()) / naturalWidth(), 0.25, 1.0));
}

void DaySelectorWidget::applyScale(double factor)
{
    if (factor == m_scale)
        return;
    m_scale = factor;
    const int side = int(std::lround(kArrowSide * factor));
    const QSize icon(int(std::lround(kArrowIcon * factor)), int(std::lround(kArrowIcon * factor)));
    for (QToolButton* arrow : {m_back, m_forward}) {
        arrow->setFixedSize(side, side);
        arrow->setIconSize(icon);
    }
    QFont font = textFont(TextRole::labelLarge, m_date->font());
    font.setPixelSize(std::max(1, int(std::lround(styleOf(TextRole::labelLarge).pixelSize * factor))));
    m_date->setFont(font);
}

QDateTime DaySelectorWidget::chosenMoment(int offset) const
{
    return addCalendarDays(m_consumer.container().read(clockProvider).now(), offset);
}

void DaySelectorWidget::handleDateChanged(int offset)
{
    // One reading of the clock for both, so the label never shows another day than reported.
    const QDateTime moment = chosenMoment(offset);
    m_consumer.container().read(daySelectorOffsetProvider.notifier()).set(offset);
    // Written after the offset is stored, so this text replaces one the watch may have made from
    // its own clock reading. The callback comes last and finds both updated.
    m_date->setText(formatDate(moment, labelPattern()));
    if (m_onDateChanged)
        m_onDateChanged(moment);
}

}  // namespace brelvo
