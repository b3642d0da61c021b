/*
 * Builds a screen's bar above a stack that holds the waiting notice and, once addForm has run, the
 * form. readProfile can leave the stack on its waiting side but does not bring up the form:
 * showForm does that, and it needs addForm first, because m_form is null until then.
 */
#include "features/online/ui/profile_frame.h"

#include "base/di/provider_container.h"
#include "features/online/ui/online_page.h"
#include "features/settings/services/pub_profile_provider.h"

#include <QBoxLayout>
#include <QStackedWidget>

namespace brelvo {

ProfileFrame::ProfileFrame(QWidget* screen, const QString& name, const QString& title,
                           const std::function<QWidget*(QWidget*)>& leading, const QString& prefix)
    : m_prefix(prefix)
{
    const ScreenColumn frame = screenColumn(screen, name, title, leading);
    m_bar = frame.bar;
    m_body = waitingBody(prefix + QStringLiteral("-notice"));
    frame.column->addWidget(m_body.stack, 1);
}

QString ProfileFrame::shownBody() const
{
    const QString waiting = m_body.waitingState();
    return waiting.isEmpty() ? QStringLiteral("form") : waiting;
}

void ProfileFrame::addForm(const QList<QWidget*>& parts)
{
    m_form = new OnlinePage(parts);
    m_form->setObjectName(m_prefix + QStringLiteral("-form"));
    m_body.stack->addWidget(m_form);
}

std::optional<PubProfile> ProfileFrame::readProfile(ProviderContainer& container) const
{
    const AsyncValue<std::optional<PubProfile>> read = container.read(pubProfileFutureProvider);
    if (!m_body.showsValueOf(read, QStringLiteral("profile")))
        return std::nullopt;
    // Two layers are unwrapped here: latestValue is dereferenced only after showsValueOf returned
    // true, and the optional inside it is empty when no profile is stored.
    return read.latestValue()->value_or(PubProfile());
}

void ProfileFrame::showForm() const
{
    m_body.stack->setCurrentWidget(m_form);
}

}  // namespace brelvo
