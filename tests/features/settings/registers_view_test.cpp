/*
 * Checks how a site's registers become the rows a settings screen draws, using plain values and no
 * widgets. The site read alone picks the body: nothing, an empty list or rows. For a register with
 * a terminal, the state of its settings read then picks the chip and decides whether a config or
 * an error travels with the row. The second test covers the note under a name, which depends on
 * the off switch, the register's state and the receipt printers passed in.
 */
#include "features/settings/services/registers_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

using Terminal = RegisterRowLook::Terminal;

// With no terminal given, the payment settings stay unset; that is how R1 and R2 come out as
// notConfigured although the map holds no read for them.
Register till(const char* id, bool off = false, const char* terminal = nullptr)
{
    Register made{.id = id, .name = QString("Till ") + id};
    made.switchedOff = off;
    if (terminal)
        made.paymentApi = StoredPaymentApi{{{"apiType", terminal}}};
    return made;
}

TEST(RegistersView, TheSiteReadPicksTheBodyAndEachRowItsStateAndTerminalChip)
{
    const std::exception_ptr unreadable = std::make_exception_ptr(std::runtime_error("no service"));
    const PaymentApiConfig paired = PaymentApiConfig::paired("verifone", "S1");
    Site site;
    site.registers = {till("R1"),
                      till("R2", true),
                      till("W1", false, "windcave"),
                      till("W2", false, "windcave"),
                      till("W3", false, "windcave"),
                      till("W4", false, "windcave"),
                      till("W5", false, "windcave")};
    // W1 to W4 cover a read that is pending, finished with nothing stored, finished with a
    // pairing, and failed. W5 has no entry at all and must look like W1, as loading.
    const QHash<QString, TerminalConfigRead> configs{
        {"W1", TerminalConfigRead::loading()},
        {"W2", TerminalConfigRead::data(std::nullopt)},
        {"W3", TerminalConfigRead::data(paired)},
        {"W4", TerminalConfigRead::error(unreadable)},
        // W5's settings are not read yet
    };

    EXPECT_EQ(RegistersView::of(std::nullopt, "R1", {}, {}).body, RegistersView::Body::none);
    EXPECT_EQ(RegistersView::of(Site{}, "R1", {}, {}).body, RegistersView::Body::empty);

    const RegistersView view = RegistersView::of(site, "R2", {}, configs);
    EXPECT_EQ(view.body, RegistersView::Body::rows);
    const struct {
        const char* id;
        bool mine;
        Terminal terminal;
    } rows[] = {
        {"R1", false, Terminal::notConfigured}, {"R2", true, Terminal::notConfigured},
        {"W1", false, Terminal::loading},       {"W2", false, Terminal::notConfigured},
        {"W3", false, Terminal::checking},      {"W4", false, Terminal::unavailable},
        {"W5", false, Terminal::loading},
    };
    ASSERT_EQ(view.rows.size(), std::size(rows));
    for (int i = 0; i < view.rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(view.rows[i].till.id, rows[i].id);
        EXPECT_EQ(view.rows[i].mine, rows[i].mine);
        EXPECT_EQ(view.rows[i].terminal, rows[i].terminal);
        // Six of the seven are on, so switching one off still leaves others. R2 is already off and
        // passes too.
        EXPECT_TRUE(view.rows[i].canSwitchOff);
        // A config comes only with checking and an error only with unavailable, so no row carries
        // both.
        EXPECT_EQ(view.rows[i].config.has_value(), rows[i].terminal == Terminal::checking);
        EXPECT_EQ(view.rows[i].configError != nullptr, rows[i].terminal == Terminal::unavailable);
    }
    EXPECT_EQ(view.rows[4].config, paired);
    EXPECT_EQ(registersWithTerminals(site.registers), (QSet<QString>{"W1", "W2", "W3", "W4", "W5"}));

    // The only register on cannot go off; one switched off can always come back on.
    Site twoOneOff;
    twoOneOff.registers = {till("R1"), till("R2", true)};
    // With R2 off, R1 is the last one on and is held there. No own register is passed, so no row
    // may claim to be it.
    const RegistersView lonely = RegistersView::of(twoOneOff, std::nullopt, {}, {});
    EXPECT_FALSE(lonely.rows[0].canSwitchOff);
    EXPECT_FALSE(lonely.rows[1].mine);
}

TEST(RegistersView, TheNoteUnderANameSaysOffOrWhereItsReceiptsPrint)
{
    Printer front;
    front.id = "p1";
    front.name = "Front receipts";
    Register open = till("R1", true);
    // Switched off while its state still says OPEN, which needs the longer note.
    open.state = RegisterState{.name = "OPEN"};
    Register printing = till("R2");
    printing.receiptPrinterId = "p1";
    Register elsewhere = till("R3");
    elsewhere.receiptPrinterId = "kitchen";
    Register offPrinting = till("R4", true);
    offPrinting.receiptPrinterId = "p1";
    const struct {
        Register till;
        QString note;
    } cases[] = {
        {till("R0"), ""},
        {till("R5", true), "Off"},
        {open, "Off. Still open until it is closed."},
        {printing, "Receipts print on Front receipts"},
        {elsewhere, ""},  // not one of the receipt printers
        {offPrinting, "Off"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.till.id.toStdString());
        EXPECT_EQ(registerRowNote(item.till, {front}), item.note);
    }
}

}  // namespace
}  // namespace brelvo
