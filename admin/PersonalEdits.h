#pragma once

#include "admin/Accounts.h"
#include "lang/LangMessages.h"

#include <array>

class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

// The eleven edits of a person's data (accounts and administrators alike),
// each with its label, in the order of SPRAVCI's columns.
class TPersonalEdits {
public:
    static constexpr int Count = 11;

    // Creates the edits and labels as children of Parent, rows of the layout returned.
    QFormLayout *Build(QWidget *Parent);
    void Localize();
    TUserAccount Account() const;
    void SetAccount(const TUserAccount &Account);

    // Hands the edits and labels to a form's members of the same names.
    template <class Form>
    void Assign(Form *form) const
    {
        const std::array<QLineEdit *Form::*, Count> formEdits = {
            &Form::TitleEdit,  &Form::NameEdit,       &Form::SurenameEdit, &Form::DegreeEdit,
            &Form::StreetEdit, &Form::CityEdit,       &Form::PostCodeEdit, &Form::DepartmentEdit,
            &Form::StatEdit,   &Form::EmailEdit,      &Form::TelefonEdit};
        const std::array<QLabel *Form::*, Count> formLabels = {
            &Form::TitulPredLabel, &Form::JmenoLabel, &Form::PrijmeniLabel, &Form::TitulzaLabel,
            &Form::UliceLabel,     &Form::ObecLabel,  &Form::PSCLabel,      &Form::OddeleniLabel,
            &Form::StatLabel,      &Form::EmailLabel, &Form::TelefonLabel};
        for (std::size_t i = 0; i < Count; ++i) {
            form->*formEdits[i] = edits[i];
            form->*formLabels[i] = labels[i];
        }
    }

private:
    std::array<QLineEdit *, Count> edits{};
    std::array<QLabel *, Count> labels{};
};
