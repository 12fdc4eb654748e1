/*
 * Keeps a process-wide registry of languages, each a name with a table of message texts, and the
 * index of the current one, which GetLangMessage reads from. Language units call RegisterLanguage
 * at start-up. SetCurrentLanguage looks a name up, moves the index and switches Qt's own texts
 * through QtTranslations::apply. ChooseLanguage offers the registered names in a modal dialog.
 * FreeLanguages drops the list and leaves no language current until the next registration.
 */
#include "lang/LANG_Lokalize.h"

#include "lang/QtTranslations.h"

#include "platform/VelmarError.h"
#include "platform/richview/RVLanguage.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {
// Absent until the first registration, as the old list was.
std::unique_ptr<std::vector<TLanguageInfo>> languageList;
// Starts at 0, so the first language registered is current without any call; FreeLanguages sets
// -1, so the next registration after it becomes current.
int currentIndex = 0;

// Each language under its own name, so that whoever reads only that one finds it.
QString nativeName(const TLanguageName &name)
{
    // Any other name, such as "English (US)", is shown as it was registered.
    if (name == QLatin1String("Czech"))
        return QStringLiteral("Čeština");
    if (name == QLatin1String("Slovak"))
        return QStringLiteral("Slovenčina");
    return name;
}

const TLanguageInfo &entryAt(int index)
{
    // Throws as well while nothing is registered, so GetLangMessage fails rather than reading a
    // table that is not there.
    if (!languageList || index < 0 || index >= static_cast<int>(languageList->size()))
        throw VelmarError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return (*languageList)[static_cast<size_t>(index)];
}
} // namespace

void RegisterLanguage(const TLanguageName &name, std::uint8_t charset, PLangMessages messages,
                      const QString &helpFile)
{
    if (!languageList)
        languageList = std::make_unique<std::vector<TLanguageInfo>>();
    languageList->push_back(TLanguageInfo{name, charset, messages, helpFile, 0});
    // True only after FreeLanguages; otherwise a registration leaves the current language as it
    // was.
    if (currentIndex < 0)
        currentIndex = static_cast<int>(languageList->size()) - 1;
}

QString GetLangMessage(TLangMessageID id)
{
    // The identifier's ordinal is used directly as the index into the current language's table.
    return QString::fromUtf16(entryAt(currentIndex).Messages[id]);
}

void SetCurrentLanguage(const TLanguageName &name)
{
    if (name.isEmpty())
        return;
    if (languageList)
        for (size_t i = 0; i < languageList->size(); ++i)
            if ((*languageList)[i].LanguageName == name) {
                currentIndex = static_cast<int>(i);
                // Qt's texts are switched only once the name is found, so an unknown name leaves
                // both the index and Qt's texts unchanged.
                QtTranslations::apply(name);
                return;
            }
    throw VelmarError(QStringLiteral("Invalid language: ") + name);
}

void GetLanguageNames(QStringList &list)
{
    list.clear();
    if (languageList)
        for (const TLanguageInfo &info : *languageList)
            list.append(info.LanguageName);
}

bool ChooseLanguage()
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmRVList"));
    dialog.setWindowTitle(GetLangMessage(Lang_Language));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QLatin1Char('&') + GetLangMessage(Lang_Language) + QLatin1Char(':'), &dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lst"));
    label->setBuddy(list);
    // Items in the order of the registered names; each shows its own name and carries the registered one.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);

    QStringList names;
    GetLanguageNames(names);
    // The list is sorted by registered name, so its order follows those names and not the native
    // names shown.
    names.sort();
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(nativeName(name), list);
        item->setData(Qt::UserRole, name);
        if (name == RVLanguage::current())
            list->setCurrentItem(item);
    }
    dialog.adjustSize();

    // Cancel, or OK with no item selected, changes nothing and returns false.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return false;
    // The editor layer receives the registered name, not the native one shown in the list.
    RVLanguage::setCurrent(list->currentItem()->data(Qt::UserRole).toString());
    return true;
}

void FreeLanguages()
{
    languageList.reset();
    currentIndex = -1;
}

int LanguageCount() { return languageList ? static_cast<int>(languageList->size()) : 0; }

int CurrentLanguageIndex() { return currentIndex; }

const TLanguageInfo &LanguageAt(int index) { return entryAt(index); }
