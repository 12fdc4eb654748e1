// A document's update history: the overview page, its stored versions and the
// operations behind the page's links; the update report pages.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/DocumentChange.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/HistoryPages.h"
#include "mainwindow/MainUnit.h"
#include "platform/CursorGuard.h"
#include "platform/Dialogs.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/DocumentRows.h"
#include "store/HistoryRows.h"
#include "store/Managers.h"
#include "store/Options.h"
#include "update/UpdateUnit.h"

#include <QAction>
#include <QDate>
#include <QScopeGuard>

#include <functional>

namespace {

QString managerNameForRights(int IDSpravci)
{
    QString name;
    // The name stays empty unless GetManagerName fills it for this id at the current RightsLevel.
    GetManagerName(RightsLevel, IDSpravci, name);
    return name;
}

// The administrator's display name on report pages; unknown ids show no name.
QString managerDisplayName(int IDSpravci)
{
    const int index = IndexOfManager(IDSpravci);
    return index < 0 ? QString() : ManagerList->Strings(index);
}

// The document whose overview a changed history rebuilds: that of the current
// navigation entry, or the one in the editor when the queue has none.
int overviewDocument()
{
    const TMemItem *entry = NavigationQueue->GetItemInfo();
    return entry ? entry->fDocInfo.fDocId : CurrentDocInfo->fDocId;
}

QString versionCaption(int UpdateNo)
{
    // For update 12 the caption is the localized "update number" text, a space, and "12".
    return GetLangMessage(Lang_UpdateNumber) + QLatin1Char(' ') + QString::number(UpdateNo);
}

// A report page of update Act replaces the content of Rich (the editor's
// document) once its rows are read; the question about unsaved edits comes
// before the editor is touched, and a page that is not written changes nothing.
bool writeUpdateReport(TForm1 &form, const std::function<RVDocument &()> &Rich, UpdateReportKind Kind, int Act,
                       TLangMessageID Heading)
{
    // Nothing is written while another document is still loading.
    if (LoadingDocument)
        return false;
    TDocumentChange change(form);
    if (!change.MayReplace())
        return false;
    QList<UpdateReportRow> rows;
    // The rows are read through ReadOffThread. If the read fails, false is returned and the editor
    // has not been touched yet.
    if (!form.ReadOffThread(VelmarData->ZConnection1,
                            [&](const DbConnection &connection) { rows = ReadUpdateReport(connection, Kind, Act); }))
        return false;
    // The report belongs to no stored document, so the form's document info is cleared before the
    // page is written.
    form.ClearDocInfo();
    HistoryPages::WriteReport(Rich(), GetLangMessage(Heading), rows, managerDisplayName);
    change.Commit();
    return true;
}

TLangMessageID reportHeading(UpdateReportKind Kind)
{
    // Maps each kind to its heading. Deleted, and any value not listed, falls through to the
    // deleted-documents heading.
    switch (Kind) {
    case UpdateReportKind::New: return Lang_New_Documents;
    case UpdateReportKind::Updated: return Lang_Updated_documents;
    case UpdateReportKind::Deleted: break;
    }
    return Lang_Deleted_Documents;
}

} // namespace

void TForm1::connectHistory()
{
    connect(ShowDocUpdateAction, &QAction::triggered, this, [this] { ShowDocUpdateActionExecute(); });
    connect(AktualizaceAction, &QAction::triggered, this, [this] { AktualizaceActionExecute(); });
}

void TForm1::ShowDocUpdateActionExecute() { GetHistoryList(CurrentDocInfo->fDocId, false); }

// Passes a copy of the current document's info, while DocID alone chooses whose history rows are
// read. DeleteHistory and AddHistory pass overviewDocument() for it.
bool TForm1::GetHistoryList(int DocID, bool Restore)
{
    TDocInfo_ doc;
    doc.CopyFrom(*CurrentDocInfo);
    return showOverview(doc, DocID, Restore);
}

bool TForm1::showOverview(const TDocInfo_ &Doc, int DocID, bool Restore)
{
    // An id of the users' database names some other shared document.
    if (LoadingDocument || DocID == -1 || Doc.fDocId <= 0 || !TVelmarData::IsSystemDatabase(Doc.fdatabase))
        return false;
    TDocumentChange change(*this);
    // The user may refuse to give up unsaved edits; then nothing changes.
    if (!change.MayReplace())
        return false;
    QList<HistoryListRow> rows;
    QByteArray templatePage;
    // The history rows and the template body with id 0 are both read before the editor or the
    // document info changes. A failed read leaves everything as it was.
    if (!ReadOffThread(VelmarData->ZConnection1, [&](const DbConnection &connection) {
            rows = ReadHistoryList(connection, DocID);
            templatePage = ReadBodyOnly(connection, 0);
        }))
        return false;
    CursorGuard wait(Qt::WaitCursor);
    CurrentDocInfo->CopyFrom(Doc);
    // The page is marked as a generated overview, and the edit action is unchecked and disabled
    // for it.
    CurrentDocInfo->fTypDoc = TDocInfo_::UpdateOverviewPage;
    EditDocAction->setChecked(false);
    EditDocAction->setEnabled(false);
    SetEditMode(false);

    HistoryPages::OverviewFacts facts;
    facts.FileName = CurrentDocInfo->fFileName;
    facts.Created = CurrentDocInfo->fCreatedDate;
    facts.LastUpdated = CurrentDocInfo->fLastUpdatedDate;
    facts.Deleted = CurrentDocInfo->Smazany;
    // The administrator shown is the one in the first history row, or id 0 when there are no rows.
    facts.Manager = managerNameForRights(rows.isEmpty() ? 0 : rows.first().IDSpravci);
    facts.Size = CurrentDocInfo->fSize;

    // The editor is cleared, the template body loaded, and the overview appended after it. The
    // full-rights flag is true only at RightsLevel 1.
    change.ClearEditor();
    SRichViewEdit->loadBody(templatePage);
    SetDefaultPrinterProperty(SRichViewEdit);
    HistoryPages::AppendOverview(SRichViewEdit->documentForChange(), facts, rows, RightsLevel == 1,
                                 managerNameForRights);
    SRichViewEdit->format();
    change.Commit();
    setWindowTitle(WindowCaption(GetLangMessage(Lang_OverviewDocumentUpdates)));

    // Restore is handed to the queue bookkeeping, then the queue view and the actions are
    // refreshed.
    RememberUpdate(Restore);
    UpdateFronta();
    UpdateButtons();
    // A generated page does not count as an unsaved edit.
    SRichViewEdit->setModified(false);
    UpdateDocumentActions();
    return true;
}

// The version is found by HistoryID alone; the document id is not used.
bool TForm1::LoadHistory(int HistoryID, int /*DocID*/, bool Restore)
{
    TDocInfo_ doc;
    doc.CopyFrom(*CurrentDocInfo);
    return showVersion(doc, HistoryID, Restore);
}

bool TForm1::showVersion(const TDocInfo_ &Doc, int HistoryID, bool Restore)
{
    if (LoadingDocument || Doc.fDocId <= 0 || !TVelmarData::IsSystemDatabase(Doc.fdatabase))
        return false;
    TDocumentChange change(*this);
    if (!change.MayReplace())
        return false;
    HistoryVersionRow version;
    if (!ReadOffThread(VelmarData->ZConnection1,
                       [&](const DbConnection &connection) { version = ReadHistoryVersion(connection, HistoryID); }))
        return false;
    EditDocAction->setChecked(false);
    SetEditMode(false);
    // Read-only is set before any content is loaded.
    SRichViewEdit->setReadOnly(true);
    {
        CursorGuard wait(Qt::WaitCursor);
        // The history record is built from the row just read, and CurrentDocInfo owns it once it
        // is moved there.
        auto historie = std::make_unique<THistorie>();
        historie->fID = HistoryID;
        historie->fDatumZmeny = version.DatumZmeny;
        historie->faktualizace = version.Aktualizace;
        CurrentDocInfo->CopyFrom(Doc);
        CurrentDocInfo->fHistorie = std::move(historie);
        CurrentDocInfo->fTypDoc = TDocInfo_::HistoryVersionPage;

        change.ClearEditor();
        SetDefaultPrinterProperty(SRichViewEdit);
        SRichViewEdit->loadBody(version.PopisRTF);
        // Styles that the loaded version's body does not use are dropped before formatting.
        SRichViewEdit->documentForChange().deleteUnusedStyles();
        SRichViewEdit->format();
        change.Commit();
        WaitForEditorLoad();
    }
    SRichViewEdit->setModified(false);
    const QString caption = versionCaption(CurrentDocInfo->fHistorie->faktualizace);
    setWindowTitle(WindowCaption(caption));

    // A new queue entry is added only when Restore is false. When Restore is true, the visit comes
    // from the queue, which already holds the entry. The entry records HistoryID and marks both
    // the tree and the item as -1.
    if (!Restore) {
        auto item = std::make_unique<TMemItem>();
        item->Keep(*CurrentDocInfo);
        item->fUpdateNo = HistoryID;
        item->fIDAction = TFronta::HistoryVersion;
        item->fCaption = CurrentDocInfo->fFileName + QStringLiteral(" - ") + caption;
        item->fHint = item->fCaption;
        item->fStromID = -1;
        item->fItemNo = -1;
        NavigationQueue->AddJump(std::move(item));
    }
    UpdateFronta();
    UpdateButtons();
    UpdateDocumentActions(); // a version is edited and saved at full rights only
    return true;
}

void TForm1::DeleteHistory(int HistoryID)
{
    // The links are offered at full rights only; a tag typed into a document is not.
    if (RightsLevel != 1 || !HoldsSharedDocument())
        return;
    EditDocAction->setChecked(false);
    EditDocAction->setEnabled(false);
    SetEditMode(false);
    // The update number is read only so the question can name it.
    int number = 0;
    {
        CursorGuard wait(Qt::WaitCursor);
        number = ReadHistoryUpdateNo(VelmarData->ZConnection1, HistoryID);
    }
    // Any answer except Yes stops here, and nothing is deleted.
    if (Dialogs::ask(GetLangMessage(Lang_AreYouSureRemoveUpdate) + QString::number(number),
                     GetLangMessage(Mess_confirmation), Dialogs::Buttons::YesNo, this) != Dialogs::Answer::Yes)
        return;
    {
        CursorGuard wait(Qt::WaitCursor);
        DeleteHistoryRow(VelmarData->ZConnection1, HistoryID);
    }
    // Rebuilds the overview of overviewDocument() with Restore true after the delete.
    GetHistoryList(overviewDocument(), true);
}

void TForm1::EditHistory(int HistoryID)
{
    if (RightsLevel != 1)
        return;
    // If the version fails to load, for example because the user kept unsaved edits, the editor is
    // not switched to edit mode.
    if (!LoadHistory(HistoryID, CurrentDocInfo->fDocId, false))
        return;
    EditDocActionExecute();
    // The edit action is enabled only after the switch to edit mode.
    EditDocAction->setEnabled(true);
}

void TForm1::AddHistory()
{
    if (RightsLevel != 1 || !HoldsSharedDocument())
        return;
    // The new record takes the current update number from the program options and today's date.
    // The overview is then rebuilt.
    InsertHistoryRecord(VelmarData->ZConnection1, CurrentDocInfo->fDocId, ProgramOptions->AktualizaceNo,
                        QDate::currentDate());
    GetHistoryList(overviewDocument(), true);
}

bool TForm1::WriteNewDocumentsToRich(RVDocument &Rich, int Act)
{
    // Each of these three wrappers writes into the document it is given, with its fixed report
    // kind and heading.
    return writeUpdateReport(*this, [&Rich]() -> RVDocument & { return Rich; }, UpdateReportKind::New, Act,
                             reportHeading(UpdateReportKind::New));
}

bool TForm1::WriteActDocumentsToRich(RVDocument &Rich, int Act)
{
    return writeUpdateReport(*this, [&Rich]() -> RVDocument & { return Rich; }, UpdateReportKind::Updated, Act,
                             reportHeading(UpdateReportKind::Updated));
}

bool TForm1::WriteDeletedDocumentsToRich(RVDocument &Rich, int Act)
{
    return writeUpdateReport(*this, [&Rich]() -> RVDocument & { return Rich; }, UpdateReportKind::Deleted, Act,
                             reportHeading(UpdateReportKind::Deleted));
}

bool TForm1::ShowUpdateReport(UpdateReportKind Kind, int Act)
{
    // The editor's document is taken for the page only once the page is written.
    if (!writeUpdateReport(*this, [this]() -> RVDocument & { return SRichViewEdit->documentForChange(); }, Kind, Act,
                           reportHeading(Kind)))
        return false;
    // After a report is written, the editor is formatted and marked unmodified.
    SRichViewEdit->format();
    SRichViewEdit->setModified(false);
    UpdateDocumentActions();
    return true;
}

void TForm1::AktualizaceActionExecute()
{
    // Without an update form, the changed-documents page is written at once. With one, a running
    // update stops here. Otherwise the action is disabled for the duration of the net update.
    if (UpdateForm) {
        if (UpdateForm->IsRunning())
            return;
        AktualizaceAction->setEnabled(false);
        const TUpdateForm::Outcome outcome = UpdateForm->DoUpdateFromNet();
        AktualizaceAction->setEnabled(true);
        // A close requested during the update closes the window instead of writing a page.
        if (m_closeAfterUpdate) {
            m_closeAfterUpdate = false;
            close();
            return;
        }
        // A refused address fetched nothing, like an update that found nothing new.
        if (outcome != TUpdateForm::Outcome::Done && outcome != TUpdateForm::Outcome::AddressRefused)
            return;
    }
    // The page lists the documents changed since the newest date in the data.
    WriteDocsToRichBydate(VelmarData->GetMaxDate().date());
}

void TForm1::WriteDocsToRichBydate(const QDate &Date)
{
    if (LoadingDocument)
        return;
    TDocumentChange change(*this);
    // The same order as the other pages: the unsaved-edits question and the read come first, and
    // the editor is cleared only after both succeed.
    if (!change.MayReplace())
        return;
    QList<UpdateReportRow> rows;
    if (!ReadOffThread(VelmarData->ZConnection1,
                       [&](const DbConnection &connection) { rows = ReadDocumentsChangedSince(connection, Date); }))
        return;
    SRichViewEdit->clear();
    EditDocAction->setChecked(false);
    SetEditMode(false);
    ClearDocInfo();
    SRichViewEdit->setReadOnly(true);
    HistoryPages::WriteChangedSince(SRichViewEdit->documentForChange(), Date, rows);
    SRichViewEdit->format();
    change.Commit();
    SRichViewEdit->setModified(false);
    ShowCaptionInfo();
    UpdateDocumentActions();
}

void TForm1::WriteHistoryToRich(RVDocument &Rich)
{
    Rich.clear();
    // Each queue entry becomes a line with its action's icon, its caption, and the tag "1:<id>\".
    // Document 42, for example, gives "1:42\".
    for (const std::unique_ptr<TMemItem> &entry : NavigationQueue->fList)
        HistoryPages::AppendEntry(Rich, QStringLiteral("     "), TFronta::GetImageIndex(entry->fIDAction),
                                  entry->fCaption, QStringLiteral("1:%1\\").arg(entry->fDocInfo.fDocId));
}
