#pragma once

// Our ESC/POS byte builder: each drawing operation as the bytes a receipt printer takes, for
// 80 mm (576 dots) or 58 mm (384 dots) paper in font A (12 dots a character) or B (9), code
// table WPC1252, positions in dots. Text wraps at words to the line or its column.

#include "exceptions/app_exception.h"
#include "features/print/model/paper_fit.h"
#include "features/print/model/print_surface.h"

#include <QByteArray>

namespace brelvo {

// A row whose column widths do not make a whole line.
class PrintRowException : public AppException {
public:
    using AppException::AppException;
};

class EscPosEncoder {
public:
    explicit EscPosEncoder(PrintPaper paper) : m_paper(paper) {}

    PrintPaper paper() const { return m_paper; }
    int lineDots() const { return paperDots(m_paper); }

    // The text as printed (`paperText`: no control character but line feed, so nothing typed
    // into a name or a template can reach the printer as a command; composed; in the code
    // table), as the code table's bytes.
    static QByteArray encode(const QString& text);

    QByteArray initialize() const;
    QByteArray text(const QString& text, const PrintStyles& styles, int linesAfter) const;
    // Throws PrintRowException unless every width is 1 to 12 and they add up to 12.
    QByteArray row(const QList<PrintColumn>& columns) const;
    QByteArray hr(const QString& ch, int linesAfter) const;
    QByteArray feed(int lines) const;
    QByteArray emptyLines(int lines) const;
    QByteArray cut() const;
    QByteArray qrcode(const QString& data) const;
    QByteArray imageRaster(const QImage& image, PrintAlign align) const;
    QByteArray drawer() const;

    static QByteArray styles(const PrintStyles& styles);

private:
    PrintPaper m_paper;
};

}  // namespace brelvo
