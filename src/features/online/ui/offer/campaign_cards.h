#pragma once

// The campaign screen's offer and code cards: the discount with its state, its use count and its
// switch, the dialog that adds, changes or removes it; and the campaign's link with its QR code.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_consumer.h"
#include "features/online/model/campaign.h"

#include <QDialog>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class CampaignOfferFields;
class OfferDraft;
class PosSwitch;
class QrOnWhite;

// "https://" + the order host + "/" + the store part + "?ref=" + the tag.
QString campaignLink(const QString& storeLinkPart, const QString& tag);

// The storefront's slug once loaded and not empty, else the current site id, else empty.
extern const Provider<QString> storeLinkPartProvider;

// Saves the changed campaign and shows the short text (the campaign screen's save): the campaign
// as the change was made on it, the campaign changed, and the text.
using CampaignChange = std::function<QCoro::Task<void>(Campaign, Campaign, QString)>;

// A card of the online screens: the surface with a rule outline and rounded corners.
class OnlineCard : public QFrame {
    Q_OBJECT
public:
    explicit OnlineCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CampaignOfferCard : public OnlineCard {
    Q_OBJECT
public:
    CampaignOfferCard(Campaign campaign, CampaignChange onChange, ProviderContainer& container,
                      QWidget* parent = nullptr);
    ~CampaignOfferCard() override;

    QLabel* title() const { return m_title; }
    QLabel* description() const { return m_description; }
    QLabel* stateLine() const { return m_state; }   // none without an offer
    QLabel* useLine() const { return m_uses; }      // none without an offer
    PosSwitch* offerSwitch() const { return m_switch; }
    QPushButton* changeButton() const { return m_change; }

    // "Paused. …", "Ended. …", "Used up: …" or "On. …".
    static QString stateText(const CampaignOffer& offer, int uses, const QDateTime& now, const QTimeZone& zone);

private:
    void setupOfferState(QVBoxLayout* column);
    void describe();
    QCoro::Task<void> change();

    Campaign m_campaign;
    CampaignChange m_onChange;
    ProviderContainer& m_container;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_uses = nullptr;
    PosSwitch* m_switch = nullptr;
    QPushButton* m_change = nullptr;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

// "Add an offer" or "Change the offer": the editor with the last message under it.
class CampaignOfferDialog : public QDialog {
    Q_OBJECT
public:
    CampaignOfferDialog(const std::optional<CampaignOffer>& offer, ProviderContainer& container, QWidget* parent);
    ~CampaignOfferDialog() override;

    // Set once the dialog closed with Save or Remove: the offer, or none to remove it.
    std::optional<std::optional<CampaignOffer>> result() const { return m_result; }
    OfferDraft& draft() const { return *m_draft; }
    CampaignOfferFields* fields() const { return m_fields; }
    QLabel* message() const { return m_message; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* removeButton() const { return m_remove; }   // none without an offer
    QPushButton* cancelButton() const { return m_cancel; }

private:
    OfferDraft* m_draft;
    CampaignOfferFields* m_fields;
    QLabel* m_message;
    QPushButton* m_save;
    QPushButton* m_remove = nullptr;
    QPushButton* m_cancel;
    std::optional<std::optional<CampaignOffer>> m_result;
};

class CampaignCodeCard : public OnlineCard {
    Q_OBJECT
public:
    CampaignCodeCard(Campaign campaign, ProviderContainer& container, QWidget* parent = nullptr);
    ~CampaignCodeCard() override;

    QString link() const { return m_link; }
    QLabel* linkText() const { return m_linkText; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* copyButton() const { return m_copy; }
    bool saving() const { return m_saving; }

private:
    void showLink(const QString& storeLinkPart);
    QCoro::Task<void> saveQr();

    Campaign m_campaign;
    ProviderContainer& m_container;
    QString m_link;
    QWidget* m_qrSlot;
    QrOnWhite* m_qr = nullptr;
    QLabel* m_linkText;
    QPushButton* m_save;
    QPushButton* m_copy;
    bool m_saving = false;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;   // last: goes first
};

}  // namespace brelvo
