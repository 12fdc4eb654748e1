#pragma once

#include "lang/LangMessages.h"

class QDialog;
class QHBoxLayout;
class QPushButton;

// A dialog button with its caption from the language table.
QPushButton *MakeDialogButton(QDialog *dialog, const char *objectName, TLangMessageID caption);
// The default button, closing the dialog with OK.
QPushButton *MakeOkButton(QDialog *dialog, const char *objectName);
// "CancelButton", closing the dialog with Cancel.
QPushButton *MakeCancelButton(QDialog *dialog);
// OK and Cancel at the right.
QHBoxLayout *MakeButtonRow(QPushButton *ok, QPushButton *cancel);
