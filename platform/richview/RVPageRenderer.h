#pragma once

#include "platform/richview/RVDocument.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>

#include <memory>

// A document laid out for print on a thread of its own, which then paints the
// pages asked for into images. Qt keeps font caches per thread, so a laid-out
// text can be drawn only on the thread that laid it out: this thread keeps the
// text for its whole life and hands out nothing but pixels. The window never
// waits on it; a renderer dropped while it works leaves the thread to end on
// its own (and the program's exit waits for it).
class RVPageRenderer : public QObject
{
    Q_OBJECT
public:
    RVPageRenderer(const RVDocument &doc, const QList<QImage> &bulletImages, QObject *parent = nullptr);
    ~RVPageRenderer() override;

    bool isLaidOut() const { return m_count > 0; }
    int pageCount() const { return m_count; }
    QSizeF pageSizePx() const { return m_pageSize; }
    // Pages (from 1) to paint at scale (image pixels per layout pixel), the most
    // wanted first; replaces what was asked before and is not painted yet.
    void want(const QList<int> &pages, double scale);
    // The page's latest image (possibly at another scale), null while none came.
    QImage image(int page) const { return m_images.value(page); }
    // Keeps the images of these pages and drops the others.
    void keepOnly(const QList<int> &pages);
    // Pages painted so far, at any scale.
    int pagesPainted() const { return m_painted; }
    // Render threads not ended yet, of renderers alive or dropped.
    static int threadsRunning();

Q_SIGNALS:
    void laidOut();
    void pageReady(int page);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QHash<int, QImage> m_images;
    int m_count = 0;
    int m_painted = 0;
    QSizeF m_pageSize;
    void collect();
};
