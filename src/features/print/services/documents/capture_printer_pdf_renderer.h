#pragma once

// A captured document as a PDF of one continuous page of receipt-paper width, as tall as what
// is on it, for the print preview's Save PDF and for statements.

#include "features/print/model/capture_printer.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

// The page's measures for one paper width, in points.
struct PdfPaperMeasures {
    double pageWidth = 0;
    double contentWidth = 0;
    int ruleChars = 0;
    int dotsAcross = 0;  // the printer's dots, which pictures are measured in
};

class CapturePrinterPdfRenderer {
public:
    static constexpr double margin = 8;

    static PdfPaperMeasures measuresFor(PrintPaper paper);
    // Courier sized so a character is as wide as a font A character on the paper, times the
    // style's height; `stretch` then gives it the width and font of the style, so the copy
    // holds the paper's columns.
    static double fontSize(const PdfPaperMeasures& measures, const PrintStyles& styles);
    static double stretch(const PrintStyles& styles);

    // The printer is read at once; the caller keeps it until the task completes.
    QCoro::Task<QByteArray> render(const CapturePrinter& printer) const;
    // Renders and writes the bytes to `path` (created or replaced); throws AppException when
    // the file cannot be written.
    QCoro::Task<QFileInfo> saveToFile(const CapturePrinter& printer, QString path) const;

    static QByteArray renderNow(const CapturePrinter& printer);
};

}  // namespace brelvo
