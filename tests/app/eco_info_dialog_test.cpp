// The ECO information dialogs against the simulated Node Manager: opening
// after the statistics were read, what they show, the 30-second refresh
// driven tick by tick, the statistics reset (no refresh between its question
// and the reset), and the Pesca dialog over its power capping reader.
#include <atomic>
#include <cstdio>
#include <future>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "../../sim/src/command_table.h"
#include "../../sim/src/node_manager.h"
#include "app_fixture.h"
#include "corvane/identity.h"
#include "dialogs/eco_info_dlg.h"
#include "startup/core_jobs.h"

namespace {

using Info = CQm3BmcEcoInfoDlg;
using Pesca = CQm3BmcEcoInfoPescaDlg;

// Waits until the worker has run every queued job, then delivers the queued result calls on this
// thread. Both steps are needed, because dialog labels change only when a result is delivered,
// never when the job merely runs.
void settle()
{
    coreJobs().waitForIdle();
    QCoreApplication::sendPostedEvents();
}

// Lets a test change the Node Manager part of the default module's simulated state, such as
// statistics, health or failing commands, between two dialog actions.
void withNodeManager(sim::Bmc& bmc, const std::function<void(sim::NodeManagerState&)>& change)
{
    bmc.withModuleState(sim::Module::Default,
                        [&](sim::ModuleState& state) { change(state.ext<sim::NodeManagerState>()); });
}

// A standard BMC with its Node Manager located, as the settings read leaves it.
sim::Bmc& ecoBmc(AppEnvironment& env)
{
    sim::Bmc& bmc = env.simulate("standard");
    initializeCorvane(0);
    // call() blocks until get_SdrInfo returns on the worker. A nonzero result stops the whole test
    // run through qFatal, not just this test.
    const int32_t found = coreJobs().call([] { return get_SdrInfo(); });
    if (found != 0) {
        qFatal("no Node Manager in the simulated SDR repository");
    }
    return bmc;
}

// The return code is ignored; the struct starts zeroed before the worker fills it.
PowerConsumptionInfo reference()
{
    PowerConsumptionInfo info{};
    coreJobs().call([&info] { return get_bmcEcoRefer(&info); });
    return info;
}

NodeManagerStatus statistics()
{
    // As with reference(), the status starts zeroed and the return code is ignored.
    NodeManagerStatus status{};
    coreJobs().call([&status] { return get_NodeManagerStatus(&status); });
    return status;
}

// Reads columns 0 to 3 of one group's value labels. NmStatistics{260, 140, 330, 240} shows as 260,
// 330, 140, 240 W, so the struct's second and third values swap places on screen.
QStringList row(const CDialogBase& dialog, Info::StatisticsKind kind)
{
    QStringList texts;
    for (int column = 0; column < 4; ++column) {
        texts << dialog.item<QLabel>(Info::valueId(kind, column))->text();
    }
    return texts;
}

// A message service that hands each box to a function.
class MessageProbe final : public MessageService {
public:
    // present() calls this without a check, so it must be set before the probe is installed; an
    // empty std::function throws std::bad_function_call.
    std::function<int(const MessageRequest&)> onPresent;

protected:
    int present(const MessageRequest& request) override { return onPresent(request); }
};

// The warning shown when Open cannot read the statistics.
const QString kMeFailed = QStringLiteral("The Management Engine information could not be obtained.");

}  // namespace

class EcoInfoDialogTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void opensAfterReadingTheStatistics();
    void showsReferenceAndStatistics();
    void refreshesOnEachTick();
    void failedRefreshWarnsAndGoesOn();
    void resetClearsOneGroup_data();
    void resetClearsOneGroup();
    void resetCancelledOrFailing();
    void noRefreshBetweenQuestionAndReset();
    void pescaDialog();
};

void EcoInfoDialogTest::cleanup()
{
    // No job or undelivered result from one test reaches the next.
    settle();
}

void EcoInfoDialogTest::opensAfterReadingTheStatistics()
{
    AppEnvironment env;
    sim::Bmc& bmc = ecoBmc(env);
    // The bool chooses the dialog: false opens the plain one, true the memory-throttling one. Each
    // opening is recorded by class name in modals.shown.
    Info::Open(nullptr, reference(), false);
    Info::Open(nullptr, reference(), true);
    QCOMPARE(env.modals.shown, (std::vector<std::string>{"CQm3BmcEcoInfoDlg", "CQm3BmcEcoInfoMemThrDlg"}));
    QVERIFY(env.messages.shown.empty());

    // A management engine in bad health answers no statistics.
    withNodeManager(bmc, [](sim::NodeManagerState& nm) { nm.meHealth = 0x02; });
    Info::Open(nullptr, reference(), false);
    // No third dialog was opened; the failure shows only the warning and the log line.
    QCOMPARE(env.modals.shown.size(), size_t(2));
    QCOMPARE(env.messages.texts(), QStringList{kMeFailed});
    QCOMPARE(env.messages.shown[0].icon, MsgIcon::Warning);
    QVERIFY(env.logHas(QStringLiteral("get_NodeManagerStatus eroor")));
}

void EcoInfoDialogTest::showsReferenceAndStatistics()
{
    AppEnvironment env;
    ecoBmc(env);
    Info plain(reference(), statistics());
    QVERIFY(plain.initialise());
    QCOMPARE(plain.item<QLabel>(Info::IDC_REF_MAX_OPERATION)->text(), QStringLiteral("450 W"));
    QCOMPARE(plain.item<QLabel>(Info::IDC_REF_MAX_IDLE)->text(), QStringLiteral("300 W"));
    QCOMPARE(plain.item<QLabel>(Info::IDC_REF_MIN_OPERATION)->text(), QStringLiteral("380 W"));
    QCOMPARE(plain.item<QLabel>(Info::IDC_REF_MIN_IDLE)->text(), QStringLiteral("150 W"));
    QCOMPARE(row(plain, Info::PowerStatistics), (QStringList{"220 W", "310 W", "150 W", "230 W"}));
    QCOMPARE(row(plain, Info::CpuThrottling), (QStringList{"5 %", "40 %", "0 %", "8 %"}));
    // The plain dialog has no memory-throttling labels or reset button; item() and button() return
    // nullptr for ids the dialog lacks.
    QVERIFY(plain.item<QLabel>(Info::valueId(Info::MemoryThrottling, 0)) == nullptr);
    QVERIFY(plain.button(Info::resetId(Info::MemoryThrottling)) == nullptr);
    // Each column of values starts under its heading.
    QCOMPARE(plain.item<QLabel>(Info::valueId(Info::CpuThrottling, 2))->geometry().left(),
             plain.item<QLabel>(Info::IDC_HEADING_MINIMUM)->geometry().left());

    CQm3BmcEcoInfoMemThrDlg memory(reference(), statistics());
    QVERIFY(memory.initialise());
    QCOMPARE(row(memory, Info::MemoryThrottling), (QStringList{"2 %", "25 %", "0 %", "3 %"}));
    QVERIFY(memory.button(Info::resetId(Info::MemoryThrottling)) != nullptr);
}

void EcoInfoDialogTest::refreshesOnEachTick()
{
    AppEnvironment env;
    sim::Bmc& bmc = ecoBmc(env);
    Info dialog(reference(), statistics());
    QVERIFY(dialog.initialise());
    QVERIFY(dialog.refreshTimer().active());
    // 30000 ms is the 30-second refresh interval.
    QCOMPARE(dialog.refreshTimer().intervalMs(), 30000);

    withNodeManager(bmc, [](sim::NodeManagerState& nm) {
        nm.statistics[0x01] = sim::NmStatistics{260, 140, 330, 240};
    });
    // refreshNow() only queues the read on the worker and returns true when it was queued.
    QVERIFY(dialog.refreshTimer().refreshNow());
    QCOMPARE(row(dialog, Info::PowerStatistics)[0],
             QStringLiteral("220 W"));  // read off the user-interface thread
    settle();
    // The new values appear only after settle() delivers the result on the user-interface thread.
    QCOMPARE(row(dialog, Info::PowerStatistics), (QStringList{"260 W", "330 W", "140 W", "240 W"}));
    QVERIFY(dialog.refreshTimer().active());
    QVERIFY(env.messages.shown.empty());
}

void EcoInfoDialogTest::failedRefreshWarnsAndGoesOn()
{
    AppEnvironment env;
    sim::Bmc& bmc = ecoBmc(env);
    Info dialog(reference(), statistics());
    QVERIFY(dialog.initialise());
    withNodeManager(bmc, [](sim::NodeManagerState& nm) { nm.meHealth = 0x02; });
    // While the warning is up the timer stands still: no second warning
    // piles up behind the first.
    bool activeDuringWarning = true;
    MessageProbe probe;
    probe.onPresent = [&](const MessageRequest&) {
        // Checked from inside the message box, so this records the timer's state while the warning
        // is up.
        activeDuringWarning = dialog.refreshTimer().active();
        return IDOK;
    };
    setMessageService(&probe);
    dialog.refreshTimer().refreshNow();
    settle();
    // The probe is a local, so the environment's service is restored before the probe goes away
    // and later boxes are still recorded.
    setMessageService(&env.messages);
    QVERIFY(!activeDuringWarning);
    QVERIFY(dialog.refreshTimer().active());
    QCOMPARE(row(dialog, Info::PowerStatistics)[0], QStringLiteral("220 W"));  // what was shown stays

    // The next tick that reads shows the statistics again.
    withNodeManager(bmc, [](sim::NodeManagerState& nm) {
        nm.meHealth = 0x00;
        nm.statistics[0x01].current = 240;
    });
    dialog.refreshTimer().refreshNow();
    settle();
    QVERIFY(env.messages.shown.empty());
    QCOMPARE(row(dialog, Info::PowerStatistics)[0], QStringLiteral("240 W"));
}

void EcoInfoDialogTest::resetClearsOneGroup_data()
{
    // Each row pairs a StatisticsKind index with the key of that group in nm.statistics. Key 0x01
    // feeds the power row and 0x1D the CPU row elsewhere in these tests. After a reset, every
    // column shows the current value.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("power") << 0 << 0x01
                           << "All the value for the Power statistics is reset. Do you really execute it?"
                           << QStringList{"220 W", "220 W", "220 W", "220 W"};
    QTest::newRow("CPU throttling")
        << 1 << 0x1D << "All the value for the CPU Throttling statistics is reset. Do you really execute it?"
        << QStringList{"5 %", "5 %", "5 %", "5 %"};
    QTest::newRow("memory throttling")
        << 2 << 0x1E
        << "All the value for the Memory Throttling statistics is reset. Do you really execute it?"
        << QStringList{"2 %", "2 %", "2 %", "2 %"};
}

void EcoInfoDialogTest::resetClearsOneGroup()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(QString, question);
    QFETCH(QStringList, after);
    AppEnvironment env;
    sim::Bmc& bmc = ecoBmc(env);
    // The memory dialog is used because only it has all three reset buttons.
    CQm3BmcEcoInfoMemThrDlg dialog(reference(), statistics());
    QVERIFY(dialog.initialise());
    const auto group = Info::StatisticsKind(kind);
    dialog.button(Info::resetId(group))->click();
    // Right after the click, the dialog is in its resetting state with the timer stopped. After
    // settle(), the question has been asked with OK/Cancel, resetting is over and the timer runs
    // again.
    QVERIFY(dialog.resetting());
    QVERIFY(!dialog.refreshTimer().active());
    settle();
    QCOMPARE(env.messages.texts(), QStringList{question});
    QCOMPARE(env.messages.shown[0].buttons, MsgButtons::OkCancel);
    QVERIFY(!dialog.resetting());
    QVERIFY(dialog.refreshTimer().active());
    QCOMPARE(row(dialog, group), after);
    // Only that group was reset.
    withNodeManager(bmc, [&](sim::NodeManagerState& nm) {
        for (const auto& [statMode, s] : nm.statistics) {
            // A group counts as reset when its minimum, maximum and average all equal its current
            // value, and this must hold exactly for the clicked mode. For example, 0x01 at current
            // 220, minimum 150, maximum 310 and average 230 reads as not reset.
            const bool reset = s.minimum == s.current && s.maximum == s.current && s.average == s.current;
            QCOMPARE(reset, statMode == mode);
        }
    });
}

void EcoInfoDialogTest::resetCancelledOrFailing()
{
    AppEnvironment env;
    sim::Bmc& bmc = ecoBmc(env);
    Info dialog(reference(), statistics());
    QVERIFY(dialog.initialise());
    // Cancel leaves both the labels and the simulator's maximum of 310 unchanged, while the timer
    // keeps running.
    env.messages.answers = {IDCANCEL};
    dialog.button(Info::resetId(Info::PowerStatistics))->click();
    settle();
    QVERIFY(dialog.refreshTimer().active());
    QCOMPARE(row(dialog, Info::PowerStatistics), (QStringList{"220 W", "310 W", "150 W", "230 W"}));
    withNodeManager(bmc,
                    [](sim::NodeManagerState& nm) { QCOMPARE(nm.statistics[0x01].maximum, uint16_t(310)); });

    // The Node Manager refuses the reset: warning, the statistics are read
    // anew all the same, and the timer runs again.
    withNodeManager(bmc, [](sim::NodeManagerState& nm) {
        // The command keyed 0xC7 now fails with that completion code. The new CPU values show that
        // the statistics are read again after the failed reset.
        nm.failCommand[0xC7] = sim::nmcc::kInvalidDomainId;
        nm.statistics[0x1D] = sim::NmStatistics{7, 1, 50, 9};
    });
    dialog.button(Info::resetId(Info::CpuThrottling))->click();
    settle();
    // The first question stays in the list because the shown messages are never cleared in
    // between.
    QCOMPARE(
        env.messages.texts(),
        (QStringList{"All the value for the Power statistics is reset. Do you really execute it?",
                     "All the value for the CPU Throttling statistics is reset. Do you really execute it?",
                     "Failed to reset CPU Throttling statistics."}));
    QCOMPARE(row(dialog, Info::CpuThrottling), (QStringList{"7 %", "50 %", "1 %", "9 %"}));
    QVERIFY(dialog.refreshTimer().active());
}

void EcoInfoDialogTest::noRefreshBetweenQuestionAndReset()
{
    AppEnvironment env;
    sim::Bmc& bmc = ecoBmc(env);
    Info dialog(reference(), statistics());
    QVERIFY(dialog.initialise());

    // A tick's refresh is on its way when "Reset" is clicked: the worker is
    // busy, and the statistics change before the refresh reads them.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    QObject holder;
    // This job holds the worker, so the tick's refresh waits behind it and reads the statistics
    // only after they are changed below.
    coreJobs().post(
        &holder, [held] { held.wait(); }, [] {});
    QVERIFY(dialog.refreshTimer().refreshNow());
    withNodeManager(bmc, [](sim::NodeManagerState& nm) {
        nm.statistics[0x01] = sim::NmStatistics{999, 1, 999, 500};
    });

    bool timerActive = true;
    QString shownDuringQuestion;
    MessageProbe probe;
    // Releasing the worker and settling inside the box runs and delivers the pending refresh while
    // the question is still open.
    probe.onPresent = [&](const MessageRequest&) {
        timerActive = dialog.refreshTimer().active();
        // While the question is up the refresh runs and is delivered.
        hold.set_value();
        settle();
        shownDuringQuestion = row(dialog, Info::PowerStatistics).join(' ');
        return IDOK;
    };
    setMessageService(&probe);
    dialog.button(Info::resetId(Info::PowerStatistics))->click();
    setMessageService(&env.messages);
    QVERIFY(!timerActive);
    // The refresh reads current 999, minimum 1, maximum 999 and average 500, yet the labels keep
    // the old values, so a refresh delivered during a reset is not shown.
    QCOMPARE(shownDuringQuestion, QStringLiteral("220 W 310 W 150 W 230 W"));  // the refresh was not shown
    settle();
    // The reset sets minimum, maximum and average to the current 999, and the read that follows it
    // shows 999 W in all four columns.
    QCOMPARE(row(dialog, Info::PowerStatistics), (QStringList{"999 W", "999 W", "999 W", "999 W"}));
    QVERIFY(dialog.refreshTimer().active());
}

void EcoInfoDialogTest::pescaDialog()
{
    AppEnvironment env;
    env.simulate("pesca", "071B");
    initializeCorvane(0);
    std::atomic<int> reads{0};
    std::atomic<int> power{180};
    std::atomic<bool> failing{false};
    // Counts every read and returns -1 while failing. Otherwise it writes the power as decimal
    // text, so 180 becomes "180"; snprintf cuts the text to fit currentPower.
    const Pesca::PowerCapReader reader = [&](PowerCapRecord& record) {
        ++reads;
        if (failing) {
            return int32_t{-1};
        }
        record = PowerCapRecord{};
        std::snprintf(record.currentPower, sizeof(record.currentPower), "%d", power.load());
        return int32_t{0};
    };
    const PowerConsumptionInfo refs = reference();

    failing = true;
    // A failed first read shows the warning and a log line, and no dialog opens.
    Pesca::Open(nullptr, refs, reader);
    QCOMPARE(env.messages.texts(), QStringList{"Failed to access BMC.\r\n- ECO"});
    QVERIFY(env.logHas(QStringLiteral("get_bmcPowerCapConfigPesca eroor")));
    QVERIFY(env.modals.shown.empty());
    failing = false;
    Pesca::Open(nullptr, refs, reader);
    QCOMPARE(env.modals.shown, std::vector<std::string>{"CQm3BmcEcoInfoPescaDlg"});
    env.messages.shown.clear();

    PowerCapRecord record{};
    // Fills the record as a successful Open would, so the dialog can be built and checked
    // directly.
    reader(record);
    Pesca dialog(refs, record, reader);
    QVERIFY(dialog.initialise());
    QCOMPARE(dialog.item<QLabel>(Pesca::IDC_REF_MAX)->text(), QStringLiteral("450 W"));
    QCOMPARE(dialog.item<QLabel>(Pesca::IDC_REF_MIN)->text(), QStringLiteral("150 W"));
    QCOMPARE(dialog.item<QLabel>(Pesca::IDC_POWER_CURRENT)->text(), QStringLiteral("180 W"));
    QVERIFY(dialog.refreshTimer().active());
    QCOMPARE(dialog.refreshTimer().intervalMs(), 30000);

    power = 195;
    // Taken after every earlier read, so the check proves that one refreshNow() adds exactly one
    // read.
    const int before = reads;
    dialog.refreshTimer().refreshNow();
    settle();
    QCOMPARE(reads.load(), before + 1);
    QCOMPARE(dialog.item<QLabel>(Pesca::IDC_POWER_CURRENT)->text(), QStringLiteral("195 W"));

    failing = true;
    dialog.refreshTimer().refreshNow();
    settle();
    QCOMPARE(env.messages.texts(), QStringList{"Failed to access BMC.\r\n- ECO"});
    // A failed refresh warns but keeps the last shown value of 195 W, and the timer runs on.
    QCOMPARE(dialog.item<QLabel>(Pesca::IDC_POWER_CURRENT)->text(), QStringLiteral("195 W"));
    QVERIFY(dialog.refreshTimer().active());
}

REGISTER_APP_TEST(EcoInfoDialogTest);
#include "eco_info_dialog_test.moc"
