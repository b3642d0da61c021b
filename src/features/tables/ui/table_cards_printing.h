#pragma once

// Table cards and QR codes from the screens: the cards of some tables as an A4 PDF handed to
// the share sheet, and one table's QR code in a dialog that saves it or copies its link.

#include "base/di/notifier_provider.h"
#include "features/tables/model/restaurant_table.h"
#include "features/tables/services/shop_has_tables_provider.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace brelvo {

class ProviderContainer;

// True while a table-card job runs: one at a time, shared by every print button.
class TableCardsPrinting : public TablesStateNotifier<bool> {};
inline const NotifierProvider<TableCardsPrinting> tableCardsPrintingProvider;

// The storefront logo's bytes for the cards; none without a logo or when it cannot be read.
QCoro::Task<std::optional<QByteArray>> tableCardsLogo(ProviderContainer& container);

// Makes the cards of `tables` and hands the PDF to the share sheet. Nothing without a site, a
// table, or while a job runs; a failure shows "Could not make the table cards: " and the error
// while `context` is shown. Never throws.
QCoro::Task<void> printTableCards(QWidget* context, ProviderContainer& container, QList<RestaurantTable> tables);

// The QR dialog of one table: the code, its link, "Save QR code", "Copy link", "Close".
QCoro::Task<void> showTableQrDialog(QWidget* context, ProviderContainer& container, QString siteId,
                                    RestaurantTable table);

}  // namespace brelvo
