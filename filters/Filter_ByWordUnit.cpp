/*
 * Builds the word filter by turning a search text into LIKE patterns over d.plaintext, putting
 * them in an SQL condition behind the undeleted test, and pairing that with an in-program matcher
 * built from the same patterns. GetFilter shows the dialog, and on OK Apply remembers the text,
 * writes the fragment, program condition and options into the registry, then refreshes.
 * LastSearchText feeds the description and the dialog's next opening.
 */
#include "filters/Filter_ByWordUnit.h"

#include "filters/SearchText.h"
#include "filters/FilterByWordForm.h"
#include "filters/PlainTextMatch.h"
#include "lang/LANG_Lokalize.h"
#include "platform/Db.h"

QString LastSearchText;

QString TFilterByWord::UndeletedCondition() { return QStringLiteral("d.smazano=0"); }

QStringList TFilterByWord::SplitWords(const QString &text)
{
    QStringList words = text.split(' ');
    // A blank at the end closes the last word without opening another.
    if (words.size() > 1 && words.last().isEmpty())
        words.removeLast();
    return words;
}

QString TFilterByWord::WordCondition(const QString &text, bool caseSensitive, bool eachWord)
{
    auto likeCondition = [caseSensitive](const QString &pattern) {
        return caseSensitive ? QStringLiteral(" (d.plaintext like ") + pattern + ')'
                             : QStringLiteral(" (Upper(d.plaintext) like Upper(") + pattern + QStringLiteral("))");
    };
    // Without eachWord the whole text, blanks included, is one pattern. With it, "red car" gives
    // two LIKE tests joined by "or".
    const QStringList patterns = Patterns(text, eachWord);
    if (!eachWord)
        return likeCondition(DbQuery::quoted(patterns.first()));
    QStringList conditions;
    for (const QString &pattern : patterns)
        conditions.append(likeCondition(DbQuery::quoted(pattern)));
    // One more pair of parentheses keeps the deleted-flag test in front of every "or".
    return '(' + conditions.join(QStringLiteral(" or")) + ')';
}

QStringList TFilterByWord::Patterns(const QString &text, bool eachWord)
{
    QStringList patterns;
    // "red car" with eachWord gives "%red%" and "%car%", and without it "%red car%".
    for (const QString &word : eachWord ? SplitWords(text) : QStringList{text})
        patterns.append('%' + word + '%');
    return patterns;
}

QString TFilterByWord::Condition(const QString &text, bool caseSensitive, bool eachWord)
{
    return UndeletedCondition() + QStringLiteral(" and ") + WordCondition(text, caseSensitive, eachWord);
}

TTextCondition TFilterByWord::ProgramCondition(const QString &text, bool caseSensitive, bool eachWord)
{
    // The matcher takes the same patterns and case rule as the SQL condition, so both test the
    // same words.
    return {Condition(text, caseSensitive, eachWord), UndeletedCondition(),
            std::make_shared<const TPlainTextMatch>(Patterns(text, eachWord), caseSensitive)};
}

void TFilterByWord::GetFilter(QObject *Owner)
{
    TFilterByWordForm form(DialogParent());
    TFilterByWordFormStorage storage;
    form.SetState(storage.Load());
    form.SetSearchText(LastSearchText);
    // The dialog state is saved on Cancel too, and only OK applies the text.
    const bool accepted = form.exec() == QDialog::Accepted;
    storage.Save(form.State());
    if (accepted)
        Apply(form.SearchText(), form.Options(), Owner);
}

void TFilterByWord::Apply(const QString &text, const TWordSearchOptions &options, QObject *Owner)
{
    RequireValidSearchText(text, SearchTextLimits::WordFilter);
    LastSearchText = text;
    // DiferentChar is passed as caseSensitive and IndividualWord as eachWord, for both conditions
    // alike.
    SetFragments(QString(), Condition(text, options.DiferentChar, options.IndividualWord));
    Registry().fTextCondition = std::make_shared<const TTextCondition>(
        ProgramCondition(text, options.DiferentChar, options.IndividualWord));
    fDescription = GetLangMessage(Filter_byWordDescription) + QStringLiteral(": ") + LastSearchText;
    TFilter &registry = Registry();
    registry.fFindText = LastSearchText;
    registry.fShowResult = options.ShowResult;
    registry.fDiferentChar = options.DiferentChar;
    registry.fCompleteWord = options.CompleteWord;
    registry.fOnlyFirstRec = options.OnlyFirstRec;
    registry.fIndividualWord = options.IndividualWord;
    registry.fDownDirection = options.DownDirection;
    // Refresh comes last, so the list reloads with the fragment, program condition and options
    // already in place.
    Refresh(Owner);
}

void TFilterByWord::ChangLang()
{
    // This is rebuilt from LastSearchText, so the description keeps the last text in the new
    // language.
    fDescription = GetLangMessage(Filter_byWordDescription) + QStringLiteral(": ") + LastSearchText;
    fName = GetLangMessage(Filter_byWord);
}

void Filter_ByWordUnit_Initialization()
{
    // Each list gets its own filter under ID 2 with the same names.
    for (TFilter *registry : {DocFilter, UserDocFilter})
        RegisterNewFilter<TFilterByWord>(*registry, TFilterByWord::ID, 0, QStringLiteral("Filter by word"),
                                         QStringLiteral("Select documents containing word"));
}

void Filter_ByWordUnit_Finalization() { LastSearchText.clear(); }
