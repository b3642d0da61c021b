#pragma once

// Reads the PDFs we write with poppler's own tools, so a test proves what any reader makes of
// them rather than what our writer thinks it wrote.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo::test {

// What the tool printed for the document; a tool that fails (or is missing) fails the test by
// throwing std::runtime_error with its error output.
QString pdfTool(const QString& tool, const QStringList& arguments, const QByteArray& pdf);

QString pdfFonts(const QByteArray& pdf);  // pdffonts' table
QString pdfInfo(const QByteArray& pdf);   // pdfinfo, every page's size listed
QString pdfText(const QByteArray& pdf);   // pdftotext -layout
// The page's size as pdfinfo gives it, in points: "226.8 x 300" (pages count from 1).
QString pdfPageSize(const QByteArray& pdf, int page = 1);
// One page as pdftoppm draws it (pages count from 1).
QImage pdfPage(const QByteArray& pdf, int page = 1, int dpi = 144);

// A word's box as pdftotext -bbox gives it, in points from the page's top left.
struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};
QList<PdfWord> pdfWords(const QByteArray& pdf);

}  // namespace brelvo::test
