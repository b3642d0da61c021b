#pragma once

// The one shared answer to whether the cloud can be reached, fed by the probe and by the
// outcome of every real remote call.

#include "base/async/task_scope.h"
#include "core/connectivity/connectivity_state.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "utils/connectivity_reporter.h"
#include "utils/http_client.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

class ConnectivityNotifier : public Notifier<ConnectivityState> {
public:
    ConnectivityNotifier();

    // A remote call reached the cloud.
    void reportSuccess();
    // A remote call failed in a way the caller judged offline (isOfflineError).
    void reportFailure();
    // One probe now, reported; a probe already running answers the current flag instead.
    QCoro::Task<bool> recheck();
    // The device is in use again: an offline spell restarts its clock, so fast probing resumes.
    QCoro::Task<bool> backInUse();

    bool checking() const { return m_checking; }
    // What the clients of this container report to.
    ConnectivityReporter reporter();

protected:
    ConnectivityState build(Ref& ref) override;

private:
    QDateTime now() const;

    bool m_checking = false;
    // A probe that ends after the notifier went must not touch it.
    TaskScope m_tasks;
};

inline const NotifierProvider<ConnectivityNotifier> connectivityServiceProvider;

// The container's reporter, for the clients its providers build. Local devices (printers,
// terminals) never report.
inline const Provider<ConnectivityReporter> connectivityReporterProvider{
    [](Ref& ref) { return ref.read(connectivityServiceProvider.notifier()).reporter(); }};

// One call of the cloud or of our own services through `http`, reported: any answer is online,
// a missing one counts against the online state only when it looks like an outage. `isPeers`,
// when given, throws for an answer that cannot have come from the peer (a page something on the
// way answered in its place); that failure is reported and thrown as a missing answer would be.
QCoro::Task<HttpResponse> sendReported(HttpClient& http, ConnectivityReporter reporter, QNetworkRequest request,
                                       QByteArray verb, QByteArray body, std::chrono::milliseconds timeout,
                                       CancellationToken cancel = {}, std::function<void(const HttpResponse&)> isPeers = {});

inline const Provider<bool> isOnlineProvider{[](Ref& ref) { return ref.watch(connectivityServiceProvider).online; }};

}  // namespace brelvo
