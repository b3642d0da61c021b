/*
 * Builds printers, print jobs and registers from a test's arguments; fields not set here keep the
 * defaults of their types.
 */
#pragma once

// Print setup records and registers for tests, with only the fields a test names.

#include "features/print/model/print_setup.h"

namespace brelvo::test {

inline PrinterDevice printerRecord(const QString& id, const QString& name, const QString& address, int paperWidth = 80)
{
    PrinterDevice printer;
    printer.id = id;
    printer.name = name;
    printer.address = address;
    printer.paperWidth = paperWidth;
    return printer;
}

// The lists are taken by value and moved into the job, so a caller's temporary is not copied.
inline PrintJob jobRecord(const QString& id, PrintJobKind kind, const QString& name, QStringList printerIds,
                          QStringList registerIds = {}, QStringList categories = {}, bool on = true)
{
    PrintJob job;
    job.id = id;
    job.kind = kind;
    job.name = name;
    job.printerIds = std::move(printerIds);
    job.registerIds = std::move(registerIds);
    job.categories = std::move(categories);
    job.on = on;
    return job;
}

// The flag runs the opposite way to jobRecord's `on`: left out, the register is in use, just as a
// job is on.
inline Register registerRecord(const QString& id, const QString& name, bool switchedOff = false)
{
    Register till;
    till.id = id;
    till.name = name;
    till.switchedOff = switchedOff;
    return till;
}

}  // namespace brelvo::test
