#pragma once

// The last step of a price list's import as it shows, from its plan and the policy for rows the
// catalogue has: the tallies, the new categories, the first problems, whether to ask about
// duplicates, the first few rows (a doubtful price first) and the run button's words.

#include "features/products/services/import/product_import_plan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// The tone a tally is said in; the screen takes its colour from the theme.
enum class ImportTone { accent, warn, danger };

struct ImportTally {
    QString key;  // "import-tally-new", "import-tally-existing", …
    QString label;
    int count = 0;
    ImportTone tone = ImportTone::accent;

    bool operator==(const ImportTally&) const = default;
};

struct ImportPreviewView {
    QList<ImportTally> tallies;
    std::optional<QString> newCategories;  // "New categories: A, B"
    QStringList problems;                  // the first few: "Line 9: Price is not a number"
    std::optional<QString> moreProblems;   // "...and 3 more"
    std::optional<QString> duplicates;     // "2 rows name something you already have.": ask the policy
    QStringList samples;                   // "Scone  ·  Bakery  ·  5,50 -> 5.50"
    QString runText;                       // "Import 6 products"
    bool canRun = false;
};

ImportPreviewView importPreviewOf(const ImportPlan& plan, DuplicatePolicy policy);

}  // namespace brelvo
