#pragma once

// The correction of a closed cash-up: its working values as typed, the view they give, and the
// save behind its button (asked to confirm, guarded by the right to correct, stored by the
// cash-up service). Widget-free: the form renders `view()` and answers through
// `CashupAmendScreenPort`.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "features/settings/services/cashup_amend_view.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

namespace brelvo {

// What the controller asks of the form it serves.
class CashupAmendScreenPort {
public:
    virtual ~CashupAmendScreenPort() = default;
    virtual void redraw() = 0;
    // Whether to store `change` for `reason`.
    virtual QCoro::Task<bool> confirm(const CashupAmendment& change, const QString& reason) = 0;
    virtual QCoro::Task<void> showFailure(std::exception_ptr failure) = 0;
    virtual void saved() = 0;
};

class CashupAmendController {
public:
    CashupAmendController(ProviderContainer& container, Cashup cashup, CashupAmendScreenPort& screen);

    const Cashup& cashup() const { return m_cashup; }
    const CashupAmendStart& typed() const { return m_typed; }
    // The form's texts as they now stand; the cash units stay the controller's own.
    void setTyped(CashupAmendStart typed);
    void setCashUnits(CashCounts units);
    bool isSaving() const { return m_saving; }
    CashupAmendView view() const;

    // Confirms, then stores the correction; a refusal or a failure leaves the form as it was.
    // After `alive` is cancelled (the form went) nothing more is touched.
    QCoro::Task<void> save(CancellationToken alive);

private:
    ProviderContainer& m_container;
    Cashup m_cashup;
    CashupAmendScreenPort& m_screen;
    CashupAmendStart m_typed;
    bool m_saving = false;
};

}  // namespace brelvo
