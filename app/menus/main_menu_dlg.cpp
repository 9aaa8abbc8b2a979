#include "menus/main_menu_dlg.h"

#include <array>
#include <cstdio>
#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "corvane/battery.h"
#include "corvane/bios.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "dialogs/program_icon.h"
#include "host/registry.h"
#include "host/system_info.h"
#include "menus/about_dlg.h"
#include "menus/bmc_menu_dlg.h"
#include "resources/texts.h"
#include "startup/app_state.h"
#include "startup/message_service.h"
#include "startup/program_log.h"
#include "startup/single_instance.h"
#include "startup/task_dialogs.h"
#include "verscope/verscope.h"

namespace {

// The template. Japanese captions need taller buttons.
struct Metrics {
    int width = 400;
    int groupHeight = 118;
    int buttonHeight = 30;
    int step = 38;  // from one button to the next
};

Metrics metrics()
{
    Metrics m;
    if (texts::japanese()) {
        m.buttonHeight = 32;
        m.step = 40;
        m.groupHeight = 126;
    }
    return m;
}

constexpr size_t kVersionBuffer = 300;
constexpr size_t kBiosBuffer = 64;

// Bytes of the BMC as text (the system's 8-bit code page).
QString bmcText(const char* bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace

CMainMenuDlg::CMainMenuDlg(QWidget* parent) : CDialogBase(parent)
{
    const Metrics m = metrics();
    const int left = 12;
    const int inner = m.width - 2 * left;
    QGroupBox* group = addGroup(IDC_SYSINFO, T("Common.SystemInformation"), QRect(left, 10, inner, m.groupHeight));
    const int line = (m.groupHeight - 30) / 4;
    int y = 24;
    for (int id : {IDC_BMC_FW, IDC_BOOT_FW, IDC_SDR, IDC_BIOS_VERSION}) {
        addStatic(id, QString(), QRect(12, y, inner - 24, line), group);
        y += line;
    }
    const int buttonLeft = 50;
    const int buttonWidth = m.width - 2 * buttonLeft;
    y = 10 + m.groupHeight + 16;
    const std::array<ControlCaption, 7> buttons = {{
        {IDC_CORVANE, "CMainMenuDlg.1284"},
        {IDC_BIOS, "CMainMenuDlg.1281"},
        {IDC_BATTERY, "CMainMenuDlg.1020"},
        {IDC_BACKUP, "CMainMenuDlg.1282"},
        {IDC_RESTORE, "CMainMenuDlg.1283"},
        {IDC_INITIALIZE, "CMainMenuDlg.1280"},
        {IDC_CLOSE, "Common.Close"},
    }};
    for (const ControlCaption& control : buttons) {
        addButton(control.id, T(control.caption), QRect(buttonLeft, y, buttonWidth, m.buttonHeight));
        y += m.step;
    }
    setClientSize(m.width, y - m.step + m.buttonHeight + 16);

    connect(button(IDC_CORVANE), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedCorvane);
    connect(button(IDC_BIOS), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedBios);
    connect(button(IDC_BATTERY), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedBattery);
    connect(button(IDC_BACKUP), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedBackup);
    connect(button(IDC_RESTORE), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedRestore);
    connect(button(IDC_INITIALIZE), &QPushButton::clicked, this, &CMainMenuDlg::OnBnClickedInitialize);
    connect(button(IDC_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
}

bool CMainMenuDlg::SetTitleVar()
{
    m_title = T(6000);
    const host::RegistryStore store = host::registry();
    if (store.keyExists(host::kCorvaneKey) != host::RegStatus::Ok) {
        messageBox(this, T(5363), MsgIcon::Error);
        return false;
    }
    std::vector<char> path(kVersionBuffer, '\0');
    if (store.readString(host::kCorvaneKey, "PathName", path) != host::RegStatus::Ok) {
        messageBox(this, T(5364), MsgIcon::Error);
        return false;
    }
    // The version resource of the program: the version compiled in.
    const char* version = host::fileVersion();
    m_title = m_title + QLatin1Char(' ') + QString::fromLatin1(version);
    APP_LOG_AS("CMainMenuDlg::SetTitleVar", "QM Version = %s", version);
    return true;
}

void CMainMenuDlg::collectBiosVersion(const char* function)
{
    const QString label = T(5387);
    char version[kBiosBuffer] = {};
    const int32_t result = getBiosVersion(version, sizeof(version));
    version[kBiosBuffer - 1] = '\0';
    if (result == 0) {
        m_bios = label + bmcText(version);
        APP_LOG_AS(function, "%s", m_bios.toUtf8().constData());
        APP_LOG_AS(function, "getBiosVersion success");
    } else {
        messageBox(this, T(5433), MsgIcon::Warning);
        m_bios = label;
        APP_LOG_AS(function, "getBiosVersion %d", result);
    }
}

void CMainMenuDlg::collectFirmwareVersion(const char* function)
{
    const QString bmcLabel = T(5388);
    const QString bootLabel = T(6048);
    uint8_t firmware[kVersionBuffer] = {};
    uint8_t boot[kVersionBuffer] = {};
    const int32_t result = getBmcFwRevision(firmware, boot);
    if (result == 0) {
        char text[16];
        std::snprintf(text, sizeof(text), "%02x.%02x", firmware[0], firmware[1]);
        m_bmcFw = bmcLabel + QString::fromLatin1(text);
        APP_LOG_AS(function, "%s", m_bmcFw.toUtf8().constData());
        std::snprintf(text, sizeof(text), "%02x.%02x", boot[0], boot[1]);
        m_bootFw = bootLabel + QString::fromLatin1(text);
        APP_LOG_AS(function, "%s", m_bootFw.toUtf8().constData());
        APP_LOG_AS(function, "getBmcFwRevision success");
    } else {
        messageBox(this, T(5431), MsgIcon::Warning);
        m_bmcFw = bmcLabel;
        m_bootFw = bootLabel;
        uint8_t error[AGENT_LAST_ERROR_SIZE] = {};
        getAgentLastError(error);
        APP_LOG_AS(function, "getBmcFwRevision %d %02x %02x %02x", error[0], error[1], error[2], error[3]);
    }
}

void CMainMenuDlg::collectSdrVersion(const char* function)
{
    char version[kVersionBuffer] = {};
    const int32_t result = getSdrVersion(version, sizeof(version));
    version[kVersionBuffer - 1] = '\0';
    if (result == 0) {
        m_sdr = bmcText(version);
        APP_LOG_AS(function, "%s", version);
        APP_LOG_AS(function, "getSdrVersion success");
    } else {
        messageBox(this, T(5432), MsgIcon::Warning);
        m_sdr = T("Text.SdrVersion");
        uint8_t error[AGENT_LAST_ERROR_SIZE] = {};
        getAgentLastError(error);
        APP_LOG_AS(function, "getSdrVersion %d %02x %02x %02x", error[0], error[1], error[2], error[3]);
    }
}

bool CMainMenuDlg::startMenu(CDialogBase& menu)
{
    if (!takeSingleInstance() || !SetTitleVar()) {
        menu.EndDialog(IDCANCEL);
        return false;
    }
    menu.setWindowTitle(m_title);
    menu.setWindowIcon(programIcon());
    return true;
}

void CMainMenuDlg::OnInitDialog()
{
    m_bmcFw.clear();
    m_bootFw.clear();
    m_sdr.clear();
    m_bios.clear();
    if (!SetTitleVar()) {
        EndDialog(IDCANCEL);
        return;
    }
    setWindowTitle(m_title);
    addAboutItem(this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    setWindowIcon(programIcon());
    if (!takeSingleInstance()) {
        // A second copy ends without a word.
        EndDialog(IDCANCEL);
        return;
    }
    appFlags().dialogFont = font();

    const char* function = "CMainMenuDlg::OnInitDialog";
    collectBiosVersion(function);
    collectFirmwareVersion(function);
    collectSdrVersion(function);
    batteryStep();
    transferTexts();
    updateTaskButtons();
}

void CMainMenuDlg::batteryStep()
{
    appFlags().batteryModel = 1;
    if (check_BatteryModel() != -1) {
        return;
    }
    appFlags().batteryModel = 0;
    // No battery controller: the buttons below move up, each into the place
    // of the one above, and the dialog loses the empty row.
    QPushButton* battery = button(IDC_BATTERY);
    battery->hide();
    QRect place = battery->geometry();
    for (int id : {IDC_BACKUP, IDC_RESTORE, IDC_INITIALIZE, IDC_CLOSE}) {
        QPushButton* control = button(id);
        const QRect next = control->geometry();
        control->setGeometry(place);
        place = next;
    }
    button(IDC_INITIALIZE)->setText(T(6246));
    setClientSize(width(), height() - (place.top() - button(IDC_CLOSE)->geometry().top()));
}

void CMainMenuDlg::transferTexts()
{
    item<QLabel>(IDC_BMC_FW)->setText(m_bmcFw);
    item<QLabel>(IDC_BOOT_FW)->setText(m_bootFw);
    item<QLabel>(IDC_SDR)->setText(m_sdr);
    item<QLabel>(IDC_BIOS_VERSION)->setText(m_bios);
}

void CMainMenuDlg::updateTaskButtons()
{
    const TaskDialogs& tasks = taskDialogs();
    button(IDC_BIOS)->setEnabled(static_cast<bool>(tasks.biosSheet));
    button(IDC_BATTERY)->setEnabled(static_cast<bool>(tasks.batteryMenu));
    button(IDC_BACKUP)->setEnabled(static_cast<bool>(tasks.backup));
    button(IDC_RESTORE)->setEnabled(static_cast<bool>(tasks.restore));
    button(IDC_INITIALIZE)->setEnabled(static_cast<bool>(tasks.resetInitialise));
}

void CMainMenuDlg::runBmcMenu(QWidget* parent)
{
    CBMCMenuDlg dialog(parent);
    dialog.DoModal();
}

void CMainMenuDlg::runBiosConfiguration(QWidget* parent)
{
    if (get_biosStatus() == -1) {
        messageBox(parent, T(6045), MsgIcon::Warning);
        return;
    }
    if (taskDialogs().biosSheet) {
        taskDialogs().biosSheet(parent, T(6055));
    }
}

void CMainMenuDlg::runInitialization(QWidget* parent)
{
    MaintenanceMode& mode = programState().maintenanceMode;
    mode.initialise = 1;
    mode.clearSel = 0;
    if (messageBox(parent, T(6203), MsgIcon::Question, MsgButtons::OkCancel) != IDOK) {
        return;
    }
    if (taskDialogs().resetInitialise) {
        taskDialogs().resetInitialise(parent);
    }
}

void CMainMenuDlg::OnBnClickedCorvane()
{
    runBmcMenu(this);
}

void CMainMenuDlg::OnBnClickedBios()
{
    runBiosConfiguration(this);
}

void CMainMenuDlg::OnBnClickedBattery()
{
    if (taskDialogs().batteryMenu) {
        taskDialogs().batteryMenu(this);
    }
}

void CMainMenuDlg::OnBnClickedBackup()
{
    sdrProbe();
    if (taskDialogs().backup) {
        taskDialogs().backup(this);
    }
}

void CMainMenuDlg::OnBnClickedRestore()
{
    sdrProbe();
    if (taskDialogs().restore) {
        taskDialogs().restore(this);
    }
}

void CMainMenuDlg::OnBnClickedInitialize()
{
    runInitialization(this);
}

void CMainMenuDlg::OnSysCommand(int command)
{
    if (command == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
    }
}
