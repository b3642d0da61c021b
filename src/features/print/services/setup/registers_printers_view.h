#pragma once

// What the registers and printers screen shows around its views, worked out from one setup
// snapshot and whether the site moved over: which page (loading, the invitation, the setup),
// whether the add button shows, and the suggestions of the registers in use, each with what its
// Fix opens.

#include "features/print/model/register_checks.h"
#include "features/print/services/setup/setup_watch.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace brelvo {

struct SetupSuggestion {
    enum class Fix {
        none,
        receiptPrinter,  // the register's receipt printer choice
        jobDialog,       // `job` in its dialog
        printerDialog,   // `printer` in its dialog
    };
    Register till;
    QString text;  // "Front: " and the check
    Fix fix = Fix::none;
    std::optional<PrintJob> job;
    std::optional<PrinterDevice> printer;
    bool operator==(const SetupSuggestion&) const = default;
};

struct RegistersPrintersView {
    enum class Page { loading, invitation, setup };
    Page page = Page::loading;
    bool addShown = false;
    QList<SetupSuggestion> suggestions;
    QString suggestionsTip;  // "1 suggestion", "3 suggestions"

    QStringList suggestionTexts() const
    {
        QStringList texts;
        for (const SetupSuggestion& suggestion : suggestions)
            texts.append(suggestion.text);
        return texts;
    }
};

inline SetupSuggestion setupSuggestion(const Register& till, const RegisterCheck& check)
{
    SetupSuggestion suggestion{.till = till, .text = till.name + QStringLiteral(": ") + registerCheckText(check)};
    if (std::holds_alternative<NoReceiptPrinter>(check) || std::holds_alternative<ReceiptOnSeveral>(check)) {
        suggestion.fix = SetupSuggestion::Fix::receiptPrinter;
    } else if (const auto* without = std::get_if<JobWithoutPrinter>(&check)) {
        suggestion.fix = SetupSuggestion::Fix::jobDialog;
        suggestion.job = without->job;
    } else if (const auto* everything = std::get_if<DocketTakesEverything>(&check)) {
        suggestion.fix = SetupSuggestion::Fix::jobDialog;
        suggestion.job = everything->job;
    } else if (const auto* notConnected = std::get_if<PrinterNotConnected>(&check)) {
        suggestion.fix = SetupSuggestion::Fix::printerDialog;
        suggestion.printer = notConnected->printer;
    }
    return suggestion;
}

inline QString suggestionsTip(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 suggestion") : QString::number(count) + QStringLiteral(" suggestions");
}

// `moved`: none while it is not known whether the site moved over.
inline RegistersPrintersView registersPrintersView(const SetupSnapshot& now, std::optional<bool> moved)
{
    RegistersPrintersView view;
    const bool known = now.site && moved.has_value();
    view.page = !known   ? RegistersPrintersView::Page::loading
                : *moved ? RegistersPrintersView::Page::setup
                         : RegistersPrintersView::Page::invitation;
    view.addShown = view.page == RegistersPrintersView::Page::setup;
    const RegisterChecks checks(now.setup);
    for (const Register& till : now.registersInUse())
        for (const RegisterCheck& check : checks.checksFor(till.id))
            view.suggestions.append(setupSuggestion(till, check));
    view.suggestionsTip = suggestionsTip(view.suggestions.size());
    return view;
}

}  // namespace brelvo
