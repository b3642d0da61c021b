#pragma once

// A print surface that records each operation, so the same document can be previewed, saved as
// a PDF or sent as an e-mail. It has no connection: layouts write on it without connecting.

#include "features/print/model/print_command.h"

namespace brelvo {

class CapturePrinter : public PrintSurface {
public:
    explicit CapturePrinter(PrintPaper paper) : m_paper(paper) {}

    PrintPaper paper() const override { return m_paper; }
    const QList<PrintCommand>& commands() const { return m_commands; }

    void text(const QString& text, const PrintStyles& styles = {}, int linesAfter = 0) override
    {
        m_commands.append(TextCommand{text, styles, linesAfter});
    }
    void row(const QList<PrintColumn>& columns) override { m_commands.append(RowCommand{columns}); }
    void hr(const QString& ch = QStringLiteral("-"), int = 0, int linesAfter = 0) override
    {
        m_commands.append(HrCommand{ch, linesAfter});
    }
    void feed(int lines) override { m_commands.append(FeedCommand{lines}); }
    void emptyLines(int lines) override { m_commands.append(EmptyLinesCommand{lines}); }
    void cut() override { m_commands.append(CutCommand{}); }
    void qrcode(const QString& data, PrintAlign = PrintAlign::center) override
    {
        m_commands.append(QRCodeCommand{data, PrintAlign::center});
    }
    void imageRaster(const QImage& image, PrintAlign = PrintAlign::center) override
    {
        m_commands.append(ImageCommand{image});
    }

private:
    PrintPaper m_paper;
    QList<PrintCommand> m_commands;
};

}  // namespace brelvo
