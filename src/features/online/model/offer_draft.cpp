/*
 * Holds an offer while it is edited, with its numbers kept as typed so that half-finished text
 * survives until `build()` parses it. The constructor fills the draft from a stored offer,
 * `update()` changes it and signals once, and `build()` returns either a new offer or the first
 * message that applies. The draft's time zone is used both to read the last day and to write the
 * end, so the day survives a round trip. `describeOffer` works on a finished offer and needs no
 * draft.
 */
#include "features/online/model/offer_draft.h"

#include "utils/string_extensions.h"

#include <QLocale>

#include <cmath>

namespace brelvo {

QString toString(OfferScope scope)
{
    switch (scope) {
    case OfferScope::order:
        return QStringLiteral("OfferScope.order");
    case OfferScope::categories:
        return QStringLiteral("OfferScope.categories");
    case OfferScope::products:
        return QStringLiteral("OfferScope.products");
    }
    return {};
}

QString offerNumberText(std::optional<double> value)
{
    if (!value)
        return {};
    // The finite test and the bound guard the cast to qint64, which is undefined for values it
    // cannot hold. Other values get 15 significant digits, which hides binary noise: 0.1 + 0.2
    // prints as "0.3".
    if (std::isfinite(*value) && *value == std::floor(*value) && std::abs(*value) < 1e15)
        return QString::number(static_cast<qint64>(*value));
    return QString::number(*value, 'g', 15);
}

// The default zone argument is invalid and stands for the system's zone, so code below must use
// `m_zone`, not `zone`.
OfferDraft::OfferDraft(const std::optional<CampaignOffer>& offer, const QTimeZone& zone, QObject* parent)
    : QObject(parent), m_zone(zone.isValid() ? zone : QTimeZone::systemTimeZone())
{
    if (!offer)
        return;
    kind = offer->kind;
    on = offer->on;
    // A stored offer has no scope field, so it is worked out from the lists. Products win if both
    // are filled; the categories are still loaded, but `build()` leaves them out unless that scope
    // is chosen.
    scope = !offer->productIds.isEmpty()    ? OfferScope::products
            : !offer->categoryIds.isEmpty() ? OfferScope::categories
                                            : OfferScope::order;
    categoryIds = offer->categoryIds;
    productIds = offer->productIds;
    lastDay = offer->lastDay(m_zone);
    onePer = offer->onePer;
    valueText = offerNumberText(offer->value);
    minSpendText = offerNumberText(offer->minSpend);
    maxUsesText = offer->maxUses ? QString::number(*offer->maxUses) : QString();
}

// Several fields set in one `change` lead to a single signal. Writing the public fields directly
// sends none, so listeners would go on showing old values.
void OfferDraft::update(const std::function<void(OfferDraft&)>& change)
{
    change(*this);
    emit changed();
}

namespace {

std::optional<double> offerDraftReal(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

OfferBuild OfferDraft::build() const
{
    const std::optional<double> value = offerDraftReal(valueText);
    if (!value || *value <= 0)
        return {.message = kind == OfferKind::percent ? QStringLiteral("Say how much off, like 10 for 10%.")
                                                      : QStringLiteral("Say how much off, like 5 for $5.")};
    if (kind == OfferKind::percent && *value > 100)
        return {.message = QStringLiteral("A discount cannot be more than 100%.")};

    std::optional<double> minSpend;
    // Blank means no minimum, and a typed 0 is turned into the same thing below, so the offer
    // never carries a minimum of zero.
    if (!minSpendText.trimmed().isEmpty()) {
        minSpend = offerDraftReal(minSpendText);
        if (!minSpend || *minSpend < 0)
            return {.message = QStringLiteral("The minimum spend should be an amount, like 30.")};
        if (*minSpend == 0)
            minSpend.reset();
    }
    std::optional<int> maxUses;
    if (!maxUsesText.trimmed().isEmpty()) {
        bool ok = false;
        // `toInt` fails on "2.5" and on numbers too large for int, so both get the message. Blank
        // text never reaches it and means no limit.
        const int uses = maxUsesText.trimmed().toInt(&ok);
        if (!ok || uses <= 0)
            return {.message = QStringLiteral("The number of uses should be a whole number, like 100.")};
        maxUses = uses;
    }
    if (scope == OfferScope::categories && categoryIds.isEmpty())
        return {.message = QStringLiteral("Pick at least one category.")};
    if (scope == OfferScope::products && productIds.isEmpty())
        return {.message = QStringLiteral("Pick at least one product.")};

    CampaignOffer offer{.kind = kind, .value = *value, .on = on, .minSpend = minSpend};
    // Only the chosen scope's list is copied. Ids remembered from the other scope would otherwise
    // narrow the offer, and would change the scope worked out when it is next opened.
    if (scope == OfferScope::categories)
        offer.categoryIds = categoryIds;
    if (scope == OfferScope::products)
        offer.productIds = productIds;
    if (lastDay)
        offer.ends = CampaignOffer::endOfDay(*lastDay, m_zone);
    offer.maxUses = maxUses;
    offer.onePer = onePer;
    return {.offer = offer};
}

QString describeOffer(const CampaignOffer& offer, const QHash<QString, QString>& categoryNames,
                      const QHash<QString, QString>& productNames, const QTimeZone& zone)
{
    QStringList names;
    for (const QString& id : offer.categoryIds)
        names.append(categoryNames.value(id, QStringLiteral("a category")));
    for (const QString& id : offer.productIds)
        names.append(productNames.value(id, QStringLiteral("a product")));
    QString what;
    // Up to three names are listed in full; beyond that, two names and a count. Five names give
    // "A, B and 3 more", and the count is never below 2.
    if (names.isEmpty())
        what = QStringLiteral("the order");
    else if (names.size() <= 3)
        what = names.join(QStringLiteral(", "));
    else
        what = names.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" and ") + QString::number(names.size() - 2)
               + QStringLiteral(" more");

    QString first = offer.headline() + QStringLiteral(" ") + what;
    if (offer.minSpend)
        first += QStringLiteral(", on orders over ") + CampaignOffer::money(*offer.minSpend);
    QStringList sentences{first + QStringLiteral(".")};
    // The C locale keeps day and month names in English, like the rest of the sentence, whatever
    // the system language.
    if (const std::optional<QDate> last = offer.lastDay(zone))
        sentences.append(QStringLiteral("Stops working after ") + QLocale::c().toString(*last, QStringLiteral("ddd d MMM"))
                         + QStringLiteral("."));
    if (offer.maxUses)
        sentences.append(QStringLiteral("Up to ") + countOf(*offer.maxUses, QStringLiteral("use"))
                         + QStringLiteral("."));
    if (offer.onePer)
        sentences.append(QStringLiteral("Once per customer."));
    return sentences.join(QLatin1Char(' '));
}

}  // namespace brelvo
