/*
 * Cuts the help site's documents into sections and ranks them against a question by keywords.
 * helpSectionsFrom builds the sections; pickHelpSections runs question and sections through the
 * same helpWords, so both sides are reduced alike, then scores, sorts and fills a limited
 * selection.
 */
#include "features/ai/model/help_section.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

constexpr int kMostSections = 8;
// Counted as QString::size over the section texts alone; titles do not add to it.
constexpr qsizetype kMostCharacters = 24000;

const QSet<QString>& stopWords()
{
    static const QSet<QString> words{
        "the",   "and",  "for",  "how",  "can",   "what",  "when",   "where", "why",  "does", "do",
        "with",  "that", "this", "from", "have",  "has",   "are",    "was",   "you",  "your", "our",
        "into",  "out",  "not",  "get",  "set",   "there", "which",  "who",   "will", "would",
        "should", "want", "need", "make", "use",  "any",   "all",    "one",   "its",
    };
    return words;
}

}  // namespace

QString HelpSection::label() const
{
    // A page's own document has its own title as parent, and would otherwise read "Orders ›
    // Orders".
    if (!parent || *parent == title)
        return title;
    return *parent + QStringLiteral(" \u203A ") + title;
}

QString HelpSection::url(const QString& helpSiteBase) const
{
    return helpSiteBase + location;
}

QList<HelpSection> helpSectionsFrom(const QJsonArray& docs)
{
    // Page titles are gathered in a pass of their own, because a section may stand before its page
    // in the list.
    QHash<QString, QString> pageTitles;
    for (const QJsonValue& doc : docs) {
        const QJsonValue location = doc.toObject().value(QStringLiteral("location"));
        if (doc.isObject() && location.isString() && !location.toString().contains(QLatin1Char('#')))
            pageTitles.insert(location.toString(), doc.toObject().value(QStringLiteral("title")).toString());
    }
    QList<HelpSection> sections;
    for (const QJsonValue& doc : docs) {
        if (!doc.isObject())
            continue;
        const QJsonObject object = doc.toObject();
        const QJsonValue location = object.value(QStringLiteral("location"));
        const QString text = object.value(QStringLiteral("text")).toString();
        if (!location.isString() || text.isEmpty())
            continue;
        // "orders/#refund" gives "orders/", the key its page was stored under.
        const QString page = location.toString().section(QLatin1Char('#'), 0, 0);
        const auto parent = pageTitles.constFind(page);
        sections.push_back({location.toString(), object.value(QStringLiteral("title")).toString(), text,
                            parent == pageTitles.cend() ? std::nullopt : std::optional(*parent)});
    }
    return sections;
}

QStringList helpWords(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    QStringList words;
    for (QString piece : text.toLower().split(separators, Qt::SkipEmptyParts)) {
        // Stop words are tested before the plural is cut, so "uses" passes and becomes "use". The
        // cut is crude ("class" gives "clas") but matches, since both sides get it.
        if (piece.size() <= 2 || stopWords().contains(piece))
            continue;
        if (piece.size() >= 4 && piece.endsWith(QLatin1Char('s')))
            piece.chop(1);
        words.push_back(piece);
    }
    return words;
}

QList<HelpSection> pickHelpSections(const QString& question, const QList<HelpSection>& sections)
{
    // Repeating a word in the question gives it no extra weight.
    QStringList asked;
    for (const QString& word : helpWords(question)) {
        if (!asked.contains(word))
            asked.push_back(word);
    }
    if (asked.isEmpty())
        return {};

    struct Words {
        QStringList title;
        QStringList body;
    };
    // Runs parallel to sections: words[i] belongs to sections[i].
    QList<Words> words;
    QHash<QString, int> documentFrequency;
    for (const HelpSection& section : sections) {
        Words these{helpWords(section.parent.value_or(QString()) + QLatin1Char(' ') + section.title),
                    helpWords(section.text)};
        for (const QString& word : asked) {
            if (these.title.contains(word) || these.body.contains(word))
                ++documentFrequency[word];
        }
        words.push_back(std::move(these));
    }

    const double count = double(sections.size());
    struct Scored {
        double score;
        qsizetype index;
    };
    QList<Scored> scored;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        double score = 0;
        for (const QString& word : asked) {
            const int df = documentFrequency.value(word);
            // A title hit counts as three body hits. With 4 sections, a word found in one of them,
            // once in the title and twice in the body, has tf 5 and adds ln(5) × (ln(5) + 1),
            // about 4.2.
            const qsizetype tf = 3 * words[i].title.count(word) + words[i].body.count(word);
            // Guards the division by df and the logarithm of zero.
            if (df == 0 || tf == 0)
                continue;
            score += std::log(count / df + 1) * (std::log(double(tf)) + 1);
        }
        if (score > 0)
            scored.push_back({score / std::sqrt(1 + double(words[i].body.size()) / 200), i});
    }
    // Stable, so equal scores keep the order of the sections.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });

    QList<HelpSection> picked;
    qsizetype characters = 0;
    for (const Scored& entry : scored) {
        if (picked.size() >= kMostSections)
            break;
        const HelpSection& section = sections[entry.index];
        // A section that does not fit is passed over and smaller ones may still follow: after
        // 20000 characters, one of 5000 is skipped and one of 3000 taken.
        if (picked.isEmpty() || characters + section.text.size() <= kMostCharacters) {
            picked.push_back(section);
            characters += section.text.size();
        }
    }
    return picked;
}

}  // namespace brelvo
