#pragma once

#include "store/HistoryRows.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class RVDocument;

// The generated pages of a document's update history and of the update
// reports, written into a document model; no widgets, no statements.
namespace HistoryPages {

// The facts block of the overview page.
struct OverviewFacts {
    QString FileName;
    QDate Created;     // zero date: shown empty
    QDate LastUpdated; // zero date: shown empty
    bool Deleted = false;
    QString Manager;
    int Size = 0;
};

// Display name of an administrator by id, in the form the rights level asks for.
using ManagerName = std::function<QString(int IDSpravci)>;

// The code-9 tag of a history row's command ("show", "Edit", "delete", "Add").
QString HistoryTag(const QString &HistoryID, const QString &Command);

// Appends heading, facts, the add link (FullRights) and the table of Rows to Doc,
// which already holds the template page.
void AppendOverview(RVDocument &Doc, const OverviewFacts &Facts, const QList<HistoryListRow> &Rows,
                    bool FullRights, const ManagerName &Manager);

// One bullet line of a report page: lead text, bullet Image, link Caption with Tag,
// and ": " + Suffix when Suffix is not empty.
void AppendEntry(RVDocument &Doc, const QString &Lead, int Image, const QString &Caption, const QString &Tag,
                 const QString &Suffix = {});

// A report page of Rows under Heading: caption NAZEV (FILENAME when empty), the
// administrator's name behind it when ManagerOf gives one.
void WriteReport(RVDocument &Doc, const QString &Heading, const QList<UpdateReportRow> &Rows,
                 const std::function<QString(int IDSpravci)> &ManagerOf);

// The page of documents changed since Since, each under its file name.
void WriteChangedSince(RVDocument &Doc, const QDate &Since, const QList<UpdateReportRow> &Rows);

} // namespace HistoryPages
