#pragma once

// A captured document as fixed-width plain text and as the HTML page of an e-mailed receipt.
// Pictures, QR codes and cuts have no text form and are left out.

#include "features/print/model/capture_printer.h"

#include <QString>
#include <QStringList>

namespace brelvo {

class ReceiptHtmlRenderer {
public:
    explicit ReceiptHtmlRenderer(const CapturePrinter& printer) : m_printer(printer) {}

    // Lines of the paper's characters per line; a text longer than that is neither cut nor wrapped.
    QStringList toLines() const;
    QString toPlainText() const;
    // A complete page around the plain text, named after the site in its title and footer.
    QString toHtml(const QString& siteName) const;

    // "&", "<", ">" and the double quote as entities.
    static QString escape(const QString& text);

private:
    const CapturePrinter& m_printer;
};

}  // namespace brelvo
