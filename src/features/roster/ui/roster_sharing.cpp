/*
 * Turns one week of the roster into a PDF and passes it to the share sheet, holding a flag in the
 * container so that a second call returns at once while the first still waits. The site name is
 * fetched first because the document, its file name and the title all use it. Whatever message
 * results is shown last, after the flag is cleared.
 */
#include "features/roster/ui/roster_sharing.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_site.h"
#include "features/roster/services/roster_controller.h"
#include "features/roster/services/roster_pdf_service.h"

#include <QPointer>

namespace brelvo {

namespace {

// Falls back to the plain name in three cases: no current site, a name of nothing but spaces, or a
// failed lookup.
QCoro::Task<QString> rosterSiteName(ProviderContainer& container)
{
    try {
        const std::optional<Site> site = co_await settledValue(container, currentSiteProvider);
        if (site && !site->name.trimmed().isEmpty())
            co_return site->name;
    } catch (...) {
        // Without the site the roster is still worth sharing, under the plain name.
    }
    co_return QStringLiteral("Roster");
}

}  // namespace

QCoro::Task<void> shareRosterWeek(ProviderContainer& container, QWidget* context, QDate week, RosterWeekView view)
{
    if (container.read(rosterSharingProvider))
        co_return;
    // No co_await stands between the check and this set, so two calls on one thread cannot both
    // pass.
    RosterToggle& sharing = container.read(rosterSharingProvider.notifier());
    sharing.set(true);
    // The widget may be destroyed during the waits below; the pointer then turns null and the
    // message is dropped.
    const QPointer<QWidget> shownOn(context);
    std::optional<QString> message;
    try {
        const QString siteName = co_await rosterSiteName(container);
        const QByteArray pdf = RosterPdfService().build(view.draftCount() > 0, week, view.shifts(), siteName,
                                                        view.staff(), container.read(clockProvider).now());
        const ShareResult shared =
            co_await container.read(shareSheetProvider)
                .shareFileWithResult(pdf, RosterPdfService::fileName(week, siteName), QStringLiteral("application/pdf"),
                                     siteName + QStringLiteral(" roster, ") + describeRosterWeek(week));
        if (shared.outcome == ShareOutcome::shared)
            message = savedFileText(shared);
    } catch (...) {
        message = failureAfterLead(QStringLiteral("Could not share the roster: "), std::current_exception());
    }
    // Reached after a failure too, since the catch above ends it; left set, the flag would turn
    // later shares away.
    container.read(rosterSharingProvider.notifier()).set(false);
    if (message && shownOn)
        SnackBar::showOn(shownOn, *message);
}

}  // namespace brelvo
