/*
 * Checks what the find-printers page shows for a given state of the network search and a given
 * printer setup. findPrintersView takes both as plain values and returns titles, summaries and
 * rows, so no network or widget is involved. The helpers build one search and one shop, and
 * searchRows flattens the rows to text so that a whole list is compared at once. The cases cover a
 * search that is running or finished, a search on behalf of one printer, and a device without a
 * network.
 */
#include "print_setup_records.h"

#include "features/print/services/printers/find_printers_view.h"

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Without a title the device is one that did not name itself, and the view has to supply a name
// for its row.
FoundDevice searchAnswer(const QString& address, QList<quint16> ports, std::optional<QString> title = std::nullopt)
{
    FoundDevice device;
    device.address = address;
    device.openPorts = std::move(ports);
    device.title = std::move(title);
    return device;
}

// The rows as the page lists them: key, mark, title, subtitle and buttons.
QStringList searchRows(const QList<SearchRowLook>& rows)
{
    // Indexed by the numeric value of the row's mark, so the order here must follow the enum, and
    // a new mark needs an entry or the lookup runs past the end.
    static const char* marks[] = {"no address", "found", "looking", "missing", "printer"};
    QStringList shown;
    for (const SearchRowLook& row : rows)
        shown << row.key + " [" + marks[int(row.mark)] + "] " + row.title + " | " + row.subtitle
                     + (row.warn ? " !" : "") + (row.test ? " +Test" : "") + (row.findIt ? " +Find it" : "")
                     + (row.pick.isEmpty() ? QString() : " +" + row.pick);
    return shown;
}

// Counter answers at .30; Kitchen at .31 does not; Bar has no address. The search found
// Counter, a raw printer at .40, a line printer at .9 and this device at .20.
FindPrintersSearch searchSoFar(bool searching)
{
    // The device's own address is among the found ones with port 9100 open, so a view that failed
    // to leave it out would list it as a printer.
    FindPrintersSearch search;
    search.ownAddresses = {"192.168.1.20"};
    search.ranges = {"192.168.1"};
    search.checked = 120;
    search.toCheck = 254;
    search.searching = searching;
    for (const FoundDevice& device :
         {searchAnswer("192.168.1.30", {9100}), searchAnswer("192.168.1.40", {9100, 80}, QStringLiteral("Receipt Bar")),
          searchAnswer("192.168.1.9", {515}), searchAnswer("192.168.1.20", {9100})})
        search.found.insert(device.address, device);
    return search;
}

// Counter's address carries a port and Kitchen's does not, so matching against the found devices
// has to work on the host part.
const PrintSetup kSearchShop({test::printerRecord("p1", "Counter", "192.168.1.30:9100"),
                              test::printerRecord("p2", "Kitchen", "192.168.1.31"),
                              test::printerRecord("p3", "Bar", "")},
                             {});

}  // namespace

TEST(FindPrintersView, ListsTheSetUpPrintersAndThoseNotSetUpByAddressAsTheSearchRuns)
{
    struct Case {
        bool searching;
        QString summary;
        QString counts;
        QStringList setUp;
    };
    // The same two rows are expected in both phases. They are ordered by address as numbers, .9
    // before .40, where text order would reverse them. The device at .9 has only port 515 open, so
    // it gets a general title, a caution and no Test button. Counter and this device are left out,
    // which is why the page counts 2 printers.
    const QStringList notSetUp{"found-row-192.168.1.9 [printer] Printer | 192.168.1.9   Brelvo may not be able to "
                               "print on it +Add",
                               "found-row-192.168.1.40 [printer] Receipt Bar | 192.168.1.40 +Test +Add"};
    // The counts line is filled while the search runs and the summary once it has ended, never
    // both. Kitchen is only called missing, and Find it only offered, after the search is over,
    // since until then it may still turn up. The finished summary names 254 addresses although
    // checked still stands at 120.
    for (const Case& expected : {Case{true,
                                      "",
                                      "120 of 254 addresses checked · 2 printers found · Takes up to a minute",
                                      {"set-up-row-p1 [found] Counter | 192.168.1.30:9100   found +Test",
                                       "set-up-row-p2 [looking] Kitchen | 192.168.1.31   looking",
                                       "set-up-row-p3 [no address] Bar | No address yet"}},
                                 Case{false,
                                      "Searched network 192.168.1.x: 254 addresses. 2 printers not set up.",
                                      "",
                                      {"set-up-row-p1 [found] Counter | 192.168.1.30:9100   found +Test",
                                       "set-up-row-p2 [missing] Kitchen | 192.168.1.31   not found here ! +Find it",
                                       "set-up-row-p3 [no address] Bar | No address yet +Find it"}}}) {
        const FindPrintersView view = findPrintersView(searchSoFar(expected.searching), kSearchShop);
        EXPECT_EQ(view.title, "Find printers");
        EXPECT_EQ(view.networks, "192.168.1.x");
        EXPECT_EQ(view.summary, expected.summary);
        EXPECT_EQ(view.counts, expected.counts);
        EXPECT_EQ(searchRows(view.setUp), expected.setUp);
        EXPECT_EQ(searchRows(view.notSetUp), notSetUp);
        // Both are optionals that stay unset unless a printer is being fixed.
        EXPECT_FALSE(view.explanation || view.answers);
    }
}

TEST(FindPrintersView, FixingAPrinterSaysWhereItWasAndOffersTheOthersForIt)
{
    struct Case {
        QString address;
        QString explanation;
        std::optional<QString> answers;
    };
    // The third address is one the search did find, so that case alone expects the answers text.
    // The explanation is worded from the stored address and does not change when the device has
    // been found.
    for (const Case& expected :
         {Case{"192.168.1.31",
               "It was at 192.168.1.31 and is not answering. Switch it on, then pick it below. Test "
               "one first to be sure.",
               std::nullopt},
          Case{"", "It has no address yet. Switch it on, then pick it below. Test one first to be sure.", std::nullopt},
          Case{"192.168.1.40:9100",
               "It was at 192.168.1.40:9100 and is not answering. Switch it on, then pick it "
               "below. Test one first to be sure.",
               QStringLiteral("Kitchen answers at 192.168.1.40:9100 now. Nothing to change.")}}) {
        FindPrintersSearch search = searchSoFar(false);
        search.fixing = test::printerRecord("p2", "Kitchen", expected.address);
        // A copy is changed, so the shop shared by the tests stays as it was. The new address goes
        // into the setup as well as into the search, so that the two agree on where Kitchen is.
        PrinterDevice moved = *kSearchShop.printer("p2");
        moved.address = expected.address;
        const PrintSetup setup({*kSearchShop.printer("p1"), moved, *kSearchShop.printer("p3")}, {});
        const FindPrintersView view = findPrintersView(search, setup);
        EXPECT_EQ(view.title, "Find Kitchen");
        EXPECT_EQ(view.explanation, expected.explanation);
        EXPECT_EQ(view.answers, expected.answers);
        EXPECT_FALSE(view.listsSetUp);
        EXPECT_TRUE(view.setUp.isEmpty());
        // In this mode the row's button names the printer it would be used for, in place of Add.
        for (const SearchRowLook& row : view.notSetUp)
            EXPECT_EQ(row.pick, "Use for Kitchen") << row.key.toStdString();
    }
}

TEST(FindPrintersView, ADeviceOffEveryNetworkSaysSo)
{
    FindPrintersSearch search;
    EXPECT_EQ(findPrintersView(search, kSearchShop).summary,
              "This device is not on a network. Check its Wi-Fi or cable.");
    // Searching with no ranges is a state of its own: the summary gives way to the progress texts.
    search.searching = true;
    const FindPrintersView view = findPrintersView(search, kSearchShop);
    EXPECT_EQ(view.networks, "");
    // With nothing to check the maximum is 0, and the counts line leaves out the addresses and the
    // printers found.
    EXPECT_EQ(view.progressMaximum, 0);
    EXPECT_EQ(view.counts, "Takes up to a minute");
}
