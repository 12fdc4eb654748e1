/*
 * Implements the filter registries and the filter base class. A TFilter owns its TFilterItems,
 * rejects duplicates by ID or name, and hands each item its refresh callback through
 * RebuildStrList. An item applies itself by writing its join and condition into the registry with
 * SetFragments and then calling Refresh. State and Restore save and put back the active filter
 * with its fragments. FilterUnit_Initialization must run before filters register into DocFilter or
 * UserDocFilter.
 */
#include "filters/FilterUnit.h"

#include "lang/LANG_Lokalize.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QWidget>

TFilter *DocFilter = nullptr;
TFilter *UserDocFilter = nullptr;

namespace {
void showInformation(const QString &text)
{
    // The answer does not matter: both buttons just close the box.
    Dialogs::ask(text, QStringLiteral("Information"), Dialogs::Buttons::OkCancel, nullptr,
                 Dialogs::Kind::Information);
}
} // namespace

// This is the default for a filter without a dialog of its own: it only informs the user.
void TFilterItem::GetFilter(QObject *) { showInformation(QStringLiteral("Function don't present in filter")); }

void TFilterItem::ChangLang() {}

TFilter &TFilterItem::Registry() const { return *fParent; }

void TFilterItem::SetLangTexts(TLangMessageID nameId, TLangMessageID descriptionId)
{
    fDescription = GetLangMessage(descriptionId);
    fName = GetLangMessage(nameId);
}

void TFilterItem::SetFragments(const QString &joinScript, const QString &andScript)
{
    TFilter &registry = Registry();
    registry.fJoinScript = joinScript;
    registry.fAndScript = andScript;
    // Dropping it keeps a text test from an earlier filter from applying to the new fragment.
    registry.fTextCondition.reset();
    registry.fActiveFilter = this;
}

void TFilterItem::Refresh(QObject *Sender) const
{
    if (fRefresh)
        fRefresh(Sender);
}

QWidget *TFilterItem::DialogParent() { return QApplication::activeWindow(); }

TFilter::TFilter() = default;

TFilter::~TFilter() { DestroyAllFilterItems(); }

TFilterItem *TFilter::RegistrFilterItem(std::unique_ptr<TFilterItem> FilterItem)
{
    TFilterItem *item = FilterItem.get();
    const bool duplicate = Duplicates(*item);
    if (!duplicate) {
        // The first filter accepted becomes active, so fActiveFilter is set before any filter has
        // been applied.
        if (!fActiveFilter)
            fActiveFilter = item;
        // Ownership moves to fList here. release leaves FilterItem empty, so only a rejected item
        // is destroyed with it on return.
        fList.append(FilterItem.release());
    }
    item->FOnClick = [this](QObject *Sender) { DoFnc(Sender); };
    fID = item->fID;
    // The rebuild copies fRefresh into every listed filter, including the one just added.
    RebuildStrList();
    item->fParent = this;
    // Nothing refers to a rejected filter, so it goes with its unique_ptr.
    return duplicate ? nullptr : item;
}

TFilterItem *TFilter::GetFilterItem(int Index) const { return fList.at(Index); }

TFilterItem *TFilter::GetFilterItemByID(int ID) const
{
    for (auto it = fList.crbegin(); it != fList.crend(); ++it)
        if ((*it)->fID == ID)
            return *it;
    return nullptr;
}

bool TFilter::Duplicates(const TFilterItem &FilterItem) const
{
    for (const TFilterItem *item : fList)
        if (item->fID == FilterItem.fID || item->fName == FilterItem.fName) {
            Dialogs::message(QStringLiteral("Filter: ") + FilterItem.fName + QStringLiteral(" [ID:") +
                             QString::number(FilterItem.fID) + QStringLiteral("] Is duplicated, not used"));
            return true;
        }
    return false;
}

void TFilter::DoFnc(QObject *) {}

// Clears every list that points at the deleted filters, and fActiveFilter too, so the registry
// keeps no pointer to them.
void TFilter::DestroyAllFilterItems()
{
    for (TFilterItem *item : fList)
        delete item;
    fList.clear();
    fStrList.clear();
    fActiveFilter = nullptr;
}

void TFilter::RebuildStrList()
{
    fStrList.clear();
    for (TFilterItem *item : fList) {
        fStrList.append({item->fName, item});
        // Because fRefresh is handed out here, a change to the registry's fRefresh reaches the
        // filters only after the next rebuild.
        item->fRefresh = fRefresh;
    }
}

void TFilter::UpdateLang()
{
    for (TFilterItem *item : fList)
        item->ChangLang();
    // Rebuilt after ChangLang so the name list shows the new fName values.
    RebuildStrList();
}

void TFilter::OnExecute(QObject *) { showInformation(QStringLiteral("OnExecute")); }

QStringList TFilter::Names() const
{
    QStringList names;
    for (const TFilterLine &line : fStrList)
        names.append(line.Name);
    return names;
}

TFilterState TFilter::State() const
{
    // The descriptions are copied from the active filter, because a later Apply of the same filter
    // overwrites them.
    TFilterState state{fActiveFilter, {}, {}, fAndScript, fJoinScript, fFindText, fShowResult, fDownDirection,
                       fDiferentChar, fCompleteWord, fOnlyFirstRec, fIndividualWord, fTextCondition};
    if (fActiveFilter) {
        state.ActiveDescription = fActiveFilter->fDescription;
        state.ActiveNoTranslateDescription = fActiveFilter->fNoTranslateDescription;
    }
    return state;
}

void TFilter::Restore(const TFilterState &state)
{
    // Only a filter still registered can come back.
    if (state.ActiveFilter && !fList.contains(state.ActiveFilter))
        return;
    fActiveFilter = state.ActiveFilter;
    if (fActiveFilter) {
        fActiveFilter->fDescription = state.ActiveDescription;
        fActiveFilter->fNoTranslateDescription = state.ActiveNoTranslateDescription;
    }
    fAndScript = state.AndScript;
    fJoinScript = state.JoinScript;
    fFindText = state.FindText;
    fShowResult = state.ShowResult;
    fDownDirection = state.DownDirection;
    fDiferentChar = state.DiferentChar;
    fCompleteWord = state.CompleteWord;
    fOnlyFirstRec = state.OnlyFirstRec;
    fIndividualWord = state.IndividualWord;
    fTextCondition = state.TextCondition;
}

std::unique_ptr<TFilter> TFilter::Fragments() const
{
    // Only the join, the condition and the text condition are copied; the copy has no filters, no
    // active filter and default options.
    auto copy = std::make_unique<TFilter>();
    copy->fAndScript = fAndScript;
    copy->fJoinScript = fJoinScript;
    copy->fTextCondition = fTextCondition;
    return copy;
}

QString TFilter::EngineAndScript() const
{
    // Example: a text condition set with fragment A applies while fAndScript is A. After another
    // filter writes B, the comparison fails and B is returned whole.
    return fTextCondition && fTextCondition->AndScript == fAndScript ? fTextCondition->EngineAndScript : fAndScript;
}

std::shared_ptr<const TPlainTextMatch> TFilter::TextMatch() const
{
    return fTextCondition && fTextCondition->AndScript == fAndScript ? fTextCondition->Match : nullptr;
}

void FilterUnit_Initialization()
{
    DocFilter = new TFilter;
    // The lambda captures the registry pointer itself rather than the global, so it keeps
    // targeting this registry.
    DocFilter->fRefresh = [registry = DocFilter](QObject *Sender) { registry->OnExecute(Sender); };
    UserDocFilter = new TFilter;
    UserDocFilter->fRefresh = [registry = UserDocFilter](QObject *Sender) { registry->OnExecute(Sender); };
}

void FilterUnit_Finalization()
{
    delete DocFilter;
    DocFilter = nullptr;
    delete UserDocFilter;
    UserDocFilter = nullptr;
}
