#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QImage>

class SRichViewEdit;

// Page thumbnails of a paged editor, one under the other. Only the thumbnails
// in view are drawn (and kept until the document changes), so a long document
// costs no more than a short one. A click scrolls the editor to that page; the
// page in the editor's view is marked.
class RVPageScroll : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit RVPageScroll(QWidget *parent = nullptr);

    void setEditor(SRichViewEdit *editor);
    SRichViewEdit *editor() const { return m_editor; }

    int pageCount() const { return m_pageCount; }
    int markedPage() const { return m_marked; }
    // Page under a viewport point; 0 for none.
    int pageAt(const QPoint &pos) const;
    QRect thumbRect(int page) const; // viewport coordinates
    // Thumbnails drawn since the last change (tests, benchmarks).
    int renderedCount() const { return int(m_cache.size()); }
    // Thumbnails drawn in all (tests, benchmarks).
    int renders() const { return m_renders; }

Q_SIGNALS:
    void pageClicked(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QSizeF thumbSize() const;
    double rowHeight() const;
    void updateMetrics();
    // Thumbnails from page fromPage on are drawn again once the changes pause.
    void documentChanged(int fromPage = 1);
    void dropFrom(int page); // forgets the thumbnails from page on
    void markPage(int page);
    QImage render(int page, const QSize &size);

    SRichViewEdit *m_editor = nullptr;
    int m_pageCount = 0;
    int m_marked = 0;
    QHash<int, QImage> m_cache;
    QBasicTimer m_refresh;
    int m_refreshFrom = 0; // the first page to draw again when m_refresh runs
    int m_renders = 0;
};
