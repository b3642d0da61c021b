/*
 * Every reader here goes through runTool, which writes the PDF to a temporary folder, runs one
 * command-line tool on it and returns its standard output. Text results are returned as printed or
 * picked apart with a regular expression. pdfPage instead loads an image file that the tool left
 * in the folder.
 */
#include "pdf_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace brelvo::test {

namespace {

// The caller owns dir because a tool may leave its result there, and the folder is deleted with
// the object. {pdf} and {dir} in the arguments become the real paths.
QString runTool(const QString& tool, QStringList arguments, const QByteArray& pdf, QTemporaryDir& dir)
{
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder for the PDF");
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        throw std::runtime_error("cannot write the PDF to " + path.toStdString());
    // Closing flushes the buffered bytes, so the tool reads the whole document.
    file.close();
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("{pdf}"), path).replace(QStringLiteral("{dir}"), dir.path());
    QProcess process;
    process.start(tool, arguments);
    // A tool that cannot start, runs past 60 seconds, crashes or exits with a non-zero code ends
    // in the same exception.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            (tool + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError())).toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString pdfTool(const QString& tool, const QStringList& arguments, const QByteArray& pdf)
{
    QTemporaryDir dir;
    return runTool(tool, arguments, pdf, dir);
}

QString pdfFonts(const QByteArray& pdf)
{
    return pdfTool(QStringLiteral("pdffonts"), {QStringLiteral("{pdf}")}, pdf);
}

QString pdfInfo(const QByteArray& pdf)
{
    return pdfTool(QStringLiteral("pdfinfo"),
                   {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"),
                    QStringLiteral("{pdf}")},
                   pdf);
}

QString pdfText(const QByteArray& pdf)
{
    return pdfTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("{pdf}"), QStringLiteral("-")}, pdf);
}

QString pdfPageSize(const QByteArray& pdf, int page)
{
    // For page 1, the line "Page    1 size: 226.8 x 300 pts" yields "226.8 x 300"; a page the
    // document lacks matches nothing and yields an empty string.
    const QRegularExpression size(QStringLiteral("Page +%1 size: +([0-9.]+ x [0-9.]+) pts").arg(page));
    return size.match(pdfInfo(pdf)).captured(1);
}

QImage pdfPage(const QByteArray& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString number = QString::number(page);
    // -singlefile keeps the page number out of the file name, so the prefix "page" gives page.png
    // whichever page is drawn.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), number,
             QStringLiteral("-l"), number, QStringLiteral("-singlefile"), QStringLiteral("{pdf}"),
             QStringLiteral("{dir}/page")},
            pdf, dir);
    QImage image(dir.filePath(QStringLiteral("page.png")));
    if (image.isNull())
        throw std::runtime_error("pdftoppm drew no page " + number.toStdString());
    return image;
}

QList<PdfWord> pdfWords(const QByteArray& pdf)
{
    const QString html = pdfTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("{pdf}"), QStringLiteral("-")}, pdf);
    // Groups 1 to 4 are the box and group 5 is the text, which PdfWord takes first.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(html))
        words.append({match.captured(5), match.captured(1).toDouble(), match.captured(2).toDouble(),
                      match.captured(3).toDouble(), match.captured(4).toDouble()});
    return words;
}

}  // namespace brelvo::test
