/*
 * Checks the receipt printed for a layby, from the service that writes it to its HTML renderer's
 * lines. Each test builds a provider container in which the clock and the current site are
 * replaced, then reads the printer service from it. The service returns a CapturePrinter, whose
 * commands are reduced to rows of column texts for comparison. The fixture's clock must outlive
 * the containers that borrow it.
 */
#include "fake_clock.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/session/current_site.h"
#include "exceptions/app_exception.h"
#include "features/print/services/documents/layby_printer_service.h"
#include "features/print/services/email/receipt_html_renderer.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

class LaybyReceipt : public testing::Test {
protected:
    // Auckland is 13 hours ahead of UTC in December, so the layby's 21:00 falls at 10:00 the next
    // morning and a date taken in UTC would show.
    LaybyReceipt() { clock.setTimeZone(QTimeZone("Pacific/Auckland")); }
    ProviderContainer containerWith(std::optional<Site> site)
    {
        // The clock is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that was never allocated with new.
        return ProviderContainer{{clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                                  currentSiteProvider.overrideWithValue(std::move(site))}};
    }
    static Layby layby()
    {
        // The amounts agree: 12 at 2.50 is 30, and with the bell at 15 the total is 45.
        return Layby{.id = "20261214210000#AbCd1234",
                     .customerName = "Ana Smith",
                     .items = {{.name = "Twelve spoke wheel set", .qty = 12, .price = 2.5},
                               {.name = "Bell", .qty = 1, .price = 15}},
                     .totalAmount = 45,
                     .createdAt = "2026-12-14T21:00:00.000Z"};
    }
    // The rows of the receipt, as their columns' texts.
    static QList<QStringList> rows(const CapturePrinter& printer)
    {
        QList<QStringList> found;
        for (const PrintCommand& command : printer.commands()) {
            // Text, rules and cuts are passed over, so a check on rows does not depend on what is
            // printed between them.
            if (const auto* row = std::get_if<RowCommand>(&command)) {
                QStringList texts;
                for (const PrintColumn& column : row->columns)
                    texts.append(column.text);
                found.append(texts);
            }
        }
        return found;
    }

    test::FakeClock clock;
};

TEST_F(LaybyReceipt, RowsFollowTheLaybyInTheShopsDay)
{
    Site site;
    site.id = "A";
    site.name = "Harbour Cycles";
    ProviderContainer container = containerWith(site);
    // The reference stops before the # of the id. An item's quantity is padded to 4 characters and
    // its name cut to 20, so "Twelve spoke wheel set" loses its last two letters. The amount is
    // quantity times price.
    const std::unique_ptr<CapturePrinter> printer = container.read(laybyPrinterServiceProvider).generateLaybyReceipt(layby());
    EXPECT_EQ(printer->paper(), PrintPaper::mm80);
    // 21:00 UTC on the 14th is the 15th in Auckland; nothing paid prints no paid-to-date row.
    EXPECT_EQ(rows(*printer), (QList<QStringList>{{"REF:", "20261214210000"},
                                                  {"CUSTOMER:", "Ana Smith"},
                                                  {"DATE:", "15 Dec 2026"},
                                                  {"12  Twelve spoke wheel s", "$30.00"},
                                                  {"1   Bell", "$15.00"},
                                                  {"TOTAL:", "$45.00"},
                                                  {"BALANCE DUE:", "$45.00"}}));
    const QStringList lines = ReceiptHtmlRenderer(*printer).toLines();
    EXPECT_EQ(lines.first().trimmed(), "HARBOUR CYCLES");
    EXPECT_TRUE(lines.join('\n').contains("Please keep this receipt."));
    EXPECT_TRUE(std::holds_alternative<CutCommand>(printer->commands().last()));

    Layby paid = layby();
    paid.amountPaid = 20;
    // A time that cannot be parsed leaves out the date row; the rest of the receipt still prints.
    paid.createdAt = "not a time";
    // The printer is a temporary that is gone after this statement, which is fine because rows
    // copies the texts.
    const QList<QStringList> paidRows = rows(*container.read(laybyPrinterServiceProvider).generateLaybyReceipt(paid));
    EXPECT_TRUE(paidRows.contains(QStringList{"PAID TO DATE:", "$20.00"}));  // one deposit or several payments
    EXPECT_TRUE(paidRows.contains(QStringList{"BALANCE DUE:", "$25.00"}));
    for (const QStringList& row : paidRows)
        EXPECT_NE(row.first(), "DATE:");
}

TEST_F(LaybyReceipt, WithoutTheSiteLoadedItIsRefused)
{
    ProviderContainer container = containerWith(std::nullopt);
    try {
        // The refusal must come as an exception; if the call returns, FAIL ends the test.
        container.read(laybyPrinterServiceProvider).generateLaybyReceipt(layby());
        FAIL() << "printed without a site";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), "No site selected");
    }
}

}  // namespace
