/*
 * Turns a phrase into a temperature in two stages. The text is first normalised into lower-case
 * words, with symbols such as the degree sign spelled out; then a scan from left to right asks for
 * a number at each position and jumps past the words it used. The scan remembers the latest number
 * and the latest one followed by a degree word, and the second wins.
 */
#include "features/food_safety/services/spoken_temperature.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace brelvo {

namespace {

const QHash<QString, int>& numberWords()
{
    static const QHash<QString, int> words{
        {"zero", 0},     {"oh", 0},        {"one", 1},        {"two", 2},        {"three", 3},     {"four", 4},
        {"five", 5},     {"six", 6},       {"seven", 7},      {"eight", 8},      {"nine", 9},      {"ten", 10},
        {"eleven", 11},  {"twelve", 12},   {"thirteen", 13},  {"fourteen", 14},  {"fifteen", 15},  {"sixteen", 16},
        {"seventeen", 17}, {"eighteen", 18}, {"nineteen", 19}, {"twenty", 20},   {"thirty", 30},   {"forty", 40},
        {"fifty", 50},   {"sixty", 60},    {"seventy", 70},   {"eighty", 80},    {"ninety", 90}};
    return words;
}

bool isDegreeWord(const QString& word)
{
    return word == u"degrees" || word == u"degree" || word == u"c" || word == u"celsius";
}

bool isSignWord(const QString& word) { return word == u"minus" || word == u"negative"; }

const QString kPoint = QStringLiteral("point");

// Accepts 0 to 9 only, so "ten" or "twenty" is neither a decimal digit nor the unit after a tens
// word.
std::optional<int> digitWord(const QString& word)
{
    const auto found = numberWords().constFind(word);
    if (found == numberWords().constEnd() || *found > 9)
        return std::nullopt;
    return *found;
}

struct Number {
    // Index of the first word after the number, where the scan goes on and where a degree word is
    // looked for.
    qsizetype end;
    double value;
};

// Digits said one by one after "point"; the position after the last one.
qsizetype collectDigitWords(const QStringList& words, qsizetype from, QString& digits)
{
    qsizetype at = from;
    while (at < words.size()) {
        const std::optional<int> digit = digitWord(words[at]);
        if (!digit)
            break;
        digits += QString::number(*digit);
        ++at;
    }
    return at;
}

// The integer part `whole` (as written) with a decimal part that may follow at `at`.
std::optional<Number> withDecimals(const QStringList& words, const QString& whole, qsizetype at, bool numeralDigits)
{
    if (at >= words.size() || words[at] != kPoint)
        return Number{at, whole.toDouble()};
    QString digits;
    qsizetype end = collectDigitWords(words, at + 1, digits);
    static const QRegularExpression plainDigits(QStringLiteral("^\\d+$"));
    // After a whole part written in digits, the decimals may be one numeral too: "4 point 25"
    // gives 4.25 and uses three words.
    if (digits.isEmpty() && numeralDigits && at + 1 < words.size() && plainDigits.match(words[at + 1]).hasMatch()) {
        digits = words[at + 1];
        end = at + 2;
    }
    // A "point" with no digits after it is left unread, so the number ends before it.
    if (digits.isEmpty())
        return Number{at, whole.toDouble()};
    // Joined as text and not added up, which keeps leading zeros and the sign: "five point oh
    // five" gives 5.05, and "-4 point 5" gives -4.5.
    return Number{end, (whole + QLatin1Char('.') + digits).toDouble()};
}

std::optional<Number> readNumber(const QStringList& words, qsizetype start)
{
    if (start >= words.size())
        return std::nullopt;
    const QString& word = words[start];
    static const QRegularExpression numeral(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression wholeNumeral(QStringLiteral("^-?\\d+$"));
    if (numeral.match(word).hasMatch()) {
        // "4 point 5" is one reading of 4.5 (dictation writes the whole part in digits); a
        // numeral with its own decimal point or exponent is complete.
        if (wholeNumeral.match(word).hasMatch())
            return withDecimals(words, word, start + 1, true);
        return Number{start + 1, word.toDouble()};
    }
    const auto found = numberWords().constFind(word);
    if (found != numberWords().constEnd()) {
        int whole = *found;
        qsizetype next = start + 1;
        // Only the tens words take a unit: "thirty seven" is 37, while "twelve five" is read as 12
        // and then 5.
        if (whole >= 20 && next < words.size())
            if (const std::optional<int> digit = digitWord(words[next])) {
                whole += *digit;
                ++next;
            }
        return withDecimals(words, QString::number(whole), next, false);
    }
    if (word == kPoint) {
        // A leading "point" gets a whole part of 0, so "point five" is 0.5.
        const std::optional<Number> fraction = withDecimals(words, QStringLiteral("0"), start, false);
        // Handing back a number that ends where it began would keep the caller's scan at this word
        // for ever.
        if (fraction && fraction->end == start)
            return std::nullopt;   // a "point" with no digits after it is no number
        return fraction;
    }
    return std::nullopt;
}

QStringList wordsOf(QString text)
{
    text = text.toLower();
    // The typographic minus sign becomes a plain hyphen, the only one the numeral patterns know.
    text.replace(QChar(0x2212), QLatin1Char('-'));
    text.replace(QChar(0x00B0), QStringLiteral(" degrees "));
    static const QRegularExpression gluedUnit(QStringLiteral("(\\d)c\\b"));
    // "4c" becomes "4 degrees"; the word boundary leaves "4cm" alone.
    text.replace(gluedUnit, QStringLiteral("\\1 degrees"));
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9.\\-]+"));
    static const QRegularExpression edgeStops(QStringLiteral("^\\.+|\\.+$"));
    QStringList words;
    for (QString word : text.split(separators, Qt::SkipEmptyParts)) {
        // Takes off a sentence's closing full stop, so "4.5." becomes "4.5"; a word made only of
        // stops is dropped.
        word.remove(edgeStops);
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

}  // namespace

std::optional<double> spokenTemperature(const QString& text)
{
    const QStringList words = wordsOf(text);
    std::optional<double> last;
    std::optional<double> lastWithDegrees;
    qsizetype p = 0;
    while (p < words.size()) {
        // A sign word counts only directly before a number. Otherwise the scan moves on by one
        // word and the sign is forgotten.
        const bool negate = isSignWord(words[p]);
        const std::optional<Number> number = readNumber(words, negate ? p + 1 : p);
        if (!number) {
            ++p;
            continue;
        }
        const double value = negate ? -number->value : number->value;
        last = value;
        // In "minus four degrees not ten", last ends as 10 but lastWithDegrees stays -4, which is
        // the answer.
        if (number->end < words.size() && isDegreeWord(words[number->end]))
            lastWithDegrees = value;
        p = number->end;
    }
    return lastWithDegrees ? lastWithDegrees : last;
}

}  // namespace brelvo
