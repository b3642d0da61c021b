#pragma once

// How a receipt's or docket's wording sits on the paper while a manager types it: a fixed-width
// picture of the top and bottom of a slip with a placeholder for the sale.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace brelvo {

struct ReceiptWording {
    QString name;
    QString heading;
    QString footer;
    std::optional<QString> link;  // none: the QR opens the order
    QString gst;
    std::optional<QString> fallbackName;
    int linesAtTop = 0;
    int paperWidth = 80;
};

// The slip's lines, each at most the paper's characters across (48, or 32 on 58 mm).
QStringList receiptWordingLines(const ReceiptWording& wording);

class ReceiptWordingPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptWordingPreview(QWidget* parent = nullptr);

    // Draws the wording again, with the logo (the stored text) above it when it decodes.
    void show(const ReceiptWording& wording, const std::optional<QString>& logo);
    QLabel* caption() const { return m_caption; }
    QLabel* text() const { return m_text; }
    QLabel* logo() const { return m_logo; }

private:
    QLabel* m_caption = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_strip = nullptr;
};

}  // namespace brelvo
