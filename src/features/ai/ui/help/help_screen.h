#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/shell_links.h"
#include "features/ai/model/help_section.h"

#include <QIcon>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class HelpAnswers;

// The help site's addresses, which the shell knows: its start page, an area's page and the
// search page for a question.
struct HelpSiteLinks {
    std::function<QString()> base;
    std::function<QString(const QString& area)> group;
    std::function<QString(const QString& question)> search;
};

// Route "/help": a question answered in place from the help pages, with a link to each page
// section used; without AI answers the question opens the help site's search. Below, the help
// site's main areas and its start page.
class HelpScreen : public QWidget {
    Q_OBJECT
public:
    HelpScreen(ProviderContainer& container, ShellLinks links, HelpSiteLinks site, QWidget* parent = nullptr);
    ~HelpScreen() override;

    QLineEdit* questionBox() const { return m_box; }
    QToolButton* askButton() const { return m_ask; }
    QLabel* note() const { return m_note; }
    QWidget* answerArea() const { return m_answerArea; }
    bool isBusy() const { return m_busy; }

    void ask();

private:
    void setupQuestion(QVBoxLayout* column, bool available);
    void setupTopics(QVBoxLayout* column);
    QCoro::Task<void> answer(QString question);
    void showAnswer();
    void fillAnswer();
    QWidget* linkRow(const QString& title, const QString& line, const QIcon& icon, const QString& address,
                     const QString& name);
    void open(const QString& address);

    ProviderContainer& m_container;
    ShellLinks m_links;
    HelpSiteLinks m_site;
    AppBarFrame* m_bar;
    QLineEdit* m_box;
    QToolButton* m_ask;
    QLabel* m_note;
    QWidget* m_answerArea;
    QWidget* m_center = nullptr;
    QVBoxLayout* m_answerColumn;
    // What the answer area shows: busy, the failure, or the answer; nothing before a question.
    struct AnswerLook {
        QString key;
        std::optional<QString> error;
        std::optional<HelpAnswer> answer;
        bool operator==(const AnswerLook&) const = default;
    };
    std::optional<KeyedLooks<QWidget, AnswerLook>> m_answerPage;
    QWidget* answerPage(const AnswerLook& look);
    bool m_busy = false;
    std::optional<HelpAnswer> m_answer;
    std::optional<QString> m_asked;
    std::optional<QString> m_error;
    TaskScope m_tasks;
};

}  // namespace brelvo
