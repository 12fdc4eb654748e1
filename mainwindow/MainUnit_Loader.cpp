// The one road by which a stored document reaches the editor, and the
// generated folder pages.
#include "lang/LANG_Lokalize.h"
#include "mainwindow/BusyWait.h"
#include "mainwindow/DocPropertyUnit.h"
#include "mainwindow/DocumentChange.h"
#include "mainwindow/Fronta.h"
#include "mainwindow/Glyphs.h"
#include "mainwindow/LoadedDocument.h"
#include "mainwindow/MainUnit.h"
#include "mainwindow/PathViewer.h"
#include "mainwindow/dmActionsSRVAlpha.h"
#include "platform/CursorGuard.h"
#include "platform/Dialogs.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/DocumentRows.h"
#include "store/TreePaths.h"

#include <QAction>
#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QStringDecoder>

#include <optional>

namespace {

// A load that takes longer than this shows its progress.
constexpr int LoadProgressAfterMs = 300;

// Builds a folder link's tag: MakeCodeUrl gets the code and text, and its bytes are decoded
// through the windows-1250 decoder into a QString.
QString linkTag(QChar code, const QString &text)
{
    QStringDecoder decode("windows-1250");
    return decode(VelmarData->MakeCodeUrl(code, text));
}

} // namespace

// Returns false when a load is already under way, when the document on screen may not give way, or
// when a read fails or is stopped; true once the new document is shown. StromId != -1 with DocID 0
// asks for a generated folder page instead of a stored body.
bool TForm1::LoadFromDatabase(const QString &Database, int DocID, int StromId, const QString &AText, int ItemNo,
                              bool Restore, std::optional<bool> UserDoc)
{
    // Set while DirectLoadFromDatabase reads, so a second load cannot start in the middle of it.
    if (LoadingDocument)
        return false;
    const DbConnection &connection = VelmarData->ConnectionByName(Database);
    CursorGuard wait(Qt::WaitCursor);
    // Zoom and zoom mode are taken before the load and put back near the end, so a new document
    // keeps the view's zoom.
    const double zoom = SRichViewEdit->zoomPercent();
    const RVZoomMode zoomMode = SRichViewEdit->zoomMode();

    TDocumentChange change(*this);
    // Refusal returns before any read, so nothing on screen has changed yet.
    if (!change.MayReplace())
        return false;

    // Everything is read before anything changes: a read that fails or is
    // stopped leaves the document on screen as it was.
    const bool folderPage = StromId != -1 && DocID == 0;
    std::optional<LoadedDocument> loaded;
    QList<TreeChildRow> folderRows;
    if (!ReadOffThread(connection, [&](const DbConnection &c) {
            loaded = LoadedDocument::Read(c, DocID, TVelmarData::IsUserDatabase(Database), StromId);
        }))
        return false;
    // Folder children always come from ZConnection1, whatever database the document came from;
    // this second read only runs for a folder page.
    if (folderPage && !ReadOffThread(VelmarData->ZConnection1, [&](const DbConnection &c) {
            folderRows = ReadTreeChildren(c, StromId);
        }))
        return false;

    // Editing is switched off and the editor made read-only before the body changes, so the new
    // document always opens for reading.
    EditDocAction->setChecked(false);
    EditDocAction->setEnabled(false);
    SetEditMode(false);
    SRichViewEdit->setReadOnly(true);
    loaded->ApplyTo(*CurrentDocInfo, DocID, Database, UserDoc);
    change.ClearEditor();
    SetDefaultPrinterProperty(SRichViewEdit);
    SRichViewEdit->loadBody(loaded->body.RTF); // an empty or foreign body leaves an empty page
    change.Commit(StromId);

    // Links and paths are shown only once the editor has finished loading the body.
    WaitForEditorLoad();
    ShowLinks();

    *TreePaths = std::move(loaded->paths);
    auto *pathBar = static_cast<TPathViewer *>(AdresarkPathViewer);
    // The path button only shows when there is more than one path; with no paths the bar is
    // emptied.
    pathBar->setButtonVisible(TreePaths->Count() > 1);
    pathBar->setPath(TreePaths->Count() > 0 ? TreePaths->GetActivePath() : QString());
    pathBar->Tag = 0;
    ShowCaptionInfo();

    // Only a stored document (positive id) enters the history, and never when StromId is -2.
    if (CurrentDocInfo->fDocId > 0 && StromId != -2) {
        HistoryList->Add(CurrentDocInfo->fDocId, CurrentDocInfo->fFileName, CurrentDocInfo->fdatabase);
        RefreshHistoryNode();
    }
    Remember(Restore, StromId, AText);
    // The folder page is written after the stored body is loaded, then formatted, and the document
    // info is cleared; the page keeps AText as its name.
    if (folderPage) {
        writeFolderItems(SRichViewEdit->documentForChange(), folderRows, AText);
        SRichViewEdit->format();
        ClearDocInfo();
        m_pageName = AText;
    }
    if (zoomMode == RVZoomMode::Custom)
        SRichViewEdit->setZoomPercent(zoom);
    else
        SRichViewEdit->setZoomMode(zoomMode);
    UpdateFronta();
    ScrollEditorToItem(ItemNo);
    // Cleared after zoom, scrolling and the folder page, so none of these counts as an unsaved
    // change.
    SRichViewEdit->setModified(false);
    ShowCaptionInfo();

    UpdateDocumentActions();
    // A load stopped because the window closes (Exit, SIGTERM) asks nothing:
    // no one would answer, and the program would never end.
    if (!SRichViewEdit->loadProblem().isEmpty() && !m_closing && m_terminationRequests == 0)
        Dialogs::message(SRichViewEdit->loadProblem(), this);
    return true;
}

// Returns at once when the editor is not loading; otherwise busy-waits until loading ends, and
// stopping the wait stops the editor's load.
void TForm1::WaitForEditorLoad()
{
    if (!SRichViewEdit->isLoading())
        return;
    QElapsedTimer since;
    since.start();
    // Loads that end within a moment say nothing.
    const QMetaObject::Connection progress =
        connect(SRichViewEdit, &SRichViewEdit::loadProgress, this, [this, &since](qint64 done, qint64 total) {
            // Progress shows only after 300 ms and when a total is known; for example 50 of 200
            // bytes shows 25.
            if (since.elapsed() < LoadProgressAfterMs || total <= 0)
                return;
            stat1->showMessage(GetLangMessage(Lang_LoadingDocument).arg(done * 100 / total));
            stat1->repaint();
        });
    TBusyWait wait(this, {});
    wait.Wait([this] { return !SRichViewEdit->isLoading(); }, [this] { SRichViewEdit->stopLoading(); }, QString());
    // The handler holds `since` by reference, so it must be disconnected before this method
    // returns.
    disconnect(progress);
    stat1->clearMessage();
}

// Unmodified: true. Yes saves and returns false, so the saved document stays; No drops the changes
// and returns true; any other answer returns false.
bool TForm1::MayReplaceDocument()
{
    if (!SRichViewEdit->isModified())
        return true;
    const Dialogs::Answer answer = AskUnsavedChanges();
    // Yes saves the document as it stands and keeps it in the editor.
    if (answer == Dialogs::Answer::Yes)
        SaveActionExecute();
    if (answer != Dialogs::Answer::No)
        return false;
    SRichViewEdit->setModified(false); // discarded: nothing asks again on the way
    return true;
}

void TForm1::DirectLoadFromDatabase(const DbConnection &DataConnection, TSRichViewEdit *RichView, int DocID)
{
    CursorGuard wait(Qt::WaitCursor);
    {
        // The rollback resets LoadingDocument even if the read throws.
        const QScopedValueRollback<bool> loading(LoadingDocument, true);
        const QByteArray body = ReadBodyOnly(DataConnection, DocID);
        RichView->clear();
        RichView->loadBody(body);
    }
    RichView->setModified(false);
}

// Resets the document info to an unnamed, unsaved state: id -1, the logged user as manager, both
// dates null.
void TForm1::ClearDocInfo()
{
    CurrentDocInfo->fDocName = QStringLiteral("bezejmena");
    CurrentDocInfo->fFileName = QStringLiteral("bezejmena");
    CurrentDocInfo->fDocId = -1;
    CurrentDocInfo->fZmeneno = ZeroDate();
    CurrentDocInfo->fTypDoc = 0;
    CurrentDocInfo->fManagerID = LoggedUserID;
    CurrentDocInfo->fFrom->fDate = ZeroDate().date();
    CurrentDocInfo->fFrom->fnull = true;
    CurrentDocInfo->fTo->fDate = ZeroDate().date();
    CurrentDocInfo->fTo->fnull = true;
    CurrentDocInfo->fHistorie.reset();
    m_pageName.clear();
}

void TForm1::WriteItemsToRich(RVDocument &Rich, int ID, const QString &Adr)
{
    // Reads the children on the calling thread, unlike LoadFromDatabase, which reads them off the
    // thread.
    writeFolderItems(Rich, ReadTreeChildren(VelmarData->ZConnection1, ID), Adr);
}

// Writes Adr as a heading, then one indented, bulleted, linked line per child. A row with
// IDDokumenty <= 0 is a folder; a document with id 12 and title "X" gets the tag "1:12\X".
void TForm1::writeFolderItems(RVDocument &Rich, const QList<TreeChildRow> &rows, const QString &Adr)
{
    Rich.addText(Adr, 2, 0);
    for (const TreeChildRow &row : rows) {
        Rich.addText(QStringLiteral("     "), 0, 0);
        const bool folder = row.IDDokumenty <= 0;
        Rich.addBullet(folder ? Glyphs::Folder : Glyphs::Document, 0);
        // Only folder tags pass through the code page; a document tag keeps its title as it is.
        const QString tag = folder ? linkTag('0', QStringLiteral("%1\\%2").arg(row.IDSTROM).arg(row.NAZEV))
                                   : QStringLiteral("1:%1\\%2").arg(row.IDDokumenty).arg(row.NAZEV);
        Rich.addText(row.NAZEV, 4, -1, tag);
    }
}

void TForm1::SetDefaultPrinterProperty(TSRichViewEdit *RichView) { RichView->setDefaultPageProperties(1.5); }

void TForm1::ScrollEditorToItem(int ItemNo) { SRichViewEdit->scrollToItem(ItemNo); }

QString TForm1::SelectedEditorText() const { return SRichViewEdit->selectedText(); }
