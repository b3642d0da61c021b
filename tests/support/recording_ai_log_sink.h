#pragma once

// The telemetry a session handed over, kept for the test to read.

#include "features/ai/services/ai_log_sink.h"

#include <QList>

namespace brelvo::test {

class RecordingAiLogSink : public AiLogSink {
public:
    QCoro::Task<void> record(AiInteractionLog log) override
    {
        records.append(std::move(log));
        co_return;
    }

    QList<AiInteractionLog> records;
};

}  // namespace brelvo::test
