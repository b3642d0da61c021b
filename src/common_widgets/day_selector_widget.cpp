#include "day_selector_widget.h"

#include "core/clock_provider.h"
#include "utils/date_extensions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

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
    m_back->setArrowType(Qt::LeftArrow);
    m_forward->setObjectName(QStringLiteral("day-forward"));
    m_forward->setArrowType(Qt::RightArrow);
    m_date->setObjectName(QStringLiteral("day-date"));
    m_date->setProperty("variant", QStringLiteral("text"));
    m_date->setToolTip(QStringLiteral("Reset to today"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_back);
    row->addWidget(m_date);
    row->addWidget(m_forward);

    connect(m_back, &QToolButton::clicked, this, [this] {
        handleDateChanged(m_consumer.container().read(daySelectorOffsetProvider) - 1);
    });
    connect(m_forward, &QToolButton::clicked, this, [this] {
        handleDateChanged(m_consumer.container().read(daySelectorOffsetProvider) + 1);
    });
    connect(m_date, &QPushButton::clicked, this, [this] { handleDateChanged(0); });

    m_consumer.watch(daySelectorOffsetProvider, [this](int offset) {
        m_date->setText(formatDate(chosenMoment(offset), labelPattern()));
    });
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
    m_date->setText(formatDate(moment, labelPattern()));
    if (m_onDateChanged)
        m_onDateChanged(moment);
}

}  // namespace brelvo
