/*
 * Holds the one TDocInfo_ the editor works on: the unit's initialization creates it and its
 * finalization frees it. Assign copies only what identifies a document. CopyFrom also copies the
 * absent-date flags, update stamps, flags and size, and gives the target a history version of its
 * own.
 */
#include "mainwindow/DocPropertyUnit.h"

#include "store/Managers.h"

TDocInfo_ *CurrentDocInfo = nullptr;

TDocInfo_::TDocInfo_() : fFrom(std::make_unique<TInfoDate>()), fTo(std::make_unique<TInfoDate>()) {}

void TDocInfo_::Assign(const TDocInfo_ &Source)
{
    fDocName = Source.fDocName;
    fFileName = Source.fFileName;
    fDocId = Source.fDocId;
    fTypDoc = Source.fTypDoc;
    fManagerID = Source.fManagerID;
    fFrom->fDate = Source.fFrom->fDate;
    fTo->fDate = Source.fTo->fDate;
    fdatabase = Source.fdatabase;
}

void TDocInfo_::CopyFrom(const TDocInfo_ &Source)
{
    if (this == &Source)
        return;
    Assign(Source);
    fFrom->fnull = Source.fFrom->fnull;
    fTo->fnull = Source.fTo->fnull;
    fLastUpdatedDate = Source.fLastUpdatedDate;
    fLastUpdateNum = Source.fLastUpdateNum;
    fCreatedDate = Source.fCreatedDate;
    fCreatedUpdateNum = Source.fCreatedUpdateNum;
    // A new THistorie is made so that the two records never share one. A source without a history
    // version leaves the target without one too.
    fHistorie = Source.fHistorie ? std::make_unique<THistorie>(*Source.fHistorie) : nullptr;
    fSize = Source.fSize;
    fShared = Source.fShared;
    fProtect = Source.fProtect;
    UserDoc = Source.UserDoc;
    Smazany = Source.Smazany;
    fZmeneno = Source.fZmeneno;
}

void DocPropertyUnit_Initialization() { CurrentDocInfo = new TDocInfo_; }

void DocPropertyUnit_Finalization()
{
    delete CurrentDocInfo;
    CurrentDocInfo = nullptr;
    // The administrators list is emptied once more at the very end.
    ClearManagerList();
}
