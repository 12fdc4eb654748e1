/*
 * Helpers that create the dialogs' OK and Cancel buttons, with captions from the language table
 * and the dialog as parent, and the row that lays them out.
 */
#include "filters/FilterDialogButtons.h"

#include "lang/LANG_Lokalize.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QPushButton *MakeDialogButton(QDialog *dialog, const char *objectName, TLangMessageID caption)
{
    auto *button = new QPushButton(GetLangMessage(caption), dialog);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

QPushButton *MakeOkButton(QDialog *dialog, const char *objectName)
{
    QPushButton *button = MakeDialogButton(dialog, objectName, Button_OK);
    button->setDefault(true);
    // A form that must act before closing, like the word dialog, builds its OK button with
    // MakeDialogButton instead.
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    return button;
}

QPushButton *MakeCancelButton(QDialog *dialog)
{
    QPushButton *button = MakeDialogButton(dialog, "CancelButton", Button_Cancel);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    return button;
}

QHBoxLayout *MakeButtonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
