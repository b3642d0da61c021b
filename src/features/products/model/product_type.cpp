/*
 * Turns product types and courses into their stored texts and back, and gives courses their
 * display texts. The lookups by text try each value through dbName, so a stored spelling exists in
 * one place only. A new enum value needs a case in the switches and also a place in the list its
 * fromDbName walks, or it could be written but not read back.
 */
#include "features/products/model/product_type.h"

namespace brelvo {

// The switch has no default, which lets a compiler warn about an unhandled value; the empty text
// is for a value outside the enum.
QString dbName(ProductType type)
{
    switch (type) {
    case ProductType::accountCredit: return QStringLiteral("act_cred");
    case ProductType::giftVoucher: return QStringLiteral("gift_voucher");
    case ProductType::refund: return QStringLiteral("refund");
    case ProductType::delivery: return QStringLiteral("delivery");
    }
    return {};
}

// "GIFT_VOUCHER" and "gift_voucher" both give giftVoucher.
std::optional<ProductType> ProductTypes::fromDbName(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    for (ProductType type : {ProductType::accountCredit, ProductType::giftVoucher, ProductType::refund, ProductType::delivery}) {
        if (dbName(type).compare(*text, Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

QString dbName(Course course)
{
    switch (course) {
    case Course::starter: return QStringLiteral("starter");
    case Course::main: return QStringLiteral("main");
    case Course::dessert: return QStringLiteral("dessert");
    }
    return {};
}

QString label(Course course)
{
    switch (course) {
    case Course::starter: return QStringLiteral("Starter");
    case Course::main: return QStringLiteral("Main");
    case Course::dessert: return QStringLiteral("Dessert");
    }
    return {};
}

QString docketHeading(Course course)
{
    switch (course) {
    case Course::starter: return QStringLiteral("STARTERS");
    case Course::main: return QStringLiteral("MAINS");
    case Course::dessert: return QStringLiteral("DESSERTS");
    }
    return {};
}

// Empty text needs no check of its own, since it equals none of the three names.
std::optional<Course> Courses::fromDbName(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    for (Course course : {Course::starter, Course::main, Course::dessert}) {
        if (dbName(course) == *text)
            return course;
    }
    return std::nullopt;
}

}  // namespace brelvo
