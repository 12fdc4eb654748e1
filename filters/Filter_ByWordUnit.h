#pragma once

#include "filters/FilterUnit.h"

// The search options the word filter hands to the full-text search.
struct TWordSearchOptions {
    bool ShowResult = false;
    bool DiferentChar = false;   // case-sensitive
    bool CompleteWord = false;
    bool OnlyFirstRec = false;
    bool IndividualWord = false; // each word separately
    bool DownDirection = false;
};

// Text of the last accepted search, shared by the word filters of both lists.
extern QString LastSearchText;

// Narrows a list to the documents whose plain text contains a search text (ID 2).
class TFilterByWord : public TFilterItem {
public:
    static constexpr int ID = 2;
    // The fragment's test the engine keeps: undeleted documents only.
    static QString UndeletedCondition();
    // The words of the each-word form: every blank ends a word.
    static QStringList SplitWords(const QString &text);
    // The condition on d.plaintext; the text travels as a literal with its
    // quotes doubled, while "%" and "_" stay LIKE wildcards.
    static QString WordCondition(const QString &text, bool caseSensitive, bool eachWord);
    static QString Condition(const QString &text, bool caseSensitive, bool eachWord);
    // The LIKE patterns of the condition, as typed ("%" + word + "%"), in order.
    static QStringList Patterns(const QString &text, bool eachWord);
    // The condition with its text test evaluated in the program, by the
    // engine's rules: it never upper-cases every plain text in the engine.
    static TTextCondition ProgramCondition(const QString &text, bool caseSensitive, bool eachWord);

    void GetFilter(QObject *Owner) override;
    void ChangLang() override;
    // What OK does: remembers the text, writes the fragments and options, refreshes.
    void Apply(const QString &text, const TWordSearchOptions &options, QObject *Owner);
};

void Filter_ByWordUnit_Initialization();
void Filter_ByWordUnit_Finalization();
