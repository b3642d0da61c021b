#pragma once

// Reads a printed menu with the language model: one call per page, all pages at once, each with
// the one output tool "menu.write"; the pages that read are merged by section name. A page that
// fails while others read is named in the reading, so it can be read again on its own.

#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/ai/model/chat_message.h"
#include "features/ai/model/tool_spec.h"
#include "features/products/model/menu_file.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {
class LlmProvider;
}

namespace brelvo::menu_import {

struct MenuPage {
    std::optional<QString> text;           // pasted text; none for a file
    QList<ChatAttachment> attachments;     // the page's file; none for pasted text
};

class MenuReadException : public AppException {
public:
    using AppException::AppException;
};

struct MenuPageFailure {
    int page = 0;   // from 1, in the order the pages were given
    QString reason;
    bool operator==(const MenuPageFailure&) const = default;
};

struct MenuReading {
    MenuFile file;
    QList<MenuPageFailure> failed;   // in page order; empty when every page read
};

class MenuReader {
public:
    static inline const QString kSurface = QStringLiteral("menuImport");
    static inline const QString kToolName = QStringLiteral("menu.write");

    explicit MenuReader(LlmProvider& model) : m_model(model) {}

    // Throws MenuReadException when no page read: the first page's failure.
    QCoro::Task<MenuReading> read(QList<MenuPage> pages);
    QCoro::Task<MenuFile> readOne(MenuPage page);

    static QString systemPrompt();
    static QString userText(const MenuPage& page);
    static ToolSpec writeTool();

private:
    LlmProvider& m_model;
};

// Sections of the same name (trimmed, any case) become one, spelled and placed as first met,
// their items in order.
MenuFile mergeMenus(const QList<MenuFile>& files);

extern const Provider<MenuReader> menuReaderProvider;

}  // namespace brelvo::menu_import
