#include "admin/SetUpUnit.h"
#include "lang/LANG_Lokalize.h"
#include "mainwindow/Glyphs.h"
#include "mainwindow/MainUnit.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/SRichViewEdit.h"
#include "store/Data.h"
#include "store/Managers.h"
#include "store/UpdateStatistics.h"

namespace {

// The page of one update's documents: a heading, then one linked line per history row.
void writeUpdatePage(RVDocument &Rich, UpdateListKind Kind, int Act, TLangMessageID Heading)
{
    const QList<UpdateDocumentRow> rows = ReadUpdateDocuments(VelmarData->ZConnection1, Kind, Act);
    Rich.clear();
    Rich.addText(GetLangMessage(Heading), 2, 0);
    for (const UpdateDocumentRow &row : rows) {
        const QString caption = row.Nazev.isEmpty() ? row.FileName : row.Nazev;
        Rich.addText(QStringLiteral("     "), 0, 0);
        Rich.addBullet(Glyphs::Document);
        Rich.addText(caption, 4, -1, QStringLiteral("1:%1\\%2").arg(row.IDDokumenty).arg(caption));
        if (row.IDSpravci <= 0)
            continue;
        // An administrator unknown to the list (added since start-up) is left out.
        const int manager = IndexOfManager(row.IDSpravci);
        if (manager >= 0)
            Rich.addText(QStringLiteral(": ") + ManagerList->Strings(manager), 0);
    }
}

} // namespace

void TForm1::SetUpActionExecute()
{
    const UpdateListWriter writeList = [this](UpdateListKind Kind, int Act) {
        RVDocument &body = SRichViewEdit->documentForChange();
        switch (Kind) {
        case UpdateListKind::New:
            WriteNewDocumentsToRich(body, Act);
            break;
        case UpdateListKind::Updated:
            WriteActDocumentsToRich(body, Act);
            break;
        case UpdateListKind::Deleted:
            WriteDeletedDocumentsToRich(body, Act);
            break;
        }
        SRichViewEdit->format();
    };
    if (ShowSetUp(this, RightsLevel == 1, DataFolder + QStringLiteral("Option.ini"), writeList) !=
        TSetUpForm::OkResult)
        return;
    RefreshFavoritesNode();
    RefreshHistoryNode();
}

void TForm1::WriteNewDocumentsToRich(RVDocument &Rich, int Act)
{
    ClearDocInfo();
    writeUpdatePage(Rich, UpdateListKind::New, Act, Lang_New_Documents);
}

void TForm1::WriteActDocumentsToRich(RVDocument &Rich, int Act)
{
    ClearDocInfo();
    writeUpdatePage(Rich, UpdateListKind::Updated, Act, Lang_Updated_documents);
}

void TForm1::WriteDeletedDocumentsToRich(RVDocument &Rich, int Act)
{
    ClearDocInfo();
    writeUpdatePage(Rich, UpdateListKind::Deleted, Act, Lang_Deleted_Documents);
}
