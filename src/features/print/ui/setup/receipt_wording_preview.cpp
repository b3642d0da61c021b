/*
 * Lays a receipt's wording out as fixed-width text and shows it in a small paper strip with the
 * logo above. receiptWordingLines builds the lines from the wording alone, so it needs no widget.
 * ReceiptWordingPreview::show joins them into one label, then scales the logo by the same
 * characters-per-paper figures, so picture and text keep their proportions.
 */
#include "features/print/ui/setup/receipt_wording_preview.h"

#include "core/theme/text_role.h"
#include "features/print/services/documents/receipt_logo.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>

#include <algorithm>

namespace brelvo {

namespace {

// Puts half the spare columns on the left and none on the right: "TAX INVOICE", 11 characters on a
// 48-column paper, gets (48 - 11) / 2 = 18 spaces. Text with no columns to spare gets none.
QString centred(const QString& text, int width)
{
    const int spaces = std::clamp(static_cast<int>((width - text.size()) / 2), 0, width);
    return QString(spaces, QLatin1Char(' ')) + text;
}

void addCentred(QStringList& lines, const QString& text, int width)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << centred(line, width);
}

}  // namespace

QStringList receiptWordingLines(const ReceiptWording& wording)
{
    const int w = wording.paperWidth == 80 ? 48 : 32;
    QStringList lines;
    for (int i = 0; i < wording.linesAtTop; ++i)
        lines << QString();
    // The fallback steps in only for a blank name, one of spaces included, and only when there is
    // one. A name with any other character is kept untrimmed.
    const QString name =
        wording.name.trimmed().isEmpty() && wording.fallbackName ? *wording.fallbackName : wording.name;
    // The name prints in double width: half the characters fit.
    addCentred(lines, name, w / 2);
    lines << QString();
    const QString gst = wording.gst.trimmed();
    // A heading line that already starts with the tax invoice words is left out once a GST number
    // is filled in, since the two lines below print it and it would show twice.
    if (!wording.heading.isEmpty())
        for (const QString& line : wording.heading.split(QLatin1Char('\n')))
            if (gst.isEmpty() || !line.startsWith(QLatin1String("Tax Invoice, GST# ")))
                lines << centred(line, w);
    if (!gst.isEmpty()) {
        lines << centred(QStringLiteral("TAX INVOICE"), w);
        lines << centred(QStringLiteral("GST No. ") + gst, w);
    }
    const QString rule(w, QLatin1Char('-'));
    lines << rule << centred(QStringLiteral("items, totals and payments"), w) << rule << QString();
    if (!wording.footer.isEmpty())
        addCentred(lines, wording.footer, w);
    lines << QString() << centred(QStringLiteral("[ QR ]"), w);
    // The link has three states: none means the QR opens the order, a blank one shows "your link"
    // until something is typed, and any other shows trimmed.
    if (!wording.link)
        lines << centred(QStringLiteral("opens this order at the till"), w);
    else {
        const QString link = wording.link->trimmed();
        lines << centred(QStringLiteral("opens ") + (link.isEmpty() ? QStringLiteral("your link") : link), w);
    }
    return lines;
}

ReceiptWordingPreview::ReceiptWordingPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("receipt-wording-preview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_caption = new QLabel;
    setTextRole(m_caption, TextRole::bodySmall, TextTone::muted);
    column->addWidget(m_caption);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("receipt-wording-paper"));
    scroll->setProperty("card", true);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip = new QFrame;
    auto* strip = new QVBoxLayout(m_strip);
    strip->setContentsMargins(12, 12, 12, 12);
    strip->setSpacing(4);
    m_logo = new QLabel;
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->hide();
    strip->addWidget(m_logo);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("receipt-wording-text"));
    // Plain text keeps typed characters such as < and & as they are, where a label left to guess
    // could read them as markup.
    m_text->setTextFormat(Qt::PlainText);
    // The role sizes the face it is given.
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextRole(m_text, TextRole::bodySmall, TextTone::ink);
    strip->addWidget(m_text);
    strip->addStretch(1);
    scroll->setWidget(m_strip);
    column->addWidget(scroll);
}

void ReceiptWordingPreview::show(const ReceiptWording& wording, const std::optional<QString>& logo)
{
    m_caption->setText(QStringLiteral("Preview (%1mm paper)").arg(wording.paperWidth));
    const QStringList lines = receiptWordingLines(wording);
    m_text->setText(lines.join(QLatin1Char('\n')));
    const std::optional<QImage> picture = ReceiptLogo::decode(logo);
    if (!picture) {
        m_logo->hide();
        // Drops the width a logo set on an earlier call, so text without a logo sizes itself
        // again.
        m_text->setMinimumWidth(0);
        return;
    }
    const int characters = wording.paperWidth == 80 ? 48 : 32;
    const double stripWidth = QFontMetricsF(m_text->font()).horizontalAdvance(QLatin1Char('M')) * characters;
    // Both papers come to 12 dots a character (576 / 48 and 384 / 32). A picture 288 dots wide on
    // 80 mm paper therefore takes half the strip: with an M of 7 pixels the strip is 336 and the
    // picture 168. The floor of 1 keeps a very narrow picture from scaling to nothing.
    const double dots = wording.paperWidth == 80 ? 576 : 384;
    const int shown = std::max(1, static_cast<int>(picture->width() * stripWidth / dots));
    QImage onWhite(picture->size(), QImage::Format_RGB32);
    // The picture is painted over white so that its transparent parts look like paper. The inner
    // block ends the painter before the image is read.
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, *picture);
    }
    m_logo->setPixmap(QPixmap::fromImage(onWhite.scaledToWidth(shown, Qt::FastTransformation)));
    m_logo->show();
    // Holds the strip at the full paper width even when the lines are short, so the logo is
    // centred on the paper and not on the text.
    m_text->setMinimumWidth(static_cast<int>(stripWidth));
}

}  // namespace brelvo
