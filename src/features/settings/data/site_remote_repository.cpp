/*
 * Turns a Site into a DynamoDB item and back, and loads and saves such items through m_table. A
 * read passes through fromDdb, which takes each attribute apart with a small reader and keeps the
 * raw item in storedItem; a save passes through toDdb, which lays the known attributes over that
 * kept item. Saves are guarded by the version: the item is put under the condition that the table
 * still holds the version that was read, and a lost race surfaces as SiteChangedException. The
 * same two converters serve the cached text form, so a change to a stored key or form affects
 * table and cache alike. siteById and allSites at the end reach the repository through its
 * provider.
 */
#include "features/settings/data/site_remote_repository.h"

#include "core/order_qr_links.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"
#include "utils/dynamo_service.h"
#include "utils/field_table.h"
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brelvo {

namespace {

// Both prefixes are added when a key is built and stripped again by fromDdb, so Site holds bare
// ids. Account a1 with site s1 is stored under pk "ACCOUNT#a1" and sk "SITE#s1".
const QString kAccountPrefix = QStringLiteral("ACCOUNT#");
const QString kSitePrefix = QStringLiteral("SITE#");

// Every attribute the item form names; only the others are carried over from `storedItem`.
const QStringList kSiteAttributes{"pk",
                                  "sk",
                                  "name",
                                  "created",
                                  "ver",
                                  "edit",
                                  "gsi1_pk",
                                  "gsi1_sk",
                                  "categories",
                                  "filters",
                                  "usePin",
                                  "pickStaff",
                                  "settings",
                                  "perms",
                                  "accounting",
                                  "registers",
                                  "printers",
                                  "adj",
                                  "cashUnits",
                                  "siteType",
                                  "enabledFeatures",
                                  "primaryFeature",
                                  "voucherDefaultExpiryDays",
                                  "jexp"};

QJsonObject attrS(const QString& text) { return {{"S", text}}; }
// For fields that are read back as qint64. Their text must have no decimal point, since the reader
// takes "3.0" as no whole number and would fall back to the default.
QJsonObject attrWhole(qint64 number) { return {{"N", SiteRemoteRepository::wholeNumberText(number)}}; }
// For fields that are read back as double; 5 goes out as "5.0". Numbers travel as text in the N
// form, so both number helpers produce strings.
QJsonObject attrReal(double number) { return {{"N", SiteRemoteRepository::realNumberText(number)}}; }
QJsonObject attrBool(bool flag) { return {{"BOOL", flag}}; }
QJsonObject attrMap(const QJsonObject& map) { return {{"M", map}}; }
QJsonObject attrList(const QJsonArray& list) { return {{"L", list}}; }

// An empty list gives an empty L value. Callers that want the attribute left out must test for
// emptiness first, as filterToDdb does; the "vals" of a size list are written even when empty.
QJsonObject attrTexts(const QStringList& list)
{
    QJsonArray elements;
    for (const QString& text : list)
        elements.append(attrS(text));
    return attrList(elements);
}

// Sites are read tolerantly: an attribute of another kind takes the field's default.
JsonFields siteFields(const QJsonObject& attributes)
{
    return JsonFields(attributes, {.form = FieldForm::attributes, .mistyped = Mistyped::readsAsAbsent});
}

// An element that is no map turns into an empty object here, so its reader yields a record of
// defaults instead of failing.
JsonFields elementFields(const QJsonValue& element) { return siteFields(element.toObject().value("M").toObject()); }

// Elements that are not S read as empty text.
QStringList textsOrEmpty(const QJsonArray& list)
{
    QStringList result;
    for (const QJsonValue& element : list)
        result.append(element.toObject().value("S").toString());
    return result;
}

// Elements that are not S are skipped.
QStringList textsOnly(const QJsonArray& list)
{
    QStringList result;
    for (const QJsonValue& element : list)
        if (const QJsonValue text = element.toObject().value("S"); text.isString())
            result.append(text.toString());
    return result;
}

// Text without the prefix comes back unchanged, so a missing key, read as empty text, gives an
// empty id and no error.
QString withoutPrefix(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

// The level that needs no entry in "perms". toDdb drops an entry equal to this level and readPerms
// then finds none, so changing a level here also changes which entries get stored.
Permissions levelWithoutEntry(Capability capability)
{
    return capability == Capability::viewPayRates ? Permissions::admin : Permissions::staff;
}

// Template texts are stored JSON-encoded, quotes and escapes included.
QString jsonEncoded(const QString& text)
{
    // QJsonDocument takes an array or an object but no bare string, so the text is wrapped in a
    // one-element array and the two brackets are cut off again. The text a"b becomes ["a\"b"] and
    // then "a\"b", outer quotes included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString jsonDecodedOrAsIs(const QString& stored)
{
    // The inverse of jsonEncoded, put back into brackets to parse. Anything but exactly one JSON
    // string is returned as stored: Hello without quotes does not parse, 12 parses as a number,
    // and "a","b" gives two elements.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(("[" + stored + "]").toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && document.array().size() == 1 && document.array().at(0).isString())
        return document.array().at(0).toString();
    return stored;
}

// The product's own web address: a receipt QR that names it opens the receipt's own order.
bool isOwnWebAddress(const QString& link)
{
    QString host = link;
    // The scheme only at the start: a link that names the host inside another address is not ours.
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (host.startsWith(scheme)) {
            // At most one scheme is removed, because the loop ends at the first match.
            host.remove(0, scheme.size());
            break;
        }
    }
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host == orderHost();
}

// --- writing -----------------------------------------------------------------------------------

QJsonObject categoryToDdb(const Category& category)
{
    // Id and name are written even when empty; the other members go in only when set. That keeps
    // "no sort" apart from sort 0, which readCategory relies on when it fills its optionals.
    QJsonObject map{{"id", attrS(category.id)}, {"name", attrS(category.name)}};
    if (category.color)
        map.insert("clr", attrS(*category.color));
    if (category.taxRate)
        map.insert("taxRate", attrReal(*category.taxRate));
    if (category.sort)
        map.insert("sort", attrWhole(*category.sort));
    if (category.sortWeb)
        map.insert("sortWeb", attrWhole(*category.sortWeb));
    if (category.imgKey)
        map.insert("img", attrS(*category.imgKey));
    if (category.swatch)
        map.insert("sw", attrS(*category.swatch));
    if (category.tone)
        map.insert("tone", attrS(SwatchToneX::wire(*category.tone)));
    if (category.sched)
        map.insert("sched", attrS(*category.sched));
    return attrMap(map);
}

QJsonObject filterToDdb(const SiteFilter& filter)
{
    QJsonObject map{{"name", attrS(filter.name)}};
    if (filter.sort)
        map.insert("sort", attrWhole(*filter.sort));
    if (!filter.categories.isEmpty())
        map.insert("cats", attrTexts(filter.categories));
    return attrMap(map);
}

// A site's settings, read tolerantly: what is missing keeps its default.
const fields::Table<SiteSettings, 17> kSettingsFields{
    fields::kept<&SiteSettings::docketsPrePrint, &attrBool>("docketsPrePrint"),
    fields::kept<&SiteSettings::fastAdd, &attrBool>("fastAdd"),
    fields::kept<&SiteSettings::autoPrintOnlineOrders, &attrBool>("autoPrintOnlineOrders"),
    fields::kept<&SiteSettings::newOrderSoundAlert, &attrBool>("newOrderSoundAlert"),
    fields::maybeAs<&SiteSettings::defaultLightPreset, &attrS>("defaultLightPreset"),
    fields::maybeAs<&SiteSettings::defaultDarkPreset, &attrS>("defaultDarkPreset"),
    fields::kept<&SiteSettings::stockPricesIncludeTax, &attrBool>("stockPricesIncludeTax"),
    fields::kept<&SiteSettings::taxLabel, &attrS>("taxLabel"),
    fields::Field<SiteSettings>{"country",
                                [](const SiteSettings& settings, QJsonObject& map, const QString& key) {
                                    // The pointer is followed without a test, so settings must
                                    // hold a country whenever they are written.
                                    map.insert(key, attrS(settings.country->code));
                                },
                                [](SiteSettings& settings, const JsonFields& fields, const QJsonObject&,
                                   const QString& key) {
                                    // The settings keep a pointer to the Country that fromCode
                                    // refers to and do not own it. A missing code is looked up as
                                    // empty text.
                                    settings.country = &Country::fromCode(fields.valueOr<QString>(key, {}));
                                }},
    fields::kept<&SiteSettings::costChangeTolerancePct, &attrReal>("costChangeTolerancePct"),
    fields::kept<&SiteSettings::countFlagPct, &attrReal>("countFlagPct"),
    fields::kept<&SiteSettings::countFlagValue, &attrReal>("countFlagValue"),
    fields::kept<&SiteSettings::lowCoverDays, &attrReal>("lowCoverDays"),
    fields::kept<&SiteSettings::countEveryDays, &attrReal>("countEveryDays"),
    fields::kept<&SiteSettings::expiryWarnDays, &attrReal>("expiryWarnDays"),
    fields::Field<SiteSettings>{"stockLocations",
                                [](const SiteSettings& settings, QJsonObject& map, const QString& key) {
                                    // Leaving the attribute out loses nothing, since a missing
                                    // list reads back as an empty one.
                                    if (!settings.stockLocations.isEmpty())
                                        map.insert(key, attrTexts(settings.stockLocations));
                                },
                                [](SiteSettings& settings, const JsonFields& fields, const QJsonObject&,
                                   const QString& key) {
                                    settings.stockLocations = textsOnly(fields.valueOr<QJsonArray>(key, {}));
                                }},
    fields::Field<SiteSettings>{
        "sizeLists",
        [](const SiteSettings& settings, QJsonObject& map, const QString& key) {
            if (settings.sizeLists.isEmpty())
                return;
            QJsonArray lists;
            for (const SizeList& list : settings.sizeLists)
                lists.append(attrMap({{"name", attrS(list.name)}, {"vals", attrTexts(list.values)}}));
            map.insert(key, attrList(lists));
        },
        [](SiteSettings& settings, const JsonFields& fields, const QJsonObject&, const QString& key) {
            // The lists are appended to what the settings already hold, so the read counts on
            // starting from a fresh record with no size lists.
            for (const QJsonValue& element : fields.valueOr<QJsonArray>(key, {})) {
                // An element that is no map gives a list with no name and no values.
                const JsonFields list = elementFields(element);
                settings.sizeLists.append(
                    {list.valueOr<QString>("name", {}), textsOnly(list.valueOr<QJsonArray>("vals", {}))});
            }
        }},
};

// A register's open or closed state. A state read without a cash-up id holds "" and writes it so.
const fields::Table<RegisterState, 7> kStateFields{
    fields::kept<&RegisterState::name, &attrS>("name"),
    fields::Field<RegisterState>{"user",
                                 [](const RegisterState& state, QJsonObject& map, const QString& key) {
                                     // Id and name share one stored text. Their order here must
                                     // match the indexes 0 and 1 used by the reader below.
                                     map.insert(key, attrS(DynamoService::makeMultipart({state.userId, state.userName})));
                                 },
                                 [](RegisterState& state, const JsonFields& fields, const QJsonObject&,
                                    const QString& key) {
                                     const std::optional<QString> user = fields.optional<QString>(key);
                                     state.userId = DynamoService::getFromMultipart(0, user);
                                     state.userName = DynamoService::getFromMultipart(1, user);
                                 }},
    fields::Field<RegisterState>{"cashupId",
                                 [](const RegisterState& state, QJsonObject& map, const QString& key) {
                                     if (state.cashupId)
                                         map.insert(key, attrS(*state.cashupId));
                                 },
                                 [](RegisterState& state, const JsonFields& fields, const QJsonObject&,
                                    const QString& key) { state.cashupId = fields.valueOr<QString>(key, {}); }},
    fields::kept<&RegisterState::date, &attrS>("date"),
    fields::kept<&RegisterState::note, &attrS>("note"),
    // A state without an amount leaves "amt" out: there is no number to write.
    fields::maybeAs<&RegisterState::amount, &attrReal>("amt"),
    fields::maybeAs<&RegisterState::since, &attrS>("since"),
};

// A flag stored only when it holds.
template <auto member>
constexpr fields::Field<fields::RecordOf<member>> flagWhenSet(const char* key)
{
    using R = fields::RecordOf<member>;
    return {key,
            [](const R& record, QJsonObject& map, const QString& name) {
                // A false flag leaves no attribute, and the reader takes a missing one as false,
                // so both states survive a round trip.
                if (record.*member)
                    map.insert(name, attrBool(true));
            },
            [](R& record, const JsonFields& fields, const QJsonObject&, const QString& name) {
                record.*member = fields.valueOr(name, false);
            }};
}

// One table drives both registerToDdb and readRegister, so a member added here is written and read
// together. The keys are the stored names: after renaming one, values under the old key would no
// longer be found. The number beside the type is the count of entries and changes with them.
const fields::Table<Register, 12> kRegisterFields{
    fields::kept<&Register::id, &attrS>("id"),
    fields::kept<&Register::name, &attrS>("name"),
    fields::maybeAs<&Register::openingFloat, &attrReal>("float"),
    fields::maybeAs<&Register::cardFee, &attrReal>("cardFee"),
    fields::Field<Register>{"paymentApi",
                            [](const Register& till, QJsonObject& map, const QString& key) {
                                // A register without a payment API gets no attribute, while one
                                // whose settings are empty gets an empty map. The reader keeps the
                                // two apart, because it tests for the map and not for its
                                // contents.
                                if (!till.paymentApi)
                                    return;
                                QJsonObject settings;
                                for (auto it = till.paymentApi->settings.begin(); it != till.paymentApi->settings.end(); ++it)
                                    settings.insert(it.key(), attrS(it.value()));
                                map.insert(key, attrMap(settings));
                            },
                            [](Register& till, const JsonFields& fields, const QJsonObject&, const QString& key) {
                                if (const std::optional<QJsonObject> api = fields.optional<QJsonObject>(key)) {
                                    StoredPaymentApi settings;
                                    // Settings of another kind than S are skipped one by one; the
                                    // rest of the map is still taken.
                                    for (auto it = api->begin(); it != api->end(); ++it)
                                        if (const QJsonValue text = it.value().toObject().value("S"); text.isString())
                                            settings.settings.insert(it.key(), text.toString());
                                    till.paymentApi = settings;
                                }
                            }},
    flagWhenSet<&Register::switchedOff>("off"),
    fields::maybeAs<&Register::receiptPrinterId, &attrS>("prt"),
    fields::maybeAs<&Register::docketsWhenPaid, &attrBool>("dpaid"),
    fields::maybeAs<&Register::receiptsWhenPaid, &attrBool>("rpaid"),
    fields::maybeAs<&Register::docketsAsPaymentStarts, &attrBool>("dpre"),
    flagWhenSet<&Register::opensOnTables>("tbl"),
    fields::Field<Register>{"state",
                            [](const Register& till, QJsonObject& map, const QString& key) {
                                // The state is a map nested in the register and has its own table.
                                // Without a state the attribute is absent, and the reader then
                                // leaves till.state unset.
                                if (till.state)
                                    map.insert(key, attrMap(fields::write(*till.state, kStateFields)));
                            },
                            [](Register& till, const JsonFields& fields, const QJsonObject&, const QString& key) {
                                if (const std::optional<QJsonObject> state = fields.optional<QJsonObject>(key))
                                    till.state = fields::read(*state, kStateFields, kTolerantAttributes);
                            }},
};

// The settings map goes into the item at each write, unlike "perms", which is left out when it has
// no entries.
QJsonObject settingsToDdb(const SiteSettings& settings)
{
    return attrMap(fields::write(settings, kSettingsFields));
}


QJsonObject registerToDdb(const Register& till)
{
    return attrMap(fields::write(till, kRegisterFields));
}

QJsonObject printerToDdb(const Printer& printer)
{
    // The paper width must go out as a whole number, because readPrinter asks for a qint64 and
    // takes 80 if it finds none. The label sizes below are reals and may have fractions.
    QJsonObject map{{"id", attrS(printer.id)},         {"name", attrS(printer.name)},
                    {"address", attrS(printer.address)}, {"type", attrS(printer.type)},
                    {"auto", attrBool(printer.autoPrint)},  {"paper", attrWhole(printer.paperWidth)}};
    if (printer.labelWidthMm)
        map.insert("lw", attrReal(*printer.labelWidthMm));
    if (printer.labelHeightMm)
        map.insert("lh", attrReal(*printer.labelHeightMm));
    // The template itself decides whether "tmp" is written, not its texts. A template with no text
    // at all is stored as an empty map and comes back as a template, not as none.
    if (printer.printTemplate) {
        QJsonObject tmp;
        // Each text that is set is stored JSON-encoded, which readTemplate undoes; an unset one
        // leaves its key out. An empty text that is set is stored as a pair of quotes.
        const auto put = [&tmp](const char* key, const std::optional<QString>& text) {
            if (text)
                tmp.insert(QLatin1String(key), attrS(jsonEncoded(*text)));
        };
        put("ttl", printer.printTemplate->title);
        put("hdr", printer.printTemplate->header);
        put("ftr", printer.printTemplate->footer);
        put("qr", printer.printTemplate->qrCode);
        map.insert("tmp", attrMap(tmp));
    }
    if (!printer.categories.isEmpty())
        map.insert("cats", attrTexts(printer.categories));
    return attrMap(map);
}

QJsonObject adjustmentToDdb(const Adjustment& adjustment)
{
    QJsonObject map{{"id", attrS(adjustment.id)},
                    {"name", attrS(adjustment.name)},
                    {"percent", attrReal(adjustment.percent)},
                    {"enabled", attrBool(adjustment.enabled)},
                    {"incl", attrBool(adjustment.incl)}};
    if (!adjustment.categories.isEmpty())
        map.insert("cats", attrTexts(adjustment.categories));
    return attrMap(map);
}

// The counterpart of readList: each record becomes one element, in the same order. toDdb has
// already removed the known keys from the item, so returning early on an empty list leaves no old
// list behind.
template <typename T, typename F>
void insertList(QJsonObject& item, const char* key, const QList<T>& records, F toDdb)
{
    if (records.isEmpty())
        return;
    QJsonArray list;
    for (const T& record : records)
        list.append(toDdb(record));
    item.insert(QLatin1String(key), attrList(list));
}

// --- reading -----------------------------------------------------------------------------------

Category readCategory(const QJsonValue& element)
{
    // Id and name fall back to empty text, while the other members stay unset when missing, so
    // that a later write does not add attributes the stored category lacked.
    const JsonFields map = elementFields(element);
    Category category;
    category.id = map.valueOr<QString>("id", {});
    category.name = map.valueOr<QString>("name", {});
    category.color = map.optional<QString>("clr");
    category.taxRate = map.optional<double>("taxRate");
    category.sort = map.optional<qint64>("sort");
    category.sortWeb = map.optional<qint64>("sortWeb");
    category.imgKey = map.optional<QString>("img");
    category.swatch = map.optional<QString>("sw");
    if (const std::optional<QString> tone = map.optional<QString>("tone"))
        category.tone = SwatchToneX::fromWire(*tone);
    category.sched = map.optional<QString>("sched");
    return category;
}

SiteFilter readFilter(const QJsonValue& element)
{
    // The values are matched to SiteFilter by position: name, categories, sort. Reordering the
    // struct's members would need the same change here.
    const JsonFields map = elementFields(element);
    return {map.valueOr<QString>("name", {}), textsOrEmpty(map.valueOr<QJsonArray>("cats", {})),
            map.optional<qint64>("sort")};
}

// A site without a settings map is read from an empty object, which gives each field the value its
// reader uses for a missing key.
SiteSettings readSettings(const JsonFields& site)
{
    return fields::read(site.valueOr<QJsonObject>("settings", {}), kSettingsFields, kTolerantAttributes);
}

CapabilityRequirements readPerms(const JsonFields& site)
{
    CapabilityRequirements requirements;
    const QJsonObject perms = site.valueOr<QJsonObject>("perms", {});
    for (auto entry = perms.begin(); entry != perms.end(); ++entry) {
        const std::optional<Capability> capability = capabilityFromDbCode(entry.key());
        const QJsonValue code = entry.value().toObject().value("S");
        const std::optional<Permissions> level =
            code.isString() ? permissionsFromDbCode(code.toString()) : std::nullopt;
        // Both the capability and its level must be known. An entry with an unknown level is
        // skipped whole instead of being mapped to some other level, so the capability then counts
        // as having no entry.
        if (capability && level)
            requirements[*capability] = *level;
    }
    return requirements;
}

AccountMapping readAccounting(const JsonFields& site)
{
    QJsonObject plain;
    const QJsonObject accounting = site.valueOr<QJsonObject>("accounting", {});
    // Strips the S wrapper, since AccountMapping works on plain values. For an attribute of
    // another kind value("S") is undefined, and QJsonObject stores no undefined value, so fromMap
    // sees that key as missing.
    for (auto it = accounting.begin(); it != accounting.end(); ++it)
        plain.insert(it.key(), it.value().toObject().value("S"));
    return AccountMapping::fromMap(plain);
}

QList<JournalExport> readJournalExports(const JsonFields& site)
{
    QList<JournalExport> exports;
    for (const QJsonValue& entry : site.valueOr<QJsonArray>("jexp", {})) {
        const QJsonObject map = entry.toObject().value("M").toObject();
        JournalExport made;
        // A missing or malformed day gives an invalid QDate, and the check below then drops the
        // whole export. A line that is not S is kept as empty text, so the number of lines stays
        // the same.
        made.day = QDate::fromString(map.value("day").toObject().value("S").toString(), Qt::ISODate);
        for (const QJsonValue& line : map.value("lines").toObject().value("L").toArray())
            made.lines.append(line.toObject().value("S").toString());
        if (made.day.isValid())
            exports.append(made);
    }
    return exports;
}


// An element that is no map is read as an empty one, so it still yields a register and the list
// keeps its length.
Register readRegister(const QJsonValue& element)
{
    return fields::read(element.toObject().value("M").toObject(), kRegisterFields, kTolerantAttributes);
}

PrintTemplate readTemplate(const JsonFields& map)
{
    const auto lines = [&map](const char* key) -> std::optional<QString> {
        const std::optional<QString> stored = map.optional<QString>(QLatin1String(key));
        if (!stored)
            return std::nullopt;
        // After decoding, a backslash followed by the letter n may still stand in the text as two
        // characters; it becomes a real line break here. A break that was stored as a JSON escape
        // is already real after decoding, so both forms end up the same.
        return jsonDecodedOrAsIs(*stored).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    };
    PrintTemplate result;
    result.title = lines("ttl");
    result.header = lines("hdr");
    result.footer = lines("ftr");
    // The link skips the line break step of the other texts and is trimmed instead. An empty link
    // or one equal to the own web address leaves qrCode unset, and the next write then omits "qr".
    if (const std::optional<QString> stored = map.optional<QString>("qr")) {
        const QString link = jsonDecodedOrAsIs(*stored).trimmed();
        if (!link.isEmpty() && !isOwnWebAddress(link))
            result.qrCode = link;
    }
    return result;
}

Printer readPrinter(const QJsonValue& element)
{
    const JsonFields map = elementFields(element);
    Printer printer;
    printer.id = map.valueOr<QString>("id", {});
    printer.name = map.valueOr<QString>("name", {});
    printer.address = map.valueOr<QString>("address", {});
    printer.type = map.valueOr<QString>("type", {});
    printer.autoPrint = map.valueOr("auto", false);
    printer.paperWidth = map.valueOr<qint64>("paper", 80);
    printer.labelWidthMm = map.optional<double>("lw");
    printer.labelHeightMm = map.optional<double>("lh");
    // Without a "tmp" map the printer has no template at all, which differs from a template whose
    // texts are all unset.
    if (const std::optional<QJsonObject> tmp = map.optional<QJsonObject>("tmp"))
        printer.printTemplate = readTemplate(siteFields(*tmp));
    printer.categories = textsOrEmpty(map.valueOr<QJsonArray>("cats", {}));
    return printer;
}

Adjustment readAdjustment(const QJsonValue& element)
{
    const JsonFields map = elementFields(element);
    Adjustment adjustment;
    adjustment.id = map.valueOr<QString>("id", {});
    adjustment.name = map.valueOr<QString>("name", {});
    adjustment.percent = map.valueOr("percent", 0.0);
    adjustment.enabled = map.valueOr("enabled", false);
    adjustment.incl = map.valueOr("incl", false);
    adjustment.categories = textsOrEmpty(map.valueOr<QJsonArray>("cats", {}));
    return adjustment;
}

// Unlike every other attribute, a denomination that is not a number fails the whole read.
QList<double> readCashUnits(const JsonFields& site)
{
    QList<double> units;
    for (const QJsonValue& element : site.valueOr<QJsonArray>("cashUnits", {})) {
        bool ok = false;
        const QJsonValue number = element.toObject().value("N");
        // DynamoDB numbers arrive as text, so "12.5" passes, while a bare JSON number, an empty
        // text or another kind of attribute leaves ok false. The exception leaves fromDdb too, so
        // a read of several sites ends with it as well.
        const double value = number.isString() ? number.toString().toDouble(&ok) : 0;
        if (!ok)
            throw SiteFormatException(QStringLiteral("A cash denomination of the site is not a number"));
        units.append(value);
    }
    return units;
}

// No element is skipped: whatever the list holds, each element yields one record, filled with
// defaults if need be. A missing list gives an empty one.
template <typename T>
QList<T> readList(const JsonFields& site, const char* key, T (*read)(const QJsonValue&))
{
    QList<T> records;
    for (const QJsonValue& element : site.valueOr<QJsonArray>(QLatin1String(key), {}))
        records.append(read(element));
    return records;
}

// Splits the stored names into features this code knows and names it does not. The unknown names
// are kept so that toDdb can write them back instead of dropping them on the next save.
void readModules(const JsonFields& fields, Site& site)
{
    const std::optional<QJsonArray> stored = fields.optional<QJsonArray>("enabledFeatures");
    site.enabledFeatures.clear();
    site.unknownFeatures.clear();
    // A missing list and an empty one differ. Missing means the five features below plus loyalty;
    // a stored empty list leaves loyalty alone.
    if (!stored) {
        site.enabledFeatures = {SiteFeature::pos, SiteFeature::foodSafety, SiteFeature::customers,
                                SiteFeature::reporting, SiteFeature::payroll};
    } else {
        for (const QJsonValue& element : *stored) {
            const QJsonValue name = element.toObject().value("S");
            if (!name.isString())
                continue;
            if (const auto feature = siteFeatureFromName(name.toString()))
                site.enabledFeatures.append(*feature);
            else
                site.unknownFeatures.append(name.toString());
        }
    }
    // Loyalty is present after each read, whatever was stored. It is appended last, so a stored
    // list of an unknown name followed by pos is written back as pos, loyalty, then the unknown
    // name.
    if (!site.enabledFeatures.contains(SiteFeature::loyalty))
        site.enabledFeatures.append(SiteFeature::loyalty);
}

QList<Site> sitesOf(const QList<QJsonObject>& items)
{
    QList<Site> sites;
    for (const QJsonObject& item : items)
        sites.append(SiteRemoteRepository::fromDdb(item));
    return sites;
}

}  // namespace

SiteRemoteRepository::~SiteRemoteRepository() = default;

QString SiteRemoteRepository::wholeNumberText(qint64 number) { return QString::number(number); }

QString SiteRemoteRepository::realNumberText(double number)
{
    // A text of nothing but digits and minus signs gets ".0", so "5" becomes "5.0" and "-3"
    // becomes "-3.0". "2.5" has a point already, and a text with an exponent such as "1e+21" is
    // left alone, where an added ".0" would make it no number.
    const QString text = dynamoNumberText(number);
    const bool plainDigits = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == '-'; });
    return plainDigits ? text + QStringLiteral(".0") : text;
}

// The ids are taken by value, so the coroutine owns them while it is suspended. An item that does
// not exist gives nullopt, not an exception; siteById builds on that difference.
QCoro::Task<std::optional<Site>> SiteRemoteRepository::fetchSite(QString accountId, QString siteId) const
{
    DynamoService& service = m_table;
    const std::optional<QJsonObject> item =
        co_await service.fetchItem(kAccountPrefix + accountId, kSitePrefix + siteId, true);
    if (!item)
        co_return std::nullopt;
    co_return fromDdb(*item);
}

QCoro::Task<QList<Site>> SiteRemoteRepository::fetchSitesForAccount(QString accountId) const
{
    DynamoService& service = m_table;
    const QList<QJsonObject> items = co_await service.fetchList(kAccountPrefix + accountId, kSitePrefix);
    QList<Site> sites = sitesOf(items);
    // Sorted by name without regard to case. The sort is stable, so names that differ only in case
    // keep the order in which they were fetched: b, A, a becomes A, a, b.
    std::stable_sort(sites.begin(), sites.end(),
                     [](const Site& a, const Site& b) { return a.name.toLower() < b.name.toLower(); });
    co_return sites;
}

QCoro::Task<QList<Site>> SiteRemoteRepository::fetchAllSites(AllSitesQuery) const
{
    DynamoService& service = m_table;
    IndexQuery query;
    query.index = QStringLiteral("GSI1");
    // toDdb writes the same gsi1_pk, "SITE", on each site, so this one key value covers the sites
    // of all accounts. The two places must agree, or saved sites would drop out of this query.
    query.keyCondition = QStringLiteral("gsi1_pk = :pk");
    query.values = QJsonObject{{":pk", attrS(QStringLiteral("SITE"))}};
    query.desc = true;
    // Every page: with more sites than one page holds, a site on a later page is still found.
    QList<QJsonObject> items;
    do {
        const QueryPage page = co_await service.queryPage(query);
        items.append(page.items);
        // The loop goes by the returned key and not by the number of items, because DynamoDB may
        // return an empty page with more to follow.
        query.startKey = page.lastKey;
    } while (!query.startKey.isEmpty());
    co_return sitesOf(items);
}

QCoro::Task<Site> SiteRemoteRepository::upsertSite(Site site) const
{
    // The version has to be taken before the site is moved from; the condition tests this old
    // value while the item carries the next one.
    const qint64 read = site.ver;
    Site saved = std::move(site);
    saved.ver = read + 1;
    const QJsonObject item = toDdb(saved);
    // With version 3 read, the put succeeds only if the table still holds 3, and it stores 4. A
    // site deleted meanwhile has no ver, so the condition fails and it is not created anew.
    // Version 0 stands for a new site or an item without a version, hence the extra
    // attribute_not_exists.
    const QString condition = read != 0 ? QStringLiteral("ver = :read")
                                        : QStringLiteral("attribute_not_exists(ver) OR ver = :read");
    const QJsonObject values{{":read", attrWhole(read)}};
    bool changedElsewhere = false;
    try {
        co_await m_table.putItemIf(item, condition, values);
    } catch (const DynamoException& failure) {
        // Only the failed condition means that someone else saved first; other failures go on to
        // the caller as they are.
        if (!failure.isConditionalCheckFailed())
            throw;
        changedElsewhere = true;
    }
    if (changedElsewhere)
        throw SiteChangedException();
    // The caller has to go on with the returned site, which carries the new version. Saving the
    // old copy again would fail the condition.
    co_return saved;
}

QCoro::Task<Site> SiteRemoteRepository::upsertSiteWith(Site site, TransactPut alongside) const
{
    const qint64 read = site.ver;
    Site saved = std::move(site);
    saved.ver = read + 1;
    TransactItems items;
    // The site's put must come first, because the handler below looks at reason 0 to learn whether
    // it was the site that had changed. The version condition is the same as in upsertSite.
    items.puts.append(TransactPut{
        .item = toDdb(saved),
        .conditionExpression = read != 0 ? QStringLiteral("ver = :read")
                                         : QStringLiteral("attribute_not_exists(ver) OR ver = :read"),
        .expressionAttributeValues = QJsonObject{{":read", attrWhole(read)}}});
    items.puts.append(std::move(alongside));
    bool changedElsewhere = false;
    try {
        // DynamoDB applies a transaction whole or not at all, so when one put is refused, neither
        // is stored.
        co_await m_table.transactItems(std::move(items));
    } catch (const DynamoException& failure) {
        const QStringList reasons = DynamoService::cancellationReasons(failure);
        // A transaction cancelled because of the put alongside is passed on as the original
        // exception, so it is not mistaken for a changed site. value(0) gives empty text when
        // there are no reasons, which also leads to the rethrow.
        if (!failure.isTransactionCanceled() || reasons.value(0) != QLatin1String("ConditionalCheckFailed"))
            throw;
        changedElsewhere = true;
    }
    if (changedElsewhere)
        throw SiteChangedException();
    co_return saved;
}

QJsonObject SiteRemoteRepository::toDdb(const Site& site)
{
    // Starting from the item as it was read carries over top-level attributes this code does not
    // know. The known ones are removed first: otherwise an optional one cleared since the read,
    // such as "edit", would come back from the old item. A new attribute written here therefore
    // belongs in kSiteAttributes too.
    QJsonObject item = site.storedItem;
    for (const QString& key : kSiteAttributes)
        item.remove(key);
    item.insert("pk", attrS(kAccountPrefix + site.accountId));
    item.insert("sk", attrS(kSitePrefix + site.id));
    item.insert("name", attrS(site.name));
    item.insert("created", attrS(site.created));
    item.insert("ver", attrWhole(site.ver));
    if (site.lastEdit)
        item.insert("edit", attrS(*site.lastEdit));
    item.insert("gsi1_pk", attrS("SITE"));
    // A creation text shorter than a date indexes the site under the text as it is.
    item.insert("gsi1_sk", attrS(site.created.left(10)));
    insertList(item, "categories", site.categories, categoryToDdb);
    insertList(item, "filters", site.filters, filterToDdb);
    item.insert("usePin", attrBool(site.requireStaffAuth));
    item.insert("pickStaff", attrBool(site.pickStaff));
    item.insert("settings", settingsToDdb(site.settings));
    QJsonObject perms;
    // Only levels that differ from the default are stored. viewPayRates at admin is left out,
    // while viewPayRates at staff gets an entry.
    for (const auto& [capability, level] : site.capabilityRequirements)
        if (level != levelWithoutEntry(capability))
            perms.insert(dbCode(capability), attrS(dbCode(level)));
    if (!perms.isEmpty())
        item.insert("perms", attrMap(perms));
    QJsonObject accounting;
    // Each mapping field is written, an empty code as empty text, so this map has the same set of
    // keys for each site.
    for (const AccountMapping::Field& field : AccountMapping::fields())
        accounting.insert(QLatin1String(field.key), attrS(site.accounting.*field.code));
    item.insert("accounting", attrMap(accounting));
    if (!site.journalExports.isEmpty()) {
        QJsonArray exports;
        for (const JournalExport& made : site.journalExports)
            exports.append(attrMap({{"day", attrS(made.day.toString(Qt::ISODate))}, {"lines", attrTexts(made.lines)}}));
        item.insert("jexp", attrList(exports));
    }
    insertList(item, "registers", site.registers, registerToDdb);
    insertList(item, "printers", site.printers, printerToDdb);
    insertList(item, "adj", site.adjustments, adjustmentToDdb);
    // Denominations go out through attrReal, 5 as "5.0", a form that readCashUnits parses back to
    // the same number.
    insertList(item, "cashUnits", site.cashUnits, attrReal);
    if (site.siteType)
        item.insert("siteType", attrS(siteTypeName(*site.siteType)));
    QStringList modules;
    for (SiteFeature feature : site.enabledFeatures)
        modules.append(siteFeatureName(feature));
    // The unknown names follow the known ones, so a save may change the order of the list but not
    // lose a name.
    modules.append(site.unknownFeatures);
    if (!modules.isEmpty())
        item.insert("enabledFeatures", attrTexts(modules));
    item.insert("primaryFeature", attrS(siteFeatureName(site.primaryFeature)));
    if (site.voucherDefaultExpiryDays)
        item.insert("voucherDefaultExpiryDays", attrWhole(*site.voucherDefaultExpiryDays));
    return item;
}

Site SiteRemoteRepository::fromDdb(const QJsonObject& attributes)
{
    const JsonFields fields = siteFields(attributes);
    Site site;
    // The whole item is kept, known attributes included; toDdb does the separating when the site
    // is written.
    site.storedItem = attributes;
    site.id = withoutPrefix(fields.valueOr<QString>("sk", {}), kSitePrefix);
    site.accountId = withoutPrefix(fields.valueOr<QString>("pk", {}), kAccountPrefix);
    site.name = fields.valueOr<QString>("name", {});
    site.created = fields.valueOr<QString>("created", {});
    site.lastEdit = fields.optional<QString>("edit");
    // A version written as 3.0 is no version.
    site.ver = fields.valueOr<qint64>("ver", 0);
    site.categories = readList(fields, "categories", &readCategory);
    site.filters = readList(fields, "filters", &readFilter);
    site.requireStaffAuth = fields.valueOr("usePin", false);
    site.pickStaff = fields.valueOr("pickStaff", false);
    site.settings = readSettings(fields);
    site.capabilityRequirements = readPerms(fields);
    site.accounting = readAccounting(fields);
    site.journalExports = readJournalExports(fields);
    site.registers = readList(fields, "registers", &readRegister);
    site.printers = readList(fields, "printers", &readPrinter);
    site.adjustments = readList(fields, "adj", &readAdjustment);
    site.cashUnits = readCashUnits(fields);
    site.siteType = siteTypeFromName(fields.valueOr<QString>("siteType", {}));
    readModules(fields, site);
    // A missing or unknown name reads as pos, and since toDdb writes this attribute each time, the
    // next save stores pos.
    site.primaryFeature = siteFeatureFromName(fields.valueOr<QString>("primaryFeature", {})).value_or(SiteFeature::pos);
    site.voucherDefaultExpiryDays = fields.optional<qint64>("voucherDefaultExpiryDays");
    return site;
}

// The cached text is the table item itself in its attribute form, so it also holds the attributes
// carried over from storedItem, and decodeSiteDoc can hand it straight to fromDdb.
QString SiteRemoteRepository::encodeSiteDoc(const Site& site)
{
    return QString::fromUtf8(QJsonDocument(toDdb(site)).toJson(QJsonDocument::Compact));
}

Site SiteRemoteRepository::decodeSiteDoc(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw SiteFormatException(QStringLiteral("The cached site is not a JSON object"));
    const QJsonObject attributes = document.object();
    // Only the outer level is checked: each member must be an object, as an attribute value is.
    // {"ver":3} is refused and {"ver":{"N":"3"}} passes. An object of the wrong kind also passes
    // and then takes the field's default in fromDdb.
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        if (!it.value().isObject())
            throw SiteFormatException(QStringLiteral("The cached site holds a member that is not an attribute value"));
    return fromDdb(attributes);
}

QCoro::Task<Site> siteById(Ref& ref, const SiteLookup& lookup)
{
    const SiteRemoteRepository& sites = ref.read(siteRemoteRepositoryProvider);
    // A copy, made before the first co_await, because the caller's lookup may be gone by the time
    // the coroutine resumes.
    const SiteLookup wanted = lookup;
    bool accessDenied = false;
    try {
        // With an account id, the single item is tried first, which spares reading the whole
        // index. Without one, or when that account has no such site, the search goes on through
        // all sites by site id alone.
        if (!wanted.accountId.isEmpty())
            if (std::optional<Site> site = co_await sites.fetchSite(wanted.accountId, wanted.siteId))
                co_return std::move(*site);
        const QList<Site> all = co_await sites.fetchAllSites();
        const auto found = std::find_if(all.begin(), all.end(), [&wanted](const Site& site) { return site.id == wanted.siteId; });
        if (found == all.end())
            throw SiteNotFoundException(wanted.siteId);
        // Found points into a local list that ends with this block, so the site is returned as a
        // copy.
        co_return Site(*found);
    } catch (const SiteNotFoundException&) {
        // This handler must stand before the one for std::exception, so that a missing site keeps
        // its own type and is not put through the text test below.
        throw;
    } catch (const std::exception& failure) {
        // The denial is recognised by its message, case-sensitively. This covers the single fetch
        // as well as the search, as both run inside the try; a failure with any other text is
        // passed on unchanged.
        if (!QString::fromUtf8(failure.what()).contains(QLatin1String("AccessDenied")))
            throw;
        accessDenied = true;
    }
    // Each other way through the try block returns or throws, so this point is reached only after
    // a denied request.
    Q_ASSERT(accessDenied);
    throw AppException(QStringLiteral("Access denied to query all sites. This feature requires admin permissions."));
}

QCoro::Task<QList<Site>> allSites(Ref& ref, const AllSitesQuery&)
{
    // The sites keep the order of the index query, unlike those of fetchSitesForAccount, which are
    // sorted by name.
    co_return co_await ref.read(siteRemoteRepositoryProvider).fetchAllSites();
}

}  // namespace brelvo
