/*
 * Asks the user for files, reads them into memory, and builds the small widgets that an import
 * screen is put together from. The picker turns the dialog's paths into `PickedFile` values one at
 * a time; a file that will not open carries its failure in its own value, so the others still come
 * through. The widget functions return objects without a parent, and the caller has to place them
 * in a layout or otherwise own them. Their labels all go through `importText`, which shows text
 * literally.
 */
#include "features/products/ui/catalog/import/import_widgets.h"

#include "common_widgets/file_dialog_answer.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/pos_tokens.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace brelvo {

namespace {

class DesktopImportFilePicker final : public ImportFilePicker {
public:
    // The parameters are values because the coroutine is suspended while the dialog is open;
    // copies in its frame stay valid through the wait.
    QCoro::Task<QList<PickedFile>> pick(QString title, QStringList extensions, bool several, qint64 readAtMost) override
    {
        QStringList patterns;
        for (const QString& extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        auto* dialog = new QFileDialog(QApplication::activeWindow(), title);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // Qt reads the patterns from the parentheses: "Price lists" with csv and txt gives "Price
        // lists (*.csv *.txt)".
        dialog->setNameFilter(title + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
        QList<PickedFile> files;
        for (const QString& path : co_await chosenFiles(dialog))
            files.append(readPickedFile(path, readAtMost));
        co_return files;
    }
};

}  // namespace

PickedFile readPickedFile(const QString& path, qint64 readAtMost)
{
    PickedFile picked{.name = QFileInfo(path).fileName()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // `size` stays at -1 and `bytes` empty here, so `failure` has to be looked at first.
        picked.failure = QStringLiteral("Could not open %1: %2").arg(picked.name, file.errorString());
        return picked;
    }
    picked.size = file.size();
    // A file over the limit is not a failure: with a limit of 100, a file of 101 bytes returns
    // size 101 and no bytes. The caller must compare the size itself, or it takes the file for an
    // empty one.
    if (readAtMost < 0 || picked.size <= readAtMost)
        picked.bytes = file.readAll();
    return picked;
}

const Provider<ImportFilePicker> importFilePickerProvider{
    [](Ref&) -> std::unique_ptr<ImportFilePicker> { return std::make_unique<DesktopImportFilePicker>(); }};

ImportCard::ImportCard(QColor border, QColor tint, QWidget* parent)
    : QFrame(parent), m_border(std::move(border)), m_tint(std::move(tint))
{
}

void ImportCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1.5));
    painter.setBrush(m_tint.isValid() ? QBrush(m_tint) : Qt::NoBrush);
    // The 1.5 pixel pen reaches 0.75 to each side of the path, so the inset of 1 keeps the border
    // from being clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

ImportOutcomeCard importOutcomeCard(const PosTokens& tokens, bool stopped, const QString& name)
{
    auto* card = stopped ? new ImportCard(tokens.danger) : new ImportCard(tokens.accent, tokens.accentWash);
    card->setObjectName(name);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 14, 16, 14);
    line->setSpacing(12);
    line->addWidget(new IconView(posIcon(stopped ? PosIcon::warning : PosIcon::checkCircle,
                                         stopped ? TextTone::danger : TextTone::accent),
                                 24),
                    0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    line->addLayout(lines, 1);
    // `lines` is still empty and already belongs to the card's layout; the caller adds texts to it
    // and places the card.
    return {card, lines};
}

QLabel* importText(const QString& text, TextRole role, TextTone tone, const QString& name)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Cell values and file names can hold angle brackets; plain text keeps `QLabel` from reading
    // them as markup.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    setTextRole(label, role, tone);
    return label;
}

QLabel* importColouredText(const QString& text, TextRole role, const QColor& colour, const QString& name)
{
    QLabel* label = importText(text, role, TextTone::inherit, name);
    QPalette palette = label->palette();
    // Only `WindowText`, which `QLabel` draws its text with, is changed, on a copy of the label's
    // own palette.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setProperty("colour", colour.name());
    return label;
}

namespace {

class ImportDot : public QWidget {
public:
    explicit ImportDot(QColor colour) : m_colour(std::move(colour)) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(rect());
    }

private:
    QColor m_colour;
};

}  // namespace

QWidget* importTally(const QString& name, const QString& label, int count, const QColor& colour)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    row->setProperty("colour", colour.name());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    line->addWidget(new ImportDot(colour), 0, Qt::AlignVCenter);
    line->addWidget(importText(label, TextRole::bodyMedium, TextTone::ink), 1);
    QLabel* number = importText(QString::number(count), TextRole::labelLarge, TextTone::ink, name + QStringLiteral("-count"));
    // Works on a copy of the label's font, so everything but the weight stays as it was.
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    line->addWidget(number, 0, Qt::AlignRight);
    return row;
}

}  // namespace brelvo
