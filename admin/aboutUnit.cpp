/*
 * Shows the about dialog, which holds the build version and the highest update number, both
 * captioned in the current language. ShowAboutBox creates a new TAboutBox for each showing and
 * points AboutBox at it. It then stores the version, calls LocalizeAboutBox, which writes the
 * headed labels through AboutBox, and runs the dialog.
 */
#include "admin/aboutUnit.h"

#include "lang/LANG_Lokalize.h"
#include "store/Managers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TAboutBox *AboutBox = nullptr;

namespace {

QString fileVersion; // from reading it until the label shows it

QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Joins a caption and a value with ": ", or adds only ":" when the value is empty; for example, a
// value of 3 gives "<caption>: 3".
QString headed(TLangMessageID Id, const QString &Value = {})
{
    return GetLangMessage(Id) + ':' + (Value.isEmpty() ? QString() : ' ' + Value);
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    Title = label(this, "Title");
    Title->setText(QStringLiteral("VEL-MAR EDITOR"));
    QFont big = Title->font();
    big.setBold(true);
    // The title uses the label's own font, made bold and 1.5 times larger.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    Title->setFont(big);
    Version = label(this, "Version");
    AktualizaceLabel = label(this, "AktualizaceLabel");
    Programmer = label(this, "Programmer");
    TechnicalSupervisor = label(this, "TechnicalSupervisor");
    // The makers' lines under their headings.
    auto *programmers = label(this, "ProgrammerNames");
    programmers->setText(QStringLiteral("    Vývojový tým VEL-MAR EDITOR"));
    auto *supervisors = label(this, "TechnicalSupervisorNames");
    supervisors->setText(QStringLiteral("    Oddělení kvality VEL-MAR"));
    auto *company = label(this, "Company");
    company->setText(QStringLiteral("© 2024–2026 VEL-MAR"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(1); });

    auto *layout = new QVBoxLayout(this);
    for (QLabel *l : {Title, Version, AktualizaceLabel, Programmer, programmers, TechnicalSupervisor, supervisors,
                      company})
        layout->addWidget(l);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The text comes from the VELMAR_VERSION macro, fixed when the program is built.
QString GetFileVersionString() { return QStringLiteral(VELMAR_VERSION); }

// Works only while AboutBox is set, that is, from inside ShowAboutBox; the update text is filled
// in through the reference parameter.
void LocalizeAboutBox()
{
    QString update;
    GetMaxAktualizace(update);
    AboutBox->setWindowTitle(GetLangMessage(Lang_About));
    AboutBox->Programmer->setText(headed(Lang_Programmer));
    AboutBox->Version->setText(headed(Lang_Version, fileVersion));
    AboutBox->AktualizaceLabel->setText(headed(Lang_Update, update));
    AboutBox->TechnicalSupervisor->setText(headed(Lang_TechnicalSupervisor));
}

void ShowAboutBox()
{
    // A fresh dialog at every showing, gone again afterwards.
    std::unique_ptr<TAboutBox> box(new TAboutBox(QApplication::activeWindow()));
    AboutBox = box.get();
    // Declared after the box, so it is destroyed first: AboutBox is null before the dialog is
    // deleted.
    struct Reset {
        ~Reset() { AboutBox = nullptr; }
    } reset;
    fileVersion = GetFileVersionString();
    LocalizeAboutBox();
    AboutBox->exec();
}
