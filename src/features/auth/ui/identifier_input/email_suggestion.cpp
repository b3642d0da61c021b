/*
 * Proposes a corrected address when the domain looks like a slip for a well-known one. The domain
 * goes through three steps in order: a known domain ends the search, then the table of typos is
 * asked for an exact match, and only then are the known domains compared letter by letter. The
 * last step answers only when a single domain is one edit away, so doubt gives no suggestion. Both
 * tables are built on first use and then only read.
 */
#include "features/auth/ui/identifier_input/email_suggestion.h"

#include <QHash>

namespace brelvo {

namespace {

// The usual misspellings of the domains most used at the counter, with their corrections.
const QHash<QString, QString>& knownEmailTypos()
{
    // Keys must be lower case, as the domain looked up is. The table also covers slips the
    // one-edit search cannot reach: "gmial.com" differs from "gmail.com" in two places, and
    // "xtra.co" is three characters short. Each correction should be a known domain, or the
    // corrected address could itself draw a suggestion.
    static const QHash<QString, QString> typos{
        {QStringLiteral("gmial.com"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmai.com"), QStringLiteral("gmail.com")},
        {QStringLiteral("gamil.com"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmaill.com"), QStringLiteral("gmail.com")},
        {QStringLiteral("gnail.com"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmail.co"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmail.con"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmail.cm"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmail.om"), QStringLiteral("gmail.com")},
        {QStringLiteral("gmail.com.nz"), QStringLiteral("gmail.com")},
        {QStringLiteral("hotmial.com"), QStringLiteral("hotmail.com")},
        {QStringLiteral("hotmai.com"), QStringLiteral("hotmail.com")},
        {QStringLiteral("hotmal.com"), QStringLiteral("hotmail.com")},
        {QStringLiteral("hotmail.co"), QStringLiteral("hotmail.com")},
        {QStringLiteral("hotmail.con"), QStringLiteral("hotmail.com")},
        {QStringLiteral("yaho.com"), QStringLiteral("yahoo.com")},
        {QStringLiteral("yahooo.com"), QStringLiteral("yahoo.com")},
        {QStringLiteral("yahoo.co"), QStringLiteral("yahoo.com")},
        {QStringLiteral("yahoo.con"), QStringLiteral("yahoo.com")},
        {QStringLiteral("outlok.com"), QStringLiteral("outlook.com")},
        {QStringLiteral("outloo.com"), QStringLiteral("outlook.com")},
        {QStringLiteral("outlook.co"), QStringLiteral("outlook.com")},
        {QStringLiteral("outlook.con"), QStringLiteral("outlook.com")},
        {QStringLiteral("iclod.com"), QStringLiteral("icloud.com")},
        {QStringLiteral("icoud.com"), QStringLiteral("icloud.com")},
        {QStringLiteral("icloud.co"), QStringLiteral("icloud.com")},
        {QStringLiteral("icloud.con"), QStringLiteral("icloud.com")},
        {QStringLiteral("xtra.co"), QStringLiteral("xtra.co.nz")},
    };
    return typos;
}

// True for exactly one inserted, dropped or replaced character. Equal strings give false, in spite
// of the name.
bool isWithinOneEdit(const QString& a, const QString& b)
{
    if (a == b)
        return false;
    const qsizetype gap = a.size() - b.size();
    if (gap > 1 || gap < -1)
        return false;
    if (gap != 0) {
        const QString& longer = gap > 0 ? a : b;
        const QString& shorter = gap > 0 ? b : a;
        qsizetype i = 0;
        qsizetype j = 0;
        bool skipped = false;
        // Walks both strings and may step over one character of the longer. For "gmaiil.com" and
        // "gmail.com" the second i is skipped and the rest matches. With at most one skip, i is
        // never more than one ahead of j, so it stays inside the longer string.
        while (j < shorter.size()) {
            if (longer[i] == shorter[j]) {
                ++i;
                ++j;
            } else {
                if (skipped)
                    return false;
                skipped = true;
                ++i;
            }
        }
        // If nothing was skipped, the extra character is the last one of the longer string, as in
        // "gmail.comm", and that is the one edit.
        return true;
    }
    int differences = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            ++differences;
    return differences == 1;   // a swap of neighbours is two
}

std::optional<QString> nearestKnownDomain(const QString& domain)
{
    // Short domains are too close to too much to guess.
    if (domain.size() <= 5)
        return std::nullopt;
    std::optional<QString> found;
    for (const QString& known : knownEmailDomains()) {
        if (std::abs(known.size() - domain.size()) > 1 || !isWithinOneEdit(domain, known))
            continue;
        // The search goes on after a first match in order to find a second. "mse.com" is one edit
        // from both "msn.com" and "me.com", so it gets no suggestion.
        if (found)
            return std::nullopt;   // ambiguous
        found = known;
    }
    return found;
}

}  // namespace

// Entries must be lower case and unique. A repeated domain would count as a second match in
// nearestKnownDomain() and silence its own corrections.
const QStringList& knownEmailDomains()
{
    static const QStringList domains{
        QStringLiteral("gmail.com"),      QStringLiteral("hotmail.com"),    QStringLiteral("outlook.com"),
        QStringLiteral("yahoo.com"),      QStringLiteral("icloud.com"),     QStringLiteral("live.com"),
        QStringLiteral("msn.com"),        QStringLiteral("aol.com"),        QStringLiteral("me.com"),
        QStringLiteral("protonmail.com"), QStringLiteral("xtra.co.nz"),     QStringLiteral("hotmail.co.nz"),
        QStringLiteral("yahoo.co.nz"),    QStringLiteral("slingshot.co.nz"), QStringLiteral("orcon.net.nz"),
        QStringLiteral("vodafone.co.nz"), QStringLiteral("bigpond.com"),    QStringLiteral("optusnet.com.au"),
        QStringLiteral("outlook.com.au"), QStringLiteral("hotmail.com.au"),
    };
    return domains;
}

std::optional<QString> suggestEmailCorrection(const QString& input)
{
    const QString address = input.trimmed().toLower();
    const qsizetype at = address.lastIndexOf(u'@');
    // Covers a missing @ (-1), nothing before it (0) and nothing after it. Taking the last @
    // leaves any earlier one in the local part.
    if (at <= 0 || at == address.size() - 1)
        return std::nullopt;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    // Tested first, so a domain typed correctly never reaches the typo table or the search.
    if (knownEmailDomains().contains(domain))
        return std::nullopt;
    std::optional<QString> corrected;
    if (const auto typo = knownEmailTypos().constFind(domain); typo != knownEmailTypos().cend())
        corrected = *typo;
    else
        corrected = nearestKnownDomain(domain);
    if (!corrected)
        return std::nullopt;
    // The local part comes back trimmed and lower-cased too, so the result can differ from the
    // input in more than its domain.
    return local + u'@' + *corrected;
}

}  // namespace brelvo
