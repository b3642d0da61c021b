#pragma once

// What a capture printer recorded, drawn on screen as the paper prints it: the layouts already
// break and pad every line to the paper's characters, so a fixed-width face on the printer's
// grid lines up columns, rules and centring as on the paper. Black on white in every theme.

#include "features/print/model/capture_printer.h"

#include <QStringList>
#include <QWidget>

namespace brelvo {

// One drawn command: its lines of text (none for a feed, a cut or a QR code).
class CaptureBlock : public QWidget {
    Q_OBJECT
public:
    enum class Kind { text, row, rule, qrCode, space, cut };

    Kind kind() const { return m_kind; }
    const QStringList& lines() const { return m_lines; }

protected:
    CaptureBlock(Kind kind, QStringList lines) : m_kind(kind), m_lines(std::move(lines)) {}

private:
    Kind m_kind;
    QStringList m_lines;
};

class CapturePrinterPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;
    static constexpr int kFontSize = 12;

    // The printer is read at once.
    explicit CapturePrinterPreview(const CapturePrinter& printer, QWidget* parent = nullptr);

    PrintPaper paper() const { return m_paper; }
    QList<CaptureBlock*> blocks() const;
    // Every line of text from top to bottom; a row's columns joined by " | ".
    QStringList shownLines() const;

    // The size of a text of the style: 12 times the larger multiplier.
    static int fontSizeFor(const PrintStyles& styles);

    // As wide as the paper's characters at the normal size, with the margins.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrintPaper m_paper;
    int m_paperWidth = 0;
};

}  // namespace brelvo
