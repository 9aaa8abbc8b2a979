// The desktop program `corvane`.
#include <QApplication>

#include "settings/settings_dialogs.h"
#include "startup/dialog_registry.h"
#include "startup/qlx_agent_app.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    registerSettingsDialogs(dialogRegistry());
    CQLXAgentApp app;
    return app.InitInstance() ? 0 : 1;
}
