#pragma once

// Voice samples taken at the till while staff build a sale: the recording is the dictation's
// recorder, stored with the cart as it was before and the cart at payment. Nothing starts a
// sample yet, so the state stays idle and the till's stop at payment never runs.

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

    // The given status, and the given message or the current one.
    SampleCollectionState copyWith(RecordingState nextStatus, std::optional<QString> nextMessage = std::nullopt) const
    {
        return {nextStatus, nextMessage ? nextMessage : errorMessage};
    }
    bool operator==(const SampleCollectionState&) const = default;
};

class SampleCollectionController : public Notifier<SampleCollectionState> {
public:
    // Stops the shared recorder and ends the sample with the cart as it is now. There is no
    // saving step yet, so it always ends in `error` with "Failed to save recording".
    QCoro::Task<void> stopRecording(Cart cartAfter);

    const std::optional<Cart>& cartBefore() const { return m_cartBefore; }

protected:
    SampleCollectionState build(Ref&) override { return {}; }

private:
    std::optional<Cart> m_cartBefore;
};

inline const NotifierProvider<SampleCollectionController> sampleCollectionControllerProvider{AutoDispose};

}  // namespace brelvo
