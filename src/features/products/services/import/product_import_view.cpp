/*
 * Turns a finished ImportPlan into the texts and counts of the import's last step. importPreviewOf
 * draws its groups from the plan's own filters, so the tallies, the problem lines, the samples and
 * the run button agree with one another. The policy affects only the run button's number and
 * whether it can be pressed.
 */
#include "features/products/services/import/product_import_view.h"

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kImportSamples = 5;
constexpr int kImportProblems = 5;

// The dash stands for an absent value, so that it is not mistaken for 0.00.
QString twoDecimals(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("—");
}

}  // namespace

ImportPreviewView importPreviewOf(const ImportPlan& plan, DuplicatePolicy policy)
{
    const QList<ImportRow> valid = plan.valid();
    const QList<ImportRow> fresh = plan.fresh();
    const QList<ImportRow> duplicates = plan.duplicates();
    const QList<ImportRow> problems = plan.problems();
    ImportPreviewView view;
    // The tally of new products is shown even at 0; those below appear only when they have
    // something to count.
    view.tallies.append({QStringLiteral("import-tally-new"), QStringLiteral("New products"),
                         static_cast<int>(fresh.size()), ImportTone::accent});
    if (!duplicates.isEmpty())
        view.tallies.append({QStringLiteral("import-tally-existing"), QStringLiteral("Already in the catalogue"),
                             static_cast<int>(duplicates.size()), ImportTone::warn});
    if (!plan.newCategories.isEmpty())
        view.tallies.append({QStringLiteral("import-tally-categories"), QStringLiteral("Categories to create"),
                             static_cast<int>(plan.newCategories.size()), ImportTone::accent});
    if (plan.withoutPrice() > 0)
        view.tallies.append({QStringLiteral("import-tally-no-price"), QStringLiteral("Without a price"),
                             plan.withoutPrice(), ImportTone::warn});
    if (!problems.isEmpty())
        view.tallies.append({QStringLiteral("import-tally-skip"), QStringLiteral("Rows to skip"),
                             static_cast<int>(problems.size()), ImportTone::danger});
    if (!plan.newCategories.isEmpty())
        view.newCategories = QStringLiteral("New categories: ") + plan.newCategories.join(QStringLiteral(", "));
    // `problem` can be read without a check because problems() returns only rows that have one.
    for (int i = 0; i < std::min<qsizetype>(problems.size(), kImportProblems); ++i)
        view.problems.append(QStringLiteral("Line %1: %2").arg(problems[i].line).arg(*problems[i].problem));
    // With 8 problems, 5 are listed and this says "...and 3 more".
    if (problems.size() > kImportProblems)
        view.moreProblems = QStringLiteral("...and %1 more").arg(problems.size() - kImportProblems);
    if (!duplicates.isEmpty())
        view.duplicates = QStringLiteral("%1 rows name something you already have.").arg(duplicates.size());
    // A price read with a mark that may be either comes first, so the answer to its question shows.
    QList<ImportRow> samples;
    // Two passes rather than a sort, so the rows of each group keep their file order.
    for (const ImportRow& row : valid)
        if (row.hasDoubtfulMoney())
            samples.append(row);
    for (const ImportRow& row : valid)
        if (!row.hasDoubtfulMoney())
            samples.append(row);
    // mid() stops at the end of the list, so fewer than five samples need no check.
    for (const ImportRow& row : samples.mid(0, kImportSamples)) {
        QStringList parts{row.name};
        if (row.category)
            parts.append(*row.category);
        // Shows the text beside its reading: "1,234" appears as "1,234 -> 1234.00", or as "1,234
        // -> 1.23" once the comma is taken as decimal.
        parts.append(row.priceText ? *row.priceText + QStringLiteral(" -> ") + twoDecimals(row.price)
                                   : QStringLiteral("no price"));
        view.samples.append(parts.join(QStringLiteral("  ·  ")));
    }
    // With 4 new and 2 existing rows the button says 4 under skip and 6 under update.
    const qsizetype count = policy == DuplicatePolicy::skip ? fresh.size() : valid.size();
    view.runText = QStringLiteral("Import %1 products").arg(count);
    // True exactly when the count above is not zero: a list of nothing but existing products can
    // run under update but not under skip.
    view.canRun = !valid.isEmpty() && !(policy == DuplicatePolicy::skip && fresh.isEmpty());
    return view;
}

}  // namespace brelvo
