#pragma once

// Our own small PDF writer: pages of any size in points, text in the standard Type 1 fonts
// Courier and Courier-Bold (never embedded, so every reader sets the real Courier), filled and
// stroked shapes, pictures as Flate image XObjects and QR codes as filled modules.
//
// Positions are in points from the page's top-left corner, y growing downwards. Drawing is kept
// per page and written out by `toPdf`, so a page's size may change after it was drawn on (a
// receipt grows with its content): everything keeps its distance from the top.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

namespace brelvo {

class QrCode;

enum class PdfFont { courier, courierBold };

class PdfWriter {
public:
    using ImageId = int;

    static constexpr double pointsPerMm = 72.0 / 25.4;
    static constexpr QSizeF a4{595.28, 841.89};
    // Courier's metrics, in ems: every glyph advances the same; the underline sits below the baseline.
    static constexpr double courierAdvance = 0.6;
    static constexpr double courierAscent = 0.629;
    static constexpr double courierDescent = 0.157;
    static constexpr double courierUnderlinePosition = 0.1;
    static constexpr double courierUnderlineThickness = 0.05;

    // The document information's title; none when empty.
    void setTitle(const QString& title) { m_title = title; }

    // Starts a page; drawing goes on the last page begun.
    void beginPage(QSizeF size);
    void setPageSize(QSizeF size);
    QSizeF pageSize() const;
    int pageCount() const { return int(m_pages.size()); }

    // Text on one line from `baseline`, in Windows-1252 (what the code page lacks shows as its
    // plain form or "?"; control characters are left out). `stretch` widens (above 1) or
    // narrows each glyph across.
    void drawText(QPointF baseline, const QString& text, PdfFont font, double size, QColor colour = Qt::black,
                  double stretch = 1);
    // What `drawText` would cover across, in points.
    static double textWidth(const QString& text, double size);

    void fillRect(const QRectF& rect, QColor colour = Qt::black);
    // One path for all of them, so abutting rectangles leave no seam when rasterised.
    void fillRects(const QList<QRectF>& rects, QColor colour = Qt::black);
    void strokeRect(const QRectF& rect, double lineWidth, QColor colour = Qt::black);
    void drawLine(QPointF from, QPointF to, double lineWidth, QColor colour = Qt::black);

    // The picture is stored once however often it is placed. Transparency is kept as a soft mask.
    ImageId addImage(const QImage& image);
    // Stretched to `target`.
    void drawImage(ImageId image, const QRectF& target);
    void drawImage(const QImage& image, const QRectF& target) { drawImage(addImage(image), target); }

    void drawQrCode(const QrCode& code, const QRectF& target, QColor colour = Qt::black);

    QByteArray toPdf() const;

private:
    // Writes one drawing operation into the page's content, given the page's height.
    using Operation = std::function<void(QByteArray& content, double pageHeight)>;
    struct Page {
        QSizeF size;
        std::vector<Operation> operations;
    };
    struct Image {
        int width = 0;
        int height = 0;
        bool gray = false;
        QByteArray pixels;  // rows of samples, uncompressed
        QByteArray alpha;   // empty when opaque
    };

    Page& currentPage();
    void add(Operation operation);

    QString m_title;
    std::vector<Page> m_pages;
    std::vector<Image> m_images;
    bool m_usesFont[2] = {false, false};
};

}  // namespace brelvo
