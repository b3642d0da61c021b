/*
 * Declares the ordering screen: a frame that holds the form, the controls in it, and the
 * coroutines that save them. Provider callbacks come in through m_consumer and refresh the
 * controls, while the saves run in m_tasks. m_busy links the two, as the saves set it and showBusy
 * turns it into disabled controls.
 */
#pragma once

// How the storefront takes orders: whether it takes them now, pickup and delivery, the delivery
// options and service hours, and where new-order alerts go with the terms customers accept.

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/online/ui/profile_frame.h"
#include "features/online/ui/setting_save.h"
#include "features/settings/model/pub_profile.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace brelvo {

class DeliveryOptionsSection;
class PosSwitch;
class PrimaryButton;
class ServiceHoursSection;

class OnlineOrderingScreen : public QWidget {
    Q_OBJECT
public:
    // Counted as QString counts, in UTF-16 units, so a character outside the basic plane, such as
    // most emoji, uses two of the 4000.
    static constexpr int kTermsLimit = 4000;

    OnlineOrderingScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading = {},
                         QWidget* parent = nullptr);
    ~OnlineOrderingScreen() override;

    AppBarFrame* appBar() const { return m_frame.bar(); }
    // "loading", "error" or "form".
    QString shownBody() const { return m_frame.shownBody(); }
    QLabel* notice() const { return m_frame.notice(); }
    // True while a change is being written, which for pickup and delivery includes reading the
    // profile back.
    bool isBusy() const { return m_busy; }
    PosSwitch* takingOrdersSwitch() const { return m_taking; }
    QLabel* takingOrdersSubtitle() const { return m_takingSubtitle; }
    PosSwitch* pickupSwitch() const { return m_pickup; }
    PosSwitch* deliverySwitch() const { return m_delivery; }
    DeliveryOptionsSection* deliveryOptions() const { return m_deliveryOptions; }
    ServiceHoursSection* serviceHours() const { return m_serviceHours; }
    QPlainTextEdit* termsField() const { return m_terms; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* phoneField() const { return m_phone; }
    QLabel* emailError() const { return m_emailError; }
    QLabel* phoneError() const { return m_phoneError; }
    PrimaryButton* saveButton() const { return m_save; }

    // Does nothing while busy or while a contact field fails its check; the terms, email and phone
    // are sent together.
    QCoro::Task<void> save();
    QCoro::Task<void> setOnlineCheckout(bool on);
    // Changes one way of getting an order and keeps the other as stored; a change that would leave
    // none is refused and not written.
    QCoro::Task<void> updateFulfilment(QString kind, bool on);

private:
    void setupTaking(QList<QWidget*>& parts);
    void setupFulfilment(QList<QWidget*>& parts);
    void setupTerms(QVBoxLayout* detailsColumn);
    void setupOrderNotices(QVBoxLayout* detailsColumn);
    void showProfile();
    void showSite();
    void showBusy();
    bool validate();
    void report(const QString& text, bool danger);

    ProviderContainer& m_container;
    ProfileFrame m_frame;
    // Declared before m_saveLook, which is initialised with it and shares it with the save helper.
    bool m_busy = false;
    SettingSaveLook m_saveLook;
    PosSwitch* m_taking;
    QLabel* m_takingSubtitle;
    PosSwitch* m_pickup;
    PosSwitch* m_delivery;
    DeliveryOptionsSection* m_deliveryOptions;
    ServiceHoursSection* m_serviceHours;
    QPlainTextEdit* m_terms;
    QLabel* m_termsCount;
    QLineEdit* m_email;
    QLabel* m_emailError;
    QLineEdit* m_phone;
    QLabel* m_phoneError;
    PrimaryButton* m_save;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
