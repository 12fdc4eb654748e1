#pragma once

#include "lang/LangMessages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QWidget;
class TFilter;
class TPlainTextMatch;

// A condition fragment whose text test the program evaluates itself: the
// engine gets the fragment without it and the list keeps the rows whose
// plain text matches. Only valid while the registry holds AndScript.
struct TTextCondition {
    QString AndScript;       // the fragment as the registry holds it
    QString EngineAndScript; // the same without the text test
    std::shared_ptr<const TPlainTextMatch> Match;
};

// The list fill a registry refreshes its list with.
using TRefreshCallBack = std::function<void(QObject *Sender)>;
// A handler with a sender (a filter's click handler).
using TNotifyEvent = std::function<void(QObject *Sender)>;

// Base of every document filter. A filter never runs the list query: it writes
// a join and a condition fragment into its registry, makes itself the active
// filter and calls the refresh callback, which rebuilds the list.
class TFilterItem {
public:
    TFilterItem() = default;
    virtual ~TFilterItem() = default;
    TFilterItem(const TFilterItem &) = delete;
    TFilterItem &operator=(const TFilterItem &) = delete;

    QString fName;                  // menu caption
    QString fDescription;           // menu hint and the list's info label
    QString fNoTranslateDescription; // ": " + the last parameter, after fDescription on the shared list
    std::uint8_t fRights = 0;       // lowest rights level at which the filter is offered
    int fID = 0;
    TRefreshCallBack fRefresh;      // copy of the registry's, handed on by RebuildStrList
    TNotifyEvent FOnClick;          // run by the list fill after the list is rebuilt
    TFilter *fParent = nullptr;     // the registry that registered the filter

    // Applies the filter (with its dialog where it has one).
    virtual void GetFilter(QObject *Owner);
    // Sets fName and fDescription from the current language.
    virtual void ChangLang();

protected:
    TFilter &Registry() const;
    // fName and fDescription from the current language.
    void SetLangTexts(TLangMessageID nameId, TLangMessageID descriptionId);
    // Makes this filter the registry's active one with these fragments.
    void SetFragments(const QString &joinScript, const QString &andScript);
    // Calls the handed-on refresh callback (a filter rejected as a duplicate has none).
    void Refresh(QObject *Sender) const;
    // A parent for a filter dialog so that it opens over the main window.
    static QWidget *DialogParent();
};

// One line of a registry's name list: the filter's name and the filter.
struct TFilterLine {
    QString Name;
    TFilterItem *Filter = nullptr;
};

// What a registry holds about the filter applied last: enough to put it back
// when the list fill it asked for was stopped.
struct TFilterState {
    TFilterItem *ActiveFilter = nullptr;
    QString ActiveDescription;
    QString ActiveNoTranslateDescription;
    QString AndScript;
    QString JoinScript;
    QString FindText;
    bool ShowResult = false;
    bool DownDirection = false;
    bool DiferentChar = false;
    bool CompleteWord = false;
    bool OnlyFirstRec = false;
    bool IndividualWord = false;
    std::shared_ptr<const TTextCondition> TextCondition;
};

// A filter registry: the filters of one document list, in registration order,
// with the fragments and options of the filter applied last.
class TFilter {
public:
    TFilter();
    ~TFilter();
    TFilter(const TFilter &) = delete;
    TFilter &operator=(const TFilter &) = delete;

    QList<TFilterItem *> fList;     // owned, registration order
    QList<TFilterLine> fStrList;    // one line per listed filter, rebuilt by RebuildStrList
    TFilterItem *fActiveFilter = nullptr;
    QString fAndScript;             // condition: the list query adds "and (" + fAndScript + ")"
    QString fJoinScript;            // join: inserted after the list query's fixed joins
    QString fFindText;              // word filter: the search text
    bool fShowResult = false;       // word filter: run the full-text search after the fill
    bool fDownDirection = false;    // word filter: stored, read by nothing
    bool fDiferentChar = false;     // word filter: case-sensitive
    bool fCompleteWord = false;     // word filter: whole words only
    bool fOnlyFirstRec = false;     // word filter: first hit per document only
    bool fIndividualWord = false;   // word filter: each word separately
    int fID = 0;                    // ID of the filter registered last
    TRefreshCallBack fRefresh;
    // Set with fAndScript by a filter whose text test the program evaluates.
    std::shared_ptr<const TTextCondition> fTextCondition;

    // The condition fragment the engine evaluates: fAndScript, without the
    // text test of fTextCondition while it belongs to fAndScript.
    QString EngineAndScript() const;
    // That text test, or nullptr.
    std::shared_ptr<const TPlainTextMatch> TextMatch() const;

    // Registers a filter and returns it; a duplicate (same ID or name) is
    // reported, destroyed and nullptr returned.
    TFilterItem *RegistrFilterItem(std::unique_ptr<TFilterItem> FilterItem);
    TFilterItem *GetFilterItem(int Index) const;
    // The last listed filter with this ID, or nullptr.
    TFilterItem *GetFilterItemByID(int ID) const;
    // True (after a message) when a listed filter has the same ID or name.
    bool Duplicates(const TFilterItem &FilterItem) const;
    void DoFnc(QObject *Sender);
    void DestroyAllFilterItems();
    void RebuildStrList();
    void UpdateLang();
    // The default refresh callback, until the main window sets its list fill.
    void OnExecute(QObject *Sender);

    QStringList Names() const; // the names of fStrList, in order

    TFilterState State() const;
    void Restore(const TFilterState &state);
    // A registry holding only this one's fragments, for a list statement built
    // away from the registry (which may change meanwhile).
    std::unique_ptr<TFilter> Fragments() const;
};

// Creates a filter of class T with its registration values and registers it.
template <class T>
T *RegisterNewFilter(TFilter &registry, int id, std::uint8_t rights, const QString &name,
                     const QString &description)
{
    auto item = std::make_unique<T>();
    item->fID = id;
    item->fRights = rights;
    item->fName = name;
    item->fDescription = description;
    return static_cast<T *>(registry.RegistrFilterItem(std::move(item)));
}

extern TFilter *DocFilter;     // the shared-document list
extern TFilter *UserDocFilter; // the user-document list

// Creates both registries, each refreshing through its own OnExecute.
void FilterUnit_Initialization();
void FilterUnit_Finalization();
