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
    std::shared_ptr<DataItem> GetItem() const { return AItem; }

    // The months the date field offers: from the given month to November three years on,
    // as "MM/yyyy" with the locale's date separator.
    static QStringList MonthList(QDate today, const QLocale& locale);
    // The character(s) the locale puts between day, month and year; "/" when it has none.
    static QString DateSeparator(const QLocale& locale);

    QComboBox* TypeList() const { return type_; }
    IconPicker* Picker() const { return picker_; }
    QLineEdit* DescriptionBox() const { return boxes_[0]; }
    // Info1 to Info7 by number; for Info3 the date list's text box.
    QLineEdit* InfoBox(int number) const { return boxes_.at(static_cast<std::size_t>(number)); }
    QComboBox* DateList() const { return date_; }
    platform::NoteEdit* NoteBox() const { return note_; }
    // The label of field 0 (Description) to 7 (Info7), or of the note (8).
    QLabel* Label(int field) const { return labels_.at(static_cast<std::size_t>(field)); }
    ErrorMarker* Marker() const { return marker_; }
    // The generate button of Info1 to Info7; none for the date field.
    QToolButton* GenerateButton(int number) const {
        return generators_.at(static_cast<std::size_t>(number));
    }
    // Fills Info `number` with a new password; false when none could be made.
    bool GenerateInto(int number);
    // Runs the generator's options dialog.
    void EditGeneratorOptions();
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void BuildWindow();
    void FillFromRecord();
    void LoadType(int type);
    QToolButton* MakeGenerateButton(int number);
    void OnOk();

    DataStore& Store;
    std::shared_ptr<DataItem> AItem;
    const platform::Clock& clock_;
    Configs& configs_;

    QComboBox* type_ = nullptr;
    IconPicker* picker_ = nullptr;
    QComboBox* date_ = nullptr;
    std::array<QLineEdit*, 8> boxes_{};
    std::array<QLabel*, 9> labels_{};
    std::array<QToolButton*, 8> generators_{};
    platform::NoteEdit* note_ = nullptr;
    ErrorMarker* marker_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace cofrix::desktop
