#pragma once

// Voice samples taken at the till while staff build a sale. Nothing starts a recording yet, so
// the state stays idle and the till's stop at payment never runs.

#include "base/di/notifier_provider.h"
#include "features/pos/model/cart.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

enum class RecordingState { idle, recording, error };

struct SampleCollectionState {
    RecordingState status = RecordingState::idle;
    std::optional<QString> errorMessage{};

    bool operator==(const SampleCollectionState&) const = default;
};

class SampleCollectionController : public Notifier<SampleCollectionState> {
public:
    // Ends the running sample with the cart as it is now; there is never one to end yet.
    QCoro::Task<void> stopRecording(Cart cartAfter);

protected:
    SampleCollectionState build(Ref&) override { return {}; }
};

inline const NotifierProvider<SampleCollectionController> sampleCollectionControllerProvider{AutoDispose};

}  // namespace brelvo
