#pragma once

// What the search of the local network for printers shows, worked out from the search so far
// and the print setup: the title, the line over the search (or its progress), the set-up
// printers and whether each answered, and the printers that answer but are not set up. In its
// fixing mode it looks for the new address of one set-up printer.

#include "features/print/model/print_setup.h"
#include "features/print/model/printer_device.h"
#include "utils/network_tools.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct FindPrintersSearch {
    std::optional<PrinterDevice> fixing;
    QMap<QString, FoundDevice> found;  // by address
    QStringList ownAddresses;
    QStringList ranges;
    int checked = 0;
    int toCheck = 0;
    bool searching = false;
};

// A row of either list; `id` is the set-up printer's id or the found device's address.
struct SearchRowLook {
    enum class Mark { noAddress, found, looking, missing, printer };
    QString key;
    QString id;
    Mark mark = Mark::printer;
    QString title;
    QString subtitle;
    bool warn = false;    // the subtitle says it is not found
    bool test = false;    // a Test button
    bool findIt = false;  // a Find it button
    QString pick;         // "Add" or "Use for <name>"; none on a set-up printer
    bool operator==(const SearchRowLook&) const = default;
};

struct FindPrintersView {
    QString title;
    std::optional<QString> explanation;  // in fixing mode, where the printer was
    bool searching = false;
    QString networks;         // "10.1.1.x"; none while unknown or when not on a network
    QString summary;          // once the search ended
    QString counts;           // while it runs
    int progressMaximum = 0;  // 0: not known yet
    int progressValue = 0;
    std::optional<QString> answers;  // in fixing mode, when it answers where it was
    bool listsSetUp = true;          // not in fixing mode
    QList<SearchRowLook> setUp;
    QList<SearchRowLook> notSetUp;
};

// The host part of "address:port", trimmed.
QString hostOf(const QString& address);
// The hosts of the set-up printers that have an address.
QStringList setUpHosts(const PrintSetup& setup);
// Found printers not set up, sorted by address number by number.
QList<FoundDevice> foundNotSetUp(const QMap<QString, FoundDevice>& found, const QStringList& setUpHosts,
                                 const QStringList& ownAddresses);

FindPrintersView findPrintersView(const FindPrintersSearch& search, const PrintSetup& setup);

}  // namespace brelvo
