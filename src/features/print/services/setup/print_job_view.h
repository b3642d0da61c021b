#pragma once

// What the print job dialog offers as the setup and the site change: a choice per printer, a
// choice per register that is on when there are two or more (never for labels), and what its
// wording preview is printed on: the first chosen printer's paper, and the site's name for a
// receipt without one of its own.

#include "features/print/model/print_job.h"
#include "features/print/model/print_setup.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct PrintJobChoice {
    QString id;
    QString name;
    bool chosen = false;
    bool operator==(const PrintJobChoice&) const = default;
};

struct PrintJobView {
    QList<PrintJobChoice> printers;
    bool choosesRegisters = false;
    QList<PrintJobChoice> registers;
    int paperWidth = 80;
    std::optional<QString> siteName;  // once the site is read
    bool operator==(const PrintJobView&) const = default;
};

PrintJobView printJobView(const PrintSetup& setup, const std::optional<Site>& site, PrintJobKind kind,
                          const QStringList& chosenPrinters, const QStringList& chosenRegisters);

}  // namespace brelvo
