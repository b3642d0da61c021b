/*
 * Interprets the byte stream one command at a time, keeping the print position and style as a
 * printer would. Printable bytes gather into runs, a change of style or position closes the
 * current run, and a line end justifies the line and moves it to the result. PaperLine and
 * EscPosPaper then turn the collected runs into widths and text.
 */
#include "escpos_paper.h"

#include "utils/windows_1252.h"

#include <algorithm>

namespace brelvo::test {

int PaperLine::endDots() const
{
    int end = 0;
    for (const PaperRun& run : runs)
        end = std::max(end, run.endDots());
    return end;
}

QString PaperLine::text() const
{
    QList<PaperRun> ordered = runs;
    // Absolute positions allow runs to be printed out of order. The stable sort keeps print order
    // for runs that start at the same dot.
    std::stable_sort(ordered.begin(), ordered.end(), [](const PaperRun& a, const PaperRun& b) { return a.x < b.x; });
    QString out;
    int end = -1;
    for (const PaperRun& run : ordered) {
        // Five font A characters from dot 0 end at 60: a run at 60 joins on, one at 72 gets a
        // blank. The first run has no end before it, hence the -1.
        if (end >= 0 && run.x > end)
            out += QLatin1Char(' ');
        out += run.text;
        end = run.endDots();
    }
    return out;
}

QStringList EscPosPaper::texts() const
{
    QStringList out;
    for (const PaperLine& line : lines) {
        const QString text = line.text().trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

namespace {

class PaperReader {
public:
    PaperReader(const QByteArray& bytes, int paperDots) : m_bytes(bytes), m_paperDots(paperDots) {}

    EscPosPaper read()
    {
        while (m_at < m_bytes.size()) {
            const uchar byte = next();
            if (byte == 0x1B)
                escape();
            else if (byte == 0x1D)
                group();
            else if (byte == 0x0A)
                endLine();
            else if (byte >= 0x20)
                print(char(byte));
            else
                m_paper.unknown.append(QString::number(byte, 16));
        }
        // Text after the last line feed still counts as a line.
        if (!m_line.runs.isEmpty())
            endLine();
        return m_paper;
    }

private:
    // Reading past the end gives 0 and skip() stops at the end, so a command cut short cannot run
    // outside the buffer.
    uchar next() { return m_at < m_bytes.size() ? uchar(m_bytes[m_at++]) : 0; }
    void skip(qsizetype count) { m_at = std::min(m_bytes.size(), m_at + std::max<qsizetype>(count, 0)); }

    int charDots() const { return (m_fontB ? 9 : 12) * m_width; }

    void print(char byte)
    {
        const QString ch = fromWindows1252(QByteArray(1, byte));
        // A run holds characters of one style laid edge to edge, so its width is simply its length
        // times charDots.
        if (m_line.runs.isEmpty() || m_runClosed) {
            m_line.runs.append(PaperRun{m_x, charDots(), m_width, m_height, m_fontB, m_bold, QString()});
            m_runClosed = false;
        }
        m_line.runs.last().text += ch;
        m_x += charDots();
    }

    void closeRun() { m_runClosed = true; }

    void endLine()
    {
        // Justification moves a line that was not placed by position.
        if (!m_positioned && m_align != 0) {
            // Ten font A characters use 120 dots; on 576-dot paper they move by 228 when centred
            // and by 456 when right-justified. A line wider than the paper gives a negative shift,
            // which is held at 0.
            const int used = m_line.endDots();
            const int shift = m_align == 1 ? (m_paperDots - used) / 2 : m_paperDots - used;
            for (PaperRun& run : m_line.runs)
                run.x += std::max(0, shift);
        }
        m_paper.lines.append(m_line);
        m_line = {};
        m_x = 0;
        m_positioned = false;
        closeRun();
    }

    void escape()
    {
        const uchar command = next();
        switch (command) {
        // Assigning a new reader puts every setting back to its default while keeping the read
        // position and the paper so far. Text still waiting for a line end is dropped, as the
        // printer clears its buffer.
        case '@':
            *this = PaperReader(m_bytes, m_paperDots, m_at, std::move(m_paper));
            return;
        // Commands without effect on the layout still consume their parameter, or it would be read
        // as text or as another command.
        case 't': next(); return;
        // The low bit serves both forms of the parameter: 0 and 1, or the digits '0' (48) and '1'
        // (49).
        case 'M': m_fontB = (next() & 1) != 0; closeRun(); return;
        case 'E': m_bold = (next() & 1) != 0; closeRun(); return;
        case '-': next(); return;
        // The remainder likewise maps 0, 1, 2 and '0', '1', '2' (48 to 50) to left, centre and
        // right.
        case 'a': m_align = next() % 3; return;
        case 'd': {
            const int lines = next();
            // The first pass ends the current line and the others add empty ones, so 3 after some
            // text gives that line and two blanks.
            for (int i = 0; i < lines; ++i)
                endLine();
            return;
        }
        case '$': {
            const int low = next();
            // Bytes 0x2C 0x01 make 300 units; with a motion unit of 180 that is 300 * 203 / 180 =
            // 338 dots.
            const int units = low + 256 * next();
            ++m_paper.positions;
            if (m_unitDpi == 0)
                ++m_paper.positionsWithoutUnit;
            // One unit of 1/dpi inch on a 203 dpi head.
            m_x = m_unitDpi ? units * 203 / m_unitDpi : units;
            m_positioned = true;
            closeRun();
            return;
        }
        case 'p': skip(3); return;
        // The length of an unknown command's parameters is not known, so reading goes on with the
        // very next byte. Lines after such an entry may hold stray characters.
        default: m_paper.unknown.append(QStringLiteral("1b%1").arg(command, 2, 16, QLatin1Char('0')));
        }
    }

    void group()
    {
        const uchar command = next();
        switch (command) {
        case '!': {
            const int size = next();
            // The high half of the byte sets the width and the low half the height, each from 1 to
            // 8: 0x11 doubles both.
            m_width = ((size >> 4) & 7) + 1;
            m_height = (size & 7) + 1;
            closeRun();
            return;
        }
        case 'B': next(); return;
        // Only the horizontal unit is kept, as no vertical position is measured.
        case 'P': m_unitDpi = next(); next(); return;
        case 'V': next(); return;
        case '(': {
            next();  // 'k'
            const int low = next();
            skip(low + 256 * next());
            return;
        }
        case 'v': {
            next();  // '0'
            next();  // mode
            const int rowBytes = next() + 256 * next();
            const int rows = next() + 256 * next();
            skip(qsizetype(rowBytes) * rows);
            return;
        }
        default: m_paper.unknown.append(QStringLiteral("1d%1").arg(command, 2, 16, QLatin1Char('0')));
        }
    }

    PaperReader(const QByteArray& bytes, int paperDots, qsizetype at, EscPosPaper paper)
        : m_bytes(bytes), m_paperDots(paperDots), m_at(at), m_paper(std::move(paper))
    {
    }

    QByteArray m_bytes;
    int m_paperDots;
    qsizetype m_at = 0;
    EscPosPaper m_paper;
    PaperLine m_line;
    int m_x = 0;
    int m_width = 1;
    int m_height = 1;
    int m_align = 0;
    int m_unitDpi = 0;
    bool m_fontB = false;
    bool m_bold = false;
    bool m_positioned = false;
    bool m_runClosed = true;
};

}  // namespace

EscPosPaper readEscPos(const QByteArray& bytes, int paperDots)
{
    return PaperReader(bytes, paperDots).read();
}

}  // namespace brelvo::test
