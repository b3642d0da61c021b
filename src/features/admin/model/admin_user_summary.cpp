/*
 * Turns stored user and site records into what the console shows and searches: names, dates,
 * matches and orderings. Dates go through parseAdminDate and then formatAdminDate with the same
 * zone, so a wall-clock text keeps its own calendar day. The matchers and comparators are plain
 * functions whose signatures fit rankMatches.
 */
#include "features/admin/model/admin_user_summary.h"

#include <QLocale>
#include <QStringList>

namespace brelvo {

QString AdminUserSummary::fullName() const
{
    QStringList parts;
    if (!firstName.trimmed().isEmpty())
        parts.append(firstName);
    if (!lastName.trimmed().isEmpty())
        parts.append(lastName);
    return parts.join(QLatin1Char(' ')).trimmed();
}

QString AdminUserSummary::displayName() const
{
    // Falls back from name to email to phone, and last to the id.
    const QString name = fullName();
    if (!name.isEmpty())
        return name;
    if (!email.isEmpty())
        return email;
    if (!phone.isEmpty())
        return phone;
    return userId;
}

std::optional<QDateTime> AdminUserSummary::createdDate(const QTimeZone& zone) const
{
    return parseAdminDate(created, zone);
}

std::optional<QDateTime> parseAdminDate(const QString& text, const QTimeZone& zone)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!parsed.isValid()) {
        // A date alone, or more fraction digits than Qt reads.
        const QDate day = QDate::fromString(trimmed.left(10), Qt::ISODate);
        // The length check keeps a longer text that Qt could not read from passing as midnight of
        // its first ten characters.
        if (trimmed.size() == 10 && day.isValid())
            return QDateTime(day, QTime(0, 0), zone);
        return std::nullopt;
    }
    // Text without a designator parses as the device's local time. Its date and time are kept and
    // only the zone is replaced: 14:30 read in a UTC+2 zone becomes 12:30 UTC.
    if (parsed.timeSpec() == Qt::LocalTime)
        return QDateTime(parsed.date(), parsed.time(), zone);
    return parsed;
}

QString formatAdminDate(const std::optional<QDateTime>& instant, const QTimeZone& zone)
{
    if (!instant || !instant->isValid())
        return QStringLiteral("-");
    return QLocale(QLocale::English).toString(instant->toTimeZone(zone).date(), QStringLiteral("d MMM yyyy"));
}

QString formatAdminDateString(const QString& text, const QTimeZone& zone)
{
    return formatAdminDate(parseAdminDate(text, zone), zone);
}

std::optional<SearchMatch> matchUser(const AdminUserSummary& user, const QString& query)
{
    QStringList texts{user.fullName(), user.email, user.phone, user.userId, user.country};
    QStringList words = searchWords(user.fullName()) + searchWords(user.email);
    // The phone goes in as one normalised word; the user id and country take part as whole texts
    // alone.
    words.append(normalizeForSearch(user.phone));
    for (const UserSite& site : user.sites) {
        texts.append(site.name);
        words.append(searchWords(site.name));
    }
    return fuzzyMatch(query, texts, words);
}

std::optional<SearchMatch> matchSite(const Site& site, const QString& query)
{
    return fuzzyMatch(query, {site.name, site.id, site.accountId}, searchWords(site.name));
}

bool compareUserNames(const AdminUserSummary& a, const AdminUserSummary& b)
{
    // Names that differ only in case compare as equal, so neither comes before the other.
    return a.displayName().toLower() < b.displayName().toLower();
}

bool compareSiteNames(const Site& a, const Site& b)
{
    return a.name.toLower() < b.name.toLower();
}

}  // namespace brelvo
