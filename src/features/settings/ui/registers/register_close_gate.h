#pragma once

// Whether a register may be closed now: only online, and only once the queue has been counted
// and holds no sale of this site, since the expected figures come from the payments stored in
// the cloud. A count not made yet, or one that failed, keeps the close held back.

#include "base/di/async_value.h"
#include "base/di/provider.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "base/di/stream_provider.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;

namespace brelvo {

class StatusBanner;

inline constexpr std::chrono::seconds kSalesWaitingInterval{3};

// The sentence that holds back a close, or none when closing is allowed.
std::optional<QString> closeRegisterBlockedReason(bool online, int salesWaiting);

enum class CloseGateKind { open, offline, waiting, checking, failed };

struct CloseGate {
    CloseGateKind kind = CloseGateKind::open;
    QString sentence{};

    bool allowsClose() const { return kind == CloseGateKind::open; }
    bool operator==(const CloseGate&) const = default;
};

// `salesWaiting` as the count stream holds it: loading before the first count, an error after
// a failed one.
CloseGate closeRegisterGate(bool online, const AsyncValue<int>& salesWaiting);

// Sales of the current site with changes still in the order queue, kept ones included: counted
// at once, then every 3 seconds on the clock; a failed count is an error value.
extern const StreamProvider<int> salesWaitingToSendProvider;
extern const Provider<CloseGate> closeRegisterGateProvider;
extern const Provider<bool> canCloseRegisterProvider;

// The notice over the register close page: nothing while closing is allowed.
class CloseRegisterNotice : public QWidget {
    Q_OBJECT
public:
    explicit CloseRegisterNotice(ProviderContainer& container, QWidget* parent = nullptr);
    const CloseGate& gate() const { return m_gate; }
    // The shown sentence, empty while hidden.
    QString text() const;

private:
    void showGate(const CloseGate& gate);

    ProviderConsumer m_consumer;
    CloseGate m_gate;
    StatusBanner* m_banner = nullptr;
};

}  // namespace brelvo
