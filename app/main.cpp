#include "app/Units.h"
#include "mainwindow/MainUnit.h"
#include "platform/VelmarApplication.h"
#include "store/Data.h"

int main(int argc, char **argv)
{
    VelmarApplication app(argc, argv);
    VelmarApplication::setApplicationName(QStringLiteral("VELMAR"));
    VelmarApplication::setOrganizationName(QStringLiteral("Kvan"));
    VelmarApplication::setApplicationVersion(QStringLiteral(VELMAR_VERSION));
    initUnits();
    int result = 0;
    {
        DataFolder = MakeDataFolder();
        TForm1 form;
        Form1 = &form;
        TVelmarData data;
        VelmarData = &data;
        form.SetFilterRefreshCallbacks();
        ProgramFolder = ExecutableFolder();
        form.show();
        result = app.exec();
        VelmarData = nullptr;
    }
    finalizeUnits();
    return result;
}
