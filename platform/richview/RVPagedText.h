#pragma once

#include "platform/richview/RVDocument.h"
#include "platform/richview/RVPageDecor.h"
#include "platform/richview/RVPageFlow.h"
#include "platform/richview/RVTextBridge.h"

#include <QImage>
#include <QList>
#include <QSizeF>

#include <memory>

class QPainter;
class QTextDocument;

// A document laid out as the print layout shows it, for the paper and file
// outputs (PDF, printer, preview) that need every page: the same bridge, the
// same continuous column, page cutting, header, footer and notes as the view, so
// pages agree one for one.
class RVPagedText
{
public:
    explicit RVPagedText(const RVDocument &doc, const QList<QImage> &bulletImages = {});
    ~RVPagedText();
    RVPagedText(const RVPagedText &) = delete;
    RVPagedText &operator=(const RVPagedText &) = delete;

    const RVPageSetup &pageSetup() const { return m_page; }
    // Lays out the whole document the first time it is asked.
    int pageCount() const;
    QSizeF pageSizePx() const;
    // Page `page` (from 1) at the painter's origin, in pixels of 1/96 inch.
    void paintPage(QPainter &painter, int page) const;
    // The checkpoints: name, page (from 1) and their line's top on it (pixels).
    struct Anchor {
        QString name;
        int page;
        double y;
    };
    QList<Anchor> anchors() const;
    QTextDocument *textDocument() const { return m_text.get(); }

private:
    RVPageSetup m_page;
    RVStyle m_style; // the notes' items refer to it
    std::unique_ptr<QTextDocument> m_text;
    RVTextBridge::PictureStore m_pictures;
    mutable RVPageFlow m_flow;
    mutable RVPageNotes m_notes;
    RVTextBridge::PictureStore m_headerPictures, m_footerPictures;
    std::shared_ptr<QTextDocument> m_header, m_footer;
};
