#pragma once

// Steps the saving and rights tests share: rights file, typing, the save dialog's OK.
#include "platform/richview/SRichViewEdit.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace EditingHelpers {

// Writes the workstation's rights file; SetRights reads it.
inline void writeRights(int level)
{
    QFile file(DataFolder + "Prava.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[Prava]\nUser=") + QByteArray::number(level) + "\n");
}

// Edit mode on, Text typed at the caret: the editor holds unsaved edits.
inline void typeInto(MainWindowFixture &f, const QString &text)
{
    f.form->SetEditMode(true);
    f.form->SRichViewEdit->insertText(text);
    QVERIFY(f.form->SRichViewEdit->isModified());
}

// The save dialog's OK with the record's values, or with Database chosen (full rights).
inline void pressOk(const QString &database = {})
{
    SetPropertyDialogRunner([database](TPropertyForm &d) {
        if (!database.isEmpty()) {
            d.DatabaseComboBox->setCurrentText(database);
            d.ManagersComboBox->setCurrentIndex(0);
            d.DatabaseComboBoxChange();
        }
        d.OKButton->click();
    });
}

} // namespace EditingHelpers
