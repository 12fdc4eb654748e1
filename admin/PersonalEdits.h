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

    // Hands the edits and labels to a form's named members, in column order.
    template <class Form>
    void Assign(Form *form, const std::array<QLineEdit *Form::*, Count> &Edits,
                const std::array<QLabel *Form::*, Count> &Labels) const
    {
        for (int i = 0; i < Count; ++i) {
            form->*Edits[static_cast<std::size_t>(i)] = edits[static_cast<std::size_t>(i)];
            form->*Labels[static_cast<std::size_t>(i)] = labels[static_cast<std::size_t>(i)];
        }
    }

private:
    std::array<QLineEdit *, Count> edits{};
    std::array<QLabel *, Count> labels{};
};
