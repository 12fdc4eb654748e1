// The editor action module's page, view, file and paper commands.
#include "mainwindow/dmActionsSRVAlpha.h"


#include "mainwindow/BusyWait.h"
#include "platform/Dialogs.h"
#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVDialogSeam.h"
#include "platform/richview/RVLanguage.h"
#include "platform/richview/RVPageFormats.h"
#include "platform/richview/RVPageLanguage.h"
#include "platform/richview/RVPageSetupDialog.h"
#include "platform/richview/SRichViewEdit.h"

#include "platform/richview/RVFileIO.h"
#include "platform/richview/RVPagedText.h"
#include "platform/richview/RVPrintPreview.h"
#include "platform/richview/RVPrinter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <atomic>
#include <stop_token>
#include <thread>

using RVPageLanguage::Text;

void TsrvActionsResource::offer(QAction *action)
{
    if (!m_offered.contains(action))
        m_offered.append(action);
    action->setToolTip(QString());
    action->setStatusTip(QString());
}

// Builds the page, view and file actions. Each set of alternatives gets its own QActionGroup,
// which is exclusive by default, so checking one format, orientation or layout unchecks the others
// in that set. Each group has this object as parent.
void TsrvActionsResource::makePageActions()
{
    for (QAction *a : std::as_const(PageFormats)) {
        offer(a);
        a->setCheckable(true);
    }
    auto *formats = new QActionGroup(this);
    for (QAction *a : std::as_const(PageFormats))
        formats->addAction(a);
    offer(srvActionPageSetup1);
    make(srvActionPortrait1, "srvActionPortrait1", QStringLiteral("Portrait"), true);
    make(srvActionLandscape1, "srvActionLandscape1", QStringLiteral("Landscape"), true);
    auto *orientation = new QActionGroup(this);
    for (QAction *a : {srvActionPortrait1, srvActionLandscape1}) {
        a->setCheckable(true);
        orientation->addAction(a);
    }
    make(srvActionShowPageBreaks1, "srvActionShowPageBreaks1", QStringLiteral("Show Page Breaks"), true);
    srvActionShowPageBreaks1->setCheckable(true);
    make(srvActionLayoutDraft1, "srvActionLayoutDraft1", QStringLiteral("Draft"), true);
    make(srvActionLayoutWeb1, "srvActionLayoutWeb1", QStringLiteral("Web Layout"), true);
    make(srvActionLayoutPrint1, "srvActionLayoutPrint1", QStringLiteral("Print Layout"), true);
    auto *layouts = new QActionGroup(this);
    // layoutActions lists the layouts in RVLayoutMode order, and wirePageActions and
    // updatePageStates index the same list.
    for (QAction *a : layoutActions()) {
        a->setCheckable(true);
        layouts->addAction(a);
    }
    make(srvActionQuickPrint1, "srvActionQuickPrint1", QStringLiteral("Quick Print"), true);
    offer(srvActionPrint1);
    offer(srvActionPreview1);
    for (QAction *a : {rvActionNew1, rvActionOpen1, rvActionSave1, rvActionSaveAs1, rvActionExport1})
        offer(a);
    // Thumbnails start checked; wirePageActions passes the checked state to OnThumbnailsExecuted
    // on each trigger.
    offer(srvActionThumbnails1);
    srvActionThumbnails1->setCheckable(true);
    srvActionThumbnails1->setChecked(true);
    srvActionPrint1->setShortcut(QKeySequence::Print);
}

// Each format action captures its position i in PageFormats, which applyPageFormat hands to
// RVPageFormats::apply, so a format's place in the list is the index it is applied with.
void TsrvActionsResource::wirePageActions()
{
    for (int i = 0; i < PageFormats.size(); ++i)
        connect(PageFormats[i], &QAction::triggered, this, [this, i] { applyPageFormat(i); });
    connect(srvActionPageSetup1, &QAction::triggered, this, [this] { executePageSetup(); });
    connect(srvActionPortrait1, &QAction::triggered, this, [this] { setLandscape(false); });
    connect(srvActionLandscape1, &QAction::triggered, this, [this] { setLandscape(true); });
    // This is wired through toggled rather than triggered, so the setChecked call in
    // updatePageStates also reaches the editor.
    connect(srvActionShowPageBreaks1, &QAction::toggled, m_editor, &SRichViewEdit::setShowPageBreaks);
    const QList<QAction *> layouts = layoutActions();
    // Layout index i is cast straight to RVLayoutMode, e.g. the third action (index 2) selects
    // mode 2.
    for (int i = 0; i < layouts.size(); ++i)
        connect(layouts[i], &QAction::triggered, this, [this, i] { m_editor->setLayoutMode(RVLayoutMode(i)); });
    // Any layout change, whether from these actions or from elsewhere, refreshes every action's
    // state.
    connect(m_editor, &SRichViewEdit::layoutModeChanged, this, &TsrvActionsResource::updatePageStates);
    // OnNew, OnThumbnailsExecuted and the other On callbacks are optional; when one is unset its
    // action does nothing.
    connect(rvActionNew1, &QAction::triggered, this, [this] {
        if (OnNew)
            OnNew();
    });
    connect(rvActionOpen1, &QAction::triggered, this, [this] { executeOpen(); });
    connect(srvActionThumbnails1, &QAction::triggered, this, [this](bool checked) {
        if (OnThumbnailsExecuted)
            OnThumbnailsExecuted(checked);
    });
    connect(rvActionSave1, &QAction::triggered, this, [this] { executeSave(); });
    connect(rvActionSaveAs1, &QAction::triggered, this, [this] { executeSaveAs(); });
    connect(rvActionExport1, &QAction::triggered, this, [this] { executeExport(); });
    connect(srvActionPrint1, &QAction::triggered, this, [this] { executePrint(); });
    connect(srvActionQuickPrint1, &QAction::triggered, this, [this] { executeQuickPrint(); });
    connect(srvActionPreview1, &QAction::triggered, this, [this] { executePreview(); });
}

// Re-derives every action's checked and enabled state from the editor's current setup. A format is
// checked only when its index equals what RVPageFormats::find returns, so an index outside the
// list leaves no format checked.
void TsrvActionsResource::updatePageStates()
{
    const RVPageSetup &page = m_editor->pageSetup();
    const int format = RVPageFormats::find(page);
    for (int i = 0; i < PageFormats.size(); ++i) {
        PageFormats[i]->setEnabled(true);
        PageFormats[i]->setChecked(i == format);
    }
    srvActionPageSetup1->setEnabled(true);
    srvActionPortrait1->setEnabled(true);
    srvActionLandscape1->setEnabled(true);
    (page.isLandscape() ? srvActionLandscape1 : srvActionPortrait1)->setChecked(true);
    srvActionShowPageBreaks1->setEnabled(true);
    srvActionShowPageBreaks1->setChecked(m_editor->showPageBreaks());
    const QList<QAction *> layouts = layoutActions();
    for (int i = 0; i < layouts.size(); ++i) {
        layouts[i]->setEnabled(true);
        // The layout whose index equals the mode's integer value is checked, and every other
        // layout is unchecked.
        layouts[i]->setChecked(i == int(m_editor->layoutMode()));
    }
    for (QAction *a : {srvActionPrint1, srvActionQuickPrint1, srvActionPreview1, rvActionSave1, rvActionSaveAs1,
                       rvActionExport1, srvActionThumbnails1})
        a->setEnabled(true);
    // A file replaces the document only while it is being edited.
    rvActionNew1->setEnabled(!m_editor->isReadOnly());
    rvActionOpen1->setEnabled(!m_editor->isReadOnly());
}

// Retranslates only the captions created here with make; actions passed to offer keep whatever
// text they already have.
void TsrvActionsResource::localizePageActions()
{
    using RVPageLanguage::text;
    srvActionPortrait1->setText(text(Text::Portrait));
    srvActionLandscape1->setText(text(Text::Landscape));
    srvActionShowPageBreaks1->setText(text(Text::ShowPageBreaks));
    srvActionLayoutDraft1->setText(text(Text::Draft));
    srvActionLayoutWeb1->setText(text(Text::WebLayout));
    srvActionLayoutPrint1->setText(text(Text::PrintLayout));
    srvActionQuickPrint1->setText(text(Text::QuickPrint));
}

// Builds a fresh list on each call; its order is what maps index i to RVLayoutMode(i) in both the
// wiring and the state update.
QList<QAction *> TsrvActionsResource::layoutActions() const
{
    // In the order of RVLayoutMode and of the editor's horizontal button bar.
    return {srvActionLayoutDraft1, srvActionLayoutWeb1, srvActionLayoutPrint1};
}

namespace {
// A page command changes the document only in edit mode; in view mode it changes the view.
void changePage(SRichViewEdit *editor, const RVPageSetup &page)
{
    // An equal setup returns early, so picking the page already in force records no undo step and
    // does not mark the document modified.
    if (editor->pageSetup() == page)
        return;
    editor->setPageSetup(page); // in edit mode an undoable change that marks the document modified
}
} // namespace

// Edits a copy of the current setup, so changePage can compare it with the original; the action
// states are refreshed whether or not the page changed.
void TsrvActionsResource::applyPageFormat(int index)
{
    if (!m_editor)
        return;
    RVPageSetup page = m_editor->pageSetup();
    RVPageFormats::apply(page, index);
    changePage(m_editor, page);
    updatePageStates();
}

// Choosing the orientation already in force is a no-op in changePage, but the radio checks are
// still refreshed.
void TsrvActionsResource::setLandscape(bool landscape)
{
    if (!m_editor)
        return;
    RVPageSetup page = m_editor->pageSetup();
    page.setLandscape(landscape);
    changePage(m_editor, page);
    updatePageStates();
}

// Returns true only when the dialog is accepted; a cancel leaves the page untouched. The dialog
// shows measures in the control panel's display units.
bool TsrvActionsResource::executePageSetup()
{
    if (!m_editor)
        return false;
    RVPageSetupDialog dialog(m_editor->pageSetup(), RVAControlPanel1.DisplayUnits, m_editor->window());
    if (RVDialogSeam::exec(dialog) != QDialog::Accepted)
        return false;
    changePage(m_editor, dialog.pageSetup());
    updatePageStates();
    return true;
}

// Reads the title from the action's PrintTitle dynamic property; when that property is missing or
// empty, DefaultFileName is used instead.
QString TsrvActionsResource::printTitle(const QAction *printAction) const
{
    const QString title = printAction->property("PrintTitle").toString();
    return title.isEmpty() ? RVAControlPanel1.DefaultFileName : title;
}

namespace {
// Pages painted on a worker from a copy of the document, so that a long
// document never holds up the window; the dialog of RVBackgroundWork shows the
// progress and lets the user cancel.
RVPrinter::PageCallback reporting(RVBackgroundWork::Progress &progress)
{
    // Holds progress by reference, so the callback is valid only while RVBackgroundWork's Progress
    // object lives. It stores the page counts and returns false once the user has cancelled.
    return [&progress](int done, int total) {
        progress.total = total;
        progress.done = done;
        return !progress.cancelled;
    };
}

bool printOn(SRichViewEdit *editor, std::shared_ptr<QPrinter> printer, const QString &title)
{
    // The message is shared with the worker lambda, so the worker writes into an object that this
    // function reads after run returns.
    auto error = std::make_shared<QString>();
    const bool printed = RVBackgroundWork::run(
        editor->window(), RVPageLanguage::text(Text::Printing),
        [doc = editor->document(), bullets = editor->imageList(), printer, title, error](RVBackgroundWork::Progress &p) {
            // The document, image list, printer and title are captured by value when printing
            // starts, and the worker lays out pages from those copies.
            const RVPagedText text(doc, bullets);
            return RVPrinter::print(text, *printer, title, error.get(), reporting(p));
        });
    // A failure with an empty message counts as a cancel and stays silent; a false result with a
    // message produces the error dialog.
    if (printed || error->isEmpty()) // nothing to say after a cancel
        return printed;
    Dialogs::error(RVPageLanguage::text(Text::PrintFailed) + QStringLiteral(": ") + *error, editor->window());
    return false;
}
} // namespace

bool TsrvActionsResource::executePrint()
{
    if (!m_editor)
        return false;
    // Shared so that the worker lambda in printOn holds its own reference to the printer.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), m_editor->window());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    // The view's count (laying out every page here would hold up the window).
    dialog.setMinMax(1, std::max(1, m_editor->pageCount()));
    if (RVDialogSeam::exec(dialog) != QDialog::Accepted)
        return false;
    return printOn(m_editor, printer, printTitle(srvActionPrint1));
}

bool TsrvActionsResource::executeQuickPrint()
{
    if (!m_editor)
        return false;
    // Refuses only when there is neither a system default printer nor a QuickPrinterFactory; with
    // a factory set, its printer is used even when no default exists.
    if (QPrinterInfo::defaultPrinter().isNull() && !QuickPrinterFactory) {
        Dialogs::error(RVPageLanguage::text(Text::PrintFailed), m_editor->window());
        return false;
    }
    // No dialog is shown; without a factory, a default QPrinter targets the system default printer
    // with default settings.
    std::shared_ptr<QPrinter> printer = QuickPrinterFactory ? std::shared_ptr<QPrinter>(QuickPrinterFactory())
                                                            : std::make_shared<QPrinter>(QPrinter::HighResolution);
    return printOn(m_editor, printer, printTitle(srvActionQuickPrint1));
}

void TsrvActionsResource::executePreview()
{
    if (!m_editor)
        return;
    // Opens at once: the pages are laid out and painted on the preview's own
    // thread. Printing from it prints the document itself, not the pictures.
    RVPrintPreview dialog(m_editor->document(), m_editor->imageList(), m_editor->window());
    dialog.setObjectName(QStringLiteral("srvPreviewDialog"));
    dialog.resize(900, 700);
    RVDialogSeam::exec(dialog);
    // The print request is handled after the preview has closed, through the same dialog path as
    // the Print command.
    if (dialog.printRequested())
        executePrint();
}

namespace {
using RVPageLanguage::text;

// The dialogs build their filter lists from these strings, and formatOfChoice compares the chosen
// filter against the same strings.
QString filterOf(Text id) { return text(id); }

// A command's caption as a window title: no accelerator, no trailing dots.
QString dialogTitle(RVLanguage::Text id)
{
    // Strips every ampersand and every "..." from the caption, e.g. "Save &As..." becomes "Save
    // As".
    return RVLanguage::text(id).remove('&').remove(QLatin1String("..."));
}

// The format by the filter the user picked, else by the name's extension.
RVFileIO::Format formatOfChoice(const QString &fileName, const QString &filter, RVFileIO::Format fallback)
{
    const std::pair<Text, RVFileIO::Format> byFilter[] = {{Text::RtfFiles, RVFileIO::Format::Rtf},
                                                          {Text::RvfFilter, RVFileIO::Format::Rvf},
                                                          {Text::HtmlFiles, RVFileIO::Format::Html},
                                                          {Text::TextFiles, RVFileIO::Format::Text},
                                                          {Text::PdfFiles, RVFileIO::Format::Pdf}};
    // A typed extension wins over the filter: "notes.html" chosen under the RTF filter is saved as
    // HTML. The fallback is passed on to formatOf.
    if (!QFileInfo(fileName).suffix().isEmpty())
        return RVFileIO::formatOf(fileName, fallback);
    // With no extension, the filter decides. The RVF entry is also matched by its title prefix,
    // because the dialogs build that filter as the title plus " (*.rvf)" rather than through
    // filterOf.
    for (const auto &[id, format] : byFilter)
        if (filter == filterOf(id) || filter.startsWith(text(Text::RvfTitle)) && id == Text::RvfFilter)
            return format;
    // An unmatched filter, such as "* (*)", gives the fallback.
    return fallback;
}

// Writes the editor's document; a failure is reported with its reason.
bool saveDocument(SRichViewEdit *editor, const QString &fileName, RVFileIO::Format format, const QString &title,
                  Text failure)
{
    auto error = std::make_shared<QString>();
    bool saved = false;
    // PDF needs page layout, so it runs on a worker with a cancellable progress dialog; every
    // other format is written directly on this thread.
    if (format == RVFileIO::Format::Pdf) {
        saved = RVBackgroundWork::run(editor->window(), text(Text::Exporting),
                                      [doc = editor->document(), bullets = editor->imageList(), fileName, title,
                                       error](RVBackgroundWork::Progress &p) {
                                          const RVPagedText pages(doc, bullets);
                                          return RVPrinter::exportPdf(pages, fileName, title, error.get(),
                                                                      reporting(p));
                                      });
    } else {
        saved = RVFileIO::save(editor->document(), fileName, format, error.get(), title);
    }
    // As in printOn, a false result with an empty message is a cancel and produces no dialog.
    if (saved || error->isEmpty()) // nothing to say after a cancel
        return saved;
    Dialogs::error(text(failure) + QStringLiteral("\n") + *error, editor->window());
    return false;
}

QString withExtension(const QString &fileName, RVFileIO::Format format)
{
    // A name with any suffix is kept exactly as typed.
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // Indexed by the enum's integer value, so this list follows the order Rtf, Rvf, Html, Text,
    // Pdf; e.g. "report" with Pdf becomes "report.pdf".
    static const char *ext[] = {".rtf", ".rvf", ".html", ".txt", ".pdf"};
    return fileName + QLatin1String(ext[int(format)]);
}
} // namespace

// Returns true only when the reader succeeded and the user did not stop it. On a stop the error is
// cleared, so callers see false with an empty error and stay silent, as executeOpen does.
bool TsrvActionsResource::loadFileWaiting(const QString &fileName, RVDocument &doc, QString *error, RVCuts *cuts)
{
    // Read on a thread of its own (the reader touches no widget): a file of
    // megabytes takes seconds, and the window paints on meanwhile.
    std::atomic<bool> done{false};
    bool ok = false;
    std::stop_source stop;
    // Captures done, ok, doc, error and cuts by reference, so they must stay valid until the join
    // below. The empty queued call posts an event, so the wait's loop wakes and rechecks done.
    std::thread reader([&, token = stop.get_token()] {
        ok = RVFileIO::load(fileName, doc, error, cuts, token);
        done = true;
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection); // wakes the wait
    });
    // With no editor, the wait has no parent window.
    TBusyWait wait(m_editor ? m_editor->window() : nullptr, {});
    // Esc asks the reader to stop; what it read by then is dropped.
    const bool stopped =
        wait.Wait([&] { return done.load(); }, [&] { stop.request_stop(); }, QString()) == TBusyWait::Outcome::Stopped;
    // Joining waits for the reader even after Esc, because it writes to locals of this frame.
    reader.join();
    // error may be null; a stop with a null error still returns false.
    if (stopped && error)
        error->clear();
    return ok && !stopped;
}

bool TsrvActionsResource::executeOpen()
{
    // Opening is refused in read-only mode, which matches the disabled Open action in
    // updatePageStates, and also when OnQueryUnsaved returns false.
    if (!m_editor || m_editor->isReadOnly())
        return false;
    if (OnQueryUnsaved && !OnQueryUnsaved())
        return false;
    RVDialogSeam::FileRequest request;
    request.mode = RVDialogSeam::FileMode::Open;
    request.caption = dialogTitle(RVLanguage::Text::Open);
    request.filters = QStringList{filterOf(Text::RtfFiles), filterOf(Text::HtmlFiles),
                                  text(Text::RvfTitle) + QStringLiteral(" (*.rvf)"), filterOf(Text::TextFiles),
                                  QStringLiteral("* (*)")}
                          .join(QStringLiteral(";;"));
    request.selectedFilter = filterOf(Text::RtfFiles);
    const QString fileName = RVDialogSeam::chooseFile(request, nullptr, m_editor->window());
    if (fileName.isEmpty())
        return false;
    // Loads into a copy of the current document, so a failed or stopped load leaves the editor's
    // document as it was.
    RVDocument loaded = m_editor->document();
    QString error;
    RVCuts cuts;
    if (!loadFileWaiting(fileName, loaded, &error, &cuts)) {
        if (error.isEmpty()) // stopped
            return false;
        Dialogs::error(text(Text::OpenFailed) + QStringLiteral("\n") + error, m_editor->window());
        return false;
    }
    // Only on success is the copy moved into the editor, re-formatted and marked unmodified;
    // FileName and the callback are updated after that.
    m_editor->documentForChange() = std::move(loaded);
    m_editor->format();
    m_editor->setModified(false);
    FileName = fileName;
    if (OnDocumentFileChange)
        OnDocumentFileChange(fileName);
    // When the reader reports any cuts and an info hook is set, their description is shown with
    // the file's bare name as the title.
    if (cuts.any() && dialogs.info)
        dialogs.info(cuts.describe(), QFileInfo(fileName).fileName());
    return true;
}

bool TsrvActionsResource::executeSave()
{
    if (!m_editor)
        return false;
    // With no file name yet, Save falls back to Save As.
    if (FileName.isEmpty())
        return executeSaveAs();
    // The format comes from the name's extension, through the one-argument form of formatOf.
    return saveDocument(m_editor, FileName, RVFileIO::formatOf(FileName), QFileInfo(FileName).fileName(),
                        Text::SaveFailed);
}

bool TsrvActionsResource::executeSaveAs()
{
    if (!m_editor)
        return false;
    RVDialogSeam::FileRequest request;
    request.mode = RVDialogSeam::FileMode::Save;
    request.caption = dialogTitle(RVLanguage::Text::SaveAs);
    // A document that has never been saved starts with DefaultFileName in the dialog.
    request.fileName = FileName.isEmpty() ? RVAControlPanel1.DefaultFileName : FileName;
    request.filters = QStringList{filterOf(Text::RtfFiles), text(Text::RvfTitle) + QStringLiteral(" (*.rvf)"),
                                  filterOf(Text::HtmlFiles), filterOf(Text::TextFiles)}
                          .join(QStringLiteral(";;"));
    request.selectedFilter = filterOf(Text::RtfFiles); // RTF is the default format
    QString filter;
    // filter receives the filter the user left selected, which formatOfChoice uses when the typed
    // name has no extension.
    const QString chosen = RVDialogSeam::chooseFile(request, &filter, m_editor->window());
    if (chosen.isEmpty())
        return false;
    const RVFileIO::Format format = formatOfChoice(chosen, filter, RVFileIO::Format::Rtf);
    const QString fileName = withExtension(chosen, format);
    // FileName and the callback change only after a successful write, so a failed save keeps the
    // old name.
    if (!saveDocument(m_editor, fileName, format, QFileInfo(fileName).fileName(), Text::SaveFailed))
        return false;
    FileName = fileName;
    if (OnDocumentFileChange)
        OnDocumentFileChange(fileName);
    return true;
}

// Unlike Save As, Export offers PDF, defaults to HTML and never changes FileName, so later saves
// still go to the document's own file.
bool TsrvActionsResource::executeExport()
{
    if (!m_editor)
        return false;
    RVDialogSeam::FileRequest request;
    request.mode = RVDialogSeam::FileMode::Save;
    request.caption = dialogTitle(RVLanguage::Text::Export);
    request.fileName = exportFileName();
    request.filters = QStringList{filterOf(Text::HtmlFiles), filterOf(Text::RtfFiles), filterOf(Text::TextFiles),
                                  filterOf(Text::PdfFiles)}
                          .join(QStringLiteral(";;"));
    request.selectedFilter = filterOf(Text::HtmlFiles);
    QString filter;
    const QString chosen = RVDialogSeam::chooseFile(request, &filter, m_editor->window());
    if (chosen.isEmpty())
        return false;
    const RVFileIO::Format format = formatOfChoice(chosen, filter, RVFileIO::Format::Html);
    const QString fileName = withExtension(chosen, format);
    return saveDocument(m_editor, fileName, format, exportTitle(), Text::ExportFailed);
}

QString TsrvActionsResource::exportTitle() const
{
    // Prefers a non-blank DocumentName, then the saved file's bare name, then the Print action's
    // title.
    const QString name = DocumentName ? DocumentName().trimmed() : QString();
    if (!name.isEmpty())
        return name;
    return FileName.isEmpty() ? printTitle(srvActionPrint1) : QFileInfo(FileName).fileName();
}

QString TsrvActionsResource::exportFileName() const
{
    // Without a document name, the base of the file name or of the default name is used, e.g.
    // "C:/docs/report.v2.rtf" gives "report.v2".
    const QString name = DocumentName ? DocumentName().trimmed() : QString();
    if (name.isEmpty())
        return QFileInfo(FileName.isEmpty() ? RVAControlPanel1.DefaultFileName : FileName).completeBaseName();
    // A title may hold characters that no file name can.
    QString file = name;
    // Each slash, backslash, colon, wildcard, quote, angle bracket, pipe and control character
    // becomes an underscore, e.g. "Q1: Plan/Draft" gives "Q1_ Plan_Draft". The result is then cut
    // to 200 characters.
    static const QRegularExpression unfit(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    file.replace(unfit, QStringLiteral("_"));
    return file.left(200);
}
