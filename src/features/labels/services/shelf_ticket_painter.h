#pragma once

#include "features/labels/model/shelf_ticket.h"

#include <QImage>
#include <QString>

class QPainter;

namespace brelvo {

class BarcodeBars;

// Draws one ticket in one layout in printer dots, for every output and the preview alike, so
// what the screen shows is what prints. Lengths are millimetres times `dotsPerMm`.
class ShelfTicketPainter {
public:
    ShelfTicketPainter(ShelfTicket ticket, LabelLayout layout, QString priceText, TicketSize size, double dotsPerMm,
                       int maxModuleDots);

    int widthDots() const;
    int heightDots() const;

    // On a canvas of widthDots × heightDots.
    void paint(QPainter& painter) const;
    // Exactly widthDots × heightDots, opaque on white.
    QImage toImage() const;

    // The bar module in dots: from `maxModuleDots` down while the symbol is wider than
    // `allowed`, never below 2.
    static int moduleFor(int maxModuleDots, int totalModules, double allowed);

private:
    class Text;

    double mm(double millimetres) const { return millimetres * m_dotsPerMm; }
    Text text(const QString& text, double size, bool bold, int lineLimit = 0, double widthLimit = 0) const;
    Text fit(const QString& text, int lines, double width, double minMm, double startMm, bool bold) const;
    Text fitPrice(double roomHeight, double roomWidth) const;
    double nameLines(QPainter& painter, double x, double y, double width, double minMm, double startMm,
                     int nameLines) const;
    void drawBars(QPainter& painter, const BarcodeBars& bars, int module, double x, double top, double bottom) const;
    void centredBarcode(QPainter& painter, double left, double right, double top, double bottom) const;
    bool hasSizeLine() const;

    void paintShelfTicket(QPainter& painter) const;
    void paintSticker(QPainter& painter) const;
    void paintBarcodeOnly(QPainter& painter) const;

    ShelfTicket m_ticket;
    LabelLayout m_layout;
    QString m_priceText;
    TicketSize m_size;
    double m_dotsPerMm;
    int m_maxModuleDots;
};

}  // namespace brelvo
