#pragma once

#include "platform/richview/RVBodyFormat.h"
#include "platform/richview/RVItem.h"
#include "platform/richview/RVPosition.h"
#include "platform/richview/RVStyle.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

// Page format and margins in twips.
struct RVPageSetup {
    int width = 11906;  // A4 portrait
    int height = 16838;
    int leftMargin = 850; // 1.5 cm
    int topMargin = 850;
    int rightMargin = 850;
    int bottomMargin = 850;
    int headerDistance = 720; // from the page's top edge to the header
    int footerDistance = 720; // from the page's bottom edge to the footer

    static RVPageSetup a4() { return {}; }
    bool isLandscape() const { return width > height; }
    void setLandscape(bool landscape);
    bool operator==(const RVPageSetup &) const = default;
};

// A document of the editor without any widget: the style sheet, the page setup
// and the numbered items. The full-text search, the store and the checkpoint
// picker use it directly; the paged view keeps one in step with what it shows.
class RVDocument
{
public:
    RVDocument();
    explicit RVDocument(const RVStyle &style);

    RVStyle &style() { return m_style; }
    const RVStyle &style() const { return m_style; }
    RVPageSetup &pageSetup() { return m_page; }
    const RVPageSetup &pageSetup() const { return m_page; }
    // Colour of the pages; invalid = white.
    QColor background() const { return m_background; }
    void setBackground(const QColor &color) { m_background = color; }
    // Shown at the top and bottom of every page.
    RVItemList &header() { return m_header; }
    const RVItemList &header() const { return m_header; }
    RVItemList &footer() { return m_footer; }
    const RVItemList &footer() const { return m_footer; }

    // Items of one level (the document, or a table cell by path); nullptr for a
    // path that leads nowhere.
    RVItemList &items() { return m_items; }
    const RVItemList &items() const { return m_items; }
    RVItemList *items(const RVDataPath &path);
    const RVItemList *items(const RVDataPath &path) const;
    int itemCount(const RVDataPath &path = {}) const;
    // The item, or nullptr when out of range.
    const RVItem *item(int itemNo, const RVDataPath &path = {}) const;
    RVItem *item(int itemNo, const RVDataPath &path = {});

    // Empties the items; style sheet and page setup stay.
    void clear();
    bool isEmpty() const { return m_items.isEmpty(); }

    // Appending. paraNo >= 0 starts a new paragraph of that style, -1 continues
    // the last one. Text with line breaks becomes one paragraph per line. Return
    // the number of the (last) new item.
    int addText(const QString &text, int textStyle, int paraNo = -1, const QString &tag = {});
    int addBullet(int imageIndex, int paraNo = -1, const QString &tag = {});
    int addPicture(const RVPicture &picture, int paraNo = -1, const QString &tag = {});
    // Encodes the image as JPEG (quality 90) and adds it at its own size.
    int addPicture(const QImage &image, int paraNo = -1, const QString &tag = {});
    // A horizontal rule; always a paragraph of its own.
    int addBreak(int width = 1, const QColor &color = {});
    // A footnote or endnote mark in text style textStyle.
    int addNote(const RVNote &note, int textStyle, int paraNo = -1);
    // A table; always a paragraph of its own.
    int addTable(const RVTable &table, int paraNo = 0, const QString &name = QStringLiteral("Table"));

    // Item properties of any level.
    QString itemText(int itemNo, const RVDataPath &path = {}) const;
    QString itemTag(int itemNo, const RVDataPath &path = {}) const;
    void setItemTag(int itemNo, const QString &tag, const RVDataPath &path = {});
    int offsBeforeItem(int itemNo, const RVDataPath &path = {}) const;
    int offsAfterItem(int itemNo, const RVDataPath &path = {}) const;

    // Checkpoints of the document level (tables are not entered).
    const RVCheckpoint *checkpoint(int itemNo) const;
    void setCheckpoint(int itemNo, const RVCheckpoint &checkpoint);
    void removeCheckpoint(int itemNo);
    // Items with a checkpoint, first to last.
    QList<int> checkpointItems() const;
    // Item of the first checkpoint with exactly this name; -1 when none.
    int findCheckpointByName(const QString &name) const;

    // Removes text and paragraph styles that no item uses, keeping the base
    // styles, and renumbers the items.
    void deleteUnusedStyles();

    // The stored body (see RVBodyFormat). Loading anything that is not a body of
    // ours, an empty array included, gives an empty document and false; the style
    // sheet and page setup then stay as they were. A damaged or oversized body
    // loads as far as it is sound and gives false too; status tells which.
    QByteArray saveBody() const;
    bool loadBody(const QByteArray &body, RVBodyFormat::LoadStatus *status = nullptr);

    // The plain-text export: paragraphs on lines joined by "\r\n", a rule as 80 "-"
    // (80 "=" when 2 or more pixels thick), table cells one per line, pictures and
    // bullets left out; a single space when the export is empty.
    QString plainText() const;

    bool operator==(const RVDocument &) const = default;

private:
    int appendItem(RVItem item, int paraNo);

    RVStyle m_style;
    RVPageSetup m_page;
    QColor m_background;
    RVItemList m_items;
    RVItemList m_header;
    RVItemList m_footer;
};
