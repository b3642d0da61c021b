#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QStandardItemModel;
class QTableView;

namespace brelvo {

// A table of texts for the online screens: the first column text, the others numbers aligned
// right; as tall as its rows, so the page scrolls and not the table, and sideways when wider
// than the screen.
QTableView* onlineTable(QStandardItemModel* model, const QString& name, int rowHeight);
void fillOnlineTable(QTableView* table, QStandardItemModel* model, const QStringList& titles,
                     const QList<QStringList>& rows, int rowHeight);

}  // namespace brelvo
