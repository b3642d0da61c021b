#pragma once

// Runs a price list's plan: the missing categories first, then one product after another
// through the product repository, stopping at the first failure; the lists are read again at
// the end either way. The menu import's run shares its state and its category step.

#include "base/di/notifier_provider.h"
#include "features/products/services/import/product_import_plan.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace brelvo {

class ProviderContainer;

struct ImportRunState {
    enum class Kind { idle, running, done, failed };
    Kind kind = Kind::idle;
    std::exception_ptr error;  // with `failed` only

    bool isRunning() const { return kind == Kind::running; }
    bool isFailed() const { return kind == Kind::failed; }
};

struct ImportOutcome {
    int created = 0;
    int updated = 0;
    int skipped = 0;
    int categoriesCreated = 0;
    std::optional<int> stoppedAtLine;
    // "Couldn't create the category " + name + ": " + reason; no product was tried then.
    std::optional<QString> categoryFailure;
};

using ImportProgress = std::function<void(int done, int total)>;

// Adds each name the current site does not hold yet (by `key`), one after the other; the
// number added. A failure is thrown as the category sentence of the outcome card.
QCoro::Task<int> addMissingCategories(ProviderContainer& container, QStringList names,
                                      std::function<QString(const QString&)> key);
// The current site's categories read afresh, each id under `key` of its name.
QCoro::Task<QHash<QString, QString>> categoryIdsByKey(ProviderContainer& container,
                                                      std::function<QString(const QString&)> key);
void reloadProductLists(ProviderContainer& container);

// What both imports' runs share: the state says running, the missing categories are added,
// then `products` saves the lines; at the end the state says done or failed and the product
// lists are read again. The controller may go with its screen while the writes go on: nothing
// of it is touched after that.
class ImportRunController : public Notifier<ImportRunState> {
protected:
    struct CategoriesAdded {
        int count = 0;
        std::optional<QString> failure;  // the sentence of the outcome card
    };
    // True when a failure stopped the run; false when every line went through.
    QCoro::Task<bool> runImport(QStringList newCategories, std::function<QString(const QString&)> key,
                                              CategoriesAdded& categories,
                                              std::function<QCoro::Task<void>(ProviderContainer&)> products);
    ImportRunState build(Ref& ref) override;

private:
    ProviderContainer* m_container = nullptr;
};

class ProductImportController : public ImportRunController {
public:
    // Never fails towards the caller: the outcome and the state say how far it got.
    QCoro::Task<ImportOutcome> run(ImportPlan plan, DuplicatePolicy policy, ImportProgress onProgress);
};

inline const NotifierProvider<ProductImportController> productImportControllerProvider{AutoDispose};

// The sentence a failed category creation is shown with.
QString categoryFailureText(const QString& name, std::exception_ptr error);

// Thrown by addMissingCategories.
class CategoryCreationException : public std::exception {
public:
    explicit CategoryCreationException(QString text) : m_text(std::move(text)), m_what(m_text.toUtf8()) {}
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_text;
    QByteArray m_what;
};

}  // namespace brelvo
