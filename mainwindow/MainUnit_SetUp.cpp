#include "admin/SetUpUnit.h"
#include "mainwindow/MainUnit.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/SRichViewEdit.h"

void TForm1::SetUpActionExecute()
{
    const UpdateListWriter writeList = [this](UpdateReportKind Kind, int Act) {
        RVDocument &body = SRichViewEdit->documentForChange();
        switch (Kind) {
        case UpdateReportKind::New:
            WriteNewDocumentsToRich(body, Act);
            break;
        case UpdateReportKind::Updated:
            WriteActDocumentsToRich(body, Act);
            break;
        case UpdateReportKind::Deleted:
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
