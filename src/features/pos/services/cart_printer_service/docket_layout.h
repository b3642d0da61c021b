#pragma once

// The kitchen docket: what to make, how many, with which options, for whom and who took it.
// Written on any print surface; the caller connects and disconnects the printer.

#include "core/permissions/permission_service.h"
#include "features/auth/model/app_user.h"
#include "features/pos/model/cart.h"
#include "features/print/model/print_surface.h"
#include "features/products/model/product.h"
#include "features/settings/model/site.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

// One docket line: cart lines of the same dish, options, note and course add up.
struct DocketItem {
    QString name{};   // the kitchen's name
    double quantity = 0;
    QString options{};   // joined with ", "
    std::optional<QString> note{};
    bool takeaway = false;
    std::optional<Course> course{};

    QString toString() const;
    bool operator==(const DocketItem&) const = default;
};

struct DocketItems {
    QList<DocketItem> items{};

    // Merged, then by course (none first) and name. `courses` gives a product's course for
    // lines that carry none of their own.
    static DocketItems fromCartItems(const QList<CartItem>& lines, const QHash<QString, Course>& courses = {});
};

// The lines the kitchen makes: every line but the system products.
QList<CartItem> docketGoods(const QList<CartItem>& lines);

// One docket beside its cart: what the printing service worked out for this printer.
struct DocketPage {
    QList<CartItem> items{};
    QList<CartItem> cancelItems{};
    std::optional<PrintTemplate> printTemplate{};
    std::optional<QString> heading{};
    bool copy = false;
    QHash<QString, Course> productCourses{};
    std::optional<QString> printedBy{};   // the staff member or user; none leaves the footer row out
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// Each product's course, for the products that have one.
QHash<QString, Course> productCourses(const QList<Product>& products);

// Who the footer names: the current staff member, else the signed-in user by name or first
// name; none when neither gives one.
std::optional<QString> docketPrintedBy(const std::optional<StaffEntry>& staff, const std::optional<AppUser>& user);

// Throws FormatException, before anything is written, when the cart's time stamp is no date.
void writeDocket(PrintSurface& surface, const Cart& cart, const DocketPage& page);

}  // namespace brelvo
