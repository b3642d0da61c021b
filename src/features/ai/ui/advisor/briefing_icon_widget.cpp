#include "features/ai/ui/advisor/briefing_icon_widget.h"

#include "features/ai/ui/ai_widgets.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_site.h"

#include <QBoxLayout>
#include <QToolButton>

namespace brelvo {

BriefingIconWidget::BriefingIconWidget(ProviderContainer& container, std::function<void()> open, QWidget* parent)
    : QWidget(parent), m_container(container), m_consumer(container), m_button(new QToolButton(this))
{
    setObjectName(QStringLiteral("BriefingIconWidget"));
    m_button->setObjectName(QStringLiteral("briefingButton"));
    m_button->setIcon(ai::glyphIcon(ai::glyph::insights, TextTone::barInk));
    m_button->setToolTip(QStringLiteral("Briefing"));
    m_button->setAutoRaise(true);
    m_button->setFixedSize(48, 48);
    m_button->setIconSize(QSize(24, 24));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [open = std::move(open)] {
        if (open)
            open();
    });
    m_consumer.watch(currentSiteProvider, [this](const AsyncValue<std::optional<Site>>& site) {
        if (const std::optional<Site>* known = site.latestValue())
            m_lastSite = *known;
        update();
    });
}

bool BriefingIconWidget::shows(const QString& advisorUrl, const std::optional<Site>& lastKnownSite)
{
    return !advisorUrl.isEmpty() && lastKnownSite && lastKnownSite->hasFeature(SiteFeature::advisor);
}

void BriefingIconWidget::update()
{
    m_shown = shows(AppConfig(boundCredentialProvider(m_container)).advisorUrl(), m_lastSite);
    m_button->setVisible(m_shown);
    if (m_shown)
        setFixedSize(m_button->size());
    else
        setFixedSize(0, 0);
}

}  // namespace brelvo
