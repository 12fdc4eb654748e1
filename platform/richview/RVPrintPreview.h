#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QList>

class QAbstractScrollArea;
class QLabel;
class QProgressBar;
class QPushButton;
class RVDocument;
class RVPageRenderer;

// The print preview. It opens at once: the document is laid out for print on
// a render thread, which then paints the pages in view into images; until an
// image comes its page shows as a blank sheet. While the layout takes longer
// than a moment a progress bar shows, and Cancel (or Esc) closes the preview.
class RVPrintPreview : public QDialog
{
    Q_OBJECT
public:
    RVPrintPreview(const RVDocument &doc, const QList<QImage> &bulletImages, QWidget *parent = nullptr);
    ~RVPrintPreview() override;

    // 0 until the layout is done.
    int pageCount() const;
    // The page at the top of the view, from 1.
    int currentPage() const;
    void scrollToPage(int page);
    // Whether every page in view shows its painted image at the view's scale.
    bool pagesInViewShown() const;
    // Whether the dialog was closed by its Print button.
    bool printRequested() const { return m_print; }
    QAbstractScrollArea *pagesView() const;

Q_SIGNALS:
    // Every page in view shows its painted image.
    void pagesInViewDrawn();

private:
    class Pages;
    RVPageRenderer *m_renderer = nullptr;
    Pages *m_pages = nullptr;
    QLabel *m_pageLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QElapsedTimer m_opened;
    bool m_print = false;
    void showState();
};
