/*
 * Cleans a typed address before judging it, so capitals, spaces and punctuation are dropped
 * instead of reported.
 */
#include "features/online/services/storefront_address.h"

#include "core/order_qr_links.h"

#include <QRegularExpression>

namespace brelvo {

QString normalizeSlug(const QString& typed)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9-]"));
    return typed.trimmed().toLower().remove(others);
}

std::optional<QString> slugProblem(const QString& typed)
{
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9][a-z0-9-]{0,63}$"));
    const QString normalized = normalizeSlug(typed);
    // After cleaning, only a leading dash or too great a length still fails: "My Cafe!" passes as
    // "mycafe", "-Cafe" is refused.
    if (normalized.isEmpty() || slug.match(normalized).hasMatch())
        return std::nullopt;
    return QStringLiteral("Use lowercase letters, numbers, and dashes only");
}

QString storefrontAddress(const QString& slug)
{
    return orderHost() + u'/' + slug;
}

}  // namespace brelvo
