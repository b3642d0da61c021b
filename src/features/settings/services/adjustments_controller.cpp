/*
 * Runs each adjustment write through one shared path that turns its progress into this holder's
 * state. A public method packs its arguments into a callable, and `run` sets the state to loading,
 * awaits the callable's write on the site service, then sets data or the error caught.
 */
#include "features/settings/services/adjustments_controller.h"

#include "base/di/provider_container.h"
#include "exceptions/app_exception.h"
#include "features/settings/services/site_service.h"

#include <algorithm>

namespace brelvo {

AsyncValue<std::monostate> AdjustmentsController::build(Ref&)
{
    return AsyncValue<std::monostate>::data({});
}

// `write` is taken by value so that the callable lives in this coroutine's frame until the write
// ends. A lambda that is itself a coroutine reads its captures from that object after it resumes,
// so a reference to a temporary would dangle.
template <typename Write>
QCoro::Task<void> AdjustmentsController::run(Write write)
{
    // The write is handed to the site service and runs to its end even when this holder is
    // dropped meanwhile; only the state change after it depends on the holder still being here.
    const CancellationToken alive = ref().cancellationToken();
    SiteService& sites = ref().container().read(siteServiceProvider);
    setState(AsyncValue<std::monostate>::loading());
    std::exception_ptr failure;
    try {
        // The call stands inside the try as well as the await, so a write that throws before
        // returning its task also ends as an error state.
        QCoro::Task<void> writing = write(sites);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.isCancelled())
        co_return;
    setState(failure ? AsyncValue<std::monostate>::error(failure) : AsyncValue<std::monostate>::data({}));
}

QCoro::Task<void> AdjustmentsController::addAdjustment(Adjustment adjustment)
{
    // Captured by copy, because this method returns the task without awaiting it and its own
    // parameter is gone while the write may still be running.
    return run([adjustment](SiteService& sites) { return sites.addAdjustment(adjustment); });
}

QCoro::Task<void> AdjustmentsController::updateAdjustment(Adjustment adjustment)
{
    return run([adjustment](SiteService& sites) { return sites.updateAdjustment(adjustment); });
}

QCoro::Task<void> AdjustmentsController::deleteAdjustment(QString id)
{
    return run([id](SiteService& sites) { return sites.removeAdjustment(id); });
}

QCoro::Task<void> AdjustmentsController::toggleAdjustmentEnabled(QString id, bool enabled)
{
    return run([id, enabled](SiteService& sites) -> QCoro::Task<void> {
        const std::optional<Site> site = sites.currentSite();
        const QList<Adjustment> adjustments = site ? site->adjustments : QList<Adjustment>();
        const auto found = std::find_if(adjustments.begin(), adjustments.end(),
                                        [&](const Adjustment& adjustment) { return adjustment.id == id; });
        // The throw lands in the catch of `run`, so an unknown id, or no current site, shows as a
        // failed state and nothing is written.
        if (found == adjustments.end())
            throw AppException(QStringLiteral("Adjustment not found: ") + id);
        // The service is given the whole adjustment, so the change is made on a copy of the
        // current one and its other fields go along unchanged.
        Adjustment switched = *found;
        switched.enabled = enabled;
        QCoro::Task<void> writing = sites.updateAdjustment(switched);
        co_await std::move(writing);
    });
}

}  // namespace brelvo
