#pragma once

// Our own small PDF writer: pages of any size in points, text in the standard Type 1 fonts
// Courier, Helvetica and their bold cuts (never embedded, so every reader sets the real ones),
// with a TrueType font embedded for the characters they cannot show, filled, stroked and dashed
// shapes, pictures as Flate image XObjects and QR codes as filled modules.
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
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace brelvo {

class QrCode;

enum class PdfFont { courier, courierBold, helvetica, helveticaBold };

// A dashed stroke: `on` points drawn, `off` left out, in turn. Zero lengths draw a solid line.
struct PdfDash {
    double on = 0;
    double off = 0;
};

class PdfFallbackFont;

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

    PdfWriter();
    ~PdfWriter();
    PdfWriter(PdfWriter&&) noexcept;
    PdfWriter& operator=(PdfWriter&&) noexcept;

    // The document information's title; none when empty.
    void setTitle(const QString& title) { m_title = title; }

    // Starts a page; drawing goes on the last page begun.
    void beginPage(QSizeF size);
    void setPageSize(QSizeF size);
    QSizeF pageSize() const;
    int pageCount() const { return int(m_pages.size()); }

    // A TrueType font (the file's bytes) for the characters Windows-1252 lacks; it is embedded
    // whole once text uses it. Throws AppException when the bytes are no font Qt can read.
    void setFallbackFont(const QByteArray& trueType);

    // Text on one line from `baseline`, in Windows-1252 (what the code page lacks is drawn in
    // the fallback font when it has the glyph, else shows as its plain form or "?"; control
    // characters are left out). `stretch` widens (above 1) or narrows each glyph across.
    void drawText(QPointF baseline, const QString& text, PdfFont font, double size, QColor colour = Qt::black,
                  double stretch = 1);
    // What `drawText` would cover across in Courier, in points.
    static double textWidth(const QString& text, double size);
    // What `drawText` would cover across in `font`, the fallback's glyphs included, in points.
    double textWidth(const QString& text, PdfFont font, double size) const;

    void fillRect(const QRectF& rect, QColor colour = Qt::black);
    // One path for all of them, so abutting rectangles leave no seam when rasterised.
    void fillRects(const QList<QRectF>& rects, QColor colour = Qt::black);
    void strokeRect(const QRectF& rect, double lineWidth, QColor colour = Qt::black);
    void drawLine(QPointF from, QPointF to, double lineWidth, QColor colour = Qt::black, PdfDash dash = {});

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

    // A run of text in one font: the standard font's bytes, or the fallback's glyph ids.
    struct TextRun {
        bool fallback = false;
        QByteArray bytes;
        QList<quint32> glyphs;
        QStringList texts;   // what each glyph stands for
    };

    Page& currentPage();
    void add(Operation operation);
    QList<TextRun> runs(const QString& text) const;

    QString m_title;
    std::vector<Page> m_pages;
    std::vector<Image> m_images;
    bool m_usesFont[4] = {false, false, false, false};
    std::unique_ptr<PdfFallbackFont> m_fallback;
    // The fallback's glyphs drawn, with the text each stands for, for copying text out.
    std::map<quint32, QString> m_fallbackGlyphs;
};

}  // namespace brelvo
