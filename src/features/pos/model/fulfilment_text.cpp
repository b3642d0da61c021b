/*
 * Turns a cart's fulfilment into display text, as a type label, a single summary line or a list of
 * detail lines. The summary and the detail lines both start with the label and build on
 * formatAddressLines and formatDeliveryDate, so the wording stays the same in each. The time zone
 * serves only to parse the delivery date.
 */
#include "features/pos/model/fulfilment_text.h"

#include "utils/date_extensions.h"

namespace brelvo {

namespace {

// Trimming is for the test alone: callers print the text as it was stored, outer spaces included.
bool blankText(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

// Adds one line or none, so a blank part leaves no stray comma: "Flat 2" with a blank second part
// gives "Flat 2".
void appendJoinedParts(QStringList& lines, const std::optional<QString>& a, const std::optional<QString>& b)
{
    QStringList parts;
    for (const std::optional<QString>& part : {a, b}) {
        if (!blankText(part))
            parts.append(*part);
    }
    if (!parts.isEmpty())
        lines.append(parts.join(QStringLiteral(", ")));
}

}  // namespace

QString fulfilmentTypeLabel(const Cart& cart)
{
    if (!cart.fulfilment)
        return QStringLiteral("Pickup");
    switch (cart.fulfilment->type) {
    case FulfilmentType::delivery:
        return blankText(cart.fulfilment->deliveryName)
                   ? QStringLiteral("Delivery")
                   : QStringLiteral("Delivery - ") + *cart.fulfilment->deliveryName;
    case FulfilmentType::dineIn:
        return cart.table ? QStringLiteral("Dine-in - ") + cart.table->name : QStringLiteral("Dine-in");
    // Shares the return below with any value outside the enumerators.
    case FulfilmentType::pickup:
        break;
    }
    return QStringLiteral("Pickup");
}

// Only the text handed to the parser is trimmed. A text such as "after lunch" that doesn't parse
// comes back untouched, so the operator still sees what was entered.
std::optional<QString> formatDeliveryDate(const std::optional<QString>& text, const QTimeZone& zone)
{
    if (blankText(text))
        return std::nullopt;
    const std::optional<QDateTime> date = DateTimeTz::tryParseToSame(text->trimmed(), zone);
    return date ? formatDate(*date, QStringLiteral("EEE dd MMM")) : *text;
}

// The order matters to fulfilmentOneLine, which keeps the first two lines: normally street, then
// suburb and city. Blank parts close up, so without a street those two are the suburb line and the
// postcode.
QStringList formatAddressLines(const std::optional<Address>& address)
{
    QStringList lines;
    if (!address)
        return lines;
    appendJoinedParts(lines, address->line1, address->line2);
    appendJoinedParts(lines, address->suburb, address->city);
    if (!blankText(address->postcode))
        lines.append(*address->postcode);
    if (!blankText(address->country))
        lines.append(*address->country);
    if (!blankText(address->notes))
        lines.append(QStringLiteral("Notes: ") + *address->notes);
    return lines;
}

QStringList fulfilmentDetailLines(const Cart& cart, const QTimeZone& zone)
{
    if (!cart.fulfilment)
        return {};
    const Fulfilment& fulfilment = *cart.fulfilment;
    QStringList lines{fulfilmentTypeLabel(cart)};
    if (fulfilment.type == FulfilmentType::delivery)
        lines.append(formatAddressLines(fulfilment.address));
    if (const std::optional<QString> date = formatDeliveryDate(fulfilment.deliveryDate, zone))
        lines.append(QStringLiteral("Delivery date: ") + *date);
    // Points into the cart's own fulfilment, which outlives this array, and so avoids copying the
    // texts. In the loop `**value` goes through the pointer and then the optional, which blankText
    // has shown to be set.
    const std::pair<const char*, const std::optional<QString>*> labelled[] = {
        {"Wanted by: ", &fulfilment.wantedBy}, {"Phone: ", &fulfilment.phone}, {"Email: ", &fulfilment.email}};
    for (const auto& [label, value] : labelled) {
        if (!blankText(*value))
            lines.append(QString::fromLatin1(label) + **value);
    }
    return lines;
}

std::optional<QString> fulfilmentOneLine(const Cart& cart, const QTimeZone& zone)
{
    if (!cart.fulfilment)
        return std::nullopt;
    const Fulfilment& fulfilment = *cart.fulfilment;
    QStringList parts{fulfilmentTypeLabel(cart)};
    if (fulfilment.type == FulfilmentType::delivery) {
        const QStringList address = formatAddressLines(fulfilment.address);
        if (!address.isEmpty())
            parts.append(address.mid(0, 2).join(QStringLiteral(", ")));
    }
    // Here a date hides the wanted-by time to keep the summary short, whereas
    // fulfilmentDetailLines shows both.
    if (const std::optional<QString> date = formatDeliveryDate(fulfilment.deliveryDate, zone))
        parts.append(*date);
    else if (!blankText(fulfilment.wantedBy))
        parts.append(QStringLiteral("by ") + *fulfilment.wantedBy);
    return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace brelvo
