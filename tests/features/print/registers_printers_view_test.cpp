/*
 * Runs registersPrintersView over small hand-built shops and checks which page it picks, when it
 * shows the add button and what it suggests. shopWith builds the SetupSnapshot, the view is
 * computed from it and a moved flag, and fixName turns each suggestion's fix into a word and an
 * id. Text and fix are then compared as one string, so a failing list shows wording, order and
 * target together.
 */
#include "print_setup_records.h"

#include "features/print/services/setup/registers_printers_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The site is the same for each caller: r1 is Front and r2 is Bar. barOff goes only to Bar's
// record, so Front stays in use and a case can tell a skipped register from an empty shop.
SetupSnapshot shopWith(QList<PrinterDevice> printers, QList<PrintJob> jobs, bool barOff = false)
{
    SetupSnapshot now;
    Site site;
    site.id = "s1";
    site.registers = {test::registerRecord("r1", "Front"), test::registerRecord("r2", "Bar", barOff)};
    now.site = site;
    now.setup = PrintSetup(std::move(printers), std::move(jobs));
    return now;
}

// Each fix reads a different member. The job and the printer are dereferenced without a check, so
// a suggestion with a dialog fix has to carry the record that dialog opens.
QString fixName(const SetupSuggestion& suggestion)
{
    switch (suggestion.fix) {
    case SetupSuggestion::Fix::none: return "nothing";
    case SetupSuggestion::Fix::receiptPrinter: return "receipts of " + suggestion.till.id;
    case SetupSuggestion::Fix::jobDialog: return "job " + suggestion.job->id;
    case SetupSuggestion::Fix::printerDialog: return "printer " + suggestion.printer->id;
    }
    return {};
}

}  // namespace

TEST(RegistersPrintersView, ThePageFollowsTheSiteAndWhetherItMovedOver)
{
    using Page = RegistersPrintersView::Page;
    // It gets no site, which keeps the page at loading even with moved set to true.
    SetupSnapshot unread;
    const SetupSnapshot read = shopWith({}, {});
    struct Case {
        const SetupSnapshot* now;
        // Empty means not known yet and gives loading; with a site read, false gives the
        // invitation and true the setup.
        std::optional<bool> moved;
        Page page;
    };
    for (const Case& each : {Case{&unread, true, Page::loading}, Case{&read, std::nullopt, Page::loading},
                             Case{&read, false, Page::invitation}, Case{&read, true, Page::setup}}) {
        const RegistersPrintersView view = registersPrintersView(*each.now, each.moved);
        EXPECT_EQ(view.page, each.page);
        EXPECT_EQ(view.addShown, each.page == Page::setup) << "the add button only over the setup";
    }
}

TEST(RegistersPrintersView, EachSuggestionOfARegisterInUseSaysWhatItsFixOpens)
{
    using test::jobRecord;
    using test::printerRecord;
    struct Case {
        const char* name;
        SetupSnapshot now;
        QStringList suggestions;  // "text -> fix"
        QString tip;
    };
    const QString none = "No receipt printer, so sales here print no receipt and open no cash drawer.";
    // The last shop counts to five. Front's receipt job j1 names p1 and p2, so a receipt prints
    // twice; p2 has no address; and docket j2 has no categories while j4 takes only c1. That is
    // three for Front. Bar's own receipt job uses p2 alone, so it gets only the last two.
    for (
        const Case& each : {
            Case{"no receipts anywhere: each register in use chooses its printer",
                 shopWith({printerRecord("p1", "Counter", "10.0.0.5")}, {}),
                 {"Front: " + none + " -> receipts of r1", "Bar: " + none + " -> receipts of r2"},
                 "2 suggestions"},
            Case{"a docket with no printer; the register switched off says nothing",
                 shopWith({printerRecord("p1", "Counter", "10.0.0.5")},
                          {jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                           jobRecord("j2", PrintJobKind::docket, "Drinks", {})},
                          true),
                 {"Front: Drinks has no printer, so it prints nothing. -> job j2"},
                 "1 suggestion"},
            Case{
                "receipts twice, a printer without an address, a docket beside another taking everything",
                shopWith({printerRecord("p1", "Counter", "10.0.0.5"), printerRecord("p2", "Bar printer", "")},
                         {jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1", "p2"}, {"r1"}),
                          jobRecord("j3", PrintJobKind::receipt, "Receipts", {"p2"}, {"r2"}),
                          jobRecord("j2", PrintJobKind::docket, "", {"p1"}),
                          jobRecord("j4", PrintJobKind::docket, "Drinks", {"p2"}, {}, {"c1"})}),
                {"Front: Every receipt prints 2 times: on Counter and Bar printer. -> receipts of r1",
                 "Front: Bar printer is not connected yet, so nothing prints on it. -> printer p2",
                 "Front: Dockets prints everything on the order, beside the other dockets. Pick its categories? -> job j2",
                 "Bar: Bar printer is not connected yet, so nothing prints on it. -> printer p2",
                 "Bar: Dockets prints everything on the order, beside the other dockets. Pick its categories? -> job j2"},
                "5 suggestions"},
        }) {
        SCOPED_TRACE(each.name);
        const RegistersPrintersView view = registersPrintersView(each.now, true);
        QStringList shown;
        for (const SetupSuggestion& suggestion : view.suggestions)
            shown << suggestion.text + " -> " + fixName(suggestion);
        EXPECT_EQ(shown, each.suggestions);
        if (!each.tip.isEmpty())
            EXPECT_EQ(view.suggestionsTip, each.tip);
    }
}
