#pragma once

// Every size of one product in a grid, one quantity box each, so a product's sizes are counted
// or received in one go. Sizes are variant ids throughout; the caller maps them to stock items.

#include "features/products/model/product.h"

#include <QDialog>
#include <QMap>
#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace brelvo {

struct SizeGridResult {
    std::optional<double> costEach;
    QMap<QString, double> qty;  // by size id; a blank box is left out, 0 kept

    bool operator==(const SizeGridResult&) const = default;
};

struct SizeGridOptions {
    bool askCost = false;  // a "Cost each" box under the grid
    std::optional<QString> costHint;
    QMap<QString, double> initial;  // by size id
};

class SizeGridDialog : public QDialog {
    Q_OBJECT
public:
    SizeGridDialog(QString doneLabel, const Product& product, const QSet<QString>& sizeIds, QString title,
                   SizeGridOptions options, QWidget* parent);

    // The sizes that got a box, in the product's order.
    const QList<ProductVariant>& openSizes() const { return m_open; }
    QLineEdit* box(const QString& sizeId) const { return m_boxes.value(sizeId); }
    QLineEdit* costBox() const { return m_cost; }
    // What the confirming button closes with, read from the boxes now.
    SizeGridResult result() const;

    void reject() override;

private:
    void setupBody(QVBoxLayout* column, const Product& product, const SizeGridOptions& options);
    void setupActions(QVBoxLayout* column, const QString& doneLabel);
    QWidget* grid(const Product& product);

    QList<ProductVariant> m_open;
    QMap<QString, QLineEdit*> m_boxes;
    QLineEdit* m_cost = nullptr;
};

// None when cancelled or dismissed. The product has at least one dimension.
QCoro::Task<std::optional<SizeGridResult>> showSizeGrid(QWidget* context, QString doneLabel, Product product,
                                                        QSet<QString> sizeIds, QString title, SizeGridOptions options = {});

}  // namespace brelvo
