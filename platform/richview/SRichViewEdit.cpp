#include "platform/richview/SRichViewEdit.h"

#include "platform/richview/RVBackgroundWork.h"
#include "platform/richview/RVKeyCommands.h"

#include "platform/richview/RVPageDecor.h"
#include "platform/richview/RVPaintBands.h"
#include "platform/richview/RVRotatedCells.h"
#include "platform/richview/RVStyleLimits.h"
#include "platform/richview/RVStyleUndo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBackingStore>
#include <QButtonGroup>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QToolTip>

#include "platform/richview/RVPageLanguage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <unistd.h>

namespace {
constexpr double kGap = 16;          // grey space around pages, viewport pixels
constexpr double kPad = 12;          // white space around the text of a continuous sheet
constexpr double kMinWebText = 120;  // narrowest text of the web layout, document pixels
constexpr int kBlinkMs = 500;
constexpr int kMetricsMs = 100;
// A background build slice ends after this long (or its units, whichever
// comes first): a unit of a narrow table costs a hundred times one of text.
constexpr int kSliceMs = 40;
// Units built at a time within a slice.
constexpr qint64 kStepUnits = 32;
// The most the first page is built for before the window shows it.
constexpr int kFirstPageMs = 120;
// The shown text of one document may take this much memory; the build stops
// beyond it. A table cell takes 2 to 10 KB laid out, text about 40 bytes a
// character: 200,000 narrow cells or 50 MB of text.
constexpr qint64 kMaxBuildMemory = 2LL * 1024 * 1024 * 1024;

// Resident memory of the process (0 where it cannot be read).
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}
const QColor kDesk(128, 128, 128);

bool looksLikeAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QRegularExpression(QStringLiteral("\\s"))))
        return false;
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"))
        || t.startsWith(QLatin1String("ftp://")) || t.startsWith(QLatin1String("mailto:"))
        || t.startsWith(QLatin1String("www."));
}
} // namespace

SRichViewEdit::SRichViewEdit(QWidget *parent) : QAbstractScrollArea(parent)
{
    m_loadMemoryLimit = kMaxBuildMemory;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills all it is asked to draw, so scrolling moves the pixels shown.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    m_ctx.pictures = &m_pictures;
    m_flow.setNotes(&m_pageNotes);
    buildButtonBars();
    rebuildText();
}

SRichViewEdit::~SRichViewEdit() = default;

// ---- model and text ----------------------------------------------------------

const RVDocument &SRichViewEdit::document()
{
    syncModel();
    if (!m_area)
        return m_doc;
    m_composed = composedDocument();
    return m_composed;
}

RVDocument &SRichViewEdit::documentForChange()
{
    setEditArea(RVEditArea::Main);
    // The build reads the model: it ends before the model may change.
    finishLoading();
    syncModel();
    return m_doc;
}

void SRichViewEdit::format()
{
    rebuildText();
}

void SRichViewEdit::clear()
{
    leaveArea(false);
    m_doc.clear();
    m_loadProblem.clear();
    m_loadLostContent = false;
    rebuildText();
}

RVDocument SRichViewEdit::takeDocument()
{
    leaveArea(false);
    syncModel();
    RVDocument shown = m_doc; // items and tables are shared until changed
    // What was said about loading it stays with it until a new body is loaded.
    m_doc.clear();
    rebuildText();
    return shown;
}

void SRichViewEdit::restoreDocument(RVDocument doc)
{
    leaveArea(false);
    m_doc = std::move(doc);
    rebuildText();
}

bool SRichViewEdit::loadBody(const QByteArray &body)
{
    leaveArea(false);
    RVBodyFormat::LoadStatus status = RVBodyFormat::LoadStatus::Loaded;
    const bool ok = m_doc.loadBody(body, &status);
    // A paragraph of megabytes would hold the window while it is laid out.
    const RVCuts cuts = limitStoredBody(m_doc.items(), m_doc.style());
    m_loadLostContent = (status == RVBodyFormat::LoadStatus::NotABody && !body.isEmpty())
        || status == RVBodyFormat::LoadStatus::Damaged;
    rebuildText();
    QStringList problems;
    if (status == RVBodyFormat::LoadStatus::NotABody && !body.isEmpty())
        problems << RVPageLanguage::text(RVPageLanguage::Text::BodyUnreadable);
    if (status == RVBodyFormat::LoadStatus::Damaged)
        problems << RVPageLanguage::text(RVPageLanguage::Text::BodyDamaged);
    if (status == RVBodyFormat::LoadStatus::Oversized)
        problems << RVPageLanguage::text(RVPageLanguage::Text::BodyOversized);
    if (m_ctx.picturesNotShown > 0)
        problems << RVPageLanguage::text(RVPageLanguage::Text::PicturesTooLarge).arg(m_ctx.picturesNotShown);
    if (cuts.any())
        problems << cuts.describe();
    m_loadProblem = problems.join(u' ');
    return ok;
}

QString SRichViewEdit::loadProblem() const
{
    if (!m_loadStopped)
        return m_loadProblem;
    const QString stopped =
        RVPageLanguage::text(m_loadTooLarge ? RVPageLanguage::Text::LoadTooLarge : RVPageLanguage::Text::LoadStopped);
    return m_loadProblem.isEmpty() ? stopped : m_loadProblem + u' ' + stopped;
}

bool SRichViewEdit::loadLostContent() const { return m_loadLostContent || m_loadStopped; }

bool SRichViewEdit::isLoading() const { return m_build && m_buildTimer.isActive(); }

void SRichViewEdit::stopLoading()
{
    if (!isLoading())
        return;
    m_buildTimer.stop();
    m_loadStopped = true;
    Q_EMIT loadFinished();
}

void SRichViewEdit::finishLoading()
{
    if (!m_build || m_loadTooLarge)
        return;
    const bool wasLoading = isLoading();
    buildStep(std::numeric_limits<qint64>::max());
    endBuild();
    if (wasLoading)
        Q_EMIT loadFinished();
}

bool SRichViewEdit::buildStep(qint64 units)
{
    m_building = true;
    const bool done = m_build->step(units > 0 ? units : m_loadSlice);
    m_building = false;
    return done;
}

bool SRichViewEdit::buildUnits(qint64 units, const std::function<bool()> &more)
{
    // Counted as built: a step builds at least a part of a big table, more than it is asked.
    const qint64 from = m_build->doneUnits();
    bool done = m_build->isDone();
    for (qint64 built = 0; !done && built < units && more(); built = m_build->doneUnits() - from)
        done = buildStep(std::min(kStepUnits, units - built));
    return done;
}

void SRichViewEdit::buildSlice()
{
    QElapsedTimer spent;
    spent.start();
    const bool done = buildUnits(m_loadSlice, [&] { return spent.elapsed() < kSliceMs; });
    if (!done && m_buildBaseMemory > 0 && residentBytes() - m_buildBaseMemory > m_loadMemoryLimit) {
        m_loadTooLarge = true;
        m_readOnly = true;
        stopLoading();
        return;
    }
    Q_EMIT loadProgress(m_build->doneUnits(), m_build->totalUnits());
    if (done) {
        endBuild();
        Q_EMIT loadFinished();
    }
}

void SRichViewEdit::endBuild()
{
    m_buildTimer.stop();
    m_build.reset();
    m_loadStopped = false;
    // Rotated cells built after the first page fit their text too; nothing
    // was edited during the build, so there is no history to keep.
    m_text->setUndoRedoEnabled(false);
    RVRotatedCells::fitRows(m_text);
    m_text->setUndoRedoEnabled(true);
    m_fitDue = false;
    if (!m_metricsTimer.isActive())
        m_metricsTimer.start(kMetricsMs, this);
}

QByteArray SRichViewEdit::saveBody()
{
    if (!m_pendingStyles)
        return document().saveBody();
    // Styles chosen for what is typed next, with nothing typed since: no item
    // uses them, and the document is stored as it was.
    RVDocument doc = document();
    RVStyle &sheet = doc.style();
    sheet.textStyles().resize(std::min(m_pendingStyles->text, sheet.textStyles().size()));
    sheet.paraStyles().resize(std::min(m_pendingStyles->para, sheet.paraStyles().size()));
    sheet.listStyles().resize(std::min(m_pendingStyles->lists, sheet.listStyles().size()));
    return doc.saveBody();
}

QString SRichViewEdit::plainText() { return document().plainText(); }

void SRichViewEdit::setImageList(const QList<QImage> &images)
{
    m_images = images;
    m_ctx.bulletImages = images;
}

void SRichViewEdit::rebuildText()
{
    const bool wasLoading = isLoading();
    m_build.reset();
    m_buildTimer.stop();
    m_loadStopped = false;
    m_loadTooLarge = false;
    m_buildBaseMemory = residentBytes();
    QTextDocument *old = m_text;
    m_text = new QTextDocument(this);
    m_pictures.clear();
    m_ctx.pictures = &m_pictures;
    m_ctx.bulletImages = m_images;
    m_pageNotes.setStyle(&m_doc.style(), m_images);
    // The first slice is built before the layout exists, so that creating the
    // layout below starts its lazy run: the first lines at once, the rest on the
    // layout's own timer.
    m_build = std::make_unique<RVTextBridge::IncrementalBuild>(m_doc, m_text, m_ctx, m_map);
    // A slice and the first page are built before the window shows them, but
    // never for much longer than kFirstPageMs with their layout: a page of a
    // narrow table takes seconds; the rest is built in the background.
    QElapsedTimer spent;
    spent.start();
    const auto inTime = [&](qint64 ms) { return !m_build->isDone() && spent.elapsed() < ms; };
    buildUnits(m_loadSlice, [&] { return inTime(kFirstPageMs / 2); });
    layOutWithoutPages();
    connectText();
    m_fitDue = false;
    m_cursor = QTextCursor(m_text);
    m_synced = true;
    if (m_showSpecial)
        setShowSpecialCharacters(true);
    m_undoGroupDepth = 0;
    m_groupStyles.reset();
    m_pendingStyles.reset();
    delete old;
    m_pageCount = 1;
    m_lastCurrentPage = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    while (inTime(kFirstPageMs) && m_text->documentLayout()->documentSize().height() < m_flow.pageHeight())
        buildStep(kStepUnits);
    if (m_build->isDone())
        m_build.reset();
    else
        m_buildTimer.start(0, this);
    updatePageMetrics();
    if (!isLayoutComplete())
        m_metricsTimer.start(kMetricsMs, this);
    applyZoomMode();
    viewport()->update();
    Q_EMIT modifiedChanged(false);
    if (wasLoading && !m_build)
        Q_EMIT loadFinished();
}

void SRichViewEdit::connectText()
{
    m_changedFrom = -1;
    m_damage.forget();
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (!m_metricsTimer.isActive())
            m_metricsTimer.start(kMetricsMs, this);
    });
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this](const QRectF &rect) {
        if (const auto local = m_damage.laidOut(m_text); local && RVPageFlow::laidOutWhole(m_text)) {
            // One paragraph changed and starts where it did: the pages before it
            // stand, and all of them when it kept its height.
            const QRectF &r = local->rect;
            m_changedFrom = -1;
            const std::optional<MovedText> moved = local->below ? movedTextBefore(*local) : std::nullopt;
            m_flow.changed(r.top(), local->below ? RVPageFlow::kMoved : r.bottom());
            Q_EMIT pagesChanged(m_flow.pageAt(r.top()) + 1);
            QRect shown = viewportRectOf(r);
            if (local->below && !(moved && scrollMovedText(*local, *moved, shown)))
                shown.setBottom(viewport()->height());
            viewport()->update(shown);
            m_drawnLocally = true;
            return;
        }
        m_damage.forget();
        // Qt reports some edits (a new paragraph) as a change of everything; no
        // element above the edited one moves, so its pages stand.
        double top = rect.top(), shownFrom = top;
        if (m_changedFrom >= 0) {
            const QTextBlock changed = m_text->findBlock(m_changedFrom);
            if (RVPageFlow::laidOutWhole(m_text))
                top = shownFrom = std::max(top, RVPageFlow::elementTop(m_text, changed) - 1);
            else if (!QTextCursor(changed).currentTable()) // a lazy layout lays out top down
                shownFrom = std::max(top, m_text->documentLayout()->blockBoundingRect(changed).top() - 1);
        }
        m_changedFrom = -1;
        m_flow.changed(top, rect.bottom());
        Q_EMIT pagesChanged(top <= 0 ? 1 : m_flow.pageAt(top) + 1);
        // A load adds below the pages shown; drawing them again for every slice
        // would cost the window more than the slice.
        if (shownFrom <= shownLayoutBottom())
            viewport()->update();
    });
    connect(m_text, &QTextDocument::contentsChanged, this, &SRichViewEdit::onContentsChanged);
    connect(m_text, &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        m_fitDue = true;
        m_damage.textChanging(m_text, from, removed, added);
        m_flow.textChanged(from, removed, added);
        m_changedFrom = m_changedFrom < 0 ? from : std::min(m_changedFrom, from);
    });
    connect(m_text, &QTextDocument::modificationChanged, this, &SRichViewEdit::modifiedChanged);
    m_pageNotes.follow(m_text, [this] {
        // What the build adds is numbered as it is built.
        if (m_building)
            return;
        // A mark laid out again for a wider or narrower number: the flow reads
        // its element's top again rather than move it with the edit.
        for (int position : RVTextBridge::renumberNoteMarks(m_text, m_doc.style()))
            m_flow.textChanged(position, 1, 1);
    });
}

void SRichViewEdit::layOutWithoutPages()
{
    // One continuous column; RVPageFlow cuts it into pages.
    const RVPageSetup &page = m_doc.pageSetup();
    RVPageFlow::layOutColumn(m_text, columnWidth());
    m_text->setUndoRedoEnabled(false);
    RVRotatedCells::fitRows(m_text);
    m_text->setUndoRedoEnabled(true);
    m_text->setModified(false);
    m_flow.reset(m_text, RVUnits::twipsToPixels(page.height - page.topMargin - page.bottomMargin));
}

double SRichViewEdit::columnWidth() const
{
    const RVPageSetup &page = m_doc.pageSetup();
    if (m_layout != RVLayoutMode::Web)
        return RVUnits::twipsToPixels(page.width);
    // The page's side margins stay in the column, outside the window.
    const double text = std::max(kMinWebText, (viewport()->width() - 2 * kPad) / m_zoom);
    return text + RVUnits::twipsToPixels(page.leftMargin + page.rightMargin);
}

void SRichViewEdit::updateColumnWidth()
{
    const double width = columnWidth();
    if (std::abs(m_text->pageSize().width() - width) < 0.5)
        return;
    m_text->setPageSize(QSizeF(width, -1));
    const RVPageSetup &page = m_doc.pageSetup();
    m_flow.reset(m_text, RVUnits::twipsToPixels(page.height - page.topMargin - page.bottomMargin));
    updatePageMetrics();
    if (!isLayoutComplete())
        m_metricsTimer.start(kMetricsMs, this);
}

int SRichViewEdit::lastShownPage() const
{
    return int((viewport()->height() + verticalScrollBar()->value()) / pageStride());
}

double SRichViewEdit::shownLayoutBottom() const
{
    if (!isPaged())
        return (viewport()->height() + verticalScrollBar()->value() - sheetTop() - kPad) / m_zoom;
    // The last page shown, unless it may be the last page: where that ends,
    // and its endnotes, hang on what follows.
    const int last = lastShownPage();
    if (last >= m_pageCount - 1)
        return std::numeric_limits<double>::infinity();
    return m_flow.pageStart(last) + m_flow.pageHeight();
}

double SRichViewEdit::sheetTop() const { return m_layout == RVLayoutMode::Draft ? kGap : 0; }

double SRichViewEdit::layoutLeft() const
{
    if (m_layout == RVLayoutMode::Web)
        return kPad - RVUnits::twipsToPixels(m_doc.pageSetup().leftMargin) * m_zoom - horizontalScrollBar()->value();
    const double width = pageSizePx().width() * m_zoom;
    return width + 2 * kGap <= viewport()->width() ? (viewport()->width() - width) / 2
                                                  : kGap - horizontalScrollBar()->value();
}

double SRichViewEdit::contentY(double flowY) const
{
    if (!isPaged())
        return sheetTop() + kPad + flowY * m_zoom;
    const int page = m_flow.pageAt(flowY);
    const double top = RVUnits::twipsToPixels(m_doc.pageSetup().topMargin);
    return kGap + page * pageStride() + (top + flowY - m_flow.pageStart(page)) * m_zoom;
}

QPoint SRichViewEdit::viewportPointOf(const QPointF &layoutPoint) const
{
    return QPointF(layoutLeft() + layoutPoint.x() * m_zoom,
                   contentY(layoutPoint.y()) - verticalScrollBar()->value())
        .toPoint();
}

void SRichViewEdit::syncModel()
{
    if (m_synced)
        return;
    m_doc = RVTextBridge::read(m_text, m_doc, m_ctx, m_map);
    m_synced = true;
}

void SRichViewEdit::onContentsChanged()
{
    if (!m_metricsTimer.isActive())
        m_metricsTimer.start(kMetricsMs, this);
    // What the build adds is the model already, and the layout tells what of it
    // is shown.
    if (m_building)
        return Q_EMIT changed();
    m_synced = false;
    // The layout has drawn again what a one-paragraph edit changed.
    if (!std::exchange(m_drawnLocally, false))
        viewport()->update();
    Q_EMIT changed();
}

// ---- modes -------------------------------------------------------------------

void SRichViewEdit::setEditMode(bool edit)
{
    setReadOnly(!edit);
    setShowMarginFrame(edit);
    setCaretVisible(edit);
    setShowCheckpoints(edit);
    setShowPageBreaks(edit);
}

void SRichViewEdit::setLayoutMode(RVLayoutMode mode)
{
    if (mode == m_layout)
        return;
    // Keep the line at the top of the window in view.
    const double top = layoutPointAt(QPoint(0, 0)).y();
    m_layout = mode;
    for (int i = 0; i < m_hButtons.size(); ++i)
        m_hButtons[i]->setChecked(i == int(mode));
    updateColumnWidth();
    updateScrollBars();
    applyZoomMode();
    verticalScrollBar()->setValue(int(contentY(top)) - (isPaged() ? 0 : int(kPad)));
    viewport()->update();
    Q_EMIT layoutModeChanged(mode);
}

void SRichViewEdit::setReadOnly(bool readOnly)
{
    // Edits need the whole text; a text too large to be built whole stays read-only.
    if (!readOnly)
        finishLoading();
    m_readOnly = readOnly || m_loadTooLarge;
    setAcceptDrops(!m_readOnly);
    viewport()->setCursor(m_readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void SRichViewEdit::setShowMarginFrame(bool show)
{
    m_showMarginFrame = show;
    viewport()->update();
}

void SRichViewEdit::setShowCheckpoints(bool show)
{
    m_showCheckpoints = show;
    viewport()->update();
}

void SRichViewEdit::setShowPageBreaks(bool show)
{
    m_showPageBreaks = show;
    viewport()->update();
}

void SRichViewEdit::setShowSpecialCharacters(bool show)
{
    m_showSpecial = show;
    QTextOption o = m_text->defaultTextOption();
    const QTextOption::Flags marks = QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    o.setFlags(show ? o.flags() | marks : o.flags() & ~marks);
    m_text->setDefaultTextOption(o);
    viewport()->update();
}

void SRichViewEdit::setCaretVisible(bool visible)
{
    m_caretVisible = visible;
    if (visible && hasFocus())
        m_blink.start(kBlinkMs, this);
    else
        m_blink.stop();
    viewport()->update();
}


void SRichViewEdit::setModified(bool modified) { m_text->setModified(modified); }

bool SRichViewEdit::canUndo() const { return m_text->isUndoAvailable(); }

bool SRichViewEdit::canRedo() const { return m_text->isRedoAvailable(); }

void SRichViewEdit::undo()
{
    fitRotatedCells();
    m_text->undo(&m_cursor);
    m_fitDue = false; // each undo step holds its cells' fit
    cursorChanged();
}

void SRichViewEdit::redo()
{
    fitRotatedCells();
    m_text->redo(&m_cursor);
    m_fitDue = false;
    cursorChanged();
}

// Typing outside an edit block is its own kind of undo step, which a later
// block cannot join. An edit is made a block when something must go with it:
// in a table with rotated cells the fit of its row, and after a style was
// appended for the caret alone, that style.
SRichViewEdit::TypingEdit::TypingEdit(SRichViewEdit &editor)
    : m_editor(editor)
{
    const QTextTable *t = editor.m_cursor.currentTable();
    m_group = (t && t->format().boolProperty(RVTextBridge::TableHasRotation)) || editor.m_pendingStyles;
    if (m_group)
        m_editor.beginUndoGroup();
}

SRichViewEdit::TypingEdit::~TypingEdit()
{
    if (m_group)
        m_editor.endUndoGroup();
}

void SRichViewEdit::fitRotatedCells()
{
    if (!m_fitDue || m_undoGroupDepth > 0)
        return;
    RVRotatedCells::fitRows(m_text, &m_cursor);
    m_fitDue = false;
}

// ---- pages and zoom ------------------------------------------------------------

QSizeF SRichViewEdit::pageSizePx() const
{
    const RVPageSetup &p = m_doc.pageSetup();
    return {RVUnits::twipsToPixels(p.width), RVUnits::twipsToPixels(p.height)};
}

// Where the text an edit moved stood on its page, before the page flow follows:
// known only when that page's end was already cut.
std::optional<SRichViewEdit::MovedText> SRichViewEdit::movedTextBefore(const RVEditDamage::Area &area)
{
    if (area.shift == 0 || !isPaged() || m_area || !isLayoutComplete() || m_flow.knownPages() < 2
        || area.movedFrom >= m_flow.pageStart(m_flow.knownPages() - 1))
        return std::nullopt;
    MovedText t;
    t.page = m_flow.pageAt(area.movedFrom);
    t.pageStart = m_flow.pageStart(t.page);
    t.pageEnd = m_flow.pageStart(t.page + 1);
    return t;
}

// An edit made a paragraph or a table row taller or shorter: the text below it
// on its page only moved, so its pixels are moved instead of drawn again (on a
// big table drawing costs far more than the key). shown gets the rest to draw:
// the edited element, and all from where the moved text ends.
bool SRichViewEdit::scrollMovedText(const RVEditDamage::Area &area, const MovedText &before, QRect &shown)
{
    const double dy = area.shift * m_zoom;
    if (std::abs(dy - std::round(dy)) > 0.01 || std::abs(m_flow.pageStart(before.page) - before.pageStart) > 0.01)
        return false;
    // What stays on the page after the move, as it stood before.
    const double end = std::min(before.pageEnd, m_flow.pageStart(before.page + 1) - area.shift);
    if (end <= area.movedFrom)
        return false;
    const double pageTop = kGap + before.page * pageStride() - verticalScrollBar()->value()
        + (RVUnits::twipsToPixels(m_doc.pageSetup().topMargin) - before.pageStart) * m_zoom;
    // Whole pixel rows clear of what borders on them.
    const int from = std::max(0, int(std::ceil(pageTop + area.movedFrom * m_zoom)) + 2);
    const int to = std::min(viewport()->height(), int(std::floor(pageTop + end * m_zoom)) - 2);
    const int shift = int(std::round(dy));
    if (to - from <= std::abs(shift) + 4)
        return false;
    viewport()->scroll(0, shift, QRect(0, std::min(from, from + shift), viewport()->width(), to - from + std::abs(shift)));
    viewport()->update(QRect(0, to + shift, viewport()->width(), viewport()->height()));
    shown.setBottom(from + shift + 2);
    return true;
}

double SRichViewEdit::pageStride() const { return pageSizePx().height() * m_zoom + kGap; }

void SRichViewEdit::setZoomPercent(double percent) { setZoomInternal(qBound(5.0, percent, 1000.0) / 100.0, RVZoomMode::Custom); }

void SRichViewEdit::setZoomMode(RVZoomMode mode)
{
    m_zoomMode = mode;
    applyZoomMode();
    Q_EMIT zoomChanged();
}

void SRichViewEdit::applyZoomMode()
{
    if (m_zoomMode == RVZoomMode::Custom) {
        updateScrollBars();
        return;
    }
    const QSizeF page = pageSizePx();
    const double byWidth = (viewport()->width() - 2 * kGap) / page.width();
    double zoom = byWidth;
    if (m_zoomMode == RVZoomMode::FullPage)
        zoom = std::min(byWidth, (viewport()->height() - 2 * kGap) / page.height());
    setZoomInternal(std::max(0.05, zoom), m_zoomMode);
}

void SRichViewEdit::setZoomInternal(double zoom, RVZoomMode mode)
{
    const bool changedZoom = !qFuzzyCompare(zoom, m_zoom) || mode != m_zoomMode;
    QScrollBar *v = verticalScrollBar();
    const double fraction = v->maximum() > 0 ? double(v->value()) / v->maximum() : 0.0;
    m_zoom = zoom;
    m_zoomMode = mode;
    updateColumnWidth();
    updateScrollBars();
    v->setValue(qRound(fraction * v->maximum()));
    viewport()->update();
    if (changedZoom)
        Q_EMIT zoomChanged();
}

bool SRichViewEdit::isLayoutComplete() const
{
    return !isLoading() && RVPageFlow::laidOutWhole(m_text);
}

void SRichViewEdit::updatePageMetrics()
{
    const RVPageSetup &setup = m_doc.pageSetup();
    const double pageH = RVUnits::twipsToPixels(setup.height - setup.topMargin - setup.bottomMargin);
    int count = 1;
    if (isLayoutComplete()) {
        m_metricsTimer.stop();
        count = m_flow.pageCount();
    } else {
        // Estimate from the laid-out part: laid-out blocks form a prefix.
        int lo = 0, hi = m_text->blockCount() - 1, last = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            const QTextLayout *l = m_text->findBlockByNumber(mid).layout();
            if (l && l->lineCount() > 0) {
                last = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (last >= 0) {
            const QTextBlock b = m_text->findBlockByNumber(last);
            const double bottom = m_text->documentLayout()->blockBoundingRect(b).bottom();
            const double done = std::max(1, b.position() + b.length());
            count = std::max(1, int(std::ceil(bottom * m_text->characterCount() / done / pageH)));
        }
    }
    if (count != m_pageCount) {
        m_pageCount = count;
        updateScrollBars();
        // A header or footer may count the pages.
        const QTextFrameFormat root = m_text->rootFrame()->frameFormat();
        for (const int which : {0, 1}) {
            const QTextDocument *text = levelDocument(which, root.property(which ? RVTextBridge::DocFooter : RVTextBridge::DocHeader).toByteArray());
            if (text && !text->isEmpty())
                viewport()->update();
        }
        Q_EMIT pageCountChanged(count);
    } else if (!isPaged()) {
        updateScrollBars(); // the sheet grows with the layout
    }
}

void SRichViewEdit::updateScrollBars()
{
    const QSizeF paper = pageSizePx();
    const RVPageSetup &page = m_doc.pageSetup();
    double contentH = kGap + m_pageCount * pageStride();
    double contentW = paper.width() * m_zoom + 2 * kGap;
    if (!isPaged()) {
        contentH = contentY(continuousHeight()) + kPad + sheetTop();
        if (m_layout == RVLayoutMode::Web) // as wide as the window, unless the text is at its narrowest
            contentW = (m_text->pageSize().width() - RVUnits::twipsToPixels(page.leftMargin + page.rightMargin))
                    * m_zoom
                + 2 * kPad;
    }
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    v->setPageStep(viewport()->height());
    v->setRange(0, std::max(0, int(std::ceil(contentH)) - viewport()->height()));
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, int(std::ceil(contentW)) - viewport()->width()));
}

QRect SRichViewEdit::pageRect(int page) const
{
    const QSizeF size = pageSizePx() * m_zoom;
    double top = kGap + (page - 1) * pageStride();
    if (!isPaged()) // where the page's text starts on the sheet, as if it had its top margin
        top = contentY(m_flow.pageStart(page - 1)) - RVUnits::twipsToPixels(m_doc.pageSetup().topMargin) * m_zoom;
    return QRectF(QPointF(layoutLeft(), top - verticalScrollBar()->value()), size).toRect();
}

int SRichViewEdit::scrolledPage() const
{
    if (!isPaged())
        return std::clamp(m_flow.pageAt(layoutPointAt(QPoint(0, int(kPad))).y()) + 1, 1, std::max(1, m_pageCount));
    return std::clamp(int(verticalScrollBar()->value() / pageStride()) + 1, 1, m_pageCount);
}

int SRichViewEdit::currentPage() const
{
    const QRectF r = caretRectDoc(m_cursor.position());
    return std::clamp(m_flow.pageAt(r.top()) + 1, 1, std::max(1, m_pageCount));
}

void SRichViewEdit::setDefaultPageProperties(double margin)
{
    RVPageSetup page = RVPageSetup::a4();
    const int m = qRound(RVUnits::toTwips(margin, m_units));
    page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = m;
    setShowPageBreaks(false);
    syncModel();
    if (m_doc.pageSetup() == page && !m_doc.background().isValid())
        return;
    const bool modified = isModified();
    m_doc.pageSetup() = page;
    m_doc.setBackground(QColor()); // plain white pages, no background of the previous document
    rebuildText();
    setModified(modified);
}

namespace {
// A change of the page setup in the text's undo history, so that undo and redo
// take it back and forth like any other edit.
class PageSetupUndo : public QAbstractUndoItem
{
public:
    PageSetupUndo(std::function<void(const RVPageSetup &)> apply, const RVPageSetup &before, const RVPageSetup &after)
        : m_apply(std::move(apply)), m_before(before), m_after(after)
    {
    }
    void undo() override { m_apply(m_before); }
    void redo() override { m_apply(m_after); }

private:
    std::function<void(const RVPageSetup &)> m_apply;
    RVPageSetup m_before, m_after;
};
} // namespace

void SRichViewEdit::setPageSetup(const RVPageSetup &page)
{
    // The page belongs to the main text.
    setEditArea(RVEditArea::Main);
    if (m_doc.pageSetup() == page)
        return;
    const RVPageSetup before = m_doc.pageSetup();
    // The view's page in view mode is no change of the document.
    const bool keepUnmodified = m_readOnly && !isModified();
    // Only the pages change: the text is laid out again to the new width, the
    // items and the undo history stay.
    QTextCursor edit(m_text);
    edit.beginEditBlock();
    QTextFrameFormat root = m_text->rootFrame()->frameFormat();
    root.setLeftMargin(RVUnits::twipsToPixels(page.leftMargin));
    root.setRightMargin(RVUnits::twipsToPixels(page.rightMargin));
    m_text->rootFrame()->setFrameFormat(root);
    m_text->appendUndoItem(new PageSetupUndo([this](const RVPageSetup &p) { applyPageSetup(p); }, before, page));
    edit.endEditBlock();
    applyPageSetup(page);
    if (keepUnmodified)
        setModified(false);
}

void SRichViewEdit::applyPageSetup(const RVPageSetup &page)
{
    m_doc.pageSetup() = page;
    m_text->setPageSize(QSizeF(columnWidth(), -1));
    m_flow.reset(m_text, RVUnits::twipsToPixels(page.height - page.topMargin - page.bottomMargin));
    updatePageMetrics();
    updateScrollBars();
    applyZoomMode();
    if (!isLayoutComplete())
        m_metricsTimer.start(kMetricsMs, this);
    viewport()->update();
    Q_EMIT pagesChanged(1);
    Q_EMIT changed();
}

// ---- positions -------------------------------------------------------------------

QPointF SRichViewEdit::layoutPointAt(const QPoint &pos) const
{
    const double x = (pos.x() - layoutLeft()) / m_zoom;
    if (!isPaged()) {
        const double y = (pos.y() + verticalScrollBar()->value() - sheetTop() - kPad) / m_zoom;
        const double height = m_text->documentLayout()->documentSize().height();
        return {x, std::clamp(y, 0.0, std::max(0.0, height - 1))};
    }
    const QRect first = pageRect(1);
    const double stride = pageStride();
    const int index = std::clamp(int(std::floor((pos.y() - first.top()) / stride)), 0, m_pageCount - 1);
    const double top = first.top() + index * stride;
    const double y = (pos.y() - top) / m_zoom - RVUnits::twipsToPixels(m_doc.pageSetup().topMargin);
    const double start = m_flow.pageStart(index);
    return {x, std::clamp(start + y, start, std::max(start, m_flow.pageEnd(index) - 1))};
}

int SRichViewEdit::hitTest(const QPoint &pos, Qt::HitTestAccuracy accuracy) const
{
    return RVRotatedCells::hitTest(m_text, layoutPointAt(pos), accuracy);
}

QRect SRichViewEdit::caretViewportRect() const
{
    const QRectF r = caretRectDoc(m_cursor.position());
    const QPoint at = viewportPointOf(r.topLeft());
    return QRect(at, QSize(int(std::ceil(r.width() * m_zoom)), int(std::ceil(r.height() * m_zoom))))
        .adjusted(-3, -3, 3, 3);
}

QRect SRichViewEdit::viewportRectOf(const QRectF &layoutRect) const
{
    return QRect(viewportPointOf(layoutRect.topLeft()), viewportPointOf(layoutRect.bottomRight())).adjusted(-3, -3, 3, 3);
}

QRectF SRichViewEdit::caretRectDoc(int position) const
{
    if (const std::optional<QRectF> turned = RVRotatedCells::caretRect(m_text, position))
        return *turned;
    const QTextBlock block = m_text->findBlock(position);
    if (!block.isValid())
        return {};
    const QRectF br = m_text->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const int rel = position - block.position();
    const QTextLine line = layout->lineForTextPosition(rel);
    if (!line.isValid())
        return QRectF(br.topLeft(), QSizeF(1, 12));
    return QRectF(br.left() + line.cursorToX(rel), br.top() + line.y(), 1, line.height());
}

bool SRichViewEdit::itemRange(const RVDataPath &path, int itemNo, int &from, int &to)
{
    syncModel();
    const QList<int> *positions = m_map.find(path);
    const RVItem *it = m_doc.item(itemNo, path);
    if (!positions || !it || itemNo >= positions->size())
        return false;
    from = (*positions)[itemNo];
    switch (it->kind) {
    case RVItemKind::Text: to = RVTextBridge::layoutPosition(m_text, from, int(it->text.size())); break;
    case RVItemKind::Picture:
    case RVItemKind::Bullet: to = from + 1; break;
    case RVItemKind::Break: to = from; break;
    case RVItemKind::Table: {
        QTextCursor c(m_text);
        c.setPosition(from + 1);
        QTextTable *t = c.currentTable();
        to = t ? RVTextBridge::tableParts(t).last()->lastPosition() + 1 : from;
        break;
    }
    }
    return true;
}

int SRichViewEdit::positionOf(const RVDataPath &path, int itemNo, int offset)
{
    int from = 0, to = 0;
    if (!itemRange(path, itemNo, from, to))
        return 0;
    const RVItem *it = m_doc.item(itemNo, path);
    if (it->isText())
        return std::min(RVTextBridge::layoutPosition(m_text, from, offset - 1), to);
    return offset <= 0 ? from : to;
}

RVSelection SRichViewEdit::locate(int position, bool preferLater)
{
    syncModel();
    QTextCursor c(m_text);
    c.setPosition(std::clamp(position, 0, m_text->characterCount() - 1));
    QList<std::pair<QTextTable *, QTextTableCell>> chain;
    for (QTextFrame *f = c.currentFrame(); f && f != m_text->rootFrame(); f = f->parentFrame())
        if (auto *t = qobject_cast<QTextTable *>(f))
            chain.prepend({t, t->cellAt(c.position())});
    RVDataPath path;
    for (const auto &[table, cell] : chain) {
        const QList<int> *positions = m_map.find(path);
        if (!positions)
            break;
        // A table starts where the paragraph before it ends: look for the table item.
        auto [first, last] = std::equal_range(positions->begin(), positions->end(), table->firstPosition() - 1);
        int found = -1;
        for (auto at = first; at != last && found < 0; ++at) {
            const RVItem *candidate = m_doc.item(int(at - positions->begin()), path);
            if (candidate && candidate->kind == RVItemKind::Table)
                found = int(at - positions->begin());
        }
        if (found < 0)
            break;
        path.append({found, cell.row(), cell.column()});
    }
    RVSelection s;
    s.path = path;
    const QList<int> *positions = m_map.find(path);
    if (!positions || positions->isEmpty())
        return s;
    const int pos = c.position();
    int i = int(std::upper_bound(positions->begin(), positions->end(), pos) - positions->begin()) - 1;
    i = std::max(0, i);
    // A position never lies in a table of this level (those were walked into
    // above), so at a table's start it belongs to the paragraph before.
    while (i > 0 && m_doc.item(i, path)->kind == RVItemKind::Table && (*positions)[i] >= pos)
        --i;
    const RVItem *it = m_doc.item(i, path);
    if (!preferLater && i > 0 && pos == (*positions)[i] && !it->newPara) {
        --i;
        it = m_doc.item(i, path);
    }
    int offset = 0;
    if (it->isText())
        offset = std::clamp(RVTextBridge::textLength(m_text, (*positions)[i], pos) + 1, 1, int(it->text.size()) + 1);
    else
        offset = pos > (*positions)[i] ? 1 : 0;
    s.startItem = s.endItem = i;
    s.startOffs = s.endOffs = offset;
    return s;
}

RVSelection SRichViewEdit::selectionBounds(bool normalized)
{
    int a = m_cursor.anchor(), b = m_cursor.position();
    if (normalized && a > b)
        std::swap(a, b);
    const bool collapsed = a == b;
    const RVSelection start = locate(a, !collapsed && a < b);
    const RVSelection end = collapsed ? start : locate(b, a > b);
    RVSelection s = start;
    if (end.path == start.path) {
        s.endItem = end.endItem;
        s.endOffs = end.endOffs;
    }
    return s;
}

void SRichViewEdit::setSelectionBounds(const RVSelection &selection)
{
    const int a = positionOf(selection.path, selection.startItem, selection.startOffs);
    const int b = positionOf(selection.path, selection.endItem, selection.endOffs);
    m_cursor.setPosition(a);
    m_cursor.setPosition(b, QTextCursor::KeepAnchor);
    cursorChanged();
}

QString SRichViewEdit::selectedText() const
{
    QString text = m_cursor.selectedText();
    const int start = m_cursor.selectionStart();
    for (qsizetype k = text.size() - 1; k >= 0; --k)
        if (text[k] == QChar(0x200B) && RVTextBridge::isLayoutBreak(m_text, start + int(k)))
            text.remove(k, 1);
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

RVItemRef SRichViewEdit::caretItem()
{
    const RVSelection s = locate(m_cursor.position(), false);
    return {s.path, s.startItem};
}

int SRichViewEdit::caretLine() const { return m_cursor.blockNumber() + 1; }

int SRichViewEdit::caretColumn() const { return m_cursor.positionInBlock() + 1; }

RVItemRef SRichViewEdit::itemAt(const QPoint &viewportPos)
{
    const int pos = hitTest(viewportPos, Qt::ExactHit);
    if (pos < 0)
        return {};
    const RVSelection s = locate(pos, true);
    return {s.path, s.startItem};
}

void SRichViewEdit::scrollToItem(int itemNo, const RVDataPath &path)
{
    syncModel();
    if (!m_doc.item(itemNo, path))
        return;
    const int pos = positionOf(path, itemNo, m_doc.offsBeforeItem(itemNo, path));
    const QRectF r = caretRectDoc(pos);
    updatePageMetrics();
    const double y = contentY(r.top());
    verticalScrollBar()->setValue(int(y - kGap));
    m_cursor.setPosition(pos);
    cursorChanged(false);
}

void SRichViewEdit::scrollToPage(int page)
{
    page = std::clamp(page, 1, std::max(1, m_pageCount));
    // Rounded up, so that the page at the top is this one and not the one before.
    if (!isPaged())
        verticalScrollBar()->setValue(int(std::ceil(contentY(m_flow.pageStart(page - 1)) - kPad)));
    else
        verticalScrollBar()->setValue(int(std::ceil((page - 1) * pageStride())));
}

// ---- editing operations ------------------------------------------------------------

void SRichViewEdit::setCellSpan(int anchor, int position)
{
    m_cellSpan = {anchor, position, m_cursor.selectionStart(), m_cursor.selectionEnd(), m_text->revision()};
}

bool SRichViewEdit::cellSpan(int &anchor, int &position) const
{
    if (!m_cursor.hasSelection() || m_cursor.anchor() != m_cellSpan.anchor
        || m_cursor.selectionStart() != m_cellSpan.selectionStart || m_cursor.selectionEnd() != m_cellSpan.selectionEnd
        || m_text->revision() != m_cellSpan.revision)
        return false;
    anchor = m_cellSpan.anchor;
    position = m_cellSpan.position;
    return true;
}

void SRichViewEdit::notePendingStyles(RVStyleUndo::Sizes before)
{
    if (!m_pendingStyles)
        m_pendingStyles = before;
}

RVStyleUndo::Sizes SRichViewEdit::takeStyleBase()
{
    const RVStyleUndo::Sizes base = m_pendingStyles.value_or(RVStyleUndo::sizesOf(m_doc.style()));
    m_pendingStyles.reset();
    return base;
}

void SRichViewEdit::beginUndoGroup()
{
    if (m_undoGroupDepth++ == 0) {
        m_cursor.beginEditBlock();
        m_groupStyles = std::make_unique<RVStyleUndo>(m_doc.style(), m_text, takeStyleBase());
    }
}

void SRichViewEdit::endUndoGroup()
{
    if (m_undoGroupDepth > 0 && --m_undoGroupDepth == 0) {
        m_groupStyles.reset();
        m_cursor.endEditBlock();
        fitRotatedCells();
    }
}

void SRichViewEdit::mergeItemFormat(const RVDataPath &path, int itemNo, const QTextCharFormat &format)
{
    int from = 0, to = 0;
    if (!itemRange(path, itemNo, from, to))
        return;
    const RVItem *it = m_doc.item(itemNo, path);
    QTextCursor c(m_text);
    if (it->kind == RVItemKind::Table) {
        c.setPosition(from + 1);
        if (QTextTable *t = c.currentTable()) {
            for (QTextTable *part : RVTextBridge::tableParts(t)) {
                QTextTableFormat tf = part->format();
                tf.merge(format);
                part->setFormat(tf);
            }
        }
        return;
    }
    c.setPosition(from);
    if (to > from) {
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.mergeCharFormat(format);
    } else {
        c.mergeBlockCharFormat(format);
    }
}

void SRichViewEdit::setItemTagEd(int itemNo, const QString &tag, const RVDataPath &path)
{
    QTextCharFormat f;
    f.setProperty(RVTextBridge::ItemTag, tag);
    syncModel();
    const RVItem *it = m_doc.item(itemNo, path);
    if (it && it->isText() && m_doc.style().isJump(it->textStyle))
        f.setAnchorHref(tag);
    mergeItemFormat(path, itemNo, f);
}

void SRichViewEdit::applyTextStyle(int styleNo)
{
    QTextCharFormat f = RVTextBridge::textFormat(m_doc.style(), styleNo);
    f.setProperty(RVTextBridge::ItemSerial, m_ctx.nextSerial++);
    f.setProperty(RVTextBridge::ItemKindProp, int(RVItemKind::Text));
    m_cursor.mergeCharFormat(f);
}

const RVCheckpoint *SRichViewEdit::currentCheckpoint()
{
    const RVItemRef ref = caretItem();
    const RVItem *it = m_doc.item(ref.item, ref.path);
    return it && it->checkpoint ? &*it->checkpoint : nullptr;
}

void SRichViewEdit::setCurrentCheckpointInfo(const QString &tag, const QString &name, bool raiseEvent)
{
    const RVItemRef ref = caretItem();
    QTextCharFormat f;
    f.setProperty(RVTextBridge::HasCheckpoint, true);
    f.setProperty(RVTextBridge::CheckpointName, name);
    f.setProperty(RVTextBridge::CheckpointTag, tag);
    f.setProperty(RVTextBridge::CheckpointRaise, raiseEvent);
    if (ref.isValid())
        mergeItemFormat(ref.path, ref.item, f);
}

void SRichViewEdit::removeCurrentCheckpoint()
{
    const RVItemRef ref = caretItem();
    QTextCharFormat f;
    f.setProperty(RVTextBridge::HasCheckpoint, false);
    if (ref.isValid())
        mergeItemFormat(ref.path, ref.item, f);
}

void SRichViewEdit::insertText(const QString &text)
{
    const TypingEdit typing(*this);
    RVTextBridge::insertText(m_cursor, text, typingFormat());
    cursorChanged();
}

QTextCharFormat SRichViewEdit::typingFormat()
{
    QTextCharFormat f = m_cursor.charFormat();
    if (RVItemKind(f.intProperty(RVTextBridge::ItemKindProp)) == RVItemKind::Text && !f.isImageFormat())
        return f;
    // Beside a picture, a bullet or a note mark the caret takes that item's
    // format: typed in it, every character would be a copy of the item. What is
    // typed there is a text item of its own, in the item's text style.
    const int styleNo = f.hasProperty(RVTextBridge::TextStyleNo) ? f.intProperty(RVTextBridge::TextStyleNo) : 0;
    QTextCharFormat text = RVTextBridge::textFormat(m_doc.style(), styleNo);
    text.setProperty(RVTextBridge::TextStyleNo, styleNo);
    text.setProperty(RVTextBridge::ItemKindProp, int(RVItemKind::Text));
    text.setProperty(RVTextBridge::ItemSerial, m_ctx.nextSerial++);
    return text;
}

void SRichViewEdit::insertHyperlink(const QString &text, int styleNo, const QString &tag)
{
    QTextCharFormat f = RVTextBridge::textFormat(m_doc.style(), styleNo);
    f.setProperty(RVTextBridge::ItemSerial, m_ctx.nextSerial++);
    f.setProperty(RVTextBridge::ItemKindProp, int(RVItemKind::Text));
    f.setProperty(RVTextBridge::ItemTag, tag);
    if (f.isAnchor())
        f.setAnchorHref(tag);
    m_cursor.insertText(text, f);
    cursorChanged();
}

namespace {
// The part of a paragraph from `from` to `to`, as the limits count it.
RVLimits::ParaSize paragraphPart(const QTextBlock &b, int from, int to)
{
    RVLimits::ParaSize part{to - from, 0};
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        part.items += f.position() < to && f.position() + f.length() > from;
    }
    return part;
}
} // namespace

RVLimits::PasteSeams SRichViewEdit::pasteSeams(RVLimits::ParaSize first, RVLimits::ParaSize last, bool single) const
{
    const QTextDocument *doc = m_cursor.document();
    const int start = m_cursor.selectionStart(), end = m_cursor.selectionEnd();
    const QTextBlock head = doc->findBlock(start), tail = doc->findBlock(end);
    return RVLimits::pasteSeams(paragraphPart(head, head.position(), start), first, last, single,
                                paragraphPart(tail, end, tail.position() + tail.length() - 1));
}

void SRichViewEdit::pasteText(const QString &text, RVCuts *cuts)
{
    int split = 0;
    QString within = RVLimits::breakLongLines(text, &split);
    RVLimits::ParaSize first, last;
    bool single = true;
    RVLimits::edgeLines(within, &first, &last, &single);
    const RVLimits::PasteSeams seams = pasteSeams(first, last, single);
    if (seams.breakBefore)
        within.prepend(u'\n');
    if (seams.breakAfter)
        within.append(u'\n');
    if (!insertInPieces(within))
        return; // cancelled: nothing went in, nothing was cut
    if (cuts)
        cuts->paragraphsSplit += split + seams.count();
    if (seams.breakAfter) { // the caret stays at the end of the pasted text
        m_cursor.movePosition(QTextCursor::PreviousCharacter);
        cursorChanged(false);
    }
}

// Long text goes in a piece at a time, each piece laid out before the window
// serves its events again; after a moment a progress dialog shows, and its
// Cancel (or Esc) takes back what went in. All pieces are one undo step, never
// merged with the typing before them.
bool SRichViewEdit::insertInPieces(const QString &text)
{
    constexpr qsizetype kPiece = 64 * 1024;
    const QTextCharFormat format = typingFormat();
    qsizetype done = 0;
    const bool whole = RVBackgroundWork::runInSteps(
        window(), RVPageLanguage::text(RVPageLanguage::Text::Pasting), [&](RVBackgroundWork::Progress &p) {
            qsizetype end = std::min(text.size(), done + kPiece);
            if (end < text.size() && text[end - 1].isHighSurrogate())
                ++end;
            if (done == 0) {
                beginUndoGroup();
                RVTextBridge::insertText(m_cursor, text.left(end), format);
                endUndoGroup();
            } else {
                m_cursor.joinPreviousEditBlock();
                RVTextBridge::insertText(m_cursor, text.mid(done, end - done), format);
                m_cursor.endEditBlock();
            }
            done = end;
            p.total = 1000;
            p.done = int(done * 1000 / std::max<qsizetype>(1, text.size()));
            return done >= text.size();
        });
    if (!whole && done > 0) {
        undo();
        m_text->clearUndoRedoStacks(QTextDocument::RedoStack);
    }
    cursorChanged();
    return whole;
}

void SRichViewEdit::pasteMime(const QMimeData *mime, RVCuts *cuts)
{
    if (!mime || m_readOnly)
        return;
    QStringList addresses;
    if (mime->hasUrls()) {
        for (const QUrl &url : mime->urls())
            addresses.append(url.toString());
    } else if (mime->hasText() && looksLikeAddress(mime->text())) {
        addresses.append(mime->text().trimmed());
    }
    if (addresses.isEmpty()) {
        if (mime->hasText())
            pasteText(mime->text(), cuts);
        return;
    }
    beginUndoGroup();
    for (const QString &target : addresses) {
        int styleNo = m_doc.style().findOrAddHyperlinkStyle(-1);
        QString tag = target;
        if (m_readHyperlink)
            m_readHyperlink(target, styleNo, tag);
        insertHyperlink(target, styleNo, tag);
    }
    endUndoGroup();
}

// ---- painting ----------------------------------------------------------------------

void SRichViewEdit::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    ctx.palette.setColor(QPalette::Text, Qt::black);
    if (m_cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = m_cursor;
        sel.format.setBackground(palette().highlight());
        sel.format.setForeground(palette().highlightedText());
        ctx.selections.append(sel);
    }
    ctx.cursorPosition = m_caretVisible && hasFocus() && m_blinkOn ? m_cursor.position() : -1;
    if (ctx.cursorPosition >= 0)
        m_caretShown.rect = caretViewportRect();
    if (!isPaged()) {
        p.fillRect(viewport()->rect(), kDesk);
        return paintContinuous(p, ctx);
    }

    // On screen a paint event draws what its budget allows, and the rest in the
    // next turns of the event loop; a grab or render draws all at once. What
    // shows nothing of the text yet (scrolled into view, say) is drawn first;
    // what shows its text as it was keeps it until its turn.
    QBackingStore *store = window()->backingStore();
    const bool onScreen = store && p.paintEngine() && p.paintEngine()->paintDevice() == store->paintDevice();
    RVPaintBands bands(onScreen ? RVPaintBands::kBudget : RVPaintBands::kUnlimited);
    const QRegion asked = event->region();
    m_paintDue -= asked;
    const QRegion unshown = asked - m_shown;
    const auto [first, last] = shownPages();
    const auto paragraphsOf = [&](const QRect &band) {
        qint64 paragraphs = 0;
        for (int i = first; i <= last; ++i)
            paragraphs += paragraphsIn(i, band);
        return paragraphs;
    };
    for (const QRegion &area : {unshown, asked & m_shown})
        for (const QRect &r : area)
            for (const QRect &band : bands.take(r, paragraphsOf)) {
                paintPagesIn(p, band, ctx, true);
                m_shown += band;
            }
    for (const QRect &r : bands.deferred() & unshown)
        paintPagesIn(p, r, ctx, false);
    if (!bands.deferred().isEmpty()) {
        m_paintDue += bands.deferred();
        m_paintDueTimer.start(0, this);
    }
}

std::pair<int, int> SRichViewEdit::shownPages() const
{
    const double stride = pageStride();
    const int vs = verticalScrollBar()->value();
    return {std::max(0, int((vs - kGap) / stride)), std::min(m_pageCount - 1, int((vs + viewport()->height()) / stride))};
}

void SRichViewEdit::paintPagesIn(QPainter &p, const QRect &area, QAbstractTextDocumentLayout::PaintContext &ctx,
                                 bool text)
{
    const QSizeF page = pageSizePx();
    const RVPageSetup &setup = m_doc.pageSetup();
    const bool breakMarks = m_showPageBreaks || m_showSpecial;
    p.save();
    p.setClipRect(area);
    p.fillRect(area, kDesk);
    const auto [first, last] = shownPages();
    for (int i = first; i <= last; ++i) {
        const QRect pr = pageRect(i + 1);
        p.fillRect(pr.translated(3, 3), QColor(60, 60, 60));
        p.fillRect(pr, pageColor());
        if (m_showMarginFrame)
            paintMarginFrame(p, pr);
        if (text && pr.intersects(area)) {
            p.save();
            p.translate(pr.topLeft());
            p.scale(m_zoom, m_zoom);
            p.setClipRect(QRectF(QPointF(0, 0), page), Qt::IntersectClip);
            paintHeaderFooter(p, i + 1);
            m_pageNotes.paint(p, m_text, m_flow, i, setup, page);
            m_flow.paintPage(p, i, RVUnits::twipsToPixels(setup.topMargin), ctx, area);
            if (!ctx.clip.isEmpty()) {
                if (m_showCheckpoints)
                    paintCheckpoints(p, ctx.clip);
                paintTableIcons(p, ctx.clip);
            }
            p.restore();
        }
        if (breakMarks && m_flow.startsAtBreak(i)) {
            // Just above the page's first line, in its top margin.
            const double y = pr.top() + (RVUnits::twipsToPixels(setup.topMargin) - 4) * m_zoom;
            paintBreakMark(p, QLineF(pr.left() + RVUnits::twipsToPixels(setup.leftMargin) * m_zoom, y,
                                     pr.right() - RVUnits::twipsToPixels(setup.rightMargin) * m_zoom, y),
                           true);
        }
    }
    p.restore();
}

qint64 SRichViewEdit::paragraphsIn(int page, const QRect &band)
{
    // The page's text between the band's top and bottom, in the layout's pixels.
    const QRect pageRect = this->pageRect(page + 1);
    const QRectF clip = m_flow.pageClip(page);
    const double origin = clip.top() - RVUnits::twipsToPixels(m_doc.pageSetup().topMargin);
    const double top = std::max(clip.top(), origin + (band.top() - pageRect.top()) / m_zoom);
    const double bottom = std::min(clip.bottom(), origin + (band.bottom() + 1 - pageRect.top()) / m_zoom);
    if (bottom <= top)
        return 0;
    // Qt draws every paragraph of the table rows there; a cell costs it far
    // more than a line of text.
    const auto [from, to] = m_flow.textRange(top, bottom);
    QAbstractTextDocumentLayout *layout = m_text->documentLayout();
    qint64 paragraphs = 0;
    for (QTextBlock b = m_text->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        if (r.bottom() >= top && r.top() <= bottom)
            ++paragraphs;
    }
    return paragraphs;
}

void SRichViewEdit::paintMarginFrame(QPainter &p, const QRect &pageRect) const
{
    const RVPageSetup &setup = m_doc.pageSetup();
    const QSizeF page = pageSizePx();
    const QRect frame = QRectF(pageRect.left() + RVUnits::twipsToPixels(setup.leftMargin) * m_zoom,
                               pageRect.top() + RVUnits::twipsToPixels(setup.topMargin) * m_zoom,
                               (page.width() - RVUnits::twipsToPixels(setup.leftMargin + setup.rightMargin)) * m_zoom,
                               (page.height() - RVUnits::twipsToPixels(setup.topMargin + setup.bottomMargin)) * m_zoom)
                            .toRect();
    // A plain light line, as a word processor's text boundaries: it looks the
    // same wherever a part of the window is drawn again or moved (dots would
    // not meet).
    const QColor line(205, 205, 205);
    p.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), line);
    p.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), line);
    p.fillRect(QRect(frame.left(), frame.top(), 1, frame.height()), line);
    p.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), line);
}

void SRichViewEdit::paintContinuous(QPainter &p, QAbstractTextDocumentLayout::PaintContext &ctx)
{
    const RVPageSetup &setup = m_doc.pageSetup();
    const double width = m_text->pageSize().width();
    const double textHeight = m_text->documentLayout()->documentSize().height();
    const double height = continuousHeight();
    const double left = layoutLeft();
    const double originY = sheetTop() + kPad - verticalScrollBar()->value();
    if (m_layout == RVLayoutMode::Draft) {
        const QRectF sheet(left, originY - kPad, width * m_zoom, height * m_zoom + 2 * kPad);
        p.fillRect(sheet.translated(3, 3), QColor(60, 60, 60));
        p.fillRect(sheet, pageColor());
    } else {
        p.fillRect(viewport()->rect(), pageColor());
    }
    const double top = -originY / m_zoom; // layout y at the window's top
    const double bottom = top + viewport()->height() / m_zoom;
    p.save();
    p.translate(left, originY);
    p.scale(m_zoom, m_zoom);
    ctx.clip = QRectF(0, top, width, bottom - top);
    RVRotatedCells::draw(&p, m_text, ctx);
    RVPageDecor::paintBlocks(p, m_text, ctx.clip);
    if (m_showCheckpoints)
        paintCheckpoints(p, ctx.clip);
    paintTableIcons(p, ctx.clip);
    // Without pages the notes follow the text, numbered as on the pages.
    m_pageNotes.paintAll(p, m_text, RVUnits::twipsToPixels(setup.leftMargin), textHeight, ctx.clip);
    p.restore();

    // Where the printed pages end: every end in draft, the forced ones as marks.
    const bool breakMarks = m_showPageBreaks || m_showSpecial;
    const double x0 = left + RVUnits::twipsToPixels(setup.leftMargin) * m_zoom;
    const double x1 = left + (width - RVUnits::twipsToPixels(setup.rightMargin)) * m_zoom;
    const int last = m_flow.pageAt(bottom);
    for (int page = std::max(1, m_flow.pageAt(top)); page <= last; ++page) {
        const bool mark = breakMarks && m_flow.startsAtBreak(page);
        if (mark || m_layout == RVLayoutMode::Draft) {
            const double y = originY + m_flow.pageStart(page) * m_zoom - 2;
            paintBreakMark(p, QLineF(mark ? x0 : left, y, mark ? x1 : left + width * m_zoom, y), mark);
        }
    }
}

double SRichViewEdit::continuousHeight()
{
    return m_text->documentLayout()->documentSize().height() + m_pageNotes.allNotesHeight(m_text);
}

void SRichViewEdit::paintBreakMark(QPainter &p, const QLineF &line, bool forced) const
{
    p.save();
    p.setPen(forced ? QPen(QColor(40, 40, 160), 1, Qt::DashLine) : QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.drawLine(line);
    if (forced) {
        // A small hook at the start, like a paragraph mark's corner.
        p.drawLine(line.p1(), line.p1() + QPointF(0, -4));
    }
    p.restore();
}

void SRichViewEdit::paintPage(QPainter &painter, int page) const
{
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), pageSizePx()), Qt::IntersectClip);
    paintHeaderFooter(painter, page);
    // The continuous layouts show no notes.
    if (isPaged())
        m_pageNotes.paint(painter, m_text, m_flow, page - 1, m_doc.pageSetup(), pageSizePx());
    painter.restore();
    m_flow.paintSheet(painter, page - 1, pageSizePx(), RVUnits::twipsToPixels(m_doc.pageSetup().topMargin));
}

// ---- button bars -------------------------------------------------------------------

namespace {
QIcon barIcon(int kind)
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    switch (kind) {
    case 0: // draft: lines of text
        for (int y = 2; y <= 10; y += 3)
            p.drawLine(1, y, y == 8 ? 7 : 10, y);
        break;
    case 1: // web: a globe
        p.setRenderHint(QPainter::Antialiasing);
        p.drawEllipse(QRectF(1, 1, 10, 10));
        p.drawEllipse(QRectF(4, 1, 4, 10));
        p.drawLine(1, 6, 11, 6);
        break;
    case 2: // print: a sheet with text
        p.drawRect(2, 0, 8, 11);
        for (int y = 3; y <= 8; y += 2)
            p.drawLine(4, y, 8, y);
        break;
    default: // select: an arrow
        p.drawLine(6, 1, 6, 11);
        p.drawLine(3, 4, 6, 1);
        p.drawLine(9, 4, 6, 1);
        break;
    }
    return QIcon(pm);
}

QToolButton *barButton(QWidget *bar, int kind, const QString &hint)
{
    auto *b = new QToolButton(bar);
    b->setAutoRaise(true);
    b->setIcon(barIcon(kind));
    b->setIconSize(QSize(12, 12));
    b->setToolTip(QString(hint).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    bar->layout()->addWidget(b);
    return b;
}

QWidget *barWidget(QWidget *parent, Qt::Orientation orientation)
{
    auto *bar = new QWidget(parent);
    auto *layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(bar))
                                                 : static_cast<QBoxLayout *>(new QVBoxLayout(bar));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return bar;
}
} // namespace

void SRichViewEdit::buildButtonBars()
{
    // Always there, so that the bars beside them are too.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    using RVPageLanguage::Text;
    QWidget *h = barWidget(this, Qt::Horizontal);
    h->setObjectName(QStringLiteral("HMenu"));
    auto *group = new QButtonGroup(h);
    const Text hints[] = {Text::Draft, Text::WebLayout, Text::PrintLayout};
    for (int i = 0; i < 3; ++i) {
        QToolButton *b = barButton(h, i, RVPageLanguage::text(hints[i]));
        b->setCheckable(true);
        b->setChecked(i == int(m_layout));
        group->addButton(b, i);
        m_hButtons.append(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            Q_EMIT hMenuClickButton(i);
            // The pressed button shows the layout in force, whatever the handler did.
            for (int k = 0; k < m_hButtons.size(); ++k)
                m_hButtons[k]->setChecked(k == int(m_layout));
        });
    }
    addScrollBarWidget(h, Qt::AlignLeft);
    QWidget *v = barWidget(this, Qt::Vertical);
    v->setObjectName(QStringLiteral("VMenu"));
    QToolButton *select = barButton(v, 3, RVPageLanguage::text(Text::Select));
    select->setVisible(false);
    m_vButtons.append(select);
    connect(select, &QToolButton::clicked, this, [this] { Q_EMIT vMenuClickButton(0); });
    addScrollBarWidget(v, Qt::AlignTop);
}

QToolButton *SRichViewEdit::hMenuButton(int index) const { return m_hButtons.value(index); }

QToolButton *SRichViewEdit::vMenuButton(int index) const { return m_vButtons.value(index); }

void SRichViewEdit::paintCheckpoints(QPainter &p, const QRectF &docClip)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 150, 0));
    auto mark = [&](int position) {
        const QRectF r = caretRectDoc(position);
        const QPointF top = r.topLeft() - QPointF(2, 1);
        const QPointF tri[3] = {top, top + QPointF(6, 0), top + QPointF(0, 6)};
        p.drawPolygon(tri, 3);
    };
    RVPageFlow::forEachBlock(m_text, docClip.top(), docClip.bottom(), [&](const QTextBlock &b) {
        bool any = false;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            any = true;
            if (it.fragment().charFormat().boolProperty(RVTextBridge::HasCheckpoint))
                mark(it.fragment().position());
        }
        if (!any && b.charFormat().boolProperty(RVTextBridge::HasCheckpoint))
            mark(b.position());
    });
}

// ---- events ------------------------------------------------------------------------

void SRichViewEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateColumnWidth();
    applyZoomMode();
}

void SRichViewEdit::scrollContentsBy(int dx, int dy)
{
    // Once all is laid out, drawn again only where it comes into view: on a big
    // table a screenful costs more than a key. While the text is still built
    // or laid out, what was shown may have changed below the pages asked for.
    if (isLayoutComplete()) {
        viewport()->scroll(dx, dy);
        m_caretShown.rect.translate(dx, dy);
        // What is shown, and what is still to be drawn, moved.
        for (QRegion *moved : {&m_shown, &m_paintDue}) {
            moved->translate(dx, dy);
            *moved &= viewport()->rect();
        }
    } else {
        m_shown = QRegion();
        viewport()->update();
    }
    const int page = scrolledPage();
    if (page != m_lastScrolledPage) {
        m_lastScrolledPage = page;
        Q_EMIT pageScrolled(page);
    }
}

void SRichViewEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blink.timerId()) {
        m_blinkOn = !m_blinkOn;
        viewport()->update(caretViewportRect());
    } else if (event->timerId() == m_buildTimer.timerId()) {
        buildSlice();
    } else if (event->timerId() == m_paintDueTimer.timerId()) {
        m_paintDueTimer.stop();
        viewport()->update(m_paintDue);
    } else if (event->timerId() == m_metricsTimer.timerId()) {
        const int count = m_pageCount;
        updatePageMetrics();
        // While the text is built, each slice asks for what it changed.
        if (!isLoading() || (count != m_pageCount && lastShownPage() >= std::min(count, m_pageCount) - 1))
            viewport()->update();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void SRichViewEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_caretVisible)
        m_blink.start(kBlinkMs, this);
    viewport()->update();
}

void SRichViewEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blink.stop();
    viewport()->update();
}

void SRichViewEdit::cursorChanged(bool ensureVisible)
{
    fitRotatedCells();
    m_blinkOn = true;
    if (ensureVisible)
        ensureCaretVisible();
    // Without a selection, before or now, only the caret moved; on a big
    // table drawing the whole window again would cost more than the key.
    const bool selection = m_cursor.hasSelection();
    if (selection || m_caretShown.selection) {
        viewport()->update();
    } else {
        viewport()->update(m_caretShown.rect);
        viewport()->update(caretViewportRect());
    }
    m_caretShown.selection = selection;
    m_damage.noteCaretBlock(m_text, m_cursor.block());
    Q_EMIT caretMoved(caretLine(), caretColumn());
    Q_EMIT selectionChanged();
    const int page = currentPage();
    if (page != m_lastCurrentPage) {
        m_lastCurrentPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

void SRichViewEdit::ensureCaretVisible()
{
    const QRectF r = caretRectDoc(m_cursor.position());
    const double top = contentY(r.top());
    const double bottom = top + r.height() * m_zoom;
    updatePageMetrics();
    QScrollBar *v = verticalScrollBar();
    if (top < v->value())
        v->setValue(int(top) - 4);
    else if (bottom > v->value() + viewport()->height())
        v->setValue(int(bottom) - viewport()->height() + 4);
}

void SRichViewEdit::copy() { QApplication::clipboard()->setText(selectedText()); }

void SRichViewEdit::selectAll()
{
    m_cursor.select(QTextCursor::Document);
    cursorChanged(false);
}

void SRichViewEdit::cut()
{
    if (m_readOnly)
        return;
    copy();
    const TypingEdit typing(*this);
    m_cursor.removeSelectedText();
    cursorChanged();
}

void SRichViewEdit::paste(RVCuts *cuts)
{
    if (!m_readOnly)
        pasteMime(QApplication::clipboard()->mimeData(), cuts);
}

void SRichViewEdit::keyPressEvent(QKeyEvent *e)
{
    if (e == QKeySequence::Copy)
        return copy();
    if (e == QKeySequence::SelectAll)
        return selectAll();
    if (!m_readOnly) {
        if (e == QKeySequence::Undo) return undo();
        if (e == QKeySequence::Redo) return redo();
        if (e == QKeySequence::Cut) return cut();
        if (e == QKeySequence::Paste) return paste();
    }
    if (!m_caretVisible) {
        // View mode: keys scroll the pages; the rest goes to the parent.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const auto mode = e->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    auto move = [&](QTextCursor::MoveOperation op, int n = 1) {
        m_cursor.movePosition(op, mode, n);
        // A layout break is no character of the text: a step never ends beside one.
        if (op == QTextCursor::Right && RVTextBridge::isLayoutBreak(m_text, m_cursor.position() - 1))
            m_cursor.movePosition(op, mode);
        else if (op == QTextCursor::Left && RVTextBridge::isLayoutBreak(m_text, m_cursor.position()))
            m_cursor.movePosition(op, mode);
        cursorChanged();
    };
    // In a turned cell an arrow moves the caret the way it points on screen.
    if (!ctrl)
        if (const std::optional<int> step = RVRotatedCells::arrowStep(m_text, m_cursor.position(), e->key())) {
            m_cursor.setPosition(*step, mode);
            return cursorChanged();
        }
    switch (e->key()) {
    case Qt::Key_Left: return move(ctrl ? QTextCursor::PreviousWord : QTextCursor::Left);
    case Qt::Key_Right: return move(ctrl ? QTextCursor::NextWord : QTextCursor::Right);
    case Qt::Key_Up: return move(QTextCursor::Up);
    case Qt::Key_Down: return move(QTextCursor::Down);
    case Qt::Key_Home: return move(ctrl ? QTextCursor::Start : QTextCursor::StartOfLine);
    case Qt::Key_End: return move(ctrl ? QTextCursor::End : QTextCursor::EndOfLine);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int lines = std::max(1, int(viewport()->height() / (16 * m_zoom)));
        return move(e->key() == Qt::Key_PageUp ? QTextCursor::Up : QTextCursor::Down, lines);
    }
    default: break;
    }
    if (m_readOnly) {
        e->ignore();
        return;
    }
    if (!ctrl && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab)) {
        const bool back = e->key() == Qt::Key_Backtab || e->modifiers() & Qt::ShiftModifier;
        if (RVKeyCommands::tabInTable(*this, back) || RVKeyCommands::tabInList(*this, back) || back)
            return;
    }
    if (e->key() == Qt::Key_Backspace && RVKeyCommands::backspaceAtListItemStart(*this))
        return;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & Qt::ShiftModifier)
        && RVKeyCommands::enterInEmptyListItem(*this))
        return;
    const TypingEdit typing(*this);
    switch (e->key()) {
    case Qt::Key_Backspace:
        if (!m_cursor.hasSelection()) {
            if (RVTextBridge::isLayoutBreak(m_text, m_cursor.position() - 1))
                m_cursor.movePosition(QTextCursor::Left);
            m_cursor.deletePreviousChar();
        } else {
            m_cursor.removeSelectedText();
        }
        return cursorChanged();
    case Qt::Key_Delete:
        if (!m_cursor.hasSelection()) {
            if (RVTextBridge::isLayoutBreak(m_text, m_cursor.position()))
                m_cursor.movePosition(QTextCursor::Right);
            m_cursor.deleteChar();
        } else {
            m_cursor.removeSelectedText();
        }
        return cursorChanged();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (e->modifiers() & Qt::ShiftModifier) {
            m_cursor.insertText(QString(QChar::LineSeparator));
        } else {
            // The new paragraph's space above follows the one it now stands after.
            m_cursor.beginEditBlock();
            m_cursor.insertBlock();
            RVTextBridge::addUpSpacing(m_cursor.block());
            m_cursor.endEditBlock();
        }
        return cursorChanged();
    default: break;
    }
    const QString text = e->text();
    if (!text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QChar('\t')) && !ctrl) {
        RVTextBridge::insertText(m_cursor, text, typingFormat());
        return cursorChanged();
    }
    e->ignore();
}

QVariant SRichViewEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle)
        return QAbstractScrollArea::inputMethodQuery(query);
    const QRectF r = caretRectDoc(m_cursor.position());
    return QRect(viewportPointOf(r.topLeft()) + viewport()->pos(), QSize(1, int(std::ceil(r.height() * m_zoom))));
}

bool SRichViewEdit::focusNextPrevChild(bool next)
{
    if (!m_readOnly && m_caretVisible)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void SRichViewEdit::mousePressEvent(QMouseEvent *e)
{
    if (tableIconPress(e))
        return;
    if (e->button() != Qt::LeftButton)
        return;
    const int pos = hitTest(e->position().toPoint(), Qt::FuzzyHit);
    if (pos < 0)
        return;
    m_cursor.setPosition(pos, e->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    m_dragging = true;
    m_pressPos = e->position().toPoint();
    cursorChanged(false);
}

void SRichViewEdit::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        const int pos = hitTest(pt, Qt::FuzzyHit);
        if (pos >= 0 && pos != m_cursor.position()) {
            m_cursor.setPosition(pos, QTextCursor::KeepAnchor);
            cursorChanged();
        }
        return;
    }
    const RVItemRef ref = itemAt(pt);
    const RVItem *it = ref.isValid() ? m_doc.item(ref.item, ref.path) : nullptr;
    const bool link = it && it->isText() && m_doc.style().isJump(it->textStyle)
        && (m_readOnly || (e->modifiers() & Qt::ControlModifier));
    viewport()->setCursor(link ? Qt::PointingHandCursor : m_readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void SRichViewEdit::mouseReleaseEvent(QMouseEvent *e)
{
    const bool click = m_dragging && (e->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance();
    m_dragging = false;
    if (!click || e->button() != Qt::LeftButton)
        return;
    if (!m_readOnly && !(e->modifiers() & Qt::ControlModifier))
        return;
    const RVItemRef ref = itemAt(e->position().toPoint());
    const RVItem *it = ref.isValid() ? m_doc.item(ref.item, ref.path) : nullptr;
    if (it && it->isText() && m_doc.style().isJump(it->textStyle))
        Q_EMIT jump(ref);
}

void SRichViewEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    const int pos = hitTest(e->position().toPoint(), Qt::FuzzyHit);
    if (pos < 0)
        return;
    m_cursor.setPosition(pos);
    m_cursor.select(QTextCursor::WordUnderCursor);
    cursorChanged(false);
}

bool SRichViewEdit::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const RVItemRef ref = itemAt(help->pos());
        const RVItem *it = ref.isValid() ? m_doc.item(ref.item, ref.path) : nullptr;
        QString hint = it ? it->tag : QString();
        if (it)
            Q_EMIT itemHint(ref, &hint);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void SRichViewEdit::dragEnterEvent(QDragEnterEvent *e)
{
    if (!m_readOnly && (e->mimeData()->hasText() || e->mimeData()->hasUrls()))
        e->acceptProposedAction();
}

void SRichViewEdit::dragMoveEvent(QDragMoveEvent *e)
{
    if (!m_readOnly)
        e->acceptProposedAction();
}

void SRichViewEdit::dropEvent(QDropEvent *e)
{
    const int pos = hitTest(e->position().toPoint(), Qt::FuzzyHit);
    if (pos >= 0)
        m_cursor.setPosition(pos);
    pasteMime(e->mimeData());
    e->acceptProposedAction();
}
