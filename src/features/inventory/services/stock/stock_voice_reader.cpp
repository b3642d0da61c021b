/*
 * Turns dictated text into stock quantities by way of a language model. The reader narrows the
 * shop's items to a bounded candidate list, sends that list with the words and a tool schema, and
 * parses the tool call that comes back. The same candidates go into the prompt and into the
 * parser, so an id the model makes up matches no item and its heard words land in notFound. The
 * wastage flag changes the prompt's wording and adds a reason to the schema; the parser takes no
 * flag and reads a reason wherever a line carries a known one.
 */
#include "features/inventory/services/stock/stock_voice_reader.h"

#include "exceptions/format_exception.h"
#include "features/ai/services/llm_provider.h"
#include "features/inventory/model/invoice_file.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

// Both the item names and the dictated text go through this, so they compare as equal word sets.
// Splitting at anything outside a-z and 0-9 also cuts words at accented letters.
QSet<QString> spokenWordsOf(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    QSet<QString> words;
    for (QString word : text.toLower().split(separators, Qt::SkipEmptyParts)) {
        // Words of one or two characters, such as "of" or "kg", are dropped because they would
        // make unrelated items look alike.
        if (word.size() <= 2)
            continue;
        // A crude singular, so "bags" and "bag" meet. Three-letter words keep their "s": "gas"
        // stays "gas". A word like "glass" becomes "glas" on both sides and still matches.
        if (word.size() >= 4 && word.endsWith(QLatin1Char('s')))
            word.chop(1);
        words.insert(word);
    }
    return words;
}

// Grams and millilitres are shown in thousands to agree with the kg and litres that spokenDescribe
// names as the counting unit: 2500 g reads as 2.5 kg.
QString spokenQtyText(BaseUnit base, double quantity)
{
    switch (base) {
    case BaseUnit::each:
        return InvoiceValues::num(quantity) + QStringLiteral(" each");
    case BaseUnit::g:
        return InvoiceValues::num(quantity / 1000) + QStringLiteral(" kg");
    case BaseUnit::ml:
        return InvoiceValues::num(quantity / 1000) + QStringLiteral(" l");
    }
    return {};
}

// The field order here has to stay in step with the heading that userText prints above these rows,
// since that heading is what tells the model which part is the id.
QString spokenDescribe(const StockItem& item)
{
    QString countedIn;
    switch (item.baseUnit) {
    case BaseUnit::each: countedIn = QStringLiteral("each"); break;
    case BaseUnit::g: countedIn = QStringLiteral("kg"); break;
    case BaseUnit::ml: countedIn = QStringLiteral("litres"); break;
    }
    QStringList packs;
    for (const StockPack& pack : item.packs)
        packs.push_back(pack.name + QStringLiteral(" = ") + spokenQtyText(item.baseUnit, pack.qtyBase));
    return QStringList{item.id, item.name, countedIn, packs.join(QStringLiteral(", "))}.join(QStringLiteral(" | "));
}

// The schema's enum and the parser's lookup both walk this list, so what is offered is what is
// accepted. The system prompt explains the reasons in its own text, so a reason added here needs a
// line there too.
const QList<MovementReason>& spokenWastageReasons()
{
    static const QList<MovementReason> reasons{
        MovementReason::expired,  MovementReason::dropped,        MovementReason::quality,
        MovementReason::mistake,  MovementReason::customerReturn, MovementReason::shrink,
        MovementReason::staffMeal, MovementReason::comp,          MovementReason::other};
    return reasons;
}

// An absent value is none; any other value not of the wanted type is a fault of the reply.
std::optional<QString> spokenText(const QJsonObject& line, const char* key)
{
    const QJsonValue value = line.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FormatException(QStringLiteral("A spoken stock line's \"%1\" is not text").arg(QLatin1String(key)));
    return value.toString();
}

// A missing list reads as an empty one, so a reply with neither lines nor notFound gives an empty
// result and no exception.
QJsonArray spokenList(const QJsonObject& input, const char* key)
{
    const QJsonValue value = input.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw FormatException(QStringLiteral("The spoken stock's \"%1\" is not a list").arg(QLatin1String(key)));
    return value.toArray();
}

}  // namespace

QList<StockItem> stockCandidates(const QString& said, const QList<StockItem>& items)
{
    // A short list goes out whole, even when no name shares a word with the speech, which leaves
    // the model free to match loosely.
    if (items.size() <= StockVoiceReader::maxCandidates)
        return items;
    const QSet<QString> spoken = spokenWordsOf(said);
    QList<std::pair<qsizetype, qsizetype>> sharing;   // shared words, index
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype shared = spokenWordsOf(items[i].name).intersect(spoken).size();
        if (shared > 0)
            sharing.push_back({shared, i});
    }
    // The sort is stable, so items with equal counts keep the order of the incoming list and the
    // cut at the limit gives the same picks for the same input.
    std::stable_sort(sharing.begin(), sharing.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<StockItem> picked;
    for (const auto& [shared, index] : sharing) {
        if (picked.size() == StockVoiceReader::maxCandidates)
            break;
        picked.push_back(items[index]);
    }
    // Empty when the list is over the limit and no name shares a word with the speech; read then
    // answers without calling the model.
    return picked;
}

ToolSpec stockWriteTool(bool wastage)
{
    const auto typed = [](const char* type) { return QJsonObject{{"type", QString::fromLatin1(type)}}; };
    QJsonObject properties{{"id", typed("string")}, {"qty", typed("number")}, {"unit", typed("string")},
                           {"heard", typed("string")}};
    if (wastage) {
        QJsonArray names;
        for (const MovementReason reason : spokenWastageReasons())
            names.push_back(dbName(reason));
        properties.insert(QStringLiteral("reason"), QJsonObject{{"type", "string"}, {"enum", names}});
    }
    // The unit is left optional because a plain count of an item counted in each needs none, and
    // baseFor settles what a missing one means.
    const QJsonObject line{{"type", "object"}, {"properties", properties}, {"required", QJsonArray{"id", "qty", "heard"}}};
    return {StockVoiceReader::kToolName,
            wastage ? QStringLiteral("Writes out what went in the bin.") : QStringLiteral("Writes out what was counted."),
            QJsonObject{{"type", "object"},
                        {"properties", QJsonObject{{"lines", QJsonObject{{"type", "array"}, {"items", line}}},
                                                   {"notFound", QJsonObject{{"type", "array"}, {"items", typed("string")}}}}},
                        {"required", QJsonArray{"lines"}}}};
}

// The item's own units are tried before its packs, so "kg" on an item kept in grams is a weight
// even if a pack name contains "kg". With a pack "25 kg bag" of 25000 g, a qty of 2 and the unit
// "bag" give 50000.
std::optional<double> baseFor(const StockItem& item, const std::optional<QString>& unit, double qty)
{
    const QString u = unit.value_or(QString()).trimmed().toLower();
    switch (item.baseUnit) {
    case BaseUnit::each:
        if (u.isEmpty() || u == QLatin1String("each") || u == QLatin1String("ea"))
            return qty;
        break;
    case BaseUnit::g:
        if (u == QLatin1String("kg"))
            return qty * 1000;
        if (u == QLatin1String("g"))
            return qty;
        break;
    case BaseUnit::ml:
        if (u == QLatin1String("l") || u == QLatin1String("litre") || u == QLatin1String("litres"))
            return qty * 1000;
        if (u == QLatin1String("ml"))
            return qty;
        break;
    }
    // Reached without a unit only for weights and volumes. A bare "five" could be grams or
    // kilograms, so it is left unplaced. The check also has to come before the pack loop, where an
    // empty unit would have nothing to name.
    if (u.isEmpty())
        return std::nullopt;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Packs are tried in the item's order and the first match wins, so a unit that fits two pack
    // names takes the earlier one.
    for (const StockPack& pack : item.packs) {
        const QString name = pack.name.toLower();
        // A one-letter unit ("l", "g") inside a name would take "Bottle" or "Bag" for litres or grams.
        if (name == u || name.split(blanks, Qt::SkipEmptyParts).contains(u) ||
            (u.size() >= 2 && name.contains(u)))
            return qty * pack.qtyBase;
    }
    return std::nullopt;
}

SpokenStockResult spokenFrom(const QJsonObject& input, const QList<StockItem>& candidates)
{
    // Holds pointers into candidates, which must stay unchanged until the lines are read. If two
    // candidates share an id, the later one is used.
    QHash<QString, const StockItem*> byId;
    for (const StockItem& item : candidates)
        byId.insert(item.id, &item);
    SpokenStockResult result;
    for (const QJsonValue& word : spokenList(input, "notFound"))
        if (word.isString() && !word.toString().trimmed().isEmpty())
            result.notFound.push_back(word.toString().trimmed());
    // QHash keeps no order, so this list remembers the order in which items were first placed and
    // the result follows the speech.
    QStringList order;
    QHash<QString, SpokenStock> totals;
    QHash<QString, QStringList> heardOf;
    for (const QJsonValue& element : spokenList(input, "lines")) {
        if (!element.isObject())
            continue;
        const QJsonObject line = element.toObject();
        const StockItem* item = byId.value(line.value(QStringLiteral("id")).toString(), nullptr);
        const QJsonValue qtyValue = line.value(QStringLiteral("qty"));
        // An absent or null qty merely leaves the line unplaced, while one of another type, such
        // as the text "3", fails the whole reply.
        if (!qtyValue.isUndefined() && !qtyValue.isNull() && !qtyValue.isDouble())
            throw FormatException(QStringLiteral("A spoken stock line's \"qty\" is not a number"));
        const std::optional<double> qty = qtyValue.isDouble() ? std::optional<double>(qtyValue.toDouble()) : std::nullopt;
        const QString heard = spokenText(line, "heard").value_or(QString()).trimmed();
        const std::optional<QString> unit = spokenText(line, "unit");
        // Zero is accepted, since an empty shelf is a real count. A negative amount is treated
        // like a missing one, and baseFor runs only once the item is known.
        const std::optional<double> base = item && qty && *qty >= 0 ? baseFor(*item, unit, *qty) : std::nullopt;
        // An unplaced line goes back to the person as its heard words; with no heard words there
        // is nothing to show and the line adds nothing to the result.
        if (!item || !base) {
            if (!heard.isEmpty())
                result.notFound.push_back(heard);
            continue;
        }
        if (!totals.contains(item->id)) {
            order.push_back(item->id);
            totals.insert(item->id, SpokenStock{.item = *item});
        }
        // Parts of one item add up in base units, so they may use different units. "Two cartons
        // and four" with a carton of 12 gives 2 * 12 + 4 = 28.
        SpokenStock& total = totals[item->id];
        total.qty += *base;
        if (!heard.isEmpty())
            heardOf[item->id].push_back(heard);
        // The first line of an item with a known reason decides it for the whole total. An unknown
        // or missing reason leaves it open for a later line of the same item.
        if (!total.reason) {
            const QString said = line.value(QStringLiteral("reason")).toString();
            for (const MovementReason reason : spokenWastageReasons())
                if (dbName(reason) == said) {
                    total.reason = reason;
                    break;
                }
        }
    }
    for (const QString& id : order) {
        SpokenStock line = totals.value(id);
        line.heard = heardOf.value(id).join(QStringLiteral(", "));
        result.lines.push_back(line);
    }
    return result;
}

QString StockVoiceReader::userText(const QString& said, const QList<StockItem>& candidates)
{
    QStringList described;
    for (const StockItem& item : candidates)
        described.push_back(spokenDescribe(item));
    return QStringLiteral("Stock items (id | name | counted in | packs):\n") + described.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nWhat was said:\n") + said;
}

// Several rules here lean on spokenFrom: lines with the same id are summed there, and heard is
// what it falls back on for a line it can't place. A change to either side needs the other
// checked.
QString StockVoiceReader::systemPrompt(bool wastage)
{
    return QStringList{
        wastage ? QStringLiteral("Someone in a shop is saying what went in the bin. Write each thing with the "
                                 "stock_write tool.")
                : QStringLiteral("Someone in a shop is counting stock out loud. Write what they counted with the "
                                 "stock_write tool."),
        QString(),
        QStringLiteral("Rules:"),
        wastage ? QStringLiteral("- qty is how much was thrown out. reason: expired (out of date), dropped (dropped "
                                 "or spilled), quality (gone off, damaged, not good enough to sell), mistake (made or "
                                 "ordered wrong), customer_return, shrink (missing, stolen), staff_meal, comp (given "
                                 "away free), or other.")
                : QStringLiteral("- qty is what is there now, as counted."),
        QStringLiteral("- Pick each item from the list by its id. Only an item on the list; when what was said could "
                       "be two items, or none, put the words in notFound instead."),
        QStringLiteral("- unit: the pack name from the list when a pack was said (\"bags\" is the pack \"25 kg "
                       "bag\"); otherwise each, kg, g, l or ml. qty is how many of that unit."),
        QStringLiteral("- When one item is said in parts (\"two cartons and four\"), give one line per part with the "
                       "same id; they are added up."),
        QStringLiteral("- heard: the few words it came from, as said."),
        QStringLiteral("- Leave out anything that is not an item and an amount: \"um\", \"next shelf\", corrections "
                       "that were taken back. When someone corrects themselves (\"six, no, seven\"), use the last."),
        QStringLiteral("Call stock_write once."),
    }
        .join(QLatin1Char('\n'));
}

// The words and items are taken by value so that they live in the coroutine's frame while it waits
// for the model.
QCoro::Task<SpokenStockResult> StockVoiceReader::read(QString said, QList<StockItem> items, bool wastage)
{
    const QList<StockItem> candidates = stockCandidates(said, items);
    // With no items to offer, the model has nothing to pick an id from, so the whole text comes
    // back as not found.
    if (candidates.isEmpty())
        co_return SpokenStockResult{.lines = {}, .notFound = {said.trimmed()}};
    const ChatResponse reply = co_await m_model.generate({ChatMessage::user(userText(said, candidates))}, kSurface,
                                                         systemPrompt(wastage), {stockWriteTool(wastage)});
    // The first call with the right name is the answer and later ones are ignored. A reply without
    // such a call is handled like one that placed nothing, whereas a malformed call throws out of
    // spokenFrom.
    for (const ToolCall& call : reply.toolCalls)
        if (call.name == kToolName)
            co_return spokenFrom(call.input, candidates);
    co_return SpokenStockResult{.lines = {}, .notFound = {said.trimmed()}};
}

const Provider<StockVoiceReader> stockVoiceReaderProvider{
    [](Ref& ref) { return std::make_unique<StockVoiceReader>(ref.watch(llmProviderProvider)); }};

}  // namespace brelvo
