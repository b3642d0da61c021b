/*
 * Turns a Finding into plain display data, so a card can be built without knowing finding types,
 * fact keys or routes. findingCardLook draws the parts together: title and icon from the type, the
 * pill from horizon and severity, headline, lines and facts from the finding's text, and route
 * paths from its refs. No mutable state is shared, and an empty optional or string means there is
 * nothing to show. Types and fact keys without wording of their own get one derived from their
 * name.
 */
#include "features/ai/ui/advisor/finding_look.h"

#include "features/ai/ui/ai_widgets.h"

#include <QDate>
#include <QLocale>
#include <QUrl>

#include <map>

namespace brelvo {

QString briefingHeading(const QString& covers)
{
    const QDate day = QDate::fromString(covers, Qt::ISODate);
    if (!day.isValid())
        return {};
    // The fixed English locale keeps the day and month names in the language of the word "For",
    // whatever the machine's locale is. The year is left out.
    const QLocale english(QLocale::English);
    return QStringLiteral("For %1 %2 %3")
        .arg(english.dayName(day.dayOfWeek(), QLocale::LongFormat))
        .arg(day.day())
        .arg(english.monthName(day.month(), QLocale::LongFormat));
}

FindingKindLook findingKindLook(const QString& type)
{
    // Built once, on the first call, and only read after that.
    static const std::map<QString, FindingKindLook> known{
        {"no_takings", {"Nothing rang up yesterday", ai::glyph::powerOff}},
        {"sales_delta", {"Yesterday against your usual", ai::glyph::showChart}},
        {"cash_variance", {"The drawer did not balance", ai::glyph::savings}},
        {"product_slide", {"A line has gone quiet", ai::glyph::trendingDown}},
        {"discount_rate", {"More discounting than usual", ai::glyph::localOffer}},
        {"surcharge_gap", {"Card surcharge not being collected", ai::glyph::creditCard}},
        {"data_stale", {"Some figures are behind", ai::glyph::updateDisabled}},
        {"stock_out_risk", {"Running out", ai::glyph::inventory2}},
        {"stock_ledger_negative", {"Stock counted below zero", ai::glyph::ruleFolder}},
        {"margin_move", {"Margin has slipped", ai::glyph::percent}},
        {"wastage_spike", {"More wastage than usual", ai::glyph::trash}},
        {"next_big_day", {"Your next big day", ai::glyph::eventAvailable}},
        {"cover_runs_out", {"Runs out this week", ai::glyph::hourglass}},
        {"laybys_due", {"Laybys coming due", ai::glyph::giftCard}},
        {"vouchers_expiring", {"Vouchers about to expire", ai::glyph::confirmationNumber}},
        {"dead_stock", {"Lines that have stopped selling", ai::glyph::bedtime}},
    };
    const auto found = known.find(type);
    // An unknown type still gets a usable card: "price_creep" becomes "Price creep" with the info
    // icon.
    return found != known.end() ? found->second : FindingKindLook{titleFromType(type), ai::glyph::info};
}

std::optional<FindingPill> findingPill(const Finding& finding)
{
    if (finding.horizon != FindingHorizon::now)
        return std::nullopt;
    switch (finding.severity) {
    case FindingSeverity::high:
        return FindingPill{QStringLiteral("Needs attention"), StatusTone::fail};
    case FindingSeverity::medium:
        return FindingPill{QStringLiteral("Worth a look"), StatusTone::actionRequired};
    case FindingSeverity::low:
        // A low finding ends in the same empty result as one beyond the horizon `now`.
        break;
    }
    return std::nullopt;
}

std::optional<QString> destinationFor(const FindingRef& ref)
{
    if (ref.id.isEmpty())
        return std::nullopt;
    // One path component: everything but the unreserved marks is encoded.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(ref.id, "!~*'()"));
    // The encoded id cannot add a path level: "a/b 1" becomes "a%2Fb%201", giving
    // "/products/a%2Fb%201/edit".
    if (ref.kind == QLatin1String("product"))
        return QStringLiteral("/products/") + id + QStringLiteral("/edit");
    if (ref.kind == QLatin1String("layby"))
        return QStringLiteral("/laybys/") + id;
    if (ref.kind == QLatin1String("voucher"))
        return QStringLiteral("/vouchers/") + id;
    if (ref.kind == QLatin1String("customer"))
        return QStringLiteral("/customers/customers/") + id;
    // This kind and the two below open a whole list, so the id is not in the path, yet an empty id
    // has already been turned away above.
    if (ref.kind == QLatin1String("item"))
        return QStringLiteral("/inventory/stock");
    if (ref.kind == QLatin1String("cashup"))
        return QStringLiteral("/cashups");
    if (ref.kind == QLatin1String("staff"))
        return QStringLiteral("/settings/users");
    return std::nullopt;
}

std::optional<FindingRef> cardRefFor(const Finding& finding)
{
    // The size test must come before front(), which needs a non-empty list. The destination test
    // keeps a card from looking tappable when its record opens nowhere.
    if (finding.lines().isEmpty() && finding.refs.size() == 1 && destinationFor(finding.refs.front()))
        return finding.refs.front();
    return std::nullopt;
}

std::optional<QList<FindingRef>> lineRefsFor(const Finding& finding)
{
    const qsizetype lines = finding.lines().size();
    // Refs belong to lines by position, so three lines with two refs get no links rather than
    // wrong ones. A finding without lines is left to cardRefFor, so at most one of the two
    // functions gives a result.
    if (lines > 0 && finding.refs.size() == lines)
        return finding.refs;
    return std::nullopt;
}

QString titleFromType(const QString& type)
{
    QString title = QString(type).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
    // Must come before title[0], which needs at least one character; a type such as "__" is empty
    // after trimming.
    if (title.isEmpty())
        return QStringLiteral("Finding");
    title[0] = title[0].toUpper();
    return title;
}

QString humanise(const QString& key)
{
    QString out;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        const bool lower = c >= QLatin1Char('a') && c <= QLatin1Char('z');
        const bool nextCapital = i + 1 < key.size() && key[i + 1] >= QLatin1Char('A') && key[i + 1] <= QLatin1Char('Z');
        // In "lastSoldAt" the "t" before "S" writes "t s" and the "d" before "A" writes "d a",
        // giving "last sold at". The extra ++i skips the capital just written, which would
        // otherwise appear twice.
        if (lower && nextCapital) {
            out += c;
            out += QLatin1Char(' ');
            out += key[i + 1].toLower();
            ++i;
        } else {
            out += c;
        }
    }
    return out.replace(QLatin1Char('_'), QLatin1Char(' '));
}

FindingCardLook findingCardLook(const Finding& finding)
{
    // The values are positional and must follow the field order of FindingCardLook.
    FindingCardLook look{findingKindLook(finding.type), findingPill(finding), std::nullopt, {}, {}, std::nullopt};
    std::vector<std::pair<QString, QString>> facts = finding.facts();
    // The order of the keys is their priority: "pattern" becomes the headline only when "headline"
    // is absent, and "cause" only when both are. A key found here leaves the list even if an
    // earlier one won, so it does not return as a labelled fact below.
    for (const char* key : {"headline", "pattern", "cause"}) {
        for (auto it = facts.begin(); it != facts.end(); ++it) {
            if (it->first == QLatin1String(key)) {
                if (!look.headline)
                    look.headline = it->second;
                // Erasing invalidates `it`, so the loop has to be left at once.
                facts.erase(it);
                break;
            }
        }
    }
    const QStringList lines = finding.lines();
    const std::optional<QList<FindingRef>> refs = lineRefsFor(finding);
    for (qsizetype i = 0; i < lines.size(); ++i)
        look.lines.push_back({lines[i], refs ? destinationFor((*refs)[i]) : std::nullopt});
    for (const auto& [key, value] : facts) {
        // These values are shown without a label. An "inDays" of 3 reads "in" and "3", while a key
        // not named here gets its label from humanise.
        if (key == QLatin1String("effect") || key == QLatin1String("basis") || key == QLatin1String("window"))
            look.facts.push_back({QString(), value});
        else if (key == QLatin1String("inDays"))
            look.facts.push_back({QStringLiteral("in"), value});
        else if (key == QLatin1String("patternTotal"))
            look.facts.push_back({QStringLiteral("totalling"), value});
        else
            look.facts.push_back({humanise(key), value});
    }
    if (const std::optional<FindingRef> ref = cardRefFor(finding))
        look.destination = destinationFor(*ref);
    return look;
}

}  // namespace brelvo
