#pragma once

// The offer being edited: its choices and the three number texts as typed, turned into a
// `CampaignOffer` or into the first thing wrong with it.

#include "features/online/model/campaign.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace brelvo {

// What the discount applies to; the stored offer says it by its category and product lists.
enum class OfferScope { order, categories, products };
// "OfferScope.order".
QString toString(OfferScope scope);

// A built offer, or the message that stopped it.
struct OfferBuild {
    std::optional<CampaignOffer> offer{};
    QString message{};
};

class OfferDraft : public QObject {
    Q_OBJECT
public:
    explicit OfferDraft(const std::optional<CampaignOffer>& offer = std::nullopt, const QTimeZone& zone = {},
                        QObject* parent = nullptr);

    OfferKind kind = OfferKind::percent;
    bool on = true;
    OfferScope scope = OfferScope::order;
    // Both lists stay while the other scope is chosen, so choosing it again brings them back.
    QStringList categoryIds{};
    QStringList productIds{};
    std::optional<QDate> lastDay{};
    bool onePer = false;
    QString valueText{};
    QString minSpendText{};
    QString maxUsesText{};

    // Runs `change` on the draft, then tells the listeners.
    void update(const std::function<void(OfferDraft&)>& change);
    OfferBuild build() const;
    QTimeZone zone() const { return m_zone; }

signals:
    void changed();

private:
    QTimeZone m_zone;
};

// Empty for none; 10 for 10.0; 12.5 otherwise in its shortest form.
QString offerNumberText(std::optional<double> value);

// "$5 off Flat white, Latte and 3 more, on orders over $30. Stops working after Fri 19 Dec. Up
// to 100 uses. Once per customer." Ids missing from the maps read "a category", "a product".
QString describeOffer(const CampaignOffer& offer, const QHash<QString, QString>& categoryNames,
                      const QHash<QString, QString>& productNames, const QTimeZone& zone);

}  // namespace brelvo
