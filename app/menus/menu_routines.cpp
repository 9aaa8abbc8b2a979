/*
 * Gathers the steps the main menus share: the window title from string 6000 and the file version
 * after two registry checks, the start of a menu, the BIOS, BMC/boot firmware and SDR version
 * texts, and the buttons that open the BMC, BIOS, initialisation, settings and about dialogs. Each
 * call into the BMC library runs through coreJobs().call, which hands back the lambda's result. On
 * failure a version step shows a warning over `parent` and logs the code under the caller's
 * function name; on success it logs the text it built. collectVersions runs BIOS, then firmware,
 * then SDR, so any warnings appear in that order. Task dialogs open through dialogRegistry().open.
 */
#include "menus/menu_routines.h"

#include <cstdio>
#include <vector>

#include "corvane/bios.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "dialogs/dialog_base.h"
#include "dialogs/program_icon.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "menus/about_dlg.h"
#include "menus/bmc_menu_dlg.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/message_service.h"
#include "startup/program_log.h"
#include "startup/single_instance.h"
#include "verscope/verscope.h"

namespace menus {
namespace {

// Both buffers are zero-filled before the library call and their last byte is set to NUL after it,
// so output that fills a buffer to its end still reads as a terminated string.
constexpr size_t kVersionBuffer = 300;
constexpr size_t kBiosBuffer = 64;

// Bytes of the BMC as text (the system's 8-bit code page).
QString bmcText(const char* bytes)
{
    // fromLatin1 maps each byte to the code point of the same value, so no byte is dropped or
    // replaced, whatever the 8-bit text holds.
    return QString::fromLatin1(bytes);
}

// Returns string 5387 followed by the BIOS version. On a non-zero library result it warns with
// string 5433, logs the code and returns the label alone.
QString biosVersion(QWidget* parent, const char* function)
{
    const QString label = T(5387);
    char version[kBiosBuffer] = {};
    const int32_t result = coreJobs().call([&version] { return getBiosVersion(version, sizeof(version)); });
    // With a 64-byte buffer, a 64-byte answer with no NUL still reads as 63 characters.
    version[kBiosBuffer - 1] = '\0';
    if (result != 0) {
        messageBox(parent, T(5433), MsgIcon::Warning);
        APP_LOG_AS(function, "getBiosVersion %d", result);
        return label;
    }
    const QString text = label + bmcText(version);
    APP_LOG_AS(function, "%s", text.toUtf8().constData());
    APP_LOG_AS(function, "getBiosVersion success");
    return text;
}

// Fills both firmware texts together because one library call returns both revisions. Each
// revision is shown from its first two bytes as hex major.minor; for example, bytes 0x01 and 0x2a
// give "01.2a".
void firmwareVersions(QWidget* parent, const char* function, VersionTexts& texts)
{
    const QString bmcLabel = T(5388);
    const QString bootLabel = T(6048);
    uint8_t firmware[kVersionBuffer] = {};
    uint8_t boot[kVersionBuffer] = {};
    uint8_t error[AGENT_LAST_ERROR_SIZE] = {};
    // The agent's last error is read inside the same job, directly after the failing call and
    // before the job returns.
    const int32_t result = coreJobs().call([&] {
        const int32_t outcome = getBmcFwRevision(firmware, boot);
        if (outcome != 0) {
            getAgentLastError(error);
        }
        return outcome;
    });
    if (result != 0) {
        messageBox(parent, T(5431), MsgIcon::Warning);
        texts.bmcFirmware = bmcLabel;
        texts.bootFirmware = bootLabel;
        APP_LOG_AS(function, "getBmcFwRevision %d %02x %02x %02x", error[0], error[1], error[2], error[3]);
        return;
    }
    // Sixteen bytes easily hold the five characters of "xx.xx" plus its NUL; snprintf truncates
    // rather than writing past the end.
    char text[16];
    std::snprintf(text, sizeof(text), "%02x.%02x", firmware[0], firmware[1]);
    texts.bmcFirmware = bmcLabel + QString::fromLatin1(text);
    APP_LOG_AS(function, "%s", texts.bmcFirmware.toUtf8().constData());
    std::snprintf(text, sizeof(text), "%02x.%02x", boot[0], boot[1]);
    texts.bootFirmware = bootLabel + QString::fromLatin1(text);
    APP_LOG_AS(function, "%s", texts.bootFirmware.toUtf8().constData());
    APP_LOG_AS(function, "getBmcFwRevision success");
}

// Unlike the other two steps, success returns the bare version with no label, and failure returns
// the text "Text.SdrVersion".
QString sdrVersion(QWidget* parent, const char* function)
{
    char version[kVersionBuffer] = {};
    uint8_t error[AGENT_LAST_ERROR_SIZE] = {};
    const int32_t result = coreJobs().call([&] {
        const int32_t outcome = getSdrVersion(version, sizeof(version));
        if (outcome != 0) {
            getAgentLastError(error);
        }
        return outcome;
    });
    // Terminates the buffer for the same reason as the BIOS step.
    version[kVersionBuffer - 1] = '\0';
    if (result != 0) {
        messageBox(parent, T(5432), MsgIcon::Warning);
        APP_LOG_AS(function, "getSdrVersion %d %02x %02x %02x", error[0], error[1], error[2], error[3]);
        return T("Text.SdrVersion");
    }
    APP_LOG_AS(function, "%s", version);
    APP_LOG_AS(function, "getSdrVersion success");
    return bmcText(version);
}

// Ignores the registry's result; runSettings calls open directly because it needs that result.
void openTask(TaskDialog task, QWidget* parent, const QString& caption = {})
{
    dialogRegistry().open(task, parent, caption);
}

}  // namespace

// `title` is set to string 6000 first, so after either failure it holds that string alone. The
// registry key is checked before the install folder; the folder is only read to confirm it can be,
// and its value is not used here.
bool setTitleVar(QWidget* parent, QString& title)
{
    title = T(6000);
    const host::RegistryStore store = host::registry();
    if (store.keyExists(host::kCorvaneKey) != host::RegStatus::Ok) {
        messageBox(parent, T(5363), MsgIcon::Error);
        return false;
    }
    std::string folder;
    if (host::installFolder(folder) != host::RegStatus::Ok) {
        messageBox(parent, T(5364), MsgIcon::Error);
        return false;
    }
    // The version resource of the program: the version compiled in.
    const char* version = host::fileVersion();
    title = title + QLatin1Char(' ') + QString::fromLatin1(version);
    APP_LOG_AS("CMainMenuDlg::SetTitleVar", "QM Version = %s", version);
    return true;
}

bool startMenu(CDialogBase& menu)
{
    QString title;
    // takeSingleInstance is asked first and short-circuits, so a second copy ends without the
    // registry checks or their messages. On either failure the menu ends with IDCANCEL before it
    // gets a title or icon.
    if (!takeSingleInstance() || !setTitleVar(&menu, title)) {
        menu.EndDialog(IDCANCEL);
        return false;
    }
    menu.setWindowTitle(title);
    menu.setWindowIcon(programIcon());
    return true;
}

VersionTexts collectVersions(QWidget* parent, const char* function)
{
    VersionTexts texts;
    texts.bios = biosVersion(parent, function);
    firmwareVersions(parent, function, texts);
    texts.sdr = sdrVersion(parent, function);
    return texts;
}

void runBmcMenu(QWidget* parent)
{
    CBMCMenuDlg dialog(parent);
    dialog.DoModal();
}

void runBiosConfiguration(QWidget* parent)
{
    // Only a status of -1 blocks the BIOS sheet with warning 6045; any other value opens it with
    // caption 6055.
    if (coreJobs().call([] { return get_biosStatus(); }) == -1) {
        messageBox(parent, T(6045), MsgIcon::Warning);
        return;
    }
    openTask(TaskDialog::BiosSheet, parent, T(6055));
}

void runInitialization(QWidget* parent)
{
    // The flags are set before the confirmation, so they stay set even when the user cancels.
    MaintenanceMode& mode = programState().maintenanceMode;
    mode.initialise = 1;
    mode.clearSel = 0;
    if (messageBox(parent, T(6203), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    openTask(TaskDialog::ResetInitialise, parent);
}

void runSettings(QWidget* parent, const QString& caption)
{
    ProgramState& state = programState();
    // settingsAborted is cleared before the read so that only this read can set it. The sheet
    // opens only when the read dialog reports success and leaves the flag at 0.
    state.settingsAborted = 0;
    if (!dialogRegistry().open(TaskDialog::ReadSettings, parent)) {
        return;
    }
    if (state.settingsAborted == 0) {
        openTask(TaskDialog::SettingsSheet, parent, caption);
    }
}

void runAbout(QWidget* parent)
{
    CAboutDlg about(parent);
    about.DoModal();
}

}  // namespace menus
