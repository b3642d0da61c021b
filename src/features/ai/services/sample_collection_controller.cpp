/*
 * Ends a voice sample by awaiting the shared recorder's stop, and leaves the outcome in the
 * controller's state for the screen to show. Both a stop that returns and one that throws lead to
 * the error status, each with its own sentence. The controller can be disposed while the recorder
 * works, so a token guards what follows the wait.
 */
#include "features/ai/services/sample_collection_controller.h"

#include "core/connectivity/staff_sentence.h"
#include "features/ai/services/audio_recording_service.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

namespace brelvo {

QCoro::Task<void> SampleCollectionController::stopRecording(Cart)
{
    // Taken before the wait: afterwards `ref()` and `state()` may belong to a controller that is
    // gone, and only this local copy can tell.
    const CancellationToken alive = ref().cancellationToken();
    try {
        qCDebug(lcAi).noquote() << QStringLiteral("🛑 Stopping audio recording...");
        QCoro::Task<std::optional<QString>> stopping = ref().read(audioRecordingServiceProvider).stopRecording();
        const std::optional<QString> path = co_await std::move(stopping);
        if (alive.isCancelled())
            co_return;
        const QString shownPath = path.value_or(QStringLiteral("null"));
        qCDebug(lcAi).noquote() << QStringLiteral("📁 Audio saved to: ") + shownPath;
        const QString shownCart =
            m_cartBefore ? QString::fromUtf8(m_cartBefore->toJson()) : QStringLiteral("null");
        qCDebug(lcAi).noquote() << QStringLiteral("❌ Failed to save recording - audioPath: ") + shownPath
                                       + QStringLiteral(", cartBefore: ") + shownCart;
        setState(state().copyWith(RecordingState::error, QStringLiteral("Failed to save recording")));
    } catch (const std::logic_error&) {
        // Programming mistakes go on to the caller and leave the state alone. This handler must
        // stand before the next one, which would catch them too.
        throw;
    } catch (const std::exception&) {
        if (alive.isCancelled())
            co_return;
        const std::exception_ptr failure = std::current_exception();
        qCDebug(lcAi).noquote() << QStringLiteral("❌ Error stopping recording: ") + ErrorLogger::errorText(failure);
        // C++ exceptions carry no stack trace.
        qCDebug(lcAi).noquote() << QStringLiteral("Stack trace: ") + QStringLiteral("(none)");
        // The caught failure is worded for staff, with the fixed sentence passed along as the
        // fallback.
        setState(state().copyWith(RecordingState::error,
                                  staffSentence(failure, QStringLiteral("Failed to stop the recording"), lcAi())));
    }
}

}  // namespace brelvo
