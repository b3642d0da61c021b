#pragma once

// The sales summary as files to hand on: CSV text for a spreadsheet and an A4 PDF report.

#include "features/settings/services/sales_summary.h"

#include <QByteArray>
#include <QString>

namespace brelvo {

QString summaryCsv(const SalesSummary& summary, const QString& shopName);
// The UTF-8 byte-order mark, then the text.
QByteArray summaryCsvBytes(const SalesSummary& summary, const QString& shopName);
// `font` is the TrueType fallback for what the standard fonts lack.
QByteArray summaryPdf(const SalesSummary& summary, const QString& shopName, const QByteArray& font);
// "Harbour Cafe sales summary 3-9 Mar 2025.csv"; "Sales" stands in for a name with nothing usable.
QString summaryFileName(const QString& shopName, const SummaryPeriod& period, const QString& extension);

}  // namespace brelvo
