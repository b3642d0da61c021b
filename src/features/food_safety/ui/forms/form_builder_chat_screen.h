#pragma once

// Route "build-with-ai": the live preview of the form being built as the main pane and the chat
// as the side panel (side by side from 600 wide, floating over the preview below that), with
// dictation into the message box. "Done" hands the active form to the form editor.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/shell_links.h"
#include "features/food_safety/ui/forms/form_builder_chat_controller.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class BoxDictation;
class FormPreviewPanel;
class MasterDetailPage;

class FormBuilderChatScreen : public QWidget {
    Q_OBJECT
public:
    // `openEditor` leaves this screen for the form editor of the given form.
    FormBuilderChatScreen(ProviderContainer& container, ShellLinks links, Clock& clock,
                          std::function<void(const QString& formId)> openEditor, QWidget* parent = nullptr);
    ~FormBuilderChatScreen() override;

    QPlainTextEdit* messageBox() const { return m_box; }
    QToolButton* sendButton() const { return m_send; }
    QPushButton* doneButton() const { return m_done; }
    FormPreviewPanel* preview() const { return m_preview; }
    MasterDetailPage* page() const { return m_page; }
    QWidget* messageList() const { return m_listContent; }

    void sendMessage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupBar(const ShellLinks& links);
    void setupMessages(QVBoxLayout* panelColumn);
    void setupComposer(QVBoxLayout* panelColumn);
    void show(const FormBuilderChatState& state);
    void showComposer();
    void appendEntry(const ChatEntry& entry);
    void addChangeViews(const QList<ToolOutcome>& outcomes, QVBoxLayout* into);
    QWidget* welcomeBanner();
    void scrollToEnd();
    void fitBox();

    ProviderContainer& m_container;
    Clock& m_clock;
    std::function<void(const QString&)> m_openEditor;
    ProviderConsumer m_consumer;
    AppBarFrame* m_bar;
    QPushButton* m_done;
    FormPreviewPanel* m_preview;
    MasterDetailPage* m_page;
    QScrollArea* m_list;
    QWidget* m_listContent;
    QVBoxLayout* m_entries;
    QWidget* m_welcome = nullptr;
    QWidget* m_running = nullptr;
    QVBoxLayout* m_runningChanges = nullptr;
    QLabel* m_step = nullptr;
    QPlainTextEdit* m_box;
    QToolButton* m_send;
    QToolButton* m_cancel;
    std::unique_ptr<BoxDictation> m_dictation;
    FormBuilderChatState m_last;
    int m_shownEntries = 0;
    int m_shownRunning = 0;
    bool m_dictating = false;
    bool m_transcribing = false;
    TaskScope m_tasks;   // last: its token says whether the screen is still shown
};

}  // namespace brelvo
