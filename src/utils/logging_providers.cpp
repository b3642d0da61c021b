#include "logging_providers.h"

namespace brelvo {

// Not a coroutine: g++ 12 loses by-value coroutine parameters captured in lambdas, and this run
// only connects and returns.
QCoro::Task<void> debugLogsStream(Ref& ref, StreamSink<QList<DebugLogEntry>> sink)
{
    DebugLoggerService& logger = ref.watch(debugLoggerProvider);
    sink.add(logger.logs());
    auto published = std::make_shared<QMetaObject::Connection>(QObject::connect(
        &logger, &DebugLoggerService::stream, [sink](const QList<DebugLogEntry>& entries) { sink.add(entries); }));
    ref.onDispose([published] { QObject::disconnect(*published); });
    return detail::noMoreValues<QList<DebugLogEntry>>();
}

}  // namespace brelvo
