/*
 * Decides whether the register can be closed and shows the reason when it can't.
 * salesWaitingToSend puts counts of queued orders, or the error of a failed count, into a stream.
 * closeRegisterGate() combines that stream's latest state with the online state into one
 * CloseGate. The yes-or-no provider and the notice both read that gate, so the answer and the
 * shown sentence can't disagree.
 */
#include "features/settings/ui/registers/register_close_gate.h"

#include "base/clock_provider.h"
#include "common_widgets/status_banner.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "features/pos/data/cart_remote_sync_queue.h"

#include <QBoxLayout>
#include <QLabel>

#include <memory>

namespace brelvo {

namespace {

const QString kWaitingEnding =
    QStringLiteral(" still waiting to send. The totals will be right, and the register can be closed, once they have.");

QCoro::Task<void> salesWaitingToSend(Ref& ref, StreamSink<int> sink)
{
    // Both are watched, not read, because the count below keeps this queue and this site id for as
    // long as its timer runs. A change of either has to start a new count.
    CartRemoteSyncQueue& queue = ref.watch(cartRemoteSyncQueueProvider);
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    const auto count = [&queue, siteId, sink] {
        try {
            sink.add(queue.pendingOrderCount(siteId));
        } catch (...) {
            // The failure goes into the stream and doesn't escape into the timer. The next tick
            // counts again, so a later success replaces the error.
            sink.addError(std::current_exception());
        }
    };
    count();
    auto timer = std::make_shared<TimerHandle>(ref.read(clockProvider).repeating(kSalesWaitingInterval, count));
    // The timer's callback holds a reference to the queue, so it must stop when the provider is
    // disposed.
    ref.onDispose([timer] { timer->cancel(); });
    co_return;
}

}  // namespace

// Being offline outranks the count. Online, 0 gives no reason, 1 gives "1 sale is still waiting to
// send..." and 3 gives "3 sales are still waiting to send...".
std::optional<QString> closeRegisterBlockedReason(bool online, int salesWaiting)
{
    if (!online)
        return QStringLiteral("The register can't be closed until you're back online.");
    if (salesWaiting <= 0)
        return std::nullopt;
    if (salesWaiting == 1)
        return QStringLiteral("1 sale is") + kWaitingEnding;
    return QString::number(salesWaiting) + QStringLiteral(" sales are") + kWaitingEnding;
}

// The order of the tests matters. Offline comes first, so a count is not reported while its sales
// can't be sent. An error comes before a value, so a failed count holds the close back even if an
// earlier number is still held.
CloseGate closeRegisterGate(bool online, const AsyncValue<int>& salesWaiting)
{
    // The reason is never empty when online is false, so it can be dereferenced unchecked.
    if (!online)
        return {CloseGateKind::offline, *closeRegisterBlockedReason(false, 0)};
    if (salesWaiting.hasError())
        return {CloseGateKind::failed,
                QStringLiteral("Could not check for sales still waiting to send. Trying again.")};
    if (!salesWaiting.hasValue())
        return {CloseGateKind::checking, QStringLiteral("Checking for sales still waiting to send…")};
    if (const std::optional<QString> reason = closeRegisterBlockedReason(true, salesWaiting.value()))
        return {CloseGateKind::waiting, *reason};
    return {};
}

const StreamProvider<int> salesWaitingToSendProvider{AutoDispose, &salesWaitingToSend};

const Provider<CloseGate> closeRegisterGateProvider{AutoDispose, [](Ref& ref) {
    return closeRegisterGate(ref.watch(isOnlineProvider), ref.watch(salesWaitingToSendProvider));
}};

const Provider<bool> canCloseRegisterProvider{
    AutoDispose, [](Ref& ref) { return ref.watch(closeRegisterGateProvider).allowsClose(); }};

CloseRegisterNotice::CloseRegisterNotice(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_consumer(container)
{
    setObjectName(QStringLiteral("close-register-notice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_consumer.watch(closeRegisterGateProvider, [this](const CloseGate& gate) { showGate(gate); });
}

// Goes by the gate and not by the widget's visibility, so it also answers before the page is
// shown.
QString CloseRegisterNotice::text() const
{
    return m_gate.allowsClose() ? QString() : m_gate.sentence;
}

void CloseRegisterNotice::showGate(const CloseGate& gate)
{
    // An unchanged gate keeps its banner. The banner is tested too because a first open gate
    // equals the default m_gate and must still reach setVisible(false) below.
    if (m_banner && gate == m_gate)
        return;
    m_gate = gate;
    delete m_banner;
    m_banner = nullptr;
    setVisible(!gate.allowsClose());
    if (gate.allowsClose())
        return;
    const bool offline = gate.kind == CloseGateKind::offline;
    // Only the offline sentence is rich text, for its bold lead, so it is escaped. The others are
    // set as plain text and need no escaping.
    m_banner = new StatusBanner(offline ? StatusTone::fail : StatusTone::actionRequired,
                                offline ? QStringLiteral("<b>Offline.</b> ") + gate.sentence.toHtmlEscaped() : gate.sentence,
                                StatusBannerOptions{.glyph = offline ? PosIcon::cloudOff : PosIcon::cloudUpload}, this);
    m_banner->messageLabel()->setTextFormat(offline ? Qt::RichText : Qt::PlainText);
    layout()->addWidget(m_banner);
}

}  // namespace brelvo
