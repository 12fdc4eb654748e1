/*
 * One table, personalFields, drives creating, captioning, reading and filling the eleven edits.
 * Index i in edits and labels is row i of that table and entry i of Assign's member lists, so
 * those orders must agree. Build must run before any other method, because the others use the
 * pointers it creates.
 */
#include "admin/PersonalEdits.h"

#include "lang/LANG_Lokalize.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

struct PersonalField {
    const char *editName;
    const char *labelName;
    TLangMessageID caption;
    int width; // the column's, so that an edit never holds more than it
    QString TUserAccount::*field;
};

using namespace AccountColumns;
// Count sizes this table and the pointer arrays alike; each row pairs an edit and label with its
// caption, width and TUserAccount member.
const std::array<PersonalField, TPersonalEdits::Count> personalFields = {{
    {"TitleEdit", "TitulPredLabel", User_Title, Title, &TUserAccount::Titulpred},
    {"NameEdit", "JmenoLabel", User_Name, Name, &TUserAccount::Jmeno},
    {"SurenameEdit", "PrijmeniLabel", User_Surname, Name, &TUserAccount::Prijmeni},
    {"DegreeEdit", "TitulzaLabel", User_Degree, Title, &TUserAccount::Titulza},
    {"StreetEdit", "UliceLabel", User_Street, Street, &TUserAccount::Ulice},
    {"CityEdit", "ObecLabel", User_City, City, &TUserAccount::Obec},
    {"PostCodeEdit", "PSCLabel", User_Postcode, PostCode, &TUserAccount::Psc},
    {"DepartmentEdit", "OddeleniLabel", User_Department, Department, &TUserAccount::Oddeleni},
    {"StatEdit", "StatLabel", User_Country, Country, &TUserAccount::Stat},
    {"EmailEdit", "EmailLabel", User_Email, Email, &TUserAccount::Email},
    {"TelefonEdit", "TelefonLabel", User_Phone, Phone, &TUserAccount::Telefon},
}};

} // namespace

QFormLayout *TPersonalEdits::Build(QWidget *Parent)
{
    auto *layout = new QFormLayout;
    for (std::size_t i = 0; i < personalFields.size(); ++i) {
        const PersonalField &f = personalFields[i];
        edits[i] = new QLineEdit(Parent);
        edits[i]->setObjectName(QString::fromLatin1(f.editName));
        // The cap also truncates text that SetAccount puts in.
        edits[i]->setMaxLength(f.width);
        labels[i] = new QLabel(Parent);
        labels[i]->setObjectName(QString::fromLatin1(f.labelName));
        // The buddy lets the label's mnemonic move the focus to its edit.
        labels[i]->setBuddy(edits[i]);
        layout->addRow(labels[i], edits[i]);
    }
    return layout;
}

void TPersonalEdits::Localize()
{
    for (std::size_t i = 0; i < personalFields.size(); ++i)
        labels[i]->setText(GetLangMessage(personalFields[i].caption));
}

TUserAccount TPersonalEdits::Account() const
{
    TUserAccount account;
    for (std::size_t i = 0; i < personalFields.size(); ++i)
        account.*personalFields[i].field = edits[i]->text();
    return account;
}

void TPersonalEdits::SetAccount(const TUserAccount &Account)
{
    for (std::size_t i = 0; i < personalFields.size(); ++i)
        edits[i]->setText(Account.*personalFields[i].field);
}
