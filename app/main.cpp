/*
 * Makes the application object, gives it a name, an organization and a version, then builds a
 * session and returns the status of its run.
 */
#include "app/ProgramSession.h"
#include "platform/VelmarApplication.h"

int main(int argc, char **argv)
{
    VelmarApplication app(argc, argv);
    VelmarApplication::setApplicationName(QStringLiteral("VELMAR"));
    VelmarApplication::setOrganizationName(QStringLiteral("Kvan"));
    VelmarApplication::setApplicationVersion(QStringLiteral(VELMAR_VERSION));
    ProgramSession session;
    return session.run();
}
