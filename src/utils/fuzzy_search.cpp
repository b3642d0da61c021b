/*
 * Checks each query term twice: first as a substring of the normalized fields, then, if it is long
 * enough, by edit distance to the caller's words. Terms and fields are reduced to the same a to z,
 * 0 to 9 form, but `words` are compared exactly as they come, so they have to be in that form
 * already, as searchWords gives them. One term that fails both checks ends the match with no
 * value.
 */
#include "fuzzy_search.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace brelvo {

namespace {

bool isSearchChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Short words tolerate nothing: three letters are too easily one edit from anything.
int toleranceFor(qsizetype length)
{
    if (length >= 7)
        return 2;
    if (length >= 4)
        return 1;
    return 0;
}

// Edit distance of at most `tolerance`, given up as soon as a whole row exceeds it.
bool withinDistance(const QString& candidate, const QString& term, int tolerance)
{
    // Each edit changes the length by at most one, so a larger difference rules the pair out
    // before any row is allocated.
    if (std::abs(candidate.size() - term.size()) > tolerance)
        return false;
    if (candidate == term)
        return true;
    // Two rows of the distance table are enough, since a cell reads only its left neighbour and
    // the row above. The first row is the cost of inserting j letters.
    std::vector<int> previous(term.size() + 1);
    std::vector<int> current(term.size() + 1);
    for (qsizetype j = 0; j <= term.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= candidate.size(); ++i) {
        current[0] = int(i);
        int smallest = current[0];
        for (qsizetype j = 1; j <= term.size(); ++j) {
            // Two swapped neighbours cost two edits: "form" against "from" has distance 2, over
            // the tolerance of 1 for four letters.
            const int substitution = previous[j - 1] + (candidate[i - 1] == term[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            smallest = std::min(smallest, current[j]);
        }
        // No later row can have a smaller minimum than this one, so stopping here loses no match.
        if (smallest > tolerance)
            return false;
        std::swap(previous, current);
    }
    // The last swap left the finished row in `previous`.
    return previous[term.size()] <= tolerance;
}

}  // namespace

QString normalizeForSearch(const QString& text)
{
    QString out;
    for (const QChar c : text.toLower())
        if (isSearchChar(c))
            out += c;
    return out;
}

QStringList searchWords(const QString& text)
{
    QStringList words;
    QString word;
    for (const QChar c : text.toLower()) {
        if (isSearchChar(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

std::optional<SearchMatch> fuzzyMatch(const QString& query, const QStringList& fields, const QStringList& words)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QStringList terms;
    for (const QString& piece : query.split(whiteSpace)) {
        const QString term = normalizeForSearch(piece);
        // A piece such as "--" normalizes to nothing and must not count as a term.
        if (!term.isEmpty())
            terms.append(term);
    }
    QStringList normalizedFields;
    for (const QString& field : fields)
        normalizedFields.append(normalizeForSearch(field));
    // Terms hold no space, so the joining space keeps a term from matching across two fields.
    // Inside one field "New York" becomes "newyork".
    const QString searched = normalizedFields.join(QLatin1Char(' '));

    SearchMatch result = SearchMatch::contains;
    std::optional<QStringList> candidates;
    for (const QString& term : terms) {
        if (searched.contains(term))
            continue;
        const int tolerance = toleranceFor(term.size());
        if (tolerance > 0) {
            if (!candidates) {
                candidates.emplace();
                for (const QString& word : words)
                    if (!word.isEmpty())
                        candidates->append(word);
            }
            const bool near = std::any_of(candidates->cbegin(), candidates->cend(),
                                          [&](const QString& word) { return withinDistance(word, term, tolerance); });
            if (near) {
                result = SearchMatch::typo;
                continue;
            }
        }
        return std::nullopt;
    }
    return result;
}

}  // namespace brelvo
