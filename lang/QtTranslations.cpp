#include "lang/QtTranslations.h"

#include "platform/DateText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <utility>

namespace {
// Debian's Slovak Qt catalogue lacks the standard-button texts that Qt 6 asks for
// (context "QPlatformTheme"); this fills that gap and defers to the catalogue otherwise.
class SlovakButtonTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0)
            for (const auto &[english, slovak] : kTexts)
                if (qstrcmp(source, english) == 0)
                    return QString::fromUtf8(slovak);
        return QTranslator::translate(context, source, disambiguation, n);
    }

private:
    static constexpr std::pair<const char *, const char *> kTexts[] = {
        {"OK", "OK"},           {"Save", "Uložiť"},          {"Save All", "Uložiť všetko"},
        {"Open", "Otvoriť"},    {"&Yes", "Án&o"},            {"Yes to &All", "Áno &všetkým"},
        {"&No", "&Nie"},        {"N&o to All", "N&ie všetkým"}, {"Abort", "Prerušiť"},
        {"Retry", "Skúsiť znova"}, {"Ignore", "Ignorovať"},  {"Close", "Zavrieť"},
        {"Cancel", "Zrušiť"},   {"Discard", "Zahodiť"},      {"Help", "Pomocník"},
        {"Apply", "Použiť"},    {"Reset", "Obnoviť"},        {"Restore Defaults", "Obnoviť predvolené"}};
};

std::unique_ptr<QTranslator> installed;
} // namespace

namespace QtTranslations {

QString localeCode(const QString &languageName)
{
    if (languageName == QLatin1String("Czech"))
        return QStringLiteral("cs");
    if (languageName == QLatin1String("Slovak"))
        return QStringLiteral("sk");
    return QString();
}

bool apply(const QString &languageName)
{
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString code = localeCode(languageName);
    SetDateFallbackLocale(code.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(code));
    if (code.isEmpty() || !QCoreApplication::instance())
        return false;
    std::unique_ptr<QTranslator> translator;
    if (code == QLatin1String("sk"))
        translator = std::make_unique<SlovakButtonTexts>();
    else
        translator = std::make_unique<QTranslator>();
    // qt_xx.qm bundles qtbase_xx.qm and the other modules' texts.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const bool loaded = translator->load(QStringLiteral("qt_") + code, folder)
                        || translator->load(QStringLiteral("qtbase_") + code, folder);
    if (!loaded && code != QLatin1String("sk"))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace QtTranslations
