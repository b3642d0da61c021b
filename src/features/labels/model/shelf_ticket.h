#pragma once

// What label printing works on: the ticket, its size, how it is drawn, the A4 label sheets and
// the nudge that shifts printing on them.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct Product;

// One shelf item to print: a product without sizes, or one active size of a product.
struct ShelfTicket {
    QString id;                      // the shelf item's id; duplicates are recognised by it
    QString name;                    // the product's name, without the size
    std::optional<QString> variant;  // a size's values joined with " · "
    std::optional<double> price;
    std::optional<QString> barcode;  // trimmed, none when blank

    // One ticket per shelf item of each product, in order; duplicates are kept.
    static QList<ShelfTicket> forProducts(const QList<Product>& products);
    // The tickets of the stock items that are themselves shelf items, each once, in id order.
    static QList<ShelfTicket> forStockItems(const QStringList& stockItemIds, const QList<Product>& products);

    bool operator==(const ShelfTicket&) const = default;
};

// A ticket's size in millimetres; the width runs along the shelf edge.
struct TicketSize {
    static constexpr double minWidthMm = 50;
    static constexpr double maxWidthMm = 190;
    static constexpr double minHeightMm = 20;
    static constexpr double maxHeightMm = 80;

    double widthMm = 70;
    double heightMm = 25;

    // Whether a shelf ticket may take this size.
    bool isInRange() const
    {
        return widthMm >= minWidthMm && widthMm <= maxWidthMm && heightMm >= minHeightMm && heightMm <= maxHeightMm;
    }
    bool operator==(const TicketSize&) const = default;
};

enum class LabelLayout { shelfTicket, sticker, barcodeOnly };

QString labelLayoutText(LabelLayout layout);  // "Shelf ticket", "Sticker", "Barcode only"

// How far printing on a label sheet is shifted: right and down positive.
struct LabelNudge {
    static constexpr double limitMm = 5;

    double rightMm = 0;
    double downMm = 0;

    bool isValid() const
    {
        return rightMm >= -limitMm && rightMm <= limitMm && downMm >= -limitMm && downMm <= limitMm;
    }
    bool operator==(const LabelNudge&) const = default;
};

// An A4 sheet of self-adhesive labels.
struct LabelSheet {
    enum class Kind { l7651, l7160 };

    Kind kind;
    QString label;
    int columns;
    int rows;
    double widthMm;
    double heightMm;
    double leftMm;
    double topMm;
    double pitchXMm;
    double pitchYMm;

    static const LabelSheet& of(Kind kind);
    static const QList<LabelSheet>& all();  // in declaration order

    int slotCount() const { return columns * rows; }
    // The top-left corner of slot `index` in millimetres; an index past the last slot starts
    // again on the first.
    QPointF position(int index) const;
    TicketSize size() const { return {widthMm, heightMm}; }
};

// A size or nudge as the screens and the test label write it: whole numbers without decimals,
// others in their shortest form (62.5 stays 62.5).
QString millimetreText(double value);

}  // namespace brelvo
