#include "features/settings/ui/reports/report_load_error.h"

#include "common_widgets/needs_internet.h"
#include "core/clients/dsql_http_client.h"
#include "core/connectivity/offline_error.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "utils/log_categories.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// A stage whose sign-in service sends no reporting address has no reports at all: the shop is
// told so in its own words, not with the client's technical sentence.
bool reportsNotSetUp(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DsqlConfigException&) {
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

ReportLoadError::ReportLoadError(std::exception_ptr error, std::function<void()> retry, QWidget* parent)
    : QWidget(parent), m_offline(isOfflineError(error))
{
    setObjectName(QStringLiteral("ReportLoadError"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    if (m_offline) {
        m_notice = new NeedsInternet(QStringLiteral("load this report"));
    } else {
        auto* label = new QLabel(
            reportsNotSetUp(error) ? QStringLiteral("Reports are not set up for this shop")
                                   : staffSentence(error, QStringLiteral("Couldn't load this report."), lcSettings()));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setTextRole(label, TextRole::bodyLarge, TextTone::ink);
        m_notice = label;
    }
    m_notice->setObjectName(QStringLiteral("reportLoadErrorText"));
    // A wrapped sentence takes the page's width: squeezed to its one-line hint it was cut off.
    column->addWidget(m_notice, 0, m_offline ? Qt::AlignHCenter : Qt::Alignment());
    m_retry = new QPushButton(QStringLiteral("Retry"));
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setMinimumSize(120, 48);
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

QString ReportLoadError::text() const
{
    if (const auto* notice = qobject_cast<NeedsInternet*>(m_notice))
        return notice->text();
    return static_cast<QLabel*>(m_notice)->text();
}

}  // namespace brelvo
