/*
 * Writes a list of print commands as text and compares such text with a stored file.
 * printTranscript() visits each command with CommandLine, which picks the wording by the command's
 * type and leaves quoting, styles and trailing line counts to the small helpers. expectGolden()
 * then reads the stored text or, when asked, replaces it. Any change to the wording here changes
 * the transcripts, so the stored files have to be written again with it.
 */
#include "print_transcript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace brelvo::test {

namespace {

// The parts come in a fixed order, with height before width: bold, centred and double height gives
// " {bold,center,2x1}". Text with nothing but defaults gets no braces at all.
QString stylesText(const PrintStyles& styles)
{
    QStringList parts;
    if (styles.bold)
        parts.append(QStringLiteral("bold"));
    if (styles.reverse)
        parts.append(QStringLiteral("reverse"));
    if (styles.underline)
        parts.append(QStringLiteral("underline"));
    if (styles.align == PrintAlign::center)
        parts.append(QStringLiteral("center"));
    else if (styles.align == PrintAlign::right)
        parts.append(QStringLiteral("right"));
    if (styles.height != 1 || styles.width != 1)
        parts.append(QStringLiteral("%1x%2").arg(styles.height).arg(styles.width));
    if (styles.font == PrintFont::b)
        parts.append(QStringLiteral("fontB"));
    return parts.isEmpty() ? QString() : QStringLiteral(" {") + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Line breaks inside a text stay visible on the transcript's one line.
QString quoted(QString text)
{
    // Backslashes go first; done second, this would also double the one that stands for a line
    // break. A real break thus reads \n, and a typed backslash and n reads \\n.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Zero is left out, and 2 gives " +2".
QString after(int lines)
{
    return lines ? QStringLiteral(" +%1").arg(lines) : QString();
}

// The visitor for std::visit, which needs a matching call for every type a PrintCommand can hold.
struct CommandLine {
    QString operator()(const TextCommand& c) const { return QStringLiteral("text ") + quoted(c.text) + stylesText(c.styles) + after(c.linesAfter); }
    QString operator()(const RowCommand& c) const
    {
        QStringList columns;
        // The text is added after arg() has filled in the width, so a "%1" inside it is not taken
        // for a placeholder. A column of width 10 reads [10] "Tea".
        for (const PrintColumn& column : c.columns)
            columns.append(QStringLiteral("[%1] ").arg(column.width) + quoted(column.text) + stylesText(column.styles));
        return QStringLiteral("row  ") + columns.join(QStringLiteral(" | "));
    }
    QString operator()(const HrCommand& c) const { return QStringLiteral("hr   ") + quoted(c.ch) + after(c.linesAfter); }
    QString operator()(const FeedCommand& c) const { return QStringLiteral("feed %1").arg(c.lines); }
    QString operator()(const EmptyLinesCommand& c) const { return QStringLiteral("empty %1").arg(c.lines); }
    QString operator()(const CutCommand&) const { return QStringLiteral("cut"); }
    QString operator()(const QRCodeCommand& c) const { return QStringLiteral("qr   ") + quoted(c.data); }
    QString operator()(const ImageCommand& c) const
    {
        // Only the size is written, so images of equal size give the same line whatever they show.
        return QStringLiteral("image %1x%2").arg(c.image.width()).arg(c.image.height());
    }
};

}  // namespace

QString printTranscript(const QList<PrintCommand>& commands)
{
    QString out;
    for (const PrintCommand& command : commands)
        out += std::visit(CommandLine{}, command) + QLatin1Char('\n');
    // Each command ends with a line break, the last one too; no commands give an empty text.
    return out;
}

void expectGolden(const QString& relativePath, const QString& transcript)
{
    const QString path = QStringLiteral(BRELVO_TESTS_SOURCE_DIR "/") + relativePath;
    // Only the number 1 turns on rewriting; unset or not a number reads as 0. Nothing is compared
    // in that case.
    if (qEnvironmentVariableIntValue("BRELVO_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(transcript.toUtf8());
        return;
    }
    QFile file(path);
    // A failed ASSERT returns from this function only, so the calling test goes on unless it
    // checks for the failure.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << path.toStdString() << " is missing; BRELVO_UPDATE_GOLDEN=1 writes it";
    // As std::string, texts of several lines are shown by GoogleTest as a line-by-line diff.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).toStdString(), transcript.toStdString()) << relativePath.toStdString();
}

}  // namespace brelvo::test
