#pragma once

// Two tickets and a print setup the labels tests share.

#include "features/labels/model/shelf_ticket.h"
#include "features/print/model/print_setup.h"

namespace brelvo::test {

inline const ShelfTicket kFlatWhite{QStringLiteral("fw"), QStringLiteral("Flat white beans"), QStringLiteral("1 kg"),
                                    42.5, QStringLiteral("2000000000008")};
inline const ShelfTicket kMuffin{QStringLiteral("muffin"), QStringLiteral("Blueberry muffin"), std::nullopt, 4.5,
                                 QStringLiteral("036000291452")};

// One job of `kind` printing on `printer` alone.
inline PrintSetup setupWith(PrintJobKind kind, PrinterDevice printer)
{
    PrintJob job = PrintJob::create(kind, QStringLiteral("Job"));
    job.printerIds = {printer.id};
    return PrintSetup({printer}, {job});
}

}  // namespace brelvo::test
