#pragma once

#include "mainwindow/DocPropertyUnit.h"
#include "platform/richview/RVDocument.h"

#include <optional>

class TForm1;

// One change of the document on screen: the record, the editor's content and
// the document actions change together or not at all. Every way that puts
// another document or page into the editor goes through one: it asks about
// unsaved edits, reads what it needs, then replaces the editor's content and
// the record together and commits. Dropped before Commit (a read that failed,
// was stopped with Esc or was replaced by a newer one, an answer that keeps
// the document), the change puts the record and the editor's modified flag
// back as they were; in both cases the actions are set for the record.
// While a change is open no other document load starts (LoadingDocument).
class TDocumentChange {
public:
    explicit TDocumentChange(TForm1 &Form);
    ~TDocumentChange();
    TDocumentChange(const TDocumentChange &) = delete;
    TDocumentChange &operator=(const TDocumentChange &) = delete;

    // The unsaved-changes question: false keeps the document (Cancel, or Yes,
    // which saves it and keeps it in the editor).
    bool MayReplace();
    // Empties the editor for the new content. Until Commit the content it
    // showed is kept: a change that fails half-way (an exception) shows it again.
    void ClearEditor();
    // The editor shows the new content and the record describes it; StromId:
    // the tree node it was opened through (-1: none).
    void Commit(int StromId = -1)
    {
        m_committed = true;
        m_stromId = StromId;
    }

private:
    void showAgain() noexcept;

    TForm1 &m_form;
    TDocInfo_ m_before;
    bool m_modified = false;
    bool m_loadingBefore = false;
    bool m_committed = false;
    int m_stromId = -1;
    std::optional<RVDocument> m_shown;
};
