/*
 * The Dyad series main menu: a settings button and a Backup/Restore group, all routed through one
 * click handler. Before settings, backup or restore, the code asks the core job runner for both
 * modules' states and turns them into a failed-module text with failedModules. Backup and restore
 * also look for a debugger tool: they read a registry value and expand its environment references.
 * The results are kept in the shared program state.
 */
#include "menus/dyad_main_menu_dlg.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include <QPushButton>

#include "corvane/command.h"
#include "dialogs/program_icon.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "menus/menu_layout.h"
#include "menus/menu_routines.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/dialog_registry.h"
#include "startup/message_service.h"
#include "startup/program_log.h"

namespace {

constexpr const char* kSeriesKey = "SOFTWARE\\VYR\\dyadseries";
// The registry read gets 300 bytes; the expanded path must fit 260 bytes with its terminator or it
// is dropped.
constexpr size_t kRegistryBuffer = 300;
constexpr size_t kExpandedBuffer = 260;
// The settings caption is cut to 100 characters before it goes to menus::runSettings.
constexpr int kCaptionLimit = 100;

// Expands %NAME% references of the environment. Nothing when the result
// does not fit `limit` bytes (with its terminator).
bool expandEnvironment(const std::string& text, size_t limit, std::string& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        // Each pass copies text up to the next %NAME% pair. A lone or unclosed % ends the loop
        // with the rest copied as is. Example: "%HOME%/x" with HOME=/h gives "/h/x", while "a%b"
        // stays "a%b".
        const size_t open = text.find('%', i);
        if (open == std::string::npos) {
            out += text.substr(i);
            break;
        }
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, open - i);
        const std::string name = text.substr(open + 1, close - open - 1);
        // An empty name, as in "%%", is never looked up and so is kept as "%%".
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value != nullptr) {
            out += value;
        } else {
            // Unknown variables stay as written.
            out += text.substr(open, close - open + 1);
        }
        // Scanning resumes after the closing %, so text that came from a variable's value is not
        // expanded again.
        i = close + 1;
    }
    // The size check comes after the full expansion. With limit 260, an output of 259 bytes passes
    // and one of 260 fails.
    return out.size() < limit;
}

bool fileExists(const std::string& path)
{
    struct stat info {};
    // Only a regular file counts; an empty path or a directory gives false.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string failedModules(int32_t module0, int32_t module1)
{
    // -1 marks a failed module. Example: states (-1, 0) give "0", (-1, -1) give "0/1", and (0, 0)
    // give "".
    if (module0 == -1 && module1 == -1) {
        return "0/1";
    }
    if (module0 == -1) {
        return "0";
    }
    if (module1 == -1) {
        return "1";
    }
    return {};
}

CDyadMainMenuDlg::CDyadMainMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    MenuLayout menu(*this, 360, 280, 16, 16);
    menu.addButton(IDC_SET_CORVANE, T("CDyadMainMenuDlg.11000"));
    menu.addSpace(6);
    menu.addButtonGroup(IDC_BACKUP_RESTORE, T("CDyadMainMenuDlg.11010"), 312,
                        {{IDC_BACKUP, "CDyadMainMenuDlg.11001"}, {IDC_RESTORE, "CDyadMainMenuDlg.11002"}});
    menu.addSpace(6);
    menu.addButton(IDC_CLOSE, T("Common.Close"));
    menu.finish();

    // Capturing id by value gives each of the three buttons its own call of the shared handler.
    for (int id : {IDC_SET_CORVANE, IDC_BACKUP, IDC_RESTORE}) {
        connect(button(id), &QPushButton::clicked, this, [this, id] { OnBnClickedButton(id); });
    }
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
}

void CDyadMainMenuDlg::OnInitDialog()
{
    // clearSel is reset on every start, before startMenu can end the menu.
    programState().maintenanceMode.clearSel = 0;
    if (!menus::startMenu(*this)) {
        return;
    }
    appFlags().dialogFont = font();
    addAboutItem(this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    // The debugger folder starts empty; findDebugger fills it only when a backup or restore is
    // asked for.
    programState().dbgDirectory.clear();
}

void CDyadMainMenuDlg::OnSysCommand(int command)
{
    if (command == IDM_ABOUTBOX) {
        menus::runAbout(this);
    }
}

void CDyadMainMenuDlg::OnBnClickedButton(int id)
{
    switch (id) {
    case IDC_SET_CORVANE:
        setCorvane();
        break;
    case IDC_BACKUP:
        backupRestore(true);
        break;
    case IDC_RESTORE:
        backupRestore(false);
        break;
    default:
        break;
    }
}

void CDyadMainMenuDlg::setCorvane()
{
    ProgramState& state = programState();
    state.settingsAborted = 0;
    // Fills both module states in the shared program state; failedModules reads them right after.
    coreJobs().call([&state] { checkBmcModules(&state.module0Status, &state.module1Status); });
    const std::string failed = failedModules(state.module0Status, state.module1Status);
    if (!failed.empty()) {
        messageBox(this, texts::format(6210, failed.c_str()), MsgIcon::Warning);
        // With one module failed, the warning only informs and settings still open; with both
        // failed, nothing opens.
        if (failed == "0/1") {
            return;
        }
    }
    menus::runSettings(this, T(5369).left(kCaptionLimit));
}

void CDyadMainMenuDlg::findDebugger()
{
    ProgramState& state = programState();
    state.dbgDirectory.clear();
    const host::RegistryStore store = host::registry();
    std::vector<char> value(kRegistryBuffer, '\0');
    std::string expanded;
    // A failed read leaves expanded empty, and a too-long expansion is cleared, so both cases end
    // in the "not found" branch.
    if (store.readString(kSeriesKey, "dbgPath", value) == host::RegStatus::Ok) {
        if (!expandEnvironment(value.data(), kExpandedBuffer, expanded)) {
            expanded.clear();
        }
    }
    if (fileExists(expanded)) {
        APP_LOG("File exists(%s)", expanded.c_str());
        // Everything before "dbg.exe" is kept as the folder, and a path without that name is kept
        // whole. Example: "C:\t\dbg.exe" gives "C:\t\".
        const size_t tool = expanded.find("dbg.exe");
        state.dbgDirectory = tool == std::string::npos ? expanded : expanded.substr(0, tool);
    } else {
        APP_LOG("File not found(%s)", expanded.c_str());
    }
}

void CDyadMainMenuDlg::backupRestore(bool backup)
{
    ProgramState& state = programState();
    // 1. The work folders.
    std::string folder;
    // Without the install folder no work folder can be built, so the menu warns and stops before
    // any module check.
    if (host::installFolder(folder) != host::RegStatus::Ok) {
        messageBox(this, texts::format(6211, T(6234).toUtf8().constData()), MsgIcon::Warning);
        return;
    }
    state.programFolder = folder;
    state.tempFolder = host::joinPath(state.programFolder, "temp");
    // 2. The modules; 3. the debugger tool for the BIOS image.
    coreJobs().call([&state] { checkBmcModules(&state.module0Status, &state.module1Status); });
    findDebugger();
    const bool noDebugger = state.dbgDirectory.empty();
    // 4. Nothing to reach at all.
    if (state.module0Status == -1 && state.module1Status == -1 && noDebugger) {
        const QString reason = T(6234) + QLatin1Char('/') + T(6235);
        messageBox(this, texts::format(6211, reason.toUtf8().constData()), MsgIcon::Warning);
        return;
    }
    // 5. and 6. What cannot be saved or restored.
    const std::string failed = failedModules(state.module0Status, state.module1Status);
    // With a debugger, the module warning stands alone. Without one, it is joined to the debugger
    // text in the single box below, so one warning shows, not two.
    if (!noDebugger && !failed.empty()) {
        messageBox(this, texts::format(6210, failed.c_str()), MsgIcon::Warning);
    }
    if (noDebugger) {
        QString text = T(6212);
        if (!failed.empty()) {
            text = texts::format(6210, failed.c_str()) + QStringLiteral("\r\n") + text;
        }
        messageBox(this, text, MsgIcon::Warning);
    }
    // 7. The dialog.
    dialogRegistry().open(backup ? TaskDialog::DyadBackup : TaskDialog::DyadRestore, this);
}
