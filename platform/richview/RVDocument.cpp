/*
 * Holds a widget-free document as a style sheet, a page setup, a background and three item lists
 * (body, header, footer) whose items refer to styles by number. Table cells hold their own item
 * lists, reached by a path of (item, row, column) steps that each accessor checks at every level.
 * Every add method goes through appendItem, which sets the item's paragraph start and style number
 * from the last item. Style cleanup first collects the numbers in use across the three lists,
 * their cells and notes, then compacts the sheet and renumbers the items with the maps it built;
 * loading and saving hand over to RVBodyFormat.
 */
#include "platform/richview/RVDocument.h"

#include "platform/richview/RVBodyFormat.h"

#include <QBuffer>
#include <QSet>

// A page exactly as tall as it is wide counts as portrait, so asking for landscape swaps two equal
// sides, which changes nothing.
void RVPageSetup::setLandscape(bool landscape)
{
    if (landscape != isLandscape())
        std::swap(width, height);
}

RVDocument::RVDocument() : m_style(RVStyle::standard()) {}

RVDocument::RVDocument(const RVStyle &style) : m_style(style) {}

RVItemList *RVDocument::items(const RVDataPath &path)
{
    // Shares the const walk and casts the result back; reaching cells this way does not call
    // tableForEdit, unlike the non-const item().
    return const_cast<RVItemList *>(std::as_const(*this).items(path));
}

const RVItemList *RVDocument::items(const RVDataPath &path) const
{
    // Each path step must name a table item at this level and a cell inside its rows and columns;
    // any miss gives nullptr, and an empty path gives the document level.
    const RVItemList *level = &m_items;
    for (const RVCellRef &c : path) {
        if (c.item < 0 || c.item >= level->size())
            return nullptr;
        const RVItem &it = (*level)[c.item];
        if (it.kind != RVItemKind::Table || !it.table || c.row < 0 || c.row >= it.table->rows || c.col < 0
            || c.col >= it.table->cols)
            return nullptr;
        level = &it.table->cell(c.row, c.col).items;
    }
    return level;
}

int RVDocument::itemCount(const RVDataPath &path) const
{
    const RVItemList *level = items(path);
    return level ? int(level->size()) : 0;
}

const RVItem *RVDocument::item(int itemNo, const RVDataPath &path) const
{
    const RVItemList *level = items(path);
    if (!level || itemNo < 0 || itemNo >= level->size())
        return nullptr;
    return &(*level)[itemNo];
}

RVItem *RVDocument::item(int itemNo, const RVDataPath &path)
{
    // An empty path indexes the document level directly; otherwise the walk repeats the const
    // one's range checks but reaches each table through tableForEdit.
    if (!path.isEmpty()) {
        // Detach every table on the way, so copies of this document stay as they were.
        RVItemList *level = &m_items;
        for (const RVCellRef &c : path) {
            if (c.item < 0 || c.item >= level->size() || (*level)[c.item].kind != RVItemKind::Table)
                return nullptr;
            RVTable &t = (*level)[c.item].tableForEdit();
            if (c.row < 0 || c.row >= t.rows || c.col < 0 || c.col >= t.cols)
                return nullptr;
            level = &t.cell(c.row, c.col).items;
        }
        return itemNo >= 0 && itemNo < level->size() ? &(*level)[itemNo] : nullptr;
    }
    return itemNo >= 0 && itemNo < m_items.size() ? &m_items[itemNo] : nullptr;
}

void RVDocument::clear()
{
    // Header, footer and background are reset too, not only the body items.
    m_items.clear();
    m_header.clear();
    m_footer.clear();
    m_background = QColor();
}

int RVDocument::appendItem(RVItem item, int paraNo)
{
    // Breaks and tables stand alone in their paragraph, so an item after one must start a new
    // paragraph even when paraNo is -1.
    const bool afterBlockItem = !m_items.isEmpty()
        && (m_items.last().kind == RVItemKind::Break || m_items.last().kind == RVItemKind::Table);
    // Worked cases: paraNo 3 always starts a paragraph of style 3; -1 on an empty document starts
    // one of style 0; -1 after a table starts one in the table's style; -1 after text joins that
    // text's paragraph.
    if (paraNo >= 0) {
        item.newPara = true;
        item.paraNo = paraNo;
    } else if (m_items.isEmpty() || afterBlockItem) {
        item.newPara = true;
        item.paraNo = m_items.isEmpty() ? 0 : m_items.last().paraNo;
    } else {
        item.newPara = false;
        item.paraNo = m_items.last().paraNo;
    }
    m_items.append(std::move(item));
    return int(m_items.size()) - 1;
}

int RVDocument::addText(const QString &text, int textStyle, int paraNo, const QString &tag)
{
    // Carriage returns are dropped before splitting, so "\r\n" and "\n" both end a line; an empty
    // text still gives one empty item.
    QString clean = text;
    clean.remove(QChar('\r'));
    const QStringList lines = clean.split(QChar('\n'));
    int last = -1;
    for (int i = 0; i < lines.size(); ++i) {
        RVItem it;
        it.kind = RVItemKind::Text;
        it.textStyle = textStyle;
        it.text = lines[i];
        it.tag = tag;
        int para = paraNo;
        // Lines after the first must start a paragraph: with -1 they take the style of the item
        // just added, so "a\nb" gives "a" continuing the last paragraph and "b" a new paragraph of
        // the same style.
        if (i > 0)
            para = paraNo >= 0 ? paraNo : m_items.last().paraNo;
        last = appendItem(std::move(it), para);
    }
    return last;
}

int RVDocument::addBullet(int imageIndex, int paraNo, const QString &tag)
{
    RVItem it;
    it.kind = RVItemKind::Bullet;
    it.imageIndex = imageIndex;
    it.tag = tag;
    return appendItem(std::move(it), paraNo);
}

int RVDocument::addPicture(const RVPicture &picture, int paraNo, const QString &tag)
{
    RVItem it;
    it.kind = RVItemKind::Picture;
    it.picture = std::make_shared<const RVPicture>(picture);
    it.tag = tag;
    return appendItem(std::move(it), paraNo);
}

int RVDocument::addPicture(const QImage &image, int paraNo, const QString &tag)
{
    RVPicture pic;
    QBuffer buffer(&pic.data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    pic.format = "jpeg";
    // The item's size is the image's pixel size, set apart from the encoded bytes.
    pic.width = image.width();
    pic.height = image.height();
    return addPicture(pic, paraNo, tag);
}

int RVDocument::addBreak(int width, const QColor &color)
{
    RVItem it;
    it.kind = RVItemKind::Break;
    it.breakWidth = qMax(1, width);
    it.breakColor = color;
    // Passing 0 makes every rule start a new paragraph in style 0.
    return appendItem(std::move(it), 0);
}

int RVDocument::addNote(const RVNote &note, int textStyle, int paraNo)
{
    RVItem it;
    it.kind = RVItemKind::Note;
    it.textStyle = textStyle;
    it.note = std::make_shared<const RVNote>(note);
    return appendItem(std::move(it), paraNo);
}

int RVDocument::addTable(const RVTable &table, int paraNo, const QString &name)
{
    RVItem it;
    it.kind = RVItemKind::Table;
    it.table = std::make_shared<RVTable>(table);
    it.name = name;
    // qMax turns -1 into 0, so a table starts a new paragraph whatever is passed.
    return appendItem(std::move(it), qMax(0, paraNo));
}

QString RVDocument::itemText(int itemNo, const RVDataPath &path) const
{
    const RVItem *it = item(itemNo, path);
    return it && it->isText() ? it->text : QString();
}

QString RVDocument::itemTag(int itemNo, const RVDataPath &path) const
{
    const RVItem *it = item(itemNo, path);
    return it ? it->tag : QString();
}

void RVDocument::setItemTag(int itemNo, const QString &tag, const RVDataPath &path)
{
    if (RVItem *it = item(itemNo, path))
        it->tag = tag;
}

int RVDocument::offsBeforeItem(int itemNo, const RVDataPath &path) const
{
    const RVItem *it = item(itemNo, path);
    return it ? it->offsBefore() : 0;
}

int RVDocument::offsAfterItem(int itemNo, const RVDataPath &path) const
{
    const RVItem *it = item(itemNo, path);
    return it ? it->offsAfter() : 0;
}

const RVCheckpoint *RVDocument::checkpoint(int itemNo) const
{
    // Only document-level items are looked at; an item without a checkpoint and an out-of-range
    // number both give nullptr.
    const RVItem *it = item(itemNo);
    return it && it->checkpoint ? &*it->checkpoint : nullptr;
}

void RVDocument::setCheckpoint(int itemNo, const RVCheckpoint &checkpoint)
{
    if (RVItem *it = item(itemNo))
        it->checkpoint = checkpoint;
}

void RVDocument::removeCheckpoint(int itemNo)
{
    if (RVItem *it = item(itemNo))
        it->checkpoint.reset();
}

QList<int> RVDocument::checkpointItems() const
{
    QList<int> out;
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].checkpoint)
            out.append(i);
    return out;
}

int RVDocument::findCheckpointByName(const QString &name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].checkpoint && m_items[i].checkpoint->name == name)
            return i;
    return -1;
}

namespace {

// Recurses into table cells and note bodies; every item's paragraph number is recorded, its text
// style only when its kind has one.
void collectStyles(const RVItemList &items, QSet<int> &text, QSet<int> &para)
{
    for (const RVItem &it : items) {
        para.insert(it.paraNo);
        if (it.hasTextStyle())
            text.insert(it.textStyle);
        if (it.kind == RVItemKind::Table && it.table)
            for (const RVTableCell &c : it.table->cells)
                collectStyles(c.items, text, para);
        if (it.kind == RVItemKind::Note && it.note)
            collectStyles(it.note->items, text, para);
    }
}

void renumberStyles(RVItemList &items, const QList<int> &textMap, const QList<int> &paraMap)
{
    for (RVItem &it : items) {
        // Numbers outside a map are left as they are.
        if (it.paraNo >= 0 && it.paraNo < paraMap.size())
            it.paraNo = paraMap[it.paraNo];
        if (it.hasTextStyle() && it.textStyle >= 0 && it.textStyle < textMap.size())
            it.textStyle = textMap[it.textStyle];
        if (it.kind == RVItemKind::Table && it.table)
            for (RVTableCell &c : it.tableForEdit().cells)
                renumberStyles(c.items, textMap, paraMap);
        if (it.kind == RVItemKind::Note && it.note) {
            // The note is shared as const, so a copy is renumbered and put in its place.
            auto note = std::make_shared<RVNote>(*it.note);
            renumberStyles(note->items, textMap, paraMap);
            it.note = std::move(note);
        }
    }
}

// Keeps base and used styles; returns old index -> new index (unused ones map to 0).
template <typename Style>
QList<int> compact(QList<Style> &styles, int baseCount, const QSet<int> &used)
{
    // Base styles keep their places at the front. Example: five styles, base count 2, used {3}:
    // kept are 0, 1 and 3, and the map is [0, 1, 0, 2, 0].
    QList<int> map(styles.size(), 0);
    QList<Style> kept;
    for (int i = 0; i < styles.size(); ++i) {
        if (i < baseCount || used.contains(i)) {
            map[i] = int(kept.size());
            kept.append(styles[i]);
        }
    }
    styles = kept;
    return map;
}

void exportLines(const RVItemList &items, QStringList &lines)
{
    // open says whether a line is taken for the current paragraph; a table never opens one, so the
    // item after a table starts a line even without newPara, and each cell's first item starts its
    // own line.
    bool open = false;
    for (const RVItem &it : items) {
        if (it.newPara || !open) {
            if (it.kind != RVItemKind::Table)
                lines.append(QString());
            open = it.kind != RVItemKind::Table;
        }
        switch (it.kind) {
        case RVItemKind::Text: lines.last() += it.text; break;
        // A rule overwrites the line its paragraph opened, so it stands alone as 80 characters.
        case RVItemKind::Break: lines.last() = QString(80, it.breakWidth >= 2 ? QChar('=') : QChar('-')); break;
        case RVItemKind::Table:
            if (it.table)
                for (const RVTableCell &c : it.table->cells)
                    exportLines(c.items, lines);
            open = false;
            break;
        case RVItemKind::Picture:
        case RVItemKind::Bullet:
        case RVItemKind::Note: break;
        }
    }
}

} // namespace

// Order matters: styles in use are gathered from all three lists before anything changes, and the
// maps from compact are applied to the items only after the sheet has been compacted.
void RVDocument::deleteUnusedStyles()
{
    QSet<int> usedText, usedPara;
    for (const RVItemList *level : {&m_items, &m_header, &m_footer})
        collectStyles(*level, usedText, usedPara);
    const int baseText = m_style.baseTextCount(), basePara = m_style.baseParaCount();
    const QList<int> textMap = compact(m_style.textStyles(), baseText, usedText);
    const QList<int> paraMap = compact(m_style.paraStyles(), basePara, usedPara);
    // The base styles were all kept at the front, so the base counts stay as they were.
    m_style.setBaseCounts(baseText, basePara);
    // Lists no kept paragraph style names go too.
    QList<int> listMap(m_style.listStyles().size(), -1);
    QList<RVListStyle> lists;
    // Lists are renumbered in the order the kept paragraph styles first name them: styles naming
    // lists 2, 2 and 0 get lists 0, 0 and 1; an out-of-range list number becomes -1.
    for (RVParaStyle &p : m_style.paraStyles()) {
        if (p.listNo < 0 || p.listNo >= listMap.size()) {
            p.listNo = -1;
            continue;
        }
        if (listMap[p.listNo] < 0) {
            listMap[p.listNo] = int(lists.size());
            lists.append(m_style.listStyles()[p.listNo]);
        }
        p.listNo = listMap[p.listNo];
    }
    m_style.listStyles() = lists;
    for (RVItemList *level : {&m_items, &m_header, &m_footer})
        renumberStyles(*level, textMap, paraMap);
}

QByteArray RVDocument::saveBody() const { return RVBodyFormat::save(*this); }

// Loads into a fresh document seeded with the current style sheet and page setup, so chunks the
// body lacks keep those values.
bool RVDocument::loadBody(const QByteArray &body, RVBodyFormat::LoadStatus *status)
{
    RVDocument loaded(m_style);
    loaded.m_page = m_page;
    // The items are emptied before loading, so a NotABody result leaves this document's style and
    // page but no body items.
    m_items.clear();
    const RVBodyFormat::LoadStatus result = RVBodyFormat::load(body, loaded);
    if (status)
        *status = result;
    if (result == RVBodyFormat::LoadStatus::NotABody)
        return false;
    *this = std::move(loaded);
    return result == RVBodyFormat::LoadStatus::Loaded;
}

QString RVDocument::plainText() const
{
    QStringList lines;
    // Only body items are exported; header, footer and note bodies give no lines.
    exportLines(m_items, lines);
    // A soft hyphen only shows where a line breaks: the words are found without it.
    const QString text = lines.join(QStringLiteral("\r\n")).remove(QChar(0xAD));
    return text.isEmpty() ? QStringLiteral(" ") : text;
}
