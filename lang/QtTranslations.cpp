/*
 * Switches Qt's own texts to the program's language by installing one application translator at a
 * time, always removing the previous one first. That translator answers from a small built-in
 * table of texts before asking the catalogue it loaded from Qt's translations folder. apply also
 * sets the date fallback locale to match, even when no translator ends up installed.
 */
#include "lang/QtTranslations.h"

#include "platform/DateText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstddef>
#include <memory>
#include <utility>

namespace {
// One replacement text, matched on both the context and the English source.
struct GapText {
    const char *context;
    const char *english;
    const char *text;
};

// Texts Debian's Qt catalogues lack or word otherwise than the program: the
// file dialogs' type column (context "QAbstractFileIconProvider", new in Qt 6),
// the Slovak standard buttons (context "QPlatformTheme") and colour picker button, and the Czech "Storno"
// that the program's own dialogs use for Cancel. Everything else comes from the catalogue.
constexpr GapText kCzech[] = {
    {"QPlatformTheme", "Cancel", "Storno"},
    {"QAbstractFileIconProvider", "Folder", "Složka"},
    {"QAbstractFileIconProvider", "File", "Soubor"},
    {"QAbstractFileIconProvider", "%1 File", "Soubor %1"},
    {"QAbstractFileIconProvider", "Drive", "Jednotka"},
    {"QAbstractFileIconProvider", "Shortcut", "Zástupce"},
};
constexpr GapText kSlovak[] = {
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Uložiť"},
    {"QPlatformTheme", "Save All", "Uložiť všetko"},
    {"QPlatformTheme", "Open", "Otvoriť"},
    {"QPlatformTheme", "&Yes", "Án&o"},
    {"QPlatformTheme", "Yes to &All", "Áno &všetkým"},
    {"QPlatformTheme", "&No", "&Nie"},
    {"QPlatformTheme", "N&o to All", "N&ie všetkým"},
    {"QPlatformTheme", "Abort", "Prerušiť"},
    {"QPlatformTheme", "Retry", "Skúsiť znova"},
    {"QPlatformTheme", "Ignore", "Ignorovať"},
    {"QPlatformTheme", "Close", "Zavrieť"},
    {"QPlatformTheme", "Cancel", "Zrušiť"},
    {"QPlatformTheme", "Discard", "Zahodiť"},
    {"QPlatformTheme", "Help", "Pomocník"},
    {"QPlatformTheme", "Apply", "Použiť"},
    {"QPlatformTheme", "Reset", "Obnoviť"},
    {"QPlatformTheme", "Restore Defaults", "Obnoviť predvolené"},
    {"QColorDialog", "&Pick Screen Color", "&Vybrať farbu z obrazovky"},
    {"QAbstractFileIconProvider", "Folder", "Priečinok"},
    {"QAbstractFileIconProvider", "File", "Súbor"},
    {"QAbstractFileIconProvider", "%1 File", "Súbor %1"},
    {"QAbstractFileIconProvider", "Drive", "Jednotka"},
    {"QAbstractFileIconProvider", "Shortcut", "Odkaz"},
};

// Holds pointers into one of the static tables, so that table must outlive it; the constexpr
// arrays here do.
class GapFillingTranslator : public QTranslator {
public:
    template <std::size_t N> explicit GapFillingTranslator(const GapText (&texts)[N]) : m_begin(texts), m_end(texts + N) {}
    // Reported as non-empty whether or not a catalogue file loaded, since its own table can still
    // answer.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *disambiguation, int n) const override
    {
        // The table is checked before the catalogue, and disambiguation and plural count play no
        // part in the match. Example: context "QPlatformTheme" with source "Cancel" gives "Storno"
        // under Czech, whatever the catalogue says.
        for (const GapText *t = m_begin; t != m_end; ++t)
            if (qstrcmp(context, t->context) == 0 && qstrcmp(source, t->english) == 0)
                return QString::fromUtf8(t->text);
        return QTranslator::translate(context, source, disambiguation, n);
    }

private:
    const GapText *m_begin;
    const GapText *m_end;
};

// The translator in force, owned here so that the next switch can remove it and destroy it.
std::unique_ptr<QTranslator> installed;
} // namespace

namespace QtTranslations {

QString localeCode(const QString &languageName)
{
    if (languageName == QLatin1String("Czech"))
        return QStringLiteral("cs");
    if (languageName == QLatin1String("Slovak"))
        return QStringLiteral("sk");
    // Any other name, English (US) included, gives an empty code.
    return QString();
}

bool apply(const QString &languageName)
{
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString code = localeCode(languageName);
    // Set before the early returns, so dates follow the language even when there is no application
    // object.
    SetDateFallbackLocale(code.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(code));
    if (code.isEmpty() || !QCoreApplication::instance())
        return false;
    std::unique_ptr<QTranslator> translator;
    if (code == QLatin1String("sk"))
        translator = std::make_unique<GapFillingTranslator>(kSlovak);
    else
        translator = std::make_unique<GapFillingTranslator>(kCzech);
    // qt_xx.qm bundles qtbase_xx.qm and the other modules' texts.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Tries the combined catalogue first and falls back to the base one; each load returns false
    // when its file is not found.
    const bool loaded = translator->load(QStringLiteral("qt_") + code, folder)
                        || translator->load(QStringLiteral("qtbase_") + code, folder);
    // Slovak is installed even without a catalogue, because its table covers the standard buttons.
    // Czech without a catalogue returns false and keeps Qt's English texts.
    if (!loaded && code != QLatin1String("sk"))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace QtTranslations
