#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class RVDocument;
struct RVItem;

// What following a link tag does, decided without any widget.
struct TLinkTarget {
    enum Kind {
        Nothing,        // codes 3 to 8, unknown history commands, malformed tags
        OpenWithShell,  // web and e-mail addresses, files, tags without a one-character code
        FolderPage,     // code 0: number = STROM id, text = the node's caption
        Checkpoint,     // code 1: number = document id, text = checkpoint name
        HistoryShow,    // code 9 commands: number = HISTORIE id
        HistoryDelete,
        HistoryAdd,
        HistoryEdit,
    };
    Kind kind = Nothing;
    int number = 0;
    QString text;
    QUrl url; // OpenWithShell only
};

// The action for a clicked tag; a tag without a number refers to CurrentDocID.
TLinkTarget ResolveLinkTag(const QString &tag, int CurrentDocID);

// The hint of a linked item: "<file name of the numbered document>: " before the
// tag's text (or the whole tag when it has none); empty for an item without a tag.
QString LinkHintText(const QString &tag, const std::function<QString(int DocID)> &docNameByID);

// A checkpoint name proposed from selected text: line breaks become blanks, blanks
// at both ends go.
QString CheckpointNameFromSelection(QString selected);

// "1:" + document id + "\" + checkpoint name: a link to a checkpoint of a document.
QString CheckpointLinkTag(int DocID, const QString &name);

// Name and tag of every checkpoint of the document level (tables are not entered).
struct TCheckpointRow {
    int itemNo = -1;
    QString name;
    QString tag;
};
QList<TCheckpointRow> CheckpointRows(const RVDocument &document);

// Old links name their document by file name ("1:Manual.rvf\Intro"). Splits such
// a tag: the number before the first ":" (-1 when there is no ":" or it is not a
// number), the file name up to the first "\" (empty without one) and the rest;
// U+02D9 in either part reads as a blank.
int SplitFileNameLink(const QString &Tag, QString &FileName, QString &Rest);
// Rewrites every old link of the items, table cells included, to name its
// document by id; a file name no document has stays. Tags are set without undo.
void ConvertFileNameLinks(QList<RVItem> &Items, const std::function<QString(const QString &FileName)> &docIDByFileName);
// The links ConvertFileNameLinks would look up that still name a file (not a document number).
int CountFileNameLinks(const QList<RVItem> &Items);
