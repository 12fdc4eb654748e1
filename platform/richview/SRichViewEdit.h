#pragma once

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVEditDamage.h"
#include "platform/richview/RVLimits.h"
#include "platform/richview/RVPageDecor.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVStyleUndo.h"
#include "platform/richview/RVTextBridge.h"
#include "platform/richview/RVUnits.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QRegion>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <optional>

class QLineF;
struct RVCuts;
class QTextDocument;
class QToolButton;

enum class RVZoomMode { Custom, PageWidth, FullPage };
enum class RVEditArea { Main, Header, Footer };
// Print: the pages as they are printed. Draft: one continuous sheet of the
// page's width without margins above and below, page ends as dotted lines.
// Web: one continuous sheet that wraps the text to the window's width.
enum class RVLayoutMode { Draft, Web, Print };

// The paged editor: shows an RVDocument as pages (page setup of the document,
// A4 portrait by default) with zoom, in view mode (read-only) or edit mode.
//
// Editing happens in a QTextDocument built from the model (RVTextBridge); the
// model is read back from it, lazily, whenever document() is asked for after an
// edit. Right after loadBody() or format() the model is the loaded one, so item
// numbers agree with any other RVDocument that loaded the same body. Changing the
// model through documentForChange() needs format() afterwards, which shows it anew
// (and clears the undo history).
//
// The layout runs lazily: the first pages show at once, the rest are laid out in
// the background; until then pageCount() is an estimate.
class SRichViewEdit : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit SRichViewEdit(QWidget *parent = nullptr);
    ~SRichViewEdit() override;

    // The model, read back from the view first when edits were made since.
    const RVDocument &document();
    RVDocument &documentForChange();
    // Shows the model anew (after documentForChange()); keeps the zoom.
    void format();
    void clear();
    // Empties the view and hands over its whole model (edits included), so that
    // a change that fails half-way can show it again with restoreDocument().
    // loadProblem() and loadLostContent() stay until the next loadBody().
    RVDocument takeDocument();
    void restoreDocument(RVDocument doc);
    // loadBody: any bytes; a foreign or empty body shows an empty page (false).
    // A damaged or oversized body shows as far as it is sound (false).
    //
    // The text is built a slice at a time: loadBody() (and format()) return with
    // the first page built, the rest follows in the background with
    // loadProgress() until loadFinished(). Meanwhile the view stays read-only;
    // setReadOnly(false) and documentForChange() build the rest at once first.
    bool loadBody(const QByteArray &body);
    bool isLoading() const;
    // Stops the background build: the view keeps what is built so far and
    // loadProblem() says so. The model stays whole.
    void stopLoading();
    // Builds what is left at once.
    void finishLoading();
    // Units (a top-level item or a table cell) built per slice.
    void setLoadSlice(int units) { m_loadSlice = qMax(1, units); }
    // The memory the shown text may take as it is built (bytes the process
    // grows by); beyond it the build stops for good, the view shows the first
    // part read-only and loadProblem() says so. The model stays whole.
    void setLoadMemoryLimit(qint64 bytes) { m_loadMemoryLimit = bytes; }
    // Why the last loaded body is not shown whole (damaged, sizes cut down,
    // pictures too large, loading stopped); empty when it is. Saving such a
    // document would lose what is not shown.
    QString loadProblem() const;
    // Whether the view holds less than the loaded body did (a damaged or
    // unreadable body, a load stopped half-way): saving it would lose the
    // rest. Sizes cut down, long paragraphs split and pictures not drawn lose
    // nothing.
    bool loadLostContent() const;
    QByteArray saveBody();
    QString plainText();

    // Bullet pictures by image index.
    void setImageList(const QList<QImage> &images);
    const QList<QImage> &imageList() const { return m_images; }

    // Modes. setEditMode(true): editable, margin frame, caret, checkpoints and page
    // breaks shown; false: the opposite of each.
    void setEditMode(bool edit);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool showMarginFrame() const { return m_showMarginFrame; }
    void setShowMarginFrame(bool show);
    bool showCheckpoints() const { return m_showCheckpoints; }
    void setShowCheckpoints(bool show);
    bool showPageBreaks() const { return m_showPageBreaks; }
    void setShowPageBreaks(bool show);
    bool caretVisible() const { return m_caretVisible; }
    // Spaces, tabs and paragraph ends shown as marks.
    bool showSpecialCharacters() const { return m_showSpecial; }
    void setShowSpecialCharacters(bool show);
    void setCaretVisible(bool visible);
    // Kept across documents; the page setup and the printed pages stay as they are.
    RVLayoutMode layoutMode() const { return m_layout; }
    void setLayoutMode(RVLayoutMode mode);

    // The small button bars beside the scroll bars: the horizontal one holds
    // the three layout buttons (in RVLayoutMode's order, the current one
    // pressed), the vertical one a "Select" button that stays hidden.
    QToolButton *hMenuButton(int index) const;
    QToolButton *vMenuButton(int index) const;

    bool isModified() const;
    void setModified(bool modified);
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // Zoom: a percentage, or a mode that fits the page to the view.
    double zoomPercent() const { return m_zoom * 100.0; }
    void setZoomPercent(double percent);
    RVZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(RVZoomMode mode);

    // Units of page and margin values offered to the user (kept in twips inside).
    RVUnit units() const { return m_units; }
    void setUnits(RVUnit units) { m_units = units; }
    // Page defaults: A4 portrait, page breaks hidden, margins `margin` in units(), no page colour.
    void setDefaultPageProperties(double margin = 1.5);
    // One undoable step in edit mode; in view mode the view's pages, the
    // document stays unmodified. Only the pagination changes.
    void setPageSetup(const RVPageSetup &page);
    const RVPageSetup &pageSetup() const { return m_doc.pageSetup(); }

    // Pages, counted from 1.
    int pageCount() const { return m_pageCount; }
    int currentPage() const; // page of the caret
    int scrolledPage() const; // page at the top of the view
    bool isLayoutComplete() const;
    // Parts of the window are shown blank, still to be drawn (a dense page is
    // drawn over several turns of the event loop).
    bool isPaintPending() const { return !m_paintDue.isEmpty(); }

    // Caret and selection in item coordinates.
    RVSelection selectionBounds(bool normalized = true);
    void setSelectionBounds(const RVSelection &selection);
    QString selectedText() const;
    // Item under the caret and the level of items that holds it (the innermost editor).
    RVItemRef caretItem();
    RVDataPath topLevelPath() { return caretItem().path; }
    // Line (paragraph number) and column of the caret, from 1.
    int caretLine() const;
    int caretColumn() const;
    void scrollToItem(int itemNo, const RVDataPath &path = {});
    // Scrolls so that the top of page `page` (from 1) is at the top of the view.
    void scrollToPage(int page);
    RVItemRef itemAt(const QPoint &viewportPos);
    // The caret's rectangle, where an input method shows its window.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Editing operations, each undoable; begin/endUndoGroup makes several one step.
    void beginUndoGroup();
    void endUndoGroup();
    void setItemTagEd(int itemNo, const QString &tag, const RVDataPath &path = {});
    // Text style for the selection (or, without one, for what is typed next).
    void applyTextStyle(int styleNo);
    const RVCheckpoint *currentCheckpoint();
    void setCurrentCheckpointInfo(const QString &tag, const QString &name, bool raiseEvent);
    void removeCurrentCheckpoint();
    void insertText(const QString &text);
    // Clipboard; cut and paste only in edit mode. What a paste had to cut to
    // stay within the limits is added to *cuts, for the user to be told.
    void copy();
    void cut();
    void paste(RVCuts *cuts = nullptr);
    // Text pasted as one undo step, its lines kept within the limits.
    void pasteText(const QString &text, RVCuts *cuts = nullptr);
    // Where a piece of the given first and last paragraphs would make the
    // caret's paragraph (less what the paste replaces) longer than the limits.
    RVLimits::PasteSeams pasteSeams(RVLimits::ParaSize first, RVLimits::ParaSize last, bool single) const;
    void selectAll();
    void insertHyperlink(const QString &text, int styleNo, const QString &tag);

    // Called for an address that is pasted or dropped: may change the text style
    // (preset: the hyperlink style) and the tag (preset: the address).
    using ReadHyperlink = std::function<void(const QString &target, int &styleNo, QString &tag)>;
    void setReadHyperlinkHandler(ReadHyperlink handler) { m_readHyperlink = std::move(handler); }

    // For the editing commands (RVEditCommands), which change the shown text
    // through its cursor so that every change is undoable. The style sheet is
    // shared by the model and the view; styles are only ever appended to it.
    QTextCursor &textCursor() { return m_cursor; }
    RVStyle &styleSheet() { return m_doc.style(); }
    RVTextBridge::Context &bridgeContext() { return m_ctx; }
    void notifyCursorChanged() { cursorChanged(); }
    // Styles appended for what is typed next (no edit yet): they go with the
    // next edit's undo step. takeStyleBase: the sheet's sizes that step starts
    // from (before such styles, if any).
    void notePendingStyles(RVStyleUndo::Sizes before);
    RVStyleUndo::Sizes takeStyleBase();
    // A cell selection over parts of a big table (see RVTextBridge::tableParts),
    // which the text cursor cannot hold: it widens such a selection to whole
    // parts. Kept for as long as the cursor's selection and the text stay.
    void setCellSpan(int anchor, int position);
    bool cellSpan(int &anchor, int &position) const;

    // For tests and tools.
    QTextDocument *textDocument() const { return m_text; }
    QRect pageRect(int page) const; // viewport coordinates, page from 1
    QSizeF pageSizePx() const;
    // The text of page (from 1) at the painter's origin, in pixels of 1/96 inch,
    // for thumbnails.
    void paintPage(QPainter &painter, int page) const;
    // Viewport point of a point of textDocument()'s layout (one column without
    // pages, cut into pages by the view).
    QPoint viewportPointOf(const QPointF &layoutPoint) const;

    // The text being edited: the document's own, or its header or footer. The
    // header and footer are edited here, with every command, in place of the
    // main text (their own undo history); going back to the main text puts the
    // result into the document as one undoable change. Meanwhile document() is
    // the whole document with the area as edited so far.
    RVEditArea editArea() const;
    void setEditArea(RVEditArea area);

Q_SIGNALS:
    void editAreaChanged(RVEditArea area);
    void jump(const RVItemRef &item);
    // The icon at a table's corner (edit mode) was clicked; itemNo of the top level.
    void tableIconClicked(int itemNo, bool rightButton, const QPoint &globalPos);
    // Connect directly: the handler may change *hint (preset: the item's tag).
    void itemHint(const RVItemRef &item, QString *hint);
    void changed();
    // What pages from fromPage (1-based) on show may have changed; those before
    // it stand (a change of the whole text says 1).
    void pagesChanged(int fromPage);
    void modifiedChanged(bool modified);
    void zoomChanged();
    void pageCountChanged(int count);
    void currentPageChanged(int page);
    void pageScrolled(int page);
    void caretMoved(int line, int column);
    void selectionChanged();
    void layoutModeChanged(RVLayoutMode mode);
    // A button of the horizontal or vertical bar was clicked (its index).
    void hMenuClickButton(int index);
    void vMenuClickButton(int index);
    // Of a background build: units built and in all.
    void loadProgress(qint64 done, qint64 total);
    void loadFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab are editing keys while the text can be edited.
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void rebuildText();
    // Builds up to units units in steps while more() holds; true when all is built.
    bool buildUnits(qint64 units, const std::function<bool()> &more);
    // Builds m_loadSlice units (or units); true when all is built.
    bool buildStep(qint64 units = 0);
    void buildSlice();
    void endBuild();
    void layOutWithoutPages();
    void buildButtonBars();
    // The layout's width for the mode (the page's, or the window's in web layout).
    double columnWidth() const;
    void updateColumnWidth();
    bool isPaged() const { return m_layout == RVLayoutMode::Print; }
    // Continuous modes: content y of the layout's top, and the viewport x of its left.
    double sheetTop() const;
    // The index of the last page the window reaches (in the print layout).
    int lastShownPage() const;
    // The layout y below which nothing shown changes (infinity when it might).
    double shownLayoutBottom() const;
    double layoutLeft() const;
    // Layout point under a viewport point, kept inside the text.
    QPointF layoutPointAt(const QPoint &pos) const;
    void paintContinuous(QPainter &p, QAbstractTextDocumentLayout::PaintContext &ctx);
    // The text and, below it, the notes, as a layout without pages shows them.
    double continuousHeight();
    void paintBreakMark(QPainter &p, const QLineF &line, bool forced) const;
    // Scroll position (unzoomed document pixels to content pixels) of a layout y.
    double contentY(double flowY) const;
    void syncModel();
    void onContentsChanged();
    void updatePageMetrics();
    // Pages of the text as it stands for page (undo and redo of a page change too).
    void applyPageSetup(const RVPageSetup &page);
    void updateScrollBars();
    void applyZoomMode();
    void setZoomInternal(double zoom, RVZoomMode mode);
    void cursorChanged(bool ensureVisible = true);
    // Rows of rotated cells follow their text after an edit (RVRotatedCells).
    void fitRotatedCells();
    class TypingEdit
    {
    public:
        explicit TypingEdit(SRichViewEdit &editor);
        ~TypingEdit();

    private:
        SRichViewEdit &m_editor;
        bool m_group = false;
    };
    void ensureCaretVisible();
    // The format typed text takes at the caret: always a text item's.
    QTextCharFormat typingFormat();
    void pasteMime(const class QMimeData *mime, RVCuts *cuts = nullptr);
    bool insertInPieces(const QString &text);
    double pageStride() const; // viewport pixels from one page top to the next
    struct MovedText {
        int page = 0;
        double pageStart = 0, pageEnd = 0;
    };
    std::optional<MovedText> movedTextBefore(const RVEditDamage::Area &area);
    bool scrollMovedText(const RVEditDamage::Area &area, const MovedText &before, QRect &shown);
    // Document position at a viewport point; -1 when none.
    int hitTest(const QPoint &pos, Qt::HitTestAccuracy accuracy) const;
    QRectF caretRectDoc(int position) const;
    // Where the caret is drawn in the viewport, with a little room around it.
    QRect caretViewportRect() const;
    // The viewport's area that shows a rectangle of the layout (on one page or two).
    QRect viewportRectOf(const QRectF &layoutRect) const;

    int positionOf(const RVDataPath &path, int itemNo, int offset);
    // Level, item and offset of a document position; preferLater picks the item
    // that starts at a boundary rather than the one that ends there.
    RVSelection locate(int position, bool preferLater);
    bool itemRange(const RVDataPath &path, int itemNo, int &from, int &to);
    void mergeItemFormat(const RVDataPath &path, int itemNo, const QTextCharFormat &format);
    void paintCheckpoints(QPainter &p, const QRectF &docClip);
    void paintMarginFrame(QPainter &p, const QRect &pageRect) const;
    // Paragraphs Qt draws for the part of page (from 0) in band (window pixels).
    qint64 paragraphsIn(int page, const QRect &band);
    // The pages (from 0) in the window, first and last.
    std::pair<int, int> shownPages() const;
    // The desk and the pages in area (window pixels), with their text or blank.
    void paintPagesIn(QPainter &p, const QRect &area, QAbstractTextDocumentLayout::PaintContext &ctx, bool text);
    // SRichViewEdit_Decor.cpp
    QColor pageColor() const;
    QList<std::pair<QRectF, int>> tableIcons() const; // icon in document coordinates, n-th top-level table
    void paintTableIcons(QPainter &p, const QRectF &docClip);
    bool tableIconPress(QMouseEvent *e);

    RVDocument m_doc;
    QString m_loadProblem;
    bool m_loadLostContent = false;
    std::unique_ptr<RVTextBridge::IncrementalBuild> m_build;
    QBasicTimer m_buildTimer;
    int m_loadSlice = 1000;
    bool m_building = false;
    bool m_loadStopped = false;
    // The build stopped because the shown text took too much memory: what is
    // left is never built (it would take the rest of the machine's memory),
    // and the view stays read-only.
    bool m_loadTooLarge = false;
    qint64 m_buildBaseMemory = 0; // resident bytes when the build began
    qint64 m_loadMemoryLimit;
    bool m_synced = true;
    QTextDocument *m_text = nullptr;
    RVTextBridge::Context m_ctx;
    RVTextBridge::PictureStore m_pictures;
    RVItemMap m_map;
    mutable RVPageFlow m_flow;
    QList<QImage> m_images;
    QTextCursor m_cursor;
    int m_undoGroupDepth = 0;
    struct {
        int anchor = -1, position = -1, selectionStart = -1, selectionEnd = -1, revision = -1;
    } m_cellSpan;
    int m_changedFrom = -1; // where the text changed since the layout last said so
    RVEditDamage m_damage;
    bool m_drawnLocally = false; // the last edit asked to draw its paragraph only
    struct {
        QRect rect; // viewport, where the caret was drawn last
        bool selection = false;
    } m_caretShown;
    bool m_fitDue = false;
    std::unique_ptr<RVStyleUndo> m_groupStyles;
    std::optional<RVStyleUndo::Sizes> m_pendingStyles;
    // SRichViewEdit_Areas.cpp: the main text while a header or footer is edited.
    struct AreaStash {
        RVEditArea area;
        // The main text as it was left, untouched until it comes back.
        RVDocument doc;
        QTextDocument *text;
        RVItemMap map;
        QTextCursor cursor;
        RVTextBridge::PictureStore pictures;
        int scroll;
        RVStyleUndo::Sizes styles; // the sheet when the area was entered
    };
    std::unique_ptr<AreaStash> m_area;
    RVDocument m_composed;
    void connectText();
    void leaveArea(bool keep);
    RVDocument composedDocument() const;
    // Header and footer drawn on a page (painter at the page's top left), or in
    // an area the name of what is edited.
    // pageNo from 1.
    void paintHeaderFooter(QPainter &p, int pageNo) const;
    struct LevelText {
        QByteArray bytes;
        qsizetype styles = -1;
        std::shared_ptr<QTextDocument> text;
        RVTextBridge::PictureStore pictures;
    };
    mutable LevelText m_levelTexts[2];
    QTextDocument *levelDocument(int which, const QByteArray &bytes) const;

    bool m_readOnly = true;
    bool m_showMarginFrame = false;
    bool m_showCheckpoints = false;
    bool m_showPageBreaks = false;
    bool m_caretVisible = false;
    bool m_showSpecial = false;
    RVLayoutMode m_layout = RVLayoutMode::Print;
    QList<QToolButton *> m_hButtons;
    QList<QToolButton *> m_vButtons;
    mutable RVPageNotes m_pageNotes;
    bool m_blinkOn = true;
    QBasicTimer m_blink;
    QBasicTimer m_metricsTimer;
    // Areas of the window a paint event left for the next turns (RVPaintBands),
    // the timer that asks for them, and where the window shows the text at
    // its place (as it was when drawn).
    QRegion m_paintDue;
    QRegion m_shown;
    QBasicTimer m_paintDueTimer;

    double m_zoom = 1.0;
    RVZoomMode m_zoomMode = RVZoomMode::Custom;
    RVUnit m_units = RVUnit::Centimeters;
    int m_pageCount = 1;
    int m_lastCurrentPage = 0;
    int m_lastScrolledPage = 0;

    bool m_dragging = false;
    QPoint m_pressPos;
    ReadHyperlink m_readHyperlink;
};
