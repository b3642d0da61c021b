/*
 * Turns each printed invoice line into a purchase line, or into a problem text that says what
 * stopped it. An item is sought by supplier code, then by barcode, then by name, and each step
 * runs only if the one before settled nothing. The printed unit then decides how many base units
 * one of it holds, either through one of the item's outers or as a plain measure. Last, the price
 * is moved to the delivery's tax basis and divided down to a cost per base unit.
 */
#include "features/inventory/services/receiving/invoice_matching.h"

#include "features/inventory/model/supplier.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

bool isEachWord(const QString& unit)
{
    static const QSet<QString> words{QStringLiteral("ea"),  QStringLiteral("each"), QStringLiteral("unit"),
                                     QStringLiteral("units"), QStringLiteral("pc"), QStringLiteral("pcs"),
                                     QStringLiteral("pce"), QStringLiteral("item")};
    return words.contains(unit);
}

// Splits on whatever is not a letter or digit and drops single characters, so "Milk 2L full-cream"
// gives milk, 2l, full and cream. Order and repeats are lost, which suits a comparison by overlap.
QSet<QString> invoiceWordsOf(const QString& name)
{
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    QSet<QString> words;
    for (const QString& word : Supplier::key(name).split(separators, Qt::SkipEmptyParts))
        if (word.size() >= 2)
            words.insert(word);
    return words;
}

const StockItem* invoiceItemByName(const QString& desc, const QList<StockItem>& items,
                                   const std::optional<QString>& supplierId)
{
    const QString wanted = Supplier::key(desc);
    const StockItem* exact = nullptr;
    // The count matters because two items of the same name cannot be told apart; they go on to the
    // scoring below instead of the last one winning.
    int exactCount = 0;
    for (const StockItem& item : items)
        if (Supplier::key(item.name) == wanted) {
            exact = &item;
            ++exactCount;
        }
    if (exactCount == 1)
        return exact;
    // Looser matching is tried only among items this supplier is known to supply, so without a
    // supplier it stops here.
    if (!supplierId)
        return nullptr;
    const QSet<QString> said = invoiceWordsOf(desc);
    if (said.isEmpty())
        return nullptr;
    const StockItem* best = nullptr;
    double bestScore = 0;
    double runnerUp = 0;
    for (const StockItem& item : items) {
        if (!item.supplierItemFor(supplierId))
            continue;
        const QSet<QString> named = invoiceWordsOf(item.name);
        if (named.isEmpty())
            continue;
        // The score is shared words over all distinct words: two shared out of three in total give
        // 0.67. The sets are copied because intersect() and unite() change the set they are called
        // on.
        const double shared = QSet<QString>(said).intersect(named).size();
        const double score = shared / QSet<QString>(said).unite(named).size();
        if (score > bestScore) {
            runnerUp = bestScore;
            bestScore = score;
            best = &item;
        } else if (score > runnerUp) {
            runnerUp = score;
        }
    }
    // The best must reach half and lead clearly: 0.67 against 0.5 passes, 0.67 against 0.6 does
    // not. A tie leaves the runner-up equal to the best, so it gives no match.
    if (best && bestScore >= 0.5 && bestScore - runnerUp >= 0.15)
        return best;
    return nullptr;
}

// Base units in one printed unit, so "kg" on an item held in g gives 1000. An empty unit counts as
// one piece only for items held by the piece; elsewhere it says nothing about size. The unit must
// already have been through Supplier::key().
std::optional<double> invoiceUnitFactor(const QString& unit, BaseUnit base)
{
    switch (base) {
    case BaseUnit::each:
        if (unit.isEmpty() || isEachWord(unit))
            return 1;
        break;
    case BaseUnit::g:
        if (unit == QLatin1String("kg") || unit == QLatin1String("kgs"))
            return 1000;
        if (unit == QLatin1String("g"))
            return 1;
        break;
    case BaseUnit::ml:
        if (unit == QLatin1String("l") || unit == QLatin1String("lt") || unit == QLatin1String("ltr") ||
            unit == QLatin1String("litre"))
            return 1000;
        if (unit == QLatin1String("ml"))
            return 1;
        break;
    }
    return std::nullopt;
}

// The outer is remembered by name only, so one since renamed or removed from the item gives none.
std::optional<StockPack> invoiceLastPack(const StockItem& item, const std::optional<QString>& supplierId)
{
    const SupplierItem* entry = item.supplierItemFor(supplierId);
    if (!entry || !entry->packName)
        return std::nullopt;
    const QString remembered = Supplier::key(*entry->packName);
    for (const StockPack& pack : item.packs)
        if (Supplier::key(pack.name) == remembered)
            return pack;
    return std::nullopt;
}

std::optional<StockPack> invoicePackFor(const QString& unit, const StockItem& item,
                                        const std::optional<QString>& supplierId)
{
    // A unit that measures the item directly needs no outer, so an empty result here is an answer
    // and not a failure.
    if (invoiceUnitFactor(unit, item.baseUnit))
        return std::nullopt;
    if (!unit.isEmpty() && !isEachWord(unit)) {
        for (const StockPack& pack : item.packs) {
            const QString name = Supplier::key(pack.name);
            // A nameless outer would be the beginning of every unit.
            if (name.isEmpty())
                continue;
            // A unit "ctn" finds "ctn 12" and "large ctn", and a unit "ctn12" finds "ctn". The
            // first outer in the item's order wins.
            if (name == unit || name.startsWith(unit + QLatin1Char(' ')) ||
                name.split(QLatin1Char(' ')).contains(unit) || unit.startsWith(name))
                return pack;
        }
        return invoiceLastPack(item, supplierId);
    }
    if (item.baseUnit == BaseUnit::each)
        return std::nullopt;
    // A bare count of something held by weight or volume is taken as a count of outers: the one
    // last bought from this supplier, else the usual one.
    if (std::optional<StockPack> last = invoiceLastPack(item, supplierId))
        return last;
    return item.buyPack();
}

InvoiceLineMatch invoiceMatchOne(const InvoiceLine& line, bool taxInclusive, bool pricesIncludeTax,
                                 const QList<StockItem>& items, const TaxRates& rates,
                                 const std::optional<QString>& supplierId, RandomSource& random)
{
    InvoiceLineMatch match{.line = line};
    const StockItem* item = nullptr;
    std::optional<StockPack> pack;
    if (supplierId && line.code) {
        int found = 0;
        for (const StockItem& candidate : items)
            if (candidate.hasSupplierCode(*supplierId, *line.code)) {
                item = &candidate;
                ++found;
            }
        // A code carried by several items identifies none of them, so the barcode and then the
        // name are tried.
        if (found != 1)
            item = nullptr;
    }
    if (!item && line.barcode) {
        const QString code = line.barcode->toLower();
        for (const StockItem& candidate : items) {
            // An outer's barcode also fixes the pack, and the printed unit is then not consulted
            // for the size.
            if (std::optional<StockPack> hit = candidate.packForBarcode(code)) {
                item = &candidate;
                pack = hit;
                break;
            }
            if (std::any_of(candidate.barcodes.begin(), candidate.barcodes.end(),
                            [&code](const QString& own) { return own.toLower() == code; })) {
                item = &candidate;
                break;
            }
        }
    }
    if (!item)
        item = invoiceItemByName(line.desc, items, supplierId);
    if (!item) {
        match.problem = QStringLiteral("Not found in your stock");
        return match;
    }
    // Set before the checks that follow, so a line stopped by one of them still names its item.
    match.item = *item;
    std::optional<double> price = line.unitPrice;
    // Four for a total of 60 gives 15 each. The quantity must be positive or the division has no
    // meaning.
    if (!price && line.lineTotal && line.qty && *line.qty > 0)
        price = *line.lineTotal / *line.qty;
    if (!line.qty || *line.qty <= 0) {
        match.problem = QStringLiteral("No quantity printed");
        return match;
    }
    if (!price) {
        match.problem = QStringLiteral("No price printed");
        return match;
    }
    const QString unit = Supplier::key(line.unit.value_or(QString()));
    if (!pack)
        pack = invoicePackFor(unit, *item, supplierId);
    const std::optional<double> factor = pack ? std::optional<double>(pack->qtyBase) : invoiceUnitFactor(unit, item->baseUnit);
    if (!factor || *factor <= 0) {
        match.problem = QStringLiteral("Say how \"") + (line.unit ? *line.unit : QStringLiteral("it")) +
                        QStringLiteral("\" is counted");
        return match;
    }
    const double rate = item->taxRate.value_or(rates.defaultRate());
    // Adds or removes tax only when invoice and delivery differ: at a rate of 10, 10 becomes 11
    // for a delivery with tax included, and 11 becomes 10 the other way.
    double cost = *price;
    if (taxInclusive && !pricesIncludeTax)
        cost *= 1 + rate / 100;
    else if (!taxInclusive && pricesIncludeTax)
        cost /= 1 + rate / 100;
    // Three cartons of 12 at 24 make 36 base units at 2 each, while the pack fields keep 3 and 24.
    PurchaseLine made =
        PurchaseLine::create(item->id, *line.qty * *factor, cost / *factor, item->unitCost(), rate, std::nullopt, random);
    if (pack) {
        made.packQty = line.qty;
        made.packName = pack->name;
        made.packCost = cost;
    }
    made.supplierSku = line.code;
    match.purchaseLine = made;
    match.sure = !line.unsure;
    return match;
}

}  // namespace

// Gives one match per invoice line, in the same order, with failed lines kept. Lines do not affect
// each other, so two may land on the same item.
QList<InvoiceLineMatch> matchInvoice(const InvoiceFile& invoice, bool taxInclusive, const QList<StockItem>& items,
                                     const TaxRates& rates, const std::optional<QString>& supplierId,
                                     RandomSource& random)
{
    QList<InvoiceLineMatch> matches;
    matches.reserve(invoice.lines.size());
    for (const InvoiceLine& line : invoice.lines)
        matches.push_back(
            invoiceMatchOne(line, taxInclusive, invoice.pricesIncludeTax, items, rates, supplierId, random));
    return matches;
}

}  // namespace brelvo
