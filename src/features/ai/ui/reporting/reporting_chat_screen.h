#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_consumer.h"
#include "features/ai/model/reporting_chat.h"

#include <QJsonObject>
#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

// The rows as CSV: a header of the columns, then every row under them; cells holding a comma,
// a double quote or a line feed are quoted, with inner quotes doubled. Every line ends in "\n".
QString reportingCsv(const QStringList& columns, const QList<QJsonObject>& rows);
// A cell as the table and the CSV show it: nothing for a missing key or null, a text as it is,
// any other value as JSON.
QString reportingCellText(const QJsonValue& value);

// The questions sent from one screen, oldest first, stepped through by the arrow keys.
class QuestionHistory {
public:
    // Kept unless it repeats the newest; the cursor goes back past the end.
    void add(const QString& question);
    // Step -1 older, +1 newer: the text the composer shows next, none when nothing changes.
    // `composerText` is saved as the unsent text when stepping back from past the end.
    std::optional<QString> recall(int step, const QString& composerText);

    const QStringList& questions() const { return m_questions; }

private:
    QStringList m_questions;
    qsizetype m_cursor = 0;
    QString m_unsent;
};

// An answer's Markdown, laid out to its height. Nothing it names is fetched (images stay
// empty) and raw HTML is not read; a link opens only when clicked, and only http(s).
class MarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    explicit MarkdownView(const QString& markdown, std::function<void(const QString&)> openLink,
                          QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The rows behind one answer: a panel that opens to a sideways-scrolling table of the first
// 100 rows and a "Copy CSV" of all of them.
class ReportingDataSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownRows = 100;

    explicit ReportingDataSection(ReportingRows rows, QWidget* parent = nullptr);
    QToolButton* header() const { return m_header; }
    QTableWidget* table() const { return m_table; }
    QLabel* note() const { return m_note; }
    void setExpanded(bool expanded);
    void copyCsv();

private:
    void setupTable(QVBoxLayout* body);

    QList<QJsonObject> m_rows;
    QStringList m_columns;
    QToolButton* m_header;
    QWidget* m_body;
    QTableWidget* m_table;
    QLabel* m_note = nullptr;
};

class ChatComposerBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ChatComposerBox(QWidget* parent = nullptr);
    std::function<void()> onSubmit;
    std::function<void(int step)> onRecall;
    void fitLines();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The "Ask AI" tab of the sales reports: questions and answers about the shop's sales, each
// answer with the rows behind it.
class ReportingChatScreen : public QWidget {
    Q_OBJECT
public:
    ReportingChatScreen(ProviderContainer& container, std::function<void(const QString&)> openLink,
                        QWidget* parent = nullptr);
    ~ReportingChatScreen() override;

    ChatComposerBox* composer() const { return m_composer; }
    QToolButton* sendButton() const { return m_send; }
    QWidget* messages() const { return m_messages; }
    const QuestionHistory& history() const { return m_history; }

    void send();
    void recall(int step);

private:
    struct Rendered {
        ReportingChatEntry entry;
        QWidget* widget;
        QPushButton* retry;   // on the last error only it shows
    };

    QWidget* entryWidget(const ReportingChatEntry& entry, QPushButton** retry);
    void show(const ReportingChatState& state);
    void scrollToEnd();

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    std::function<void(const QString&)> m_openLink;
    QScrollArea* m_scroll;
    QWidget* m_center = nullptr;
    QWidget* m_messages;
    QVBoxLayout* m_list;
    QWidget* m_welcome = nullptr;
    QWidget* m_thinking = nullptr;
    std::vector<Rendered> m_rendered;
    ChatComposerBox* m_composer;
    QToolButton* m_send;
    QuestionHistory m_history;
    TaskScope m_tasks;
};

}  // namespace brelvo
