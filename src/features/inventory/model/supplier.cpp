/*
 * Builds, compares and stores suppliers and their papers as plain values: a change yields a copy,
 * and the caller keeps or saves it. Names are matched through `key`, never by their raw text, so
 * one spelling rule serves the name and the other spellings alike. Reading from JSON goes through
 * the same `create` functions as new records, so a stored record without an id is given one as it
 * is read. What is empty or false is mostly left out of the JSON and read back as the default.
 */
#include "features/inventory/model/supplier.h"

#include "features/food_safety/model/media_ref.h"

#include "utils/id_gen.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

namespace brelvo {

namespace {

// One badly typed field costs only itself; the rest of the supplier is still read.
constexpr FieldRules kTolerantSupplier{.mistyped = Mistyped::readsAsAbsent};

// An expiry as an instant: a bare date is the start of that day where `now` is.
std::optional<QDateTime> expiryInstant(const QString& text, const QDateTime& now)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0), now.timeZone());
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() == Qt::LocalTime)  // no offset written: the shop's own time
        time = QDateTime(time.date(), time.time(), now.timeZone());
    return time;
}

}  // namespace

SupplierDocument SupplierDocument::create(QString name, std::optional<QString> exp, QJsonObject media,
                                          std::optional<QString> id, RandomSource& random)
{
    // Only an absent id draws a new one; an empty text counts as given and is kept.
    return {id ? *id : idGen8(random), std::move(name), std::move(exp), std::move(media)};
}

SupplierDocument SupplierDocument::copyWith(QJsonObject newMedia) const
{
    // Id, name and expiry stay, so the copy can take the original's place in `documents` once its
    // file has a new reference.
    SupplierDocument copy = *this;
    copy.media = std::move(newMedia);
    return copy;
}

bool SupplierDocument::isPending() const
{
    return isPendingMedia(media);
}

QJsonObject SupplierDocument::toJson() const
{
    QJsonObject json{{"id", id}, {"name", name}};
    insertSet(json, "exp", exp);
    json.insert("media", media);
    return json;
}

SupplierDocument SupplierDocument::fromJson(const QJsonObject& json, RandomSource& random)
{
    const JsonFields fields(json, kTolerantSupplier);
    // A paper stored without an id draws a new one at each reading, so two readings of the same
    // JSON differ until the result is saved.
    return create(fields.valueOr<QString>("name", {}), fields.optional<QString>("exp"),
                  fields.valueOr<QJsonObject>("media", {}), fields.optional<QString>("id"), random);
}

Supplier Supplier::create(QString name, std::optional<QString> id, RandomSource& random)
{
    Supplier supplier;
    supplier.id = id ? *id : idGen8(random);
    supplier.name = std::move(name);
    return supplier;
}

// A text has three cases: no function leaves it as it is, a function returning none clears it, and
// one returning a text sets it. A plain optional could not tell the first two apart. The two lists
// are replaced whole, so to add a paper or a spelling, pass the full new list.
Supplier Supplier::copyWith(const Changes& changes) const
{
    Supplier copy = *this;
    assignGiven(copy.name, changes.name);
    assignGiven(copy.contactName, changes.contactName);
    assignGiven(copy.phone, changes.phone);
    assignGiven(copy.email, changes.email);
    assignGiven(copy.website, changes.website);
    assignGiven(copy.accountNumber, changes.accountNumber);
    assignGiven(copy.notes, changes.notes);
    assignGiven(copy.address, changes.address);
    assignGiven(copy.registrationNumber, changes.registrationNumber);
    assignGiven(copy.registrationCheckedOn, changes.registrationCheckedOn);
    assignGiven(copy.documents, changes.documents);
    assignGiven(copy.otherNames, changes.otherNames);
    assignGiven(copy.archived, changes.archived);
    assignGiven(copy.lastEdit, changes.lastEdit);
    return copy;
}

QString Supplier::key(const QString& name)
{
    static const QRegularExpression runsOfSpace(QStringLiteral("\\s+"));
    // Trimming comes first, or blanks at the ends would survive as single ones. "  Blue   Farm "
    // becomes "blue farm", while punctuation still counts: "Farm Co." and "Farm Co" are different
    // names.
    return name.trimmed().toLower().replace(runsOfSpace, QStringLiteral(" "));
}

bool Supplier::answersTo(const std::optional<QString>& candidate) const
{
    // A supplier read without a name has an empty one, whose key would equal that of a blank
    // candidate; this test keeps the two from matching.
    if (!candidate || candidate->trimmed().isEmpty())
        return false;
    const QString wanted = key(*candidate);
    if (key(name) == wanted)
        return true;
    for (const QString& other : otherNames)
        if (key(other) == wanted)
            return true;
    return false;
}

QList<SupplierDocument> Supplier::currentDocuments(const QDateTime& now) const
{
    // Compared with the start of today and not with `now`, so a paper that expires on the 10th is
    // still listed through the whole of the 10th and drops out on the 11th.
    const QDateTime dayStart(now.date(), QTime(0, 0), now.timeZone());
    QList<SupplierDocument> current;
    for (const SupplierDocument& document : documents) {
        const std::optional<QDateTime> expires =
            document.exp ? expiryInstant(*document.exp, now) : std::optional<QDateTime>();
        if (!expires || *expires >= dayStart)
            current.append(document);
    }
    return current;
}

bool Supplier::hasPendingDocument() const
{
    for (const SupplierDocument& document : documents)
        if (document.isPending())
            return true;
    return false;
}

QJsonObject Supplier::toJson() const
{
    QJsonObject json{{"id", id}, {"name", name}};
    insertSet(json, "contact", contactName);
    insertSet(json, "phone", phone);
    insertSet(json, "email", email);
    insertSet(json, "web", website);
    insertSet(json, "acct", accountNumber);
    insertSet(json, "notes", notes);
    insertSet(json, "addr", address);
    insertSet(json, "reg", registrationNumber);
    insertSet(json, "regAt", registrationCheckedOn);
    // An empty list writes no "docs" at all; reading a missing one gives an empty list again.
    if (!documents.isEmpty()) {
        QJsonArray docs;
        for (const SupplierDocument& document : documents)
            docs.append(document.toJson());
        json.insert("docs", docs);
    }
    if (!otherNames.isEmpty())
        json.insert("aka", QJsonArray::fromStringList(otherNames));
    // Written only when true, since a missing "arch" reads as false.
    if (archived)
        json.insert("arch", true);
    insertSet(json, "lastEdit", lastEdit);
    return json;
}

Supplier Supplier::fromJson(const QJsonObject& json, RandomSource& random)
{
    const JsonFields fields(json, kTolerantSupplier);
    // The supplier's id is drawn before those of its papers, from the same source, so a source
    // that repeats its sequence gives the same ids again.
    Supplier supplier = create(fields.valueOr<QString>("name", {}), fields.optional<QString>("id"), random);
    supplier.contactName = fields.optional<QString>("contact");
    supplier.phone = fields.optional<QString>("phone");
    supplier.email = fields.optional<QString>("email");
    supplier.website = fields.optional<QString>("web");
    supplier.accountNumber = fields.optional<QString>("acct");
    supplier.notes = fields.optional<QString>("notes");
    supplier.address = fields.optional<QString>("addr");
    supplier.registrationNumber = fields.optional<QString>("reg");
    supplier.registrationCheckedOn = fields.optional<QString>("regAt");
    // A "docs" that is no array reads as empty, and entries that are not objects are skipped
    // without losing the others.
    for (const QJsonValue& document : json.value("docs").toArray())
        if (document.isObject())
            supplier.documents.append(SupplierDocument::fromJson(document.toObject(), random));
    supplier.otherNames = fields.texts("aka");
    supplier.archived = fields.valueOr<bool>("arch", false);
    supplier.lastEdit = fields.optional<QString>("lastEdit");
    return supplier;
}

QString Supplier::toString() const
{
    // Both values go in at one pass, so a "%2" inside the id is not taken for the place of the
    // name.
    return QStringLiteral("Supplier(id: %1, name: %2)").arg(id, name);
}

}  // namespace brelvo
