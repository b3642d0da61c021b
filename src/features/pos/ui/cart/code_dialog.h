#pragma once

// "Code from an ad": staff type the code a customer brings, or pick a running campaign; the code
// is redeemed in the cloud and put on the current cart. It also shows and removes the code
// already on the sale.

#include "base/async/task_scope.h"
#include "common_widgets/keyed_widgets.h"
#include "features/online/model/campaign.h"
#include "features/pos/model/cart.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <optional>

#include <QCoro/QCoroTask>

class QLayout;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace brelvo {

class ProgressSpinner;
class ProviderContainer;

class CodeDialog : public QDialog {
    Q_OBJECT
public:
    CodeDialog(ProviderContainer& container, Cart cart, QWidget* parent);

    // The site's campaign list as it loads; the running ones become chips.
    void setCampaigns(const QList<Campaign>& campaigns);
    // Redeems the typed code and puts it on the current cart; the dialog closes when it worked.
    void apply();

    bool busy() const { return m_busy; }
    QLabel* fieldLabel() const { return m_fieldLabel; }
    QLineEdit* codeField() const { return m_code; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* onThisSaleLabel() const { return m_onThisSale; }
    QLabel* runningHeading() const { return m_runningHeading; }
    QList<QAbstractButton*> campaignChips() const { return m_chips->widgets(); }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* applyButton() const { return m_apply; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupIntro(QVBoxLayout* column);
    void setupRunning(QVBoxLayout* column);
    void setupField(QVBoxLayout* column);
    void setupActions(QVBoxLayout* column);
    QCoro::Task<void> redeemAndApply(QString siteId, QString code);
    QCoro::Task<void> removeCode();
    void setBusy(bool busy);
    void setError(const QString& text);

    ProviderContainer& m_container;
    Cart m_cart;
    QDateTime m_now;
    bool m_busy = false;
    bool m_closed = false;

    QLabel* m_onThisSale = nullptr;
    QLabel* m_runningHeading;
    QWidget* m_chipBox;
    // A running campaign's chip: its code, what it reads and the campaign's name.
    struct CampaignChip {
        QString code;
        QString text;
        QString tooltip;
        bool operator==(const CampaignChip&) const = default;
    };
    std::optional<KeyedLooks<QAbstractButton, CampaignChip>> m_chips;
    QLabel* m_fieldLabel;
    QLineEdit* m_code;
    QLabel* m_error;
    QPushButton* m_remove = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_apply;
    ProgressSpinner* m_spinner;
    // Last: the running redemption or removal ends with the dialog.
    TaskScope m_tasks;
};

// Ends when the dialog closes, after the code was applied or removed, or on Cancel. `cart` is
// read once, when the dialog is built.
QCoro::Task<void> showCodeDialog(ProviderContainer& container, QWidget* context, Cart cart);

}  // namespace brelvo
