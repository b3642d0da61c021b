#include "features/online/data/till_codes_repository.h"

#include "utils/console.h"
#include "utils/dynamo_attributes.h"
#include "core/cloud_table.h"
#include "utils/dynamo_service.h"
#include "utils/error_logger.h"

#include <memory>

namespace brelvo {

namespace {

class CloudTillCodes : public TillCodesRepository {
public:
    explicit CloudTillCodes(DynamoService table) : m_table(std::move(table)) {}

    QCoro::Task<CartOffer> redeem(QString, std::optional<Customer>, QString code, QString) override
    {
        throw CodeProblem(code.trimmed().toUpper() + QStringLiteral(" is not a code. Check it and try again."));
        co_return CartOffer{};
    }

    QCoro::Task<void> giveBack(QString siteId, CartOffer offer) override
    {
        const QString pk = QStringLiteral("SITE#") + siteId;
        if (offer.counted) {
            UpdateItemOptions update;
            update.setExpressions = {{QStringLiteral("offerUses"), QStringLiteral("if_not_exists(offerUses, :zero) + :less")}};
            update.values = jsonToDdb(QJsonObject{{":zero", 0}, {":less", -1}});
            update.condition = QStringLiteral("attribute_exists(sk)");
            try {
                co_await m_table.updateItem(pk, QStringLiteral("CAMPAIGN#") + offer.code, std::nullopt, std::move(update));
            } catch (...) {
                printToConsole(QStringLiteral("Code use not given back: ") + ErrorLogger::errorText(std::current_exception()));
            }
        }
        if (offer.marker) {
            try {
                co_await m_table.deleteItem(pk, *offer.marker);
            } catch (...) {
                printToConsole(QStringLiteral("Code use record not removed: ")
                               + ErrorLogger::errorText(std::current_exception()));
            }
        }
    }

private:
    DynamoService m_table;
};

}  // namespace

const Provider<TillCodesRepository> tillCodesRepositoryProvider{[](Ref& ref) {
    return std::shared_ptr<TillCodesRepository>(std::make_shared<CloudTillCodes>(ref.watch(dynamoServiceProvider)));
}};

}  // namespace brelvo
