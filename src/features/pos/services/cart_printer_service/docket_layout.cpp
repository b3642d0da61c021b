/*
 * Turns a cart and its page data into the rows of a kitchen docket on a print surface. writeDocket
 * drives the layout: it runs the goods and the cancelled lines separately through
 * DocketItems::fromCartItems, which filters, merges and sorts them, and hands each result to the
 * same line writer. That writer depends on the sorted order to head a course once. The course
 * table and the printed name are worked out beforehand and arrive in the page.
 */
#include "features/pos/services/cart_printer_service/docket_layout.h"

#include "features/pos/model/fulfilment_text.h"
#include "features/pos/services/cart_printer_service/print_looks.h"
#include "features/print/model/paper_fit.h"
#include "features/products/model/system_products.h"
#include "utils/date_extensions.h"
#include "utils/double_extensions.h"

#include <algorithm>

namespace brelvo {

namespace {

// The widest quantity column; a longer text wraps inside it and the name keeps one twelfth.
constexpr int kMaxQuantityTwelfths = 9;
// The twelfth-a-character rule stops here: a quantity of seven characters asks for 5 twelfths, and
// gets more only when the paper needs more to hold it.
constexpr int kShortQuantityTwelfths = 5;

bool notBlank(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

// Spaces and case are ignored, so "Take Away" matches, while "take-away" keeps its hyphen and
// stays an ordinary option.
bool isTakeawayLabel(QString label)
{
    label.remove(QLatin1Char(' '));
    return label.toLower() == QLatin1String("takeaway");
}

// Ranks follow the numeric values of Course, so renumbering that enum reorders the docket; -1 puts
// a line without a course before the values from 0 up.
int courseRank(const std::optional<Course>& course)
{
    return course ? int(*course) : -1;
}

// Expects the lines sorted by course: a heading is written where the course changes, so an
// unsorted list would repeat headings.
void writeDocketLines(PrintSurface& surface, const QList<DocketItem>& lines)
{
    std::optional<Course> previousCourse;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DocketItem& line = lines[i];
        const QString quantity = quantityAsString(line.quantity);
        // A twelfth for each character of a short quantity, and always what holds it and a blank
        // in the large font (narrow paper has less than a large character a twelfth), so a long
        // quantity leaves the name room to wrap beside it.
        const int held = twelfthsToHold(surface.paper(), int(quantity.size()) + 1, looks::large());
        // For "2" with held at 2, max(2, min(1, 5)) gives w = 2, so the name gets 10 - 2 = 8
        // twelfths and the takeaway mark 2. At the cap of 9 the name still gets 1, so its width
        // cannot fall to zero.
        const int w = std::min(std::max(held, std::min(int(quantity.size()), kShortQuantityTwelfths)),
                               kMaxQuantityTwelfths);
        if (i > 0)
            surface.feed(1);
        if (line.course && line.course != previousCourse) {
            if (i > 0)
                surface.feed(1);
            writeText(surface, docketHeading(*line.course), looks::bold(looks::underlined(looks::large())), 1);
        }
        previousCourse = line.course;
        writeRow(surface,
                 {PrintColumn(w, quantity, looks::large()), PrintColumn(10 - w, line.name, looks::large()),
                  PrintColumn(2, line.takeaway ? QStringLiteral("t/a") : QString(), looks::large(looks::right))},
                 {.flex = 1});
        // The empty first column indents the options to start under the name, and they also use
        // the two twelfths of the takeaway mark: with w = 2 they get 10.
        if (!line.options.trimmed().isEmpty())
            writeRow(surface, {PrintColumn(w, QString()), PrintColumn(12 - w, line.options, looks::wide())});
        if (notBlank(line.note))
            writeRow(surface, {PrintColumn(w, QString()), PrintColumn(12 - w, *line.note, looks::wide())});
    }
}

void writeDocketFooter(PrintSurface& surface, const Cart& cart, const DocketPage& page, const QDateTime& ordered)
{
    writeRow(surface, {PrintColumn(4, QStringLiteral("Order id")), PrintColumn(8, cart.id, looks::right)}, {.flex = 0});
    writeRow(surface,
             {PrintColumn(4, QStringLiteral("Order date")),
              PrintColumn(8, formatDate(ordered, QStringLiteral("dd-MMM-yyyy, HH:mm:ss")), looks::right)},
             {.flex = 0});
    if (page.printedBy) {
        // The reprint is tested first, so a copy of an online order reads "Printed again by" and
        // not "Accepted by".
        const QString label = page.copy ? QStringLiteral("Printed again by")
                              : cart.source == OrderSource::online ? QStringLiteral("Accepted by")
                                                                   : QStringLiteral("Taken by");
        writeRow(surface, {PrintColumn(4, label), PrintColumn(8, *page.printedBy, looks::right)}, {.flex = 0});
    }
    if (page.printTemplate && notBlank(page.printTemplate->footer))
        writeText(surface, *page.printTemplate->footer, looks::centred);
    surface.cut();
}

}  // namespace

QString DocketItem::toString() const
{
    return QStringLiteral("DocketItem(name: %1, quantity: %2, options: %3, takeaway: %4, note: %5)")
        .arg(name, plainDecimal(quantity), options,
             takeaway ? QStringLiteral("true") : QStringLiteral("false"), note.value_or(QStringLiteral("null")));
}

QList<CartItem> docketGoods(const QList<CartItem>& lines)
{
    QList<CartItem> goods;
    for (const CartItem& line : lines) {
        if (!SystemProducts::isSystemProduct(line.productId.value_or(QString())))
            goods.append(line);
    }
    return goods;
}

DocketItems DocketItems::fromCartItems(const QList<CartItem>& lines, const QHash<QString, Course>& courses)
{
    DocketItems result;
    for (const CartItem& line : docketGoods(lines)) {
        DocketItem item;
        QStringList listed;
        for (const CartItemOption& option : line.options) {
            const QString label = notBlank(option.staffName) ? *option.staffName : option.name.value_or(QString());
            // A takeaway option becomes the flag and leaves the options text, so it prints as the
            // "t/a" mark instead of being listed.
            if (isTakeawayLabel(label))
                item.takeaway = true;
            else
                listed.append(label);
        }
        item.options = listed.join(QStringLiteral(", "));
        item.name = line.staffLabel();
        item.course = line.course;
        // A course set on the cart line wins over the product's; with neither, the line prints
        // above the first course heading.
        if (!item.course && line.productId) {
            const auto found = courses.constFind(*line.productId);
            if (found != courses.cend())
                item.course = *found;
        }
        item.quantity = line.quantity.value_or(0);
        item.note = line.note;
        // Two cart lines of 1 and 2 that agree in all five fields become one docket line of 3.
        // Notes are compared as stored, so two that differ by a space stay apart.
        const auto same = std::find_if(result.items.begin(), result.items.end(), [&](const DocketItem& made) {
            return made.name == item.name && made.takeaway == item.takeaway && made.options == item.options &&
                   made.note == item.note && made.course == item.course;
        });
        if (same != result.items.end())
            same->quantity += item.quantity;
        else
            result.items.append(item);
    }
    // The sort is stable, so one dish with two different option lists keeps its cart order. Names
    // compare by character code, which puts "Z" before "a".
    std::stable_sort(result.items.begin(), result.items.end(), [](const DocketItem& a, const DocketItem& b) {
        if (courseRank(a.course) != courseRank(b.course))
            return courseRank(a.course) < courseRank(b.course);
        return a.name < b.name;
    });
    return result;
}

// When an id repeats, the last product with a course wins; one without a course leaves the earlier
// entry alone.
QHash<QString, Course> productCourses(const QList<Product>& products)
{
    QHash<QString, Course> courses;
    for (const Product& product : products) {
        if (product.course)
            courses.insert(product.id, *product.course);
    }
    return courses;
}

// A name made of blanks counts as no name, so the search moves on to the next candidate instead of
// printing an empty footer value.
std::optional<QString> docketPrintedBy(const std::optional<StaffEntry>& staff, const std::optional<AppUser>& user)
{
    if (staff) {
        const QString name = staff->displayName().trimmed();
        if (!name.isEmpty())
            return name;
    }
    if (user) {
        for (const QString& name : {user->name, user->firstName}) {
            if (!name.trimmed().isEmpty())
                return name.trimmed();
        }
    }
    return std::nullopt;
}

void writeDocket(PrintSurface& surface, const Cart& cart, const DocketPage& page)
{
    const QDateTime ordered = DateTimeTz::parseToLocal(cart.timestamp, page.zone);
    const PrintTemplate printTemplate = page.printTemplate.value_or(PrintTemplate{});

    if (printTemplate.linesAtTop > 0)
        surface.feed(int(printTemplate.linesAtTop));
    if (page.copy) {
        surface.text(QStringLiteral(" COPY "), looks::bold(looks::reversed(looks::large(looks::centred))));
        surface.feed(1);
    }
    if (page.heading)
        writeText(surface, *page.heading, looks::centred);
    if (notBlank(printTemplate.header))
        writeText(surface, *printTemplate.header, looks::centred);
    if (notBlank(printTemplate.title))
        writeText(surface, *printTemplate.title, looks::centred);
    writeRow(surface,
             {PrintColumn(8, QStringLiteral("Name")),
              PrintColumn(4, formatDate(ordered, QStringLiteral("EEE dd-MMM")), looks::right)},
             {.flex = 0});
    writeRow(surface,
             {PrintColumn(8, cart.customer.value_or(QStringLiteral("-")), looks::large()),
              PrintColumn(4, formatDate(ordered, QStringLiteral("HH:mm")), looks::large(looks::right))},
             {.flex = 0});
    if (cart.table) {
        surface.feed(1);
        writeText(surface, QStringLiteral("TABLE: ") + cart.table->name, looks::bold(looks::large(looks::centred)));
    }
    if (cart.fulfilment) {
        surface.feed(1);
        // A dine-in order with a table is already announced by the TABLE line, so its type is left
        // out; without a table the type is printed.
        if (!(cart.fulfilment->type == FulfilmentType::dineIn && cart.table))
            writeText(surface, fulfilmentTypeLabel(cart).toUpper(), looks::bold(looks::large(looks::centred)));
        const QStringList details = fulfilmentDetailLines(cart, page.zone);
        for (qsizetype i = 1; i < details.size(); ++i)
            writeText(surface, details[i], looks::centred);
    }
    surface.feed(1);
    surface.hr();

    const DocketItems goods = DocketItems::fromCartItems(page.items, page.productCourses);
    writeDocketLines(surface, goods.items);
    // Cancelled lines are merged on their own, so a dish in both lists shows both quantities and
    // is not netted off. System products drop out here too, as fromCartItems filters whatever it
    // is given.
    const DocketItems cancels = DocketItems::fromCartItems(page.cancelItems, page.productCourses);
    if (!cancels.items.isEmpty()) {
        if (!goods.items.isEmpty())
            surface.feed(1);
        surface.text(QStringLiteral(" CANCEL "), looks::bold(looks::reversed(looks::large(looks::centred))));
        surface.feed(1);
        writeDocketLines(surface, cancels.items);
    }
    if (notBlank(cart.note)) {
        surface.feed(1);
        writeText(surface, QStringLiteral("NOTE: ") + *cart.note, looks::wide());
        surface.feed(1);
    }
    surface.hr();
    writeDocketFooter(surface, cart, page, ordered);
}

}  // namespace brelvo
