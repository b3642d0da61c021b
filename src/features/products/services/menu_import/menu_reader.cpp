/*
 * Sends each menu page to the language model and turns the answers into one menu. `read` starts a
 * `readOne` for every page through `settledPage`, which turns a thrown failure into a value, then
 * collects the outcomes in page order and hands the good ones to `mergeMenus`. `readOne` builds
 * the request from `systemPrompt`, `userText` and `writeTool`, and parses the tool call that comes
 * back. The prompt, the tool's schema and `MenuFile::fromJson` describe the same shape, so a field
 * changed in one has to be changed in the others.
 */
#include "features/products/services/menu_import/menu_reader.h"

#include "core/connectivity/failure_after_lead.h"
#include "exceptions/format_exception.h"
#include "features/ai/services/llm_provider.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <exception>
#include <vector>

namespace brelvo::menu_import {

namespace {

// `settledPage` fills exactly one of the two: the file when the page read, the failure when it
// didn't.
struct MenuPageOutcome {
    std::optional<MenuFile> file;
    std::exception_ptr failure;
};

// Catching here keeps one bad page from ending the loop in `read` while other pages are still
// running. The page is taken by value because the coroutine outlives the call that starts it; the
// reader is only referenced and has to outlast the task.
QCoro::Task<MenuPageOutcome> settledPage(MenuReader& reader, MenuPage page)
{
    MenuPageOutcome outcome;
    try {
        outcome.file = co_await reader.readOne(std::move(page));
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Rethrowing is how the type behind an `exception_ptr` is found. A MenuReadException already
// carries a full sentence for the user and is shown as it is; anything else gets the lead text in
// front.
QString menuPageFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const MenuReadException& exception) {
        return exception.userMessage();
    } catch (...) {
    }
    return failureAfterLead(QStringLiteral("The menu could not be read: "), failure);
}

}  // namespace

// The rules name the schema's fields (price, sizes, choices, desc, unsure) and say when to leave
// one out, which works because the schema requires little beyond the names. Unique item names
// matter further on: the import plan matches products by name and treats a repeated name as a
// duplicate.
QString MenuReader::systemPrompt()
{
    return QStringList{
        QStringLiteral("You read a shop's menu and write it out with the menu_write tool, exactly as printed."),
        QString(),
        QStringLiteral("Rules:"),
        QStringLiteral("- Every item on the pages, in the order printed, under the section heading it sits under. "
                       "Use the heading as printed (tidy capitals only)."),
        QStringLiteral("- Each item's name must make sense on its own on a till screen and be unique in the menu. "
                       "When the printed name is only a maker or a label and the heading says what it is, add that "
                       "from the heading: \"Seresin\" under \"Pinot Gris\" is \"Seresin Pinot Gris\", "
                       "\"Tanqueray\" under \"Gin\" is \"Tanqueray Gin\". Otherwise keep the name as printed."),
        QStringLiteral("- price is what the item sells for, in dollars, as printed. Never invent a price. If no "
                       "price is printed for an item, leave price out and say why in unsure."),
        QStringLiteral("- sizes: when one item is sold at several prices for different sizes or serves (Regular / "
                       "Large, Glass / Bottle, Half / Dozen), give sizes with each size's own selling price, and "
                       "leave price out. A wine with a glass and a bottle price is sizes named \"Serve\" with Glass "
                       "and Bottle."),
        QStringLiteral("- choices: options printed as additions, with what each ADDS to the price (Oat milk "
                       "+$0.80 is price 0.8). A list to pick one from (Milk: oat, soy) is one choice with options; "
                       "mustChoose true only when the menu says to choose one. A single add-on (Add bacon $4) is a "
                       "choice with a price and no options."),
        QStringLiteral("- desc: the short description printed with the item, as printed. Leave it out when there "
                       "is none."),
        QStringLiteral("- unsure: a few words, only when you could not read something for certain (smudged, cut "
                       "off, a price that could belong to two items). Otherwise leave it out."),
        QStringLiteral("- Leave out anything that is not something to sell: opening hours, addresses, allergen "
                       "keys, slogans."),
        QStringLiteral("Call menu_write once, with the whole menu."),
    }
        .join(QLatin1Char('\n'));
}

// A page without text is a file, which travels as an attachment beside this message, so the words
// only point to it.
QString MenuReader::userText(const MenuPage& page)
{
    if (!page.text)
        return QStringLiteral("Here is the menu. Write it out with menu_write.");
    return QStringLiteral("Here is the menu, as text. Write it out with menu_write.\n\n") + *page.text;
}

// The schema is built from the inside out: option, then sizes and choice, then item, then section.
// An item requires only its name, so the model can leave out a price it couldn't read instead of
// making one up.
ToolSpec MenuReader::writeTool()
{
    const auto typed = [](const char* type) { return QJsonObject{{"type", QString::fromLatin1(type)}}; };
    const auto arrayOf = [](const QJsonObject& items) { return QJsonObject{{"type", "array"}, {"items", items}}; };
    // Shared by sizes and choices, though the price means different things: a size's own selling
    // price, or what a choice adds.
    const QJsonObject option{{"type", "object"},
                             {"properties", QJsonObject{{"name", typed("string")}, {"price", typed("number")}}},
                             {"required", QJsonArray{"name"}}};
    const QJsonObject sizes{
        {"type", "object"},
        {"properties", QJsonObject{{"name", typed("string")}, {"options", arrayOf(option)}}},
        {"required", QJsonArray{"name", "options"}}};
    const QJsonObject choice{{"type", "object"},
                             {"properties", QJsonObject{{"name", typed("string")},
                                                        {"price", typed("number")},
                                                        {"mustChoose", typed("boolean")},
                                                        {"options", arrayOf(option)}}},
                             {"required", QJsonArray{"name"}}};
    const QJsonObject item{{"type", "object"},
                           {"properties", QJsonObject{{"name", typed("string")},
                                                      {"desc", typed("string")},
                                                      {"price", typed("number")},
                                                      {"sizes", sizes},
                                                      {"choices", arrayOf(choice)},
                                                      {"unsure", typed("string")}}},
                           {"required", QJsonArray{"name"}}};
    const QJsonObject section{{"type", "object"},
                              {"properties", QJsonObject{{"name", typed("string")}, {"items", arrayOf(item)}}},
                              {"required", QJsonArray{"name", "items"}}};
    return {kToolName, QStringLiteral("Writes out the whole menu that was read."),
            QJsonObject{{"type", "object"},
                        {"properties", QJsonObject{{"sections", arrayOf(section)}}},
                        {"required", QJsonArray{"sections"}}}};
}

// Throws MenuReadException when the reply has no call to the tool or when the call's input doesn't
// parse. Other failures, such as those of the model call, pass through unchanged.
QCoro::Task<MenuFile> MenuReader::readOne(MenuPage page)
{
    ChatMessage message = ChatMessage::user(userText(page), page.attachments);
    const ChatResponse reply = co_await m_model.generate({std::move(message)}, kSurface, systemPrompt(), {writeTool()});
    // The first call to the tool settles the page, by returning or by throwing; calls to other
    // tools are skipped.
    for (const ToolCall& call : reply.toolCalls) {
        if (call.name != kToolName)
            continue;
        try {
            co_return MenuFile::fromJson(call.input);
        } catch (const FormatException& wrong) {
            // Rewrapped so that `menuPageFailureText` shows this sentence without adding its own
            // lead.
            throw MenuReadException(QStringLiteral("The menu came back unreadable (") + wrong.userMessage() +
                                    QStringLiteral("). Try again."));
        }
    }
    // Reached when the model answered without calling the tool, for example with plain text about
    // a photo that shows no menu.
    throw MenuReadException(
        QStringLiteral("This page didn't read as a menu. Try a clearer photo, or paste the text."));
}

// Some pages failing is not an error here: of three pages with the second unreadable, the reading
// holds pages 1 and 3 merged and `failed` holds page 2. The reader has to outlive the whole run,
// as each page's task uses it.
QCoro::Task<MenuReading> MenuReader::read(QList<MenuPage> pages)
{
    // Every page is in flight before the first answer is awaited.
    std::vector<QCoro::Task<MenuPageOutcome>> running;
    running.reserve(pages.size());
    // A QCoro task starts running when it is created, so this loop sends the requests. Awaiting
    // inside it would read the pages one after another.
    for (MenuPage& page : pages)
        running.push_back(settledPage(*this, std::move(page)));
    QList<MenuFile> read;
    MenuReading reading;
    std::exception_ptr first;
    // Awaiting by index keeps the menu and the failures in page order, whichever answer arrives
    // first.
    for (std::size_t i = 0; i < running.size(); ++i) {
        MenuPageOutcome outcome = co_await std::move(running[i]);
        if (outcome.file) {
            read.append(std::move(*outcome.file));
            continue;
        }
        // Kept for the case where no page reads, when the first page's failure is the one thrown.
        if (!first)
            first = outcome.failure;
        // Page numbers count from 1, so index 0 is reported as page 1.
        reading.failed.append({static_cast<int>(i) + 1, menuPageFailureText(outcome.failure)});
    }
    if (read.isEmpty())
        throw MenuReadException(menuPageFailureText(first));
    reading.file = mergeMenus(read);
    co_return reading;
}

// "Coffee" on page 1 and " COFFEE " on page 2 become one section called "Coffee", with page 1's
// items first. Items are appended without looking for repeats; the import plan marks those later.
MenuFile mergeMenus(const QList<MenuFile>& files)
{
    MenuFile merged;
    // Holds positions rather than pointers, because appending a section can move the ones already
    // in the list.
    QHash<QString, qsizetype> at;
    for (const MenuFile& file : files) {
        for (const MenuSection& section : file.sections) {
            const QString key = section.name.trimmed().toLower();
            auto it = at.constFind(key);
            if (it == at.cend()) {
                it = at.insert(key, merged.sections.size());
                merged.sections.append({section.name, {}});
            }
            merged.sections[*it].items.append(section.items);
        }
    }
    return merged;
}

// The reader keeps only a reference to the model it gets here and has no other state.
const Provider<MenuReader> menuReaderProvider{
    [](Ref& ref) { return std::make_unique<MenuReader>(ref.watch(llmProviderProvider)); }};

}  // namespace brelvo::menu_import
