#include "features/online/data/till_codes_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/offline_error.h"
#include "features/online/model/campaign.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <memory>

namespace brelvo {

namespace {

const QString kOffline = QStringLiteral("Codes need an internet connection. Try again when the till is back online.");

QString usedUp(const QString& shown) { return QStringLiteral("The offer for ") + shown + QStringLiteral(" has been used up."); }

bool conditionRefused(const std::exception& error)
{
    const auto* table = dynamic_cast<const DynamoException*>(&error);
    return table && table->isConditionalCheckFailed();
}

class CloudTillCodes : public TillCodesRepository {
public:
    CloudTillCodes(DynamoService table, Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

    QCoro::Task<CartOffer> redeem(QString cartId, std::optional<Customer> customer, QString typed,
                                  QString siteId) override
    {
        const QString code = typed.trimmed().toLower();
        static const QRegularExpression pattern(QString::fromLatin1(campaignTagPattern));
        if (!pattern.match(code).hasMatch())
            throw CodeProblem(code.toUpper() + QStringLiteral(" is not a code. Check it and try again."));
        try {
            CartOffer offer = co_await redeemChecked(cartId, customer, code, siteId);
            co_return offer;
        } catch (const CodeProblem&) {
            throw;
        } catch (const std::exception& error) {
            // The wider offline test: a refused or dropped connection is no connection either,
            // while any answer of the table passes on as it is.
            if (isOfflineError(error))
                throw CodeProblem(kOffline);
            throw;
        }
    }

    QCoro::Task<void> giveBack(QString siteId, CartOffer offer) override
    {
        const QString pk = QStringLiteral("SITE#") + siteId;
        if (offer.counted) {
            UpdateItemOptions update;
            update.setExpressions = {{QStringLiteral("offerUses"), QStringLiteral("if_not_exists(offerUses, :zero) + :less")}};
            update.values = jsonToDdb(QJsonObject{{":zero", 0}, {":less", -1}});
            update.condition = QStringLiteral("attribute_exists(sk)");
            const QString campaignKey = QStringLiteral("CAMPAIGN#") + offer.code;
            bool failed = false;
            try {
                co_await m_table.updateItem(pk, campaignKey, std::nullopt, std::move(update));
            } catch (...) {
                qCWarning(lcOnline).noquote()
                    << QStringLiteral("Code use not given back: ") + ErrorLogger::errorText(std::current_exception());
                failed = true;
            }
            // The record then stays too, so the use and its record go back together or not at all.
            if (failed)
                co_return;
        }
        if (offer.marker) {
            try {
                co_await m_table.deleteItem(pk, *offer.marker);
            } catch (...) {
                qCWarning(lcOnline).noquote() << QStringLiteral("Code use record not removed: ")
                                                     + ErrorLogger::errorText(std::current_exception());
            }
        }
    }

private:
    // `code` is already trimmed, lower case and a valid tag.
    QCoro::Task<CartOffer> redeemChecked(QString cartId, std::optional<Customer> customer, QString code,
                                         QString siteId)
    {
        const QString shown = code.toUpper();
        const QString pk = QStringLiteral("SITE#") + siteId;
        const QString campaignKey = QStringLiteral("CAMPAIGN#") + code;
        const std::optional<QJsonObject> item = co_await m_table.fetchItem(pk, campaignKey, true);
        const std::optional<Campaign> campaign = item ? Campaign::fromDdb(*item) : std::nullopt;
        if (!campaign || !campaign->offer)
            throw CodeProblem(QStringLiteral("There is no offer with the code ") + shown + QStringLiteral("."));
        const CampaignOffer found = *campaign->offer;
        if (!found.on)
            throw CodeProblem(QStringLiteral("The offer for ") + shown + QStringLiteral(" is paused."));
        if (found.endedBy(m_clock.nowUtc()))
            throw CodeProblem(QStringLiteral("The offer for ") + shown + QStringLiteral(" has ended."));
        if (found.maxUses && campaign->offerUses >= *found.maxUses)
            throw CodeProblem(usedUp(shown));

        CartOffer offer;
        offer.code = code;
        offer.type = found.kind == OfferKind::amount ? DiscountType::amount : DiscountType::percent;
        offer.value = found.value;
        offer.minSpend = found.minSpend;
        offer.cats = found.categoryIds;
        offer.prods = found.productIds;

        if (found.onePer && customer) {
            const QString marker = QStringLiteral("CAMPUSE#") + code + QStringLiteral("#")
                                   + useHash(siteId, code, customerKey(*customer));
            const QJsonObject record = jsonToDdb(QJsonObject{{"pk", pk}, {"sk", marker}, {"idem", cartId}});
            const QJsonObject values = jsonToDdb(QJsonObject{{":idem", cartId}});
            bool refused = false;
            try {
                co_await m_table.putItemIf(record, QStringLiteral("attribute_not_exists(sk) OR idem = :idem"), values);
            } catch (const std::exception& error) {
                if (!conditionRefused(error))
                    throw;
                refused = true;
            }
            if (refused)
                throw CodeProblem(customer->name + QStringLiteral(" has already used ") + shown + QStringLiteral("."));
            offer.marker = marker;
        }

        if (found.maxUses) {
            UpdateItemOptions count;
            count.setExpressions = {{QStringLiteral("offerUses"), QStringLiteral("if_not_exists(offerUses, :zero) + :d")}};
            count.values = jsonToDdb(QJsonObject{{":zero", 0}, {":d", 1}, {":max", *found.maxUses}});
            count.condition = QStringLiteral("attribute_exists(sk) AND (attribute_not_exists(offerUses) OR offerUses < :max)");
            bool refused = false;
            try {
                co_await m_table.updateItem(pk, campaignKey, std::nullopt, std::move(count));
            } catch (const std::exception& error) {
                if (!conditionRefused(error))
                    throw;
                refused = true;
            }
            if (refused)
                throw CodeProblem(usedUp(shown));
            offer.counted = true;
        }
        co_return offer;
    }

    DynamoService m_table;
    Clock& m_clock;
};

}  // namespace

QString TillCodesRepository::customerKey(const Customer& customer)
{
    QString digits = customer.phone.value_or(QString());
    digits.remove(QRegularExpression(QStringLiteral("\\D")));
    if (digits.size() > 5)
        return QStringLiteral("p:") + digits;
    const QString email = customer.email.value_or(QString()).trimmed().toLower();
    if (!email.isEmpty())
        return QStringLiteral("e:") + email;
    return QStringLiteral("c:") + customer.id;
}

QString TillCodesRepository::useHash(const QString& siteId, const QString& code, const QString& customerKey)
{
    const QByteArray text = (siteId + QStringLiteral("|") + code + QStringLiteral("|") + customerKey).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(32));
}

const Provider<TillCodesRepository> tillCodesRepositoryProvider{[](Ref& ref) {
    return std::shared_ptr<TillCodesRepository>(
        std::make_shared<CloudTillCodes>(ref.watch(dynamoServiceProvider), ref.read(clockProvider)));
}};

}  // namespace brelvo
