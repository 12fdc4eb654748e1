#pragma once

#include "platform/Db.h"

#include <QDate>
#include <QString>

#include <memory>

// A date that may be absent.
class TInfoDate {
public:
    QDate fDate = ZeroDate().date();
    bool fnull = false; // no date
};

// The history version shown in the editor.
class THistorie {
public:
    int fID = 0; // IDHistorie
    QDate fDatumZmeny = ZeroDate().date();
    int faktualizace = 0;
};

// The document in the editor (and the copy kept by each navigation entry).
class TDocInfo_ {
public:
    // fTypDoc of the pages shown in place of the document.
    static constexpr int HistoryVersionPage = -10;
    static constexpr int UpdateOverviewPage = -11;

    TDocInfo_();
    TDocInfo_(const TDocInfo_ &) = delete;
    TDocInfo_ &operator=(const TDocInfo_ &) = delete;

    // Copies only the identity of the document: title, file name, id, type,
    // administrator, the two validity dates (not their absent flags) and the
    // database name. Everything else keeps the target's value.
    void Assign(const TDocInfo_ &Source);
    // Copies every field, the history version included (as a copy of its own).
    void CopyFrom(const TDocInfo_ &Source);

    QString fDocName;
    QString fFileName;
    int fDocId = -1; // -1 = not stored
    int fTypDoc = 0; // -10 a history version, -11 an update overview
    int fManagerID = 0;
    std::unique_ptr<TInfoDate> fFrom;
    std::unique_ptr<TInfoDate> fTo;
    QDate fLastUpdatedDate = ZeroDate().date();
    int fLastUpdateNum = 0;
    QDate fCreatedDate = ZeroDate().date();
    int fCreatedUpdateNum = 0;
    QString fdatabase;
    std::unique_ptr<THistorie> fHistorie; // none unless a history version is shown
    int fSize = 0;
    bool fShared = false;
    bool fProtect = false;
    bool UserDoc = false; // opened from (or saved to) the user-document list
    bool Smazany = false;
    QDateTime fZmeneno = ZeroDate(); // the row's ZMENENO when it was loaded or last saved here
};

extern TDocInfo_ *CurrentDocInfo;

void DocPropertyUnit_Initialization();
void DocPropertyUnit_Finalization();
