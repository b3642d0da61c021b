#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// The special kind of a product or sale line; none is an ordinary product.
enum class ProductType { accountCredit, giftVoucher, refund, delivery };

QString dbName(ProductType type);
namespace ProductTypes {
// Letter case is ignored; none for none, empty or unknown text.
std::optional<ProductType> fromDbName(const std::optional<QString>& text);
}  // namespace ProductTypes

// The kitchen course of a product or sale line.
enum class Course { starter, main, dessert };

QString dbName(Course course);
QString label(Course course);           // "Starter"
QString docketHeading(Course course);   // "STARTERS"
namespace Courses {
// The stored text must match exactly: "Starter" is no course.
std::optional<Course> fromDbName(const std::optional<QString>& text);
}  // namespace Courses

}  // namespace brelvo
