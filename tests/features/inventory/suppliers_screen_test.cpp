#include "inventory_till.h"

#include "features/inventory/ui/stock_rows.h"
#include "features/inventory/ui/suppliers_screen.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QDateTime kToday(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland"));

Supplier supplierOf(QString id, QString name, QList<std::optional<QString>> expiries = {}, bool archived = false)
{
    Supplier supplier{.id = id, .name = name};
    for (const std::optional<QString>& exp : expiries)
        supplier.documents.append(SupplierDocument{.id = "doc", .name = "Certificate", .exp = exp});
    supplier.archived = archived;
    return supplier;
}

TEST(SupplierRows, NameTheContactAndTheCertificateOnceAnySupplierHasOne)
{
    Supplier dairy = supplierOf("d", "Dairy Co");
    dairy.contactName = QStringLiteral("Ana");
    dairy.phone = QStringLiteral("021 555");
    EXPECT_EQ(supplierRow(dairy, false, kToday).subtitle, "Ana · 021 555");
    EXPECT_EQ(supplierRow(supplierOf("b", "Bakers"), false, kToday).subtitle, "");
    EXPECT_EQ(supplierRow(dairy, true, kToday).subtitle, "Ana · 021 555 · No certificate");
    // A certificate that expires today is still in date.
    EXPECT_EQ(supplierRow(supplierOf("b", "Bakers", {QStringLiteral("2026-03-02")}), true, kToday).subtitle,
              "Certificate in date");
    EXPECT_EQ(supplierRow(supplierOf("b", "Bakers", {QStringLiteral("2026-03-01")}), true, kToday).subtitle,
              "Certificate expired");
    const StockRowLook archived = supplierRow(supplierOf("x", "Old Co", {}, true), false, kToday);
    EXPECT_EQ(archived.key, "supplier-row-x");
    EXPECT_EQ(archived.titleTone, RowTone::muted);
}

class SuppliersPage : public testing::Test {
protected:
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none")};
    QWidget root;

    void SetUp() override
    {
        till.goOffline();
        till.clock.setNow(kToday);
        root.resize(480, 800);
        root.show();
    }
};

TEST_F(SuppliersPage, ThoseNoLongerUsedWaitBehindAButton)
{
    for (const Supplier& supplier : {supplierOf("a", "Alpha"), supplierOf("o1", "Old one", {}, true),
                                     supplierOf("o2", "Old two", {}, true)})
        till.localSuppliers().upsert("acc", supplier);
    SuppliersScreen screen(*till.container, false, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.body() != nullptr; }));
    SuppliersListBody* body = screen.body();
    EXPECT_NE(body->active()->row("supplier-row-a"), nullptr);
    EXPECT_EQ(body->active()->row("supplier-row-o1"), nullptr);
    EXPECT_EQ(body->showArchivedButton()->text(), "Show 2 you no longer use");
    body->showArchivedButton()->click();
    EXPECT_EQ(body->showArchivedButton()->text(), "Hide ones you no longer use");
    EXPECT_NE(body->archived()->row("supplier-row-o1"), nullptr);
    EXPECT_NE(body->archived()->row("supplier-row-o2"), nullptr);
    EXPECT_FALSE(body->emptyNote()->isVisible());
}

TEST_F(SuppliersPage, WithoutSuppliersItSaysWhereTheyComeFrom)
{
    SuppliersScreen screen(*till.container, true, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.body() != nullptr; }));
    EXPECT_TRUE(screen.body()->emptyNote()->isVisible());
    EXPECT_FALSE(screen.body()->showArchivedButton()->isVisible());
}

}  // namespace
}  // namespace brelvo
