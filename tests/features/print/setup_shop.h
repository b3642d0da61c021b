#pragma once

// The shop the setup views are tested on: Front and Bar, this device selling as Front; Counter
// answers, Kitchen does not, the bar printer has no address yet.

#include "print_setup_records.h"

#include "features/print/services/setup/setup_watch.h"

namespace brelvo::test {

inline SetupSnapshot setupShop(QList<PrintJob> jobs)
{
    SetupSnapshot now;
    Site site;
    site.id = "s1";
    site.registers = {registerRecord("r1", "Front"), registerRecord("r2", "Bar")};
    now.site = site;
    now.thisRegister = "r1";
    now.setup = PrintSetup({printerRecord("p1", "Counter", "10.0.0.5"), printerRecord("p2", "Bar printer", ""),
                            printerRecord("p3", "Kitchen", "10.0.0.6")},
                           std::move(jobs));
    now.found = {{"10.0.0.5", true}, {"10.0.0.6", false}};
    return now;
}

}  // namespace brelvo::test
