#pragma once

#include <QDialog>

#include <memory>

class QAbstractScrollArea;
class QLabel;
class RVPagedText;

// The print preview: the pages of a text laid out for print, each drawn only
// when it comes into view, so that a long document shows at once and scrolls
// freely. The laying out itself is the caller's (on a worker).
class RVPrintPreview : public QDialog
{
    Q_OBJECT
public:
    explicit RVPrintPreview(std::shared_ptr<const RVPagedText> text, QWidget *parent = nullptr);
    ~RVPrintPreview() override;

    int pageCount() const;
    // The page at the top of the view, from 1.
    int currentPage() const;
    void scrollToPage(int page);
    // Whether the dialog was closed by its Print button.
    bool printRequested() const { return m_print; }
    QAbstractScrollArea *pagesView() const;

private:
    class Pages;
    Pages *m_pages = nullptr;
    QLabel *m_pageLabel = nullptr;
    bool m_print = false;
    void showCurrentPage();
};
