/*
 * Runs the program's start-up: it resets the shared AppFlags, sets the text language, prepares the
 * program log and the core's log path, and registers the dialogs. It then asks the core which
 * platform it runs on. A kind the program cannot use ends start-up with 0; otherwise the family's
 * flags are set and its main menu runs modally until closed. Calls into the core go through
 * coreJobs().call, which hands back the called function's result.
 */
#include "startup/qlx_agent_app.h"

#include <vector>

#include "corvane/command.h"
#include "corvane/identity.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "menus/brevon_main_menu_dlg.h"
#include "menus/dyad_main_menu_dlg.h"
#include "menus/main_menu_dlg.h"
#include "menus/pesca_main_menu_dlg.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/dialog_registry.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

constexpr const char* kAgentKey = "SOFTWARE\\VYR\\OrvisAgent";

// Empty until setOsMajorVersionSource fills it, and an empty source means no version.
std::function<std::optional<int>()>& osMajorVersionSource()
{
    static std::function<std::optional<int>()> source;
    return source;
}

std::optional<int> osMajorVersion()
{
    const auto& source = osMajorVersionSource();
    return source ? source() : std::nullopt;
}

}  // namespace

void CQLXAgentApp::setOsMajorVersionSource(std::function<std::optional<int>()> source)
{
    osMajorVersionSource() = std::move(source);
}

void CQLXAgentApp::initCoreLogPath()
{
    // Empty unless the system's key and its "PathName" can be read.
    std::string path;
    std::string folder;
    if (host::installFolder(folder) == host::RegStatus::Ok) {
        path = host::joinPath(folder, "logs/BMC_Access.txt");
    }
    // path is captured by reference, which relies on call finishing the lambda before it returns;
    // without a readable folder, the core gets an empty path.
    coreJobs().call([&path] { setLogFilePath(path.c_str()); });
}

void CQLXAgentApp::standardPlatformFlags()
{
    // Part of the start-up: its lines go under the start-up's name.
    constexpr const char* kFunction = "CQLXAgentApp::InitInstance";
    AppFlags& flags = appFlags();
    const std::optional<int> major = osMajorVersion();
    // Only a known version 5 looks for the agent key; with the key present, ecoAllowed keeps its
    // 0, and otherwise it becomes 1.
    if (major && *major == 5) {
        APP_LOG_AS(kFunction, "MajorVersion=5");
        if (host::registry().keyExists(kAgentKey) == host::RegStatus::Ok) {
            APP_LOG_AS(kFunction, "OrvisAgent Open.");
        } else {
            flags.ecoAllowed = 1;
        }
    } else {
        flags.ecoAllowed = 1;
    }
    // Only this path sets -2; the other families keep -1.
    flags.sdrProbeState = -2;
}

BOOL CQLXAgentApp::InitInstance()
{
    AppFlags& flags = appFlags();
    flags.bmcKind2 = 0;
    flags.dyadSeries = 0;
    flags.ecoAllowed = 0;
    flags.nodeManagerSupported = 0;
    flags.pescaSeries = 0;
    flags.pescaDevice = 0;
    flags.sdrProbeState = -1;
    // The language is set before any T() text is needed, including the start-up error box.
    texts::setLanguage(host::userLcid());

    // Windows Sockets: nothing to initialise here.

    programLog().initialise();
    initCoreLogPath();
    registerProgramDialogs(dialogRegistry());

    const int32_t kind = coreJobs().call([] { return initializeCorvane(0); });
    // Both kinds end start-up with 0 after the error box; only NO_BMC also logs the first four
    // bytes of the agent's last error.
    if (kind == CORVANE_KIND_NO_BMC || kind == CORVANE_KIND_UNKNOWN) {
        messageBox(nullptr, T(5470), MsgIcon::Error);
        if (kind == CORVANE_KIND_NO_BMC) {
            uint8_t error[AGENT_LAST_ERROR_SIZE] = {};
            coreJobs().call([&error] { getAgentLastError(error); });
            APP_LOG("initCorvane %d %02x %02x %02x", static_cast<int8_t>(error[0]),
                    static_cast<int8_t>(error[1]), static_cast<int8_t>(error[2]),
                    static_cast<int8_t>(error[3]));
        }
        return 0;
    }

    flags.userLcid = host::userLcid();

    switch (kind) {
    case CORVANE_KIND_STANDARD2: {
        flags.bmcKind2 = 1;
        CMainMenuDlg menu;
        menu.DoModal();
        break;
    }
    case CORVANE_KIND_DYAD: {
        flags.dyadSeries = 1;
        CDyadMainMenuDlg menu;
        menu.DoModal();
        break;
    }
    case CORVANE_KIND_BREVON: {
        CBrevonMainMenuDlg menu;
        menu.DoModal();
        break;
    }
    case CORVANE_KIND_PESCA: {
        flags.pescaSeries = 1;
        flags.pescaDevice = coreJobs().call([] { return checkDevicePesca(); });
        CPescaMainMenuDlg menu;
        menu.DoModal();
        break;
    }
    default: {
        standardPlatformFlags();
        CMainMenuDlg menu;
        menu.DoModal();
        break;
    }
    }
    return 1;
}
