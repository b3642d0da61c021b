/*
 * Holds the shared online state and replaces it whole on each report. Reports come from
 * sendReported through a ConnectivityReporter, and from recheck once its probe ends; backInUse
 * restarts an offline spell and then rechecks.
 */
#include "core/connectivity/connectivity_notifier.h"

#include "base/clock_provider.h"
#include "core/connectivity/connectivity_probe.h"
#include "core/session/current_session.h"
#include "core/connectivity/offline_error.h"
#include "utils/error_handlers.h"

namespace brelvo {

ConnectivityReporter ConnectivityNotifier::reporter()
{
    // The callback holds a bare `this`, which is why a cancellation token goes along with it.
    return ConnectivityReporter(
        [this](bool reached) {
            if (reached)
                reportSuccess();
            else
                reportFailure();
        },
        ref().cancellationToken());
}

QCoro::Task<HttpResponse> sendReported(HttpClient& http, ConnectivityReporter reporter, QNetworkRequest request,
                                       QByteArray verb, QByteArray body, std::chrono::milliseconds timeout,
                                       CancellationToken cancel, std::function<void(const HttpResponse&)> isPeers)
{
    std::exception_ptr failure;
    try {
        HttpResponse response = co_await http.send(std::move(request), std::move(verb), std::move(body), timeout, cancel);
        // Runs inside the try and before the success report, so an answer it rejects never counts
        // as online and is judged below like a failed send.
        if (isPeers)
            isPeers(response);
        reporter.reportSuccess();
        co_return response;
    } catch (...) {
        failure = std::current_exception();
    }
    // Other failures leave the state as it was; the caller gets the exception either way.
    if (isOfflineError(failure))
        reporter.reportFailure();
    std::rethrow_exception(failure);
}

ConnectivityNotifier::ConnectivityNotifier()
    : m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ConnectivityNotifier"); })
{
}

ConnectivityState ConnectivityNotifier::build(Ref&) { return {}; }

QDateTime ConnectivityNotifier::now() const { return ref().read(clockProvider).now(); }

void ConnectivityNotifier::reportSuccess()
{
    if (!isMounted())
        return;
    setState({.online = true, .lastSuccessAt = now(), .offlineSince = std::nullopt});
}

void ConnectivityNotifier::reportFailure()
{
    if (!isMounted())
        return;
    const ConnectivityState& current = state();
    // Repeated failures keep the spell's first moment. Restarting it each time would hold the
    // indicator at "checking" and the probes at their fast pace for as long as failures kept
    // coming.
    const bool keepSpell = !current.online && current.offlineSince;
    setState({.online = false,
              .lastSuccessAt = current.lastSuccessAt,
              .offlineSince = keepSpell ? current.offlineSince : now()});
}

QCoro::Task<bool> ConnectivityNotifier::recheck()
{
    if (!isMounted() || m_checking)
        co_return state().online;
    // Set before the first suspension, so a second call made during the probe sees it and does not
    // start another.
    m_checking = true;
    // The token is a local of the coroutine, so it can still be asked after the notifier is gone,
    // when m_checking cannot.
    const CancellationToken alive = m_tasks.token();
    bool online = false;
    try {
        const ConnectivityProbe& probe = ref().read(connectivityProbeProvider);
        online = co_await probe.probe(ref().read(currentSiteIdProvider));
    } catch (...) {
        // Left set, the flag would make every later recheck answer without probing.
        if (!alive.isCancelled())
            m_checking = false;
        throw;
    }
    // Nothing of a notifier that went may be touched.
    if (alive.isCancelled())
        co_return online;
    m_checking = false;
    if (online)
        reportSuccess();
    else
        reportFailure();
    co_return online;
}

QCoro::Task<bool> ConnectivityNotifier::backInUse()
{
    if (isMounted() && !state().online) {
        // Only the start of the spell moves; the last success stays. If the recheck fails too,
        // reportFailure keeps this new start, and the indicator reads "checking" for its first ten
        // seconds again.
        ConnectivityState next = state();
        next.offlineSince = now();
        setState(std::move(next));
    }
    co_return co_await recheck();
}

}  // namespace brelvo
