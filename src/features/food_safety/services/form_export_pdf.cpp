// The records PDF of FormExportService: a title block, then one block per filed record with its
// dates, status, every field of the form it was filed on, its pictures and its amendments.

#include "features/food_safety/services/form_export_service.h"

#include "base/clock_provider.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/media_ref.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/record_form.h"
#include "utils/log_categories.h"
#include "utils/pdf_writer.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <variant>

namespace brelvo {

namespace {

// The page geometry shared by everything Flow draws: the same margin on all four sides, with
// kWidth as the longest line a row may fill.
constexpr double kMargin = 32;
constexpr double kWidth = PdfWriter::a4.width() - 2 * kMargin;
// The y of a line is counted from the top of the page downwards, so this is the lowest point a
// line may reach before Flow::room begins a new page.
constexpr double kBottom = PdfWriter::a4.height() - kMargin;
constexpr double kDefaultSize = 12;
constexpr double kLine = 1.3;   // a line's height, in text sizes

// Added after an answer whose JSON type does not suit its field, so that odd data is still printed
// and can be told from a normal answer.
const QString kUnexpected = QStringLiteral(" (unexpected value)");

struct Text {
    QString text;
    PdfFont font = PdfFont::helvetica;
    double size = kDefaultSize;
};

// An image ready to be placed. Flow stores image data by key alone, so two pictures with the same
// key must hold the same image; their fitted sizes may differ.
struct Picture {
    QString key;   // the image store's key (or the thumbnail's text)
    QImage image;
    QSizeF size;   // fitted
};

using Item = std::variant<Text, Picture>;

// Scales the image to lie inside the box with its proportions kept. The 1.0 stops small images
// from being enlarged. A 1200 x 600 image in a 240 x 180 box gives min(0.2, 0.3, 1.0) = 0.2, so
// 240 x 120. The image must not be null, because its width and height are divisors.
QSizeF fitted(const QImage& image, QSizeF box)
{
    const double scale = std::min({box.width() / image.width(), box.height() / image.height(), 1.0});
    return {image.width() * scale, image.height() * scale};
}

// Content laid down the page from the top, a new page begun where the next line would not fit.
class Flow {
public:
    // Begins the first page at once, so there is a page to draw on from the first call. The writer
    // is held by reference and has to outlive the flow.
    explicit Flow(PdfWriter& writer) : m_writer(writer) { newPage(); }

    // Moves down without looking at the page's end. If that passes the bottom, the next call to
    // room starts a new page at the top margin and the rest of the gap is dropped.
    void gap(double points) { m_y += points; }

    // A stroke is centred on its path, so the line is drawn half a thickness down and covers
    // exactly the strip that m_y then moves past.
    void divider(double thickness)
    {
        room(thickness);
        m_writer.drawLine({kMargin, m_y + thickness / 2}, {kMargin + kWidth, m_y + thickness / 2}, thickness);
        m_y += thickness;
    }

    // Items left to right with `spacing` between them, wrapping to new lines; a text longer than
    // a line is broken at its spaces.
    void row(const QList<Item>& items, double spacing)
    {
        // The first item is given the spacing too, but it has no effect there, since the item that
        // opens a line is placed at offset 0.
        QList<std::pair<double, Item>> spaced;
        for (const Item& item : items)
            spaced.append({spacing, item});
        row(spaced);
    }
    // Each item with its own spacing before it.
    void row(const QList<std::pair<double, Item>>& items)
    {
        // Items wait here until their line is complete, because the tallest of them decides the
        // line's height and whether it still fits on the page.
        QList<std::pair<double, Item>> line;   // x offset and item
        double x = 0;
        // Draws the waiting line. room has to come before any drawing: it may change the page and
        // reset m_y, and calling it once for the whole line keeps that line's items on one page.
        const auto flush = [&] {
            double height = 0;
            for (const auto& [offset, item] : line)
                height = std::max(height, heightOf(item));
            room(height);
            for (const auto& [offset, item] : line)
                draw(item, kMargin + offset, height);
            m_y += height;
            line.clear();
            x = 0;
        };
        for (const auto& [spacing, item] : items) {
            // The width still free on the current line, less the spacing, is what a text must fit
            // into to stay in one piece.
            for (const Item& piece : split(item, x == 0 ? kWidth : kWidth - x - spacing)) {
                const double width = widthOf(piece);
                // Wraps before an item that would pass the right edge. With pictures 240 wide and
                // 8 apart, the second spans 248 to 488 and a third would end at 736; on a narrower
                // page it starts the next line at 0. An item wider than the page is placed alone,
                // as an empty line is not flushed.
                if (!line.isEmpty() && x + spacing + width > kWidth)
                    flush();
                const double at = line.isEmpty() ? 0 : x + spacing;
                line.append({at, piece});
                x = at + width;
            }
        }
        // The last line never meets an item that overflows it, so without this it would not be
        // drawn.
        if (!line.isEmpty())
            flush();
    }

    // A bold label, then the value's lines beside it, wrapping within the rest of the width.
    void labelled(const QString& label, const QString& value)
    {
        const Text head{label, PdfFont::helveticaBold, kDefaultSize};
        // The cap leaves the value at least half of the width, however long the label is.
        const double indent = std::min(widthOf(head), kWidth / 2);
        const QStringList lines = wrap(value, PdfFont::helvetica, 10, kWidth - indent);
        // The line with the label is 12 x 1.3 = 15.6 high and those after it 10 x 1.3 = 13. Space
        // is asked for line by line, so a long value can run on over several pages.
        for (int i = 0; i < std::max<int>(1, int(lines.size())); ++i) {
            const double height = (i == 0 ? kDefaultSize : 10) * kLine;
            room(height);
            if (i == 0)
                draw(head, kMargin, height);
            if (i < lines.size())
                draw(Text{lines[i], PdfFont::helvetica, 10}, kMargin + indent, height);
            m_y += height;
        }
    }

    // Fills each line with as many words as fit, measured in the given font. Line breaks in the
    // text are kept, an empty paragraph gives an empty line, and so even an empty text returns one
    // line.
    QStringList wrap(const QString& text, PdfFont font, double size, double width) const
    {
        QStringList lines;
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            QString current;
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                // The first word of a line is taken without measuring, since there is nothing
                // before it to break after.
                if (current.isEmpty() || m_writer.textWidth(joined, font, size) <= width) {
                    current = joined;
                    continue;
                }
                lines.append(current);
                current = word;
            }
            // A word wider than the line is cut where it has to be.
            while (m_writer.textWidth(current, font, size) > width && current.size() > 1) {
                // The whole text is known to be too wide, so the search starts one character
                // shorter and counts down. It stops at 1, so each pass removes at least one
                // character and the loop ends even if a single character is wider than the line.
                qsizetype fits = current.size() - 1;
                while (fits > 1 && m_writer.textWidth(current.left(fits), font, size) > width)
                    --fits;
                lines.append(current.left(fits));
                current = current.mid(fits);
            }
            lines.append(current);
        }
        return lines;
    }

private:
    void newPage()
    {
        m_writer.beginPage(PdfWriter::a4);
        m_y = kMargin;
    }
    // Call this before drawing with the full height of what comes next. On an untouched page the
    // second test holds back the page change, so something taller than a page is drawn there
    // instead of leaving a blank page before it.
    void room(double height)
    {
        if (m_y + height > kBottom && m_y > kMargin)
            newPage();
    }
    // Pictures and texts that fit stay whole. A longer text is wrapped to the full width, not to
    // firstWidth, because its pieces may open lines of their own. A one-line text 300 wide with
    // 200 left on a 500 wide line comes back as one piece, which row then moves to the next line.
    QList<Item> split(const Item& item, double firstWidth) const
    {
        const Text* text = std::get_if<Text>(&item);
        if (!text || m_writer.textWidth(text->text, text->font, text->size) <= firstWidth)
            return {item};
        QList<Item> pieces;
        for (const QString& line : wrap(text->text, text->font, text->size, kWidth))
            pieces.append(Text{line, text->font, text->size});
        return pieces;
    }
    // An Item is either a Text or a Picture, so once the first test fails, std::get cannot throw.
    // heightOf and draw rely on the same.
    double widthOf(const Item& item) const
    {
        if (const Text* text = std::get_if<Text>(&item))
            return m_writer.textWidth(text->text, text->font, text->size);
        return std::get<Picture>(item).size.width();
    }
    static double heightOf(const Item& item)
    {
        if (const Text* text = std::get_if<Text>(&item))
            return text->size * kLine;
        return std::get<Picture>(item).size.height();
    }
    void draw(const Item& item, double x, double lineHeight)
    {
        if (const Text* text = std::get_if<Text>(&item)) {
            // The baseline sits so the text is centred in its line.
            const double baseline = m_y + (lineHeight - text->size * kLine) / 2 + text->size;
            m_writer.drawText({x, baseline}, text->text, text->font, text->size);
            return;
        }
        const Picture& picture = std::get<Picture>(item);
        // A key met before reuses the id the writer gave it, so a picture shown in several records
        // is added to the document once. Only the size is taken from the picture at hand.
        auto known = m_images.constFind(picture.key);
        if (known == m_images.constEnd())
            known = m_images.insert(picture.key, m_writer.addImage(picture.image));
        m_writer.drawImage(*known, QRectF(x, m_y + (lineHeight - picture.size.height()) / 2, picture.size.width(),
                                          picture.size.height()));
    }

    PdfWriter& m_writer;
    // Where the next line begins, measured from the top of the page.
    double m_y = 0;
    QHash<QString, PdfWriter::ImageId> m_images;   // each picture stored once
};

// A key that is not in the object reads as undefined, while an answer stored as null is present;
// both count as no answer.
bool missing(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// Gives nothing for an absent, empty or non-text key. The callers take that to mean the picture or
// file is still waiting to be uploaded.
std::optional<QString> keyOf(const QJsonObject& item)
{
    const QJsonValue key = item.value(mediaKeys::s3Key);
    return key.isString() && !key.toString().isEmpty() ? std::optional(key.toString()) : std::nullopt;
}

// Gives nothing when the bytes are not an image Qt can read, and the callers then print a text in
// its place. The null test must stay ahead of fitted, which divides by the image's size.
std::optional<Picture> pictureOf(const QString& key, const QByteArray& bytes, QSizeF box)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return std::nullopt;
    return Picture{key, image, fitted(image, box)};
}

// Prints the heading line, then the form's elements in their flattened order, then the amendments.
// Answers are looked up from the form's side, so a stored value that no element names is not
// printed among the fields.
void entryBlock(Flow& flow, const FormEntry& entry, const std::optional<FoodSafetyForm>& form,
                const QHash<QString, QByteArray>& images, const QTimeZone& zone)
{
    // Reads "(filed dd/MM/yyyy HH:mm)", or "(filed late ...)" when the entry counts as late in
    // this zone.
    const QString filed = QStringLiteral("(filed") + (entry.isLate(zone) ? QStringLiteral(" late") : QString())
                          + QLatin1Char(' ') + FormExportService::formatDateTime(entry.submittedAt, zone) + QLatin1Char(')');
    flow.row(QList<std::pair<double, Item>>{
        {0, Text{QStringLiteral("Date: ") + FormExportService::formatDate(entry.coveredAt(), zone), PdfFont::helveticaBold}},
        {8, Text{filed, PdfFont::helvetica, 9}},
        {16, Text{QStringLiteral("Verified by: ") + entry.verifiedBy}},
        {16, Text{QStringLiteral("Status: ") + FormExportService::entryStatus(entry)}}});
    flow.gap(6);

    // Filled while the fields are printed, info elements included, because amendmentParts needs it
    // afterwards to turn field ids into labels.
    QHash<QString, FormElement> byId;
    for (const FormElement& element : ReportBuilder::flattenElements(form)) {
        byId.insert(element.id, element);
        if (element.type == FieldType::info)
            continue;
        const QJsonValue value = entry.fieldValues.value(element.id);
        const QString label = element.label;
        switch (element.type) {
        case FieldType::image: {
            const QList<QJsonObject> items = MediaRef::itemsIn(value);
            // This continues the element loop, not the switch, so a photo field without photos
            // leaves neither a label nor the closing gap.
            if (items.isEmpty())
                continue;
            flow.row({Text{label + QLatin1Char(':'), PdfFont::helveticaBold}}, 0);
            flow.gap(4);
            QList<Item> pictures;
            for (const QJsonObject& item : items) {
                // Each item ends in one of three ways: the picture itself, "[photo attached]" when
                // it has a key but its bytes were not fetched or cannot be read, or "[photo
                // pending upload]" when it has no key. The texts share the row with the pictures.
                const std::optional<QString> key = keyOf(item);
                std::optional<Picture> picture;
                if (key && images.contains(*key))
                    picture = pictureOf(*key, images.value(*key), {240, 180});
                if (picture)
                    pictures.append(*picture);
                else
                    pictures.append(Text{key ? QStringLiteral("[photo attached]") : QStringLiteral("[photo pending upload]"),
                                         PdfFont::helvetica, 10});
            }
            flow.row(pictures, 8);
            break;
        }
        case FieldType::signature: {
            const QJsonObject map = value.toObject();
            const std::optional<QString> key = keyOf(map);
            std::optional<Picture> picture;
            if (key && images.contains(*key))
                picture = pictureOf(*key, images.value(*key), {180, 80});
            // The stored image is preferred. The small inline copy in the answer is the second
            // choice, and a text is printed only when neither can be drawn.
            if (!picture) {
                const QJsonValue thumbnail = map.value(mediaKeys::thumbnail);
                // The thumbnail has no store key, so its own text serves as the key under which
                // Flow stores it.
                if (const std::optional<QByteArray> png = FormExportService::inlinePng(thumbnail))
                    picture = pictureOf(thumbnail.toString(), *png, {180, 80});
            }
            if (picture) {
                flow.row({Text{label + QLatin1Char(':'), PdfFont::helveticaBold}}, 0);
                flow.gap(4);
                flow.row({*picture}, 0);
            } else {
                flow.labelled(label + QStringLiteral(": "), key ? QStringLiteral("[signature attached]")
                                                                 : QStringLiteral("[signature pending upload]"));
            }
            break;
        }
        case FieldType::attachment: {
            // A value that is not an object turns into an empty one here, so a missing answer
            // leads to "[no attachment]" with no test of its own.
            const QJsonObject map = value.toObject();
            const QJsonValue name = map.value(mediaKeys::filename);
            QString text = QStringLiteral("[no attachment]");
            if (name.isString() && !name.toString().isEmpty())
                text = QStringLiteral("[attachment: ") + name.toString()
                       + (keyOf(map) ? QStringLiteral("]") : QStringLiteral(" — pending upload]"));
            flow.labelled(label + QStringLiteral(": "), text);
            break;
        }
        // formatFieldValue returns an empty text for a missing answer, so the label is still
        // printed with nothing beside it.
        default:
            flow.labelled(label + QStringLiteral(": "), FormExportService::formatFieldValue(element, value));
        }
        flow.gap(3);
    }

    const QStringList amendments = FormExportService::amendmentParts(entry, byId, zone);
    if (amendments.isEmpty())
        return;
    flow.gap(4);
    flow.row({Text{QStringLiteral("Amendments"), PdfFont::helveticaBold, 10}}, 0);
    // One row for each amendment, so that each starts on a new line and wraps by itself.
    for (const QString& amendment : amendments)
        flow.row({Text{amendment, PdfFont::helvetica, 9}}, 0);
}

// Wraps the form in the id-keyed map that formForEntry takes; with no form the map is empty.
// pictureKeys and renderPdf must both choose the form through here, or the pictures fetched would
// not match the fields printed.
std::optional<FoodSafetyForm> recordForm(const FormEntry& entry, const std::optional<FoodSafetyForm>& form)
{
    QHash<QString, FoodSafetyForm> byId;
    if (form)
        byId.insert(entry.formId, *form);
    return ReportBuilder::formForEntry(entry, byId);
}

}  // namespace

// Date and time are both converted to the same zone, so they agree around midnight.
QString FormExportService::formatDateTime(const QDateTime& time, const QTimeZone& zone)
{
    return formatDate(time, zone) + QLatin1Char(' ') + time.toTimeZone(zone).time().toString(QStringLiteral("HH:mm"));
}

// Accepts nothing but a PNG data URL, matched by its exact prefix, and decodes what follows the
// comma. One bad Base64 character gives no result instead of damaged bytes. Whether the bytes
// really are an image is left to pictureOf.
std::optional<QByteArray> FormExportService::inlinePng(const QJsonValue& value)
{
    static const QString prefix = QStringLiteral("data:image/png;base64,");
    if (!value.isString() || !value.toString().startsWith(prefix))
        return std::nullopt;
    const QString text = value.toString();
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(text.indexOf(QLatin1Char(',')) + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional(*decoded) : std::nullopt;
}

// The PDF's text for an answer. Where the field's type expects a certain JSON type and the value
// has another, the value is printed with the unexpected mark, so a yes/no answer stored as text
// shows that text and the mark.
QString FormExportService::formatFieldValue(const FormElement& element, const QJsonValue& value)
{
    if (missing(value))
        return {};
    const auto unexpected = [&value] { return valueText(value) + kUnexpected; };
    switch (element.type) {
    case FieldType::yesNo:
    case FieldType::checkbox:
        if (!value.isBool())
            return unexpected();
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case FieldType::multiSelect: {
        if (!value.isArray())
            return unexpected();
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(valueText(item));
        return items.join(QStringLiteral("; "));
    }
    case FieldType::repeatableRow: {
        if (!value.isArray())
            return unexpected();
        QStringList rows;
        for (const QJsonValue& row : value.toArray()) {
            // A single row that is not an object makes the whole answer unexpected, and the rows
            // already built are dropped.
            if (!row.isObject())
                return unexpected();
            // In the table's column order (JSON maps here keep their keys sorted), then the rest.
            QStringList cells;
            QJsonObject map = row.toObject();
            // take removes each cell as it is printed, so the loop after this one meets only cells
            // that no column describes. With columns b and a, a row holding a, b and c prints b,
            // a, c. A column the row lacks adds nothing, not even an empty place.
            for (const FormElement& column : element.rowElements.value_or(QList<FormElement>{}))
                if (map.contains(column.id))
                    cells.append(valueText(map.take(column.id)));
            for (auto it = map.begin(); it != map.end(); ++it)
                cells.append(valueText(it.value()));
            rows.append(cells.join(QStringLiteral(" / ")));
        }
        return rows.join(QStringLiteral(" | "));
    }
    default:
        return valueText(value);
    }
}

// Lists the pictures to fetch before rendering, each key once and in the order the records are
// printed. Entries that are not complete are left out, and so are items without a key, as there is
// nothing to fetch for them.
QStringList FormExportService::pictureKeys(const std::optional<FoodSafetyForm>& form, const QList<FormEntry>& entries)
{
    QStringList keys;
    QSet<QString> seen;
    for (const FormEntry& entry : filedInOrder(entries))
        for (const FormElement& element : ReportBuilder::flattenElements(recordForm(entry, form))) {
            if (element.type != FieldType::image && element.type != FieldType::signature)
                continue;
            for (const QJsonObject& item : MediaRef::itemsIn(entry.fieldValues.value(element.id)))
                if (const std::optional<QString> key = keyOf(item); key && !seen.contains(*key)) {
                    seen.insert(*key);
                    keys.append(*key);
                }
        }
    return keys;
}

// Works only from its arguments, with the time, font and image bytes handed in, so it neither
// waits nor fetches. A picture missing from `images` is not an error; its place gets a text.
QByteArray FormExportService::renderPdf(const std::optional<FoodSafetyForm>& form, const QString& formId,
                                        const QList<FormEntry>& entries, const ExportRange& range,
                                        const QHash<QString, QByteArray>& images, const QDateTime& today,
                                        const QTimeZone& zone, const QByteArray& font)
{
    const QString title = form ? form->name : formId;
    PdfWriter writer;
    writer.setTitle(title);
    writer.setFallbackFont(font);
    Flow flow(writer);
    flow.gap(4);
    flow.row({Text{title, PdfFont::helveticaBold, 18}}, 0);
    flow.gap(4);
    flow.row({Text{QStringLiteral("Period: ") + formatDate(range.start, zone) + QStringLiteral(" to ")
                       + formatDate(range.end, zone) + QStringLiteral("  |  Generated: ") + formatDate(today, zone),
                   PdfFont::helvetica, 10}},
             0);
    flow.divider(1);
    flow.gap(8);
    const QList<FormEntry> records = filedInOrder(entries);
    // An empty range still yields a whole document with its title block and this sentence.
    if (records.isEmpty())
        flow.row({Text{QStringLiteral("No entries in this date range."), PdfFont::helvetica, 11}}, 0);
    for (const FormEntry& record : records) {
        entryBlock(flow, record, recordForm(record, form), images, zone);
        flow.gap(16);
        flow.divider(0.5);
        flow.gap(8);
    }
    return writer.toPdf();
}

// The arguments are taken by value because the coroutine uses them after it has been suspended,
// when a caller's own objects may be gone.
QCoro::Task<QByteArray> FormExportService::buildPdf(QString siteId, QString formId, ExportRange range)
{
    // Taken before the first wait and kept in the coroutine's frame, so it can be asked after each
    // fetch.
    const CancellationToken alive = m_tasks.token();
    const Read read = co_await this->read(siteId, formId, range);
    QHash<QString, QByteArray> images;
    for (const QString& key : pictureKeys(read.form, read.entries)) {
        // A picture that fails to arrive costs only itself: it is logged and left out of the map,
        // and the export goes on.
        try {
            images.insert(key, co_await m_container.read(foodSafetyMediaServiceProvider).fetchBytes(key));
        } catch (const std::exception& error) {
            qCWarning(lcFoodSafety).noquote() << QStringLiteral("a picture of the PDF could not be fetched:") << key
                                              << error.what();
        }
        // Placed outside the try and reached after failed fetches too, so a stopped export ends
        // here instead of going on to the next key.
        throwIfGone(alive);
    }
    QFile font(QStringLiteral(":/fonts/Roboto-Regular.ttf"));
    // Checked because the font's bytes go to the writer as its fallback; without the file the
    // export fails instead of giving a PDF that lacks it.
    if (!font.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("The report font is missing"));
    const Clock& clock = m_container.read(clockProvider);
    co_return renderPdf(read.form, formId, read.entries, range, images, clock.now(), clock.timeZone(), font.readAll());
}

}  // namespace brelvo
