#pragma once

// Small pieces the food-safety screens share: where a screen goes, a category's icon and colour,
// the note on a form someone is filling in, the content width, the empty-state guide, the summary
// panel, a card filled in a status tone, the record tile of record lists, the filed-today chip,
// the "Check by hand" row and the category filter chips.

#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/responsive_center.h"
#include "core/theme/pos_tokens.h"
#include "core/theme/status_tone.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/form_status.h"
#include "routing/route_definition.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <any>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class QDialog;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class Clock;
class PosChip;
struct FiledTodaySummary;

// Where a food-safety screen goes: a route pushed by name over the current page, and back.
struct FsNav {
    std::function<void(const QString& name, const PathParameters& path, const QueryParameters& query, std::any attached)>
        push;
    std::function<void()> back;

    void to(const QString& name, const PathParameters& path = {}, const QueryParameters& query = {},
            std::any attached = {}) const
    {
        if (push)
            push(name, path, query, std::move(attached));
    }
    void pop() const
    {
        if (back)
            back();
    }
};

class AlertDialog;

// Asks in a dialog over the window; true only on the confirming button. `extra` adds what goes
// under the text (in the card's column, before the buttons); `danger` paints the confirming
// button in the danger colour.
QCoro::Task<bool> fsConfirm(QWidget* context, const QString& title, const std::optional<QString>& text,
                            const QString& cancel, const QString& confirm, bool danger,
                            std::function<void(AlertDialog&, QVBoxLayout&)> extra = {});

// A label in its role and tone, named `key` when given; the second wraps its words.
QLabel* fsText(const QString& words, TextRole role, TextTone tone, const QString& key = {});
QLabel* fsWrappedText(const QString& words, TextRole role, TextTone tone, const QString& key = {});

// The card of a short modal dialog over the window, with `title` heading its column (named
// `titleKey`) and as the window's title; the dialog lays the card in the window when filled.
struct FsTitledCard {
    QFrame* card;
    QVBoxLayout* column;
};
FsTitledCard fsTitledCard(QDialog* dialog, const QString& title, const QString& titleKey);
// The dialog's two buttons at the column's end: the quiet one as text, then the main one.
void fsDialogActions(QVBoxLayout* column, QPushButton* quiet, QPushButton* main);

// ---- category look ----

// The category icon keys, in the order the category editor offers them.
const QStringList& categoryIconKeys();
// The icon font's glyph of a category icon key; the "category" glyph for none or another key.
char16_t categoryIconFor(const std::optional<QString>& key);
// Colour key to the theme colour it stands for.
QMap<QString, QColor> categoryColors(const PosTokens& tokens);
QColor defaultCategoryColor(const PosTokens& tokens);
QColor categoryColorFor(const PosTokens& tokens, const std::optional<QString>& key);

// A round badge: the glyph in the colour, on the colour at 15 %. The colour is read from the
// theme on each paint when only a key is given.
class CategoryAvatar : public QWidget {
public:
    CategoryAvatar(char16_t glyph, std::optional<QString> colourKey, int size = 40, QWidget* parent = nullptr);
    char16_t glyph() const { return m_glyph; }
    std::optional<QString> colourKey() const { return m_colourKey; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_glyph;
    std::optional<QString> m_colourKey;
};

// ---- being filled in ----

// "just now", "N min ago", "an hour ago", "N hours ago".
QString agoWords(const QDateTime& at, const QDateTime& now);
QString inProgressNote(const DraftInProgress& inProgress, const QDateTime& now);

// ---- frames ----

// Makes `field` a search box: 48 high, a search icon in front, and a clear button (tooltip
// "Clear") that shows only while there is text and empties it. Gives the clear button.
QAction* makeSearchField(QLineEdit* field, const QString& key, const QString& hint);

// A text wrapped over at most `lines` lines, the last cut with an ellipsis.
class ClampedLabel : public QLabel {
public:
    ClampedLabel(const QString& text, int lines, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QStringList linesFor(int width) const;

    int m_lines;
};

// The child centred and no wider than `maxWidth` (600 for form-like pages, 1100 for the wide
// ones), nor than the space.
class FsContentWidth : public ResponsiveCenter {
public:
    FsContentWidth(QWidget* child, int maxWidth, QMargins insets = {}, QWidget* parent = nullptr)
        : ResponsiveCenter(child, maxWidth, insets, parent)
    {
    }
};

// A full-width box in the light surface colour holding one line or block of summary text.
class FsSummaryPanel : public QFrame {
public:
    explicit FsSummaryPanel(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* m_child;
};

// A rounded box filled with a colour the theme gives on each paint (a status tone's fill).
class FsToneFrame : public QFrame {
public:
    using Fill = std::function<QColor(const PosTokens&)>;
    explicit FsToneFrame(Fill fill, QWidget* parent = nullptr, int radius = 12);
    void setFill(Fill fill);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Fill m_fill;
    int m_radius;
};

// The fill of a form status's tone.
FsToneFrame::Fill toneFill(FormStatus status);

// The empty-state card: the icon in a circle in the info tone beside the title, the body, each
// tip after an arrow, the action at the end.
class FsEmptyGuide : public QFrame {
public:
    FsEmptyGuide(PosIcon icon, const QString& title, const QString& body, const QStringList& tips, QPushButton* action,
                 QWidget* parent = nullptr);
    // With one of the icon font's glyphs that the shared icons do not name.
    FsEmptyGuide(char16_t glyph, const QString& title, const QString& body, const QStringList& tips, QPushButton* action,
                 QWidget* parent = nullptr);
    QLabel* titleLabel() const { return m_title; }
    QStringList tipTexts() const;

private:
    FsEmptyGuide(const QIcon& icon, const QString& title, const QString& body, const QStringList& tips,
                 QPushButton* action, QWidget* parent);

    QLabel* m_title;
    QList<QLabel*> m_tips;
};

// ---- records ----

// The status label a record tile shows: "In progress" or "Draft" for a draft, else the record's
// rolled-up status ("Pass" without a form).
QString recordStatusLabel(const FormEntry& entry, const std::optional<FoodSafetyForm>& form, const QDateTime& now);
FormStatus recordStatus(const FormEntry& entry, const std::optional<FoodSafetyForm>& form);
// "Waiting to upload", "Synced", "Upload failed".
QString uploadStateLabel(SyncStatus status);
// "5 Mar": the local day of the filing.
QString filedOnText(const QDateTime& submittedAt);
// Under the form's name: the in-progress note of a draft being filled in, else who and the time
// text, and the filing day when the record was filed on another day than the one it covers.
QString recordSubtitle(const FormEntry& entry, const QString& timeText, const QDateTime& now);

// A card that answers a tap: the surface with its rule, the well under the pointer; laid out by
// its own layout, at least 64 high.
class FsCardButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// One record of a record list: the category badge (ticked when filed, a pencil on a draft), the
// form's name, who and when, the status pill and the upload state. A tap on a filed record opens
// its page, on a draft its form.
class ReportTile : public FsCardButton {
public:
    ReportTile(const FormEntry& entry, const std::optional<FoodSafetyForm>& form, char16_t icon,
               std::optional<QString> colourKey, const QString& timeText, const QDateTime& now, FsNav nav,
               QWidget* parent = nullptr);
    const FormEntry& entry() const { return m_entry; }
    StatusTone statusTone() const { return m_tone; }
    QString statusText() const;
    QString uploadText() const;
    QString timeText() const { return m_timeText; }
    QString subtitleText() const;

private:
    FormEntry m_entry;
    QString m_statusText;
    StatusTone m_tone;
    QString m_timeText;
    QLabel* m_subtitle;
    QWidget* m_upload;
};

// What a record's tile is built from; a list keeps a tile while its look is unchanged.
struct ReportTileLook {
    FormEntry record;
    std::optional<FoodSafetyForm> form{};
    char16_t icon = 0;
    std::optional<QString> colour{};
    QString timeText{};
    qint64 minute = 0;   // a record's words read the clock ("in progress"): a new minute draws them again

    bool operator==(const ReportTileLook&) const = default;

    ReportTile* make(const QDateTime& now, FsNav nav) const
    {
        return new ReportTile(record, form, icon, colour, timeText, now, std::move(nav));
    }
};

// A form already filed today: a tick and the name ("  ×" and the count from two), in pass
// colours; its menu lists the records (time and name, each opening the record) and "File
// another " + the name.
class FiledTodayChip : public QToolButton {
public:
    FiledTodayChip(const FiledTodaySummary& item, FsNav nav, QWidget* parent = nullptr);
    // The menu's entries as shown, the divider as "-".
    QStringList menuTexts() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A row laid out by its own layout that answers a tap over its whole surface, with a wash under
// the pointer; as tall as its content needs at its width, and never under 48.
class FsTapRow : public QAbstractButton {
public:
    explicit FsTapRow(QWidget* parent = nullptr);
    // The wash under the pointer: ink at 6 % on corners of 8 by default; none for a row that only
    // shows.
    void setWash(std::optional<TextTone> tone, int radius = 8);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<TextTone> m_wash = TextTone::ink;
    int m_radius = 8;
};

// The way to the fridge checks by hand: a thermometer, "Check by hand", "Fridge temperatures,
// one fridge at a time" and "Open"; the row and the button both open the quick checks.
class CheckByHandRow : public FsCardButton {
public:
    explicit CheckByHandRow(FsNav nav, QWidget* parent = nullptr);
    QPushButton* openButton() const { return m_open; }

private:
    QPushButton* m_open;
};

// One chip of a category filter.
struct CategoryChip {
    QString key;                    // its object name
    QString label;
    std::optional<QString> value;   // none: "All"
    QIcon icon{};
};

// The category filter chips of the forms list and the day's records, kept in place as categories
// come and go: a chip that stays keeps its widget (and a press on it).
class CategoryChips {
public:
    // `pick` runs with the value of a tapped chip.
    CategoryChips(QLayout* layout, std::function<void(const std::optional<QString>&)> pick);

    // `chips` in their order, the one of `chosen` ticked.
    void set(const QList<CategoryChip>& chips, const std::optional<QString>& chosen);
    // Ticks the chip of `chosen` alone.
    void choose(const std::optional<QString>& chosen);
    QList<PosChip*> chips() const { return m_widgets.widgets(); }
    QStringList texts() const;

private:
    KeyedWidgets<PosChip> m_widgets;
    std::function<void(const std::optional<QString>&)> m_pick;
    QHash<QString, std::optional<QString>> m_values;   // by key
};

}  // namespace brelvo
