#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's version and the highest update number of the shared
// database, read again at every showing in the current language.
void ShowAboutBox();
// The caption and the four labels of AboutBox.
void LocalizeAboutBox();
// The version the program was built as.
QString GetFileVersionString();

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *Title = nullptr, *Version = nullptr, *AktualizaceLabel = nullptr, *Programmer = nullptr,
           *TechnicalSupervisor = nullptr;
    QPushButton *OKButton = nullptr;
};

// Exists only while ShowAboutBox shows it.
extern TAboutBox *AboutBox;
