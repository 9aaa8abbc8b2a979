// The desktop program `corvane`.
#include <QApplication>

#include "startup/qlx_agent_app.h"

// Starts the Qt application and the program object; exits 0 when InitInstance succeeds, else 1.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    CQLXAgentApp app;
    return app.InitInstance() ? 0 : 1;
}
