#include "mainwindow/DocumentChange.h"

#include "mainwindow/MainUnit.h"
#include "platform/richview/SRichViewEdit.h"

TDocumentChange::TDocumentChange(TForm1 &Form) : m_form(Form)
{
    m_before.CopyFrom(*CurrentDocInfo);
    m_modified = m_form.SRichViewEdit->isModified();
    m_loadingBefore = LoadingDocument;
    LoadingDocument = true;
}

TDocumentChange::~TDocumentChange()
{
    LoadingDocument = m_loadingBefore;
    if (m_committed) {
        m_form.ShownStromId = m_stromId;
    } else {
        CurrentDocInfo->CopyFrom(m_before);
        if (m_shown)
            showAgain();
        // Edits the user let go for a change that did not happen are still the editor's.
        if (m_modified)
            m_form.SRichViewEdit->setModified(true);
    }
    m_form.UpdateDocumentActions();
    m_form.FollowShownDocument();
}

void TDocumentChange::ClearEditor() { m_shown = m_form.SRichViewEdit->takeDocument(); }

// Runs while an exception may be unwinding: nothing may leave it. When even the
// old content cannot be shown, the record is cleared to match the empty editor,
// so nothing can be saved over the stored document.
void TDocumentChange::showAgain() noexcept
{
    try {
        m_form.SRichViewEdit->restoreDocument(std::move(*m_shown));
    } catch (...) {
        try {
            m_form.SRichViewEdit->clear();
        } catch (...) {
        }
        m_form.ClearDocInfo();
        m_modified = false;
    }
}

bool TDocumentChange::MayReplace()
{
    // The question's Yes saves: the saved record is the one to go back to.
    const bool may = m_form.MayReplaceDocument();
    m_before.CopyFrom(*CurrentDocInfo);
    m_modified = may && m_modified;
    return may;
}
