#pragma once

#include <QDateTime>
#include <QDialog>
#include <QLocale>
#include <QStringList>

#include <array>
#include <memory>

#include "vault/DataStore.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace cofrix::platform {
class Clock;
class NoteEdit;
}  // namespace cofrix::platform

namespace cofrix::desktop {

class Configs;
class ErrorMarker;
class IconPicker;

// Edits one item: type, icon, description, the seven fields and the note. OK encrypts every
// field with the store's key into the record given (or a new one); Cancel leaves the record
// as it was. Info3, the date field, offers the coming months but takes any text. Beside each
// field the item's type masks, a button fills the field with a new password, made as the
// settings say.
class ItemForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDefaultIcon = 6;
    static constexpr int kMaxNote = 255;

    // `item` is the record OK writes into; none for a new item. `configs` holds the
    // generator's options, which the editor's options dialog changes and saves.
    ItemForm(DataStore& store, std::shared_ptr<DataItem> item, const platform::Clock& clock,
             Configs& configs, QWidget* parent = nullptr);
    ~ItemForm() override;

    // The record written by OK (a new one when none was given).
    [[nodiscard]] std::shared_ptr<DataItem> GetItem() const { return m_aItem; }

    // The months the date field offers: from the given month to November three years on,
    // as "MM/yyyy" with the locale's date separator.
    static QStringList MonthList(QDate today, const QLocale& locale);
    // The character(s) the locale puts between day, month and year; "/" when it has none.
    static QString DateSeparator(const QLocale& locale);

    [[nodiscard]] QComboBox* TypeList() const { return m_type; }
    [[nodiscard]] IconPicker* Picker() const { return m_picker; }
    [[nodiscard]] QLineEdit* DescriptionBox() const { return m_boxes[0]; }
    // Info1 to Info7 by number; for Info3 the date list's text box.
    [[nodiscard]] QLineEdit* InfoBox(int number) const {
        return m_boxes.at(static_cast<std::size_t>(number));
    }
    [[nodiscard]] QComboBox* DateList() const { return m_date; }
    [[nodiscard]] platform::NoteEdit* NoteBox() const { return m_note; }
    // The label of field 0 (Description) to 7 (Info7), or of the note (8).
    [[nodiscard]] QLabel* Label(int field) const {
        return m_labels.at(static_cast<std::size_t>(field));
    }
    [[nodiscard]] ErrorMarker* Marker() const { return m_marker; }
    // The generate button of Info1 to Info7; none for the date field.
    [[nodiscard]] QToolButton* GenerateButton(int number) const {
        return m_generators.at(static_cast<std::size_t>(number));
    }
    // Fills Info `number` with a new password; false when none could be made.
    bool GenerateInto(int number);
    // Runs the generator's options dialog.
    void EditGeneratorOptions();
    [[nodiscard]] QPushButton* OkButton() const { return m_ok; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_cancel; }

private:
    void BuildWindow();
    void FillFromRecord();
    void LoadType(int type);
    QToolButton* MakeGenerateButton(int number);
    void OnOk();

    DataStore& m_store;
    std::shared_ptr<DataItem> m_aItem;
    const platform::Clock& m_clock;
    Configs& m_configs;

    QComboBox* m_type = nullptr;
    IconPicker* m_picker = nullptr;
    QComboBox* m_date = nullptr;
    std::array<QLineEdit*, 8> m_boxes{};
    std::array<QLabel*, 9> m_labels{};
    std::array<QToolButton*, 8> m_generators{};
    platform::NoteEdit* m_note = nullptr;
    ErrorMarker* m_marker = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace cofrix::desktop
