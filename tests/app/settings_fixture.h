#pragma once
// What the settings tests share: a server identified as start-up identifies
// it, the settings part registered as the program registers it, the settings
// dialog run to the end of its job where the program would run it modally,
// and faults of the configuration transfer.
#include <memory>
#include <string>

#include <QEventLoop>
#include <QTimer>

#include "app_fixture.h"
#include "corvane/command.h"
#include "corvane/identity.h"
#include "settings/settings_dialogs.h"
#include "settings/settings_jobs.h"
#include "settings/settings_state.h"
#include "startup/app_state.h"
#include "startup/core_jobs.h"
#include "startup/dialog_registry.h"

namespace settings_test {

// Runs a dialog's loop until the dialog ended (the settings dialog ends when
// its job is done), as its modal loop would.
inline int runToEnd(CDialogBase& dialog)
{
    if (!dialog.ended()) {
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        // A guard only: the job ends long before.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return dialog.endResult();
}

// The identified server with the flags start-up gives it, the settings part
// registered, and the settings dialog run to its end.
class Server {
public:
    explicit Server(const std::string& profile, const std::string& productId = {})
    {
        bmc_ = &env.simulate(profile, productId);
        AppFlags& flags = appFlags();
        switch (initializeCorvane(0)) {
        case CORVANE_KIND_STANDARD2:
            flags.bmcKind2 = 1;
            break;
        case CORVANE_KIND_DYAD:
            flags.dyadSeries = 1;
            break;
        case CORVANE_KIND_PESCA:
            flags.pescaSeries = 1;
            flags.pescaDevice = checkDevicePesca();
            break;
        case CORVANE_KIND_BREVON:
            break;
        default:
            flags.ecoAllowed = 1;
            flags.sdrProbeState = -2;
            break;
        }
        registerSettingsDialogs(dialogRegistry());
        env.modals.drivers["CQm3BmcDataSettingDlg"] = runToEnd;
    }

    sim::Bmc& bmc() { return *bmc_; }

    // The two-module series: which modules the main menu found.
    void checkModules()
    {
        ProgramState& state = programState();
        checkBmcModules(&state.module0Status, &state.module1Status);
    }

    // The read job run at once, without its dialog.
    void readSettings()
    {
        ReadSettingsJob job;
        coreJobs().call([&job] { job.run(); });
    }

    AppEnvironment env;

private:
    sim::Bmc* bmc_ = nullptr;
};

// Every request (netfn, command), optionally only of one transfer phase,
// answered with a completion code.
inline sim::Fault answer(uint8_t netfn, uint8_t command, uint8_t completionCode,
                         std::optional<uint8_t> phase = {})
{
    sim::Fault fault;
    fault.netfn = netfn;
    fault.command = command;
    fault.phase = phase;
    fault.action = sim::Fault::Action::CompletionCode;
    fault.completionCode = completionCode;
    fault.times = -1;
    return fault;
}

// Section transfers that find another writer (0x80 at their start).
inline sim::Fault busyReads()
{
    return answer(0x3E, 0x35, 0x80, 0);
}

// Another program starts writing a section and holds it: the BMC answers
// "busy" to every other transfer of it.
inline void holdSection(sim::Bmc& bmc, uint8_t section, uint32_t code = host::kIpmiRequestDefault)
{
    const std::vector<uint8_t> start = {0x3E << 2, 0x34, 0x00, section};
    std::vector<uint8_t> response;
    bmc.handle(code, start, response);
}

inline sim::Fault failedReads()
{
    return answer(0x3E, 0x35, 0xC1, 0);
}

}  // namespace settings_test
