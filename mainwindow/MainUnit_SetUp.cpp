#include "admin/SetUpUnit.h"
#include "mainwindow/MainUnit.h"
#include "platform/richview/RVDocument.h"
#include "platform/richview/SRichViewEdit.h"

void TForm1::SetUpActionExecute()
{
    // A page that was not written (kept edits, a failed or stopped read) leaves the editor alone.
    const UpdateListWriter writeList = [this](UpdateReportKind Kind, int Act) { ShowUpdateReport(Kind, Act); };
    if (ShowSetUp(this, RightsLevel == 1, DataFolder + QStringLiteral("Option.ini"), writeList) !=
        TSetUpForm::OkResult)
        return;
    RefreshFavoritesNode();
    RefreshHistoryNode();
}
