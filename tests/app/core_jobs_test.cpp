// CoreJobs, the one worker between the program and the core library: jobs run
// in the order given and one at a time, results reach the user-interface
// thread by queued calls (and not a receiver that is gone), refresh timers
// share the queue without piling up.
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "app_fixture.h"
#include "corvane/identity.h"
#include "startup/core_jobs.h"

namespace {

// The job log, written by the worker, read by the test after waitForIdle().
struct Trace {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(std::string event)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }
};

void deliverQueued()
{
    QCoreApplication::sendPostedEvents();
}

}  // namespace

class CoreJobsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void jobsRunInTheOrderGiven();
    void oneJobAtATime();
    void aWaitingCallQueuesBehindAPostedJob();
    void resultsArriveQueuedOnTheUserInterfaceThread();
    void goneReceiverGetsNothing();
    void callFromAJobRunsAtOnce();
    void failingJobsAreLogged();
    void refreshTimerNeverPilesUp();
    void coreCallsRunOnTheWorker();
};

void CoreJobsTest::cleanup()
{
    coreJobs().waitForIdle();
    deliverQueued();
}

void CoreJobsTest::jobsRunInTheOrderGiven()
{
    Trace trace;
    QStringList delivered;
    QObject receiver;
    for (int i = 0; i < 5; ++i) {
        coreJobs().post(
            &receiver,
            [&trace, i] {
                trace.add("job" + std::to_string(i));
                return i;
            },
            [&delivered](int result) { delivered << QString::number(result); });
    }
    // A call waits for those queued before it.
    const int last = coreJobs().call([&trace] {
        trace.add("call");
        return 42;
    });
    QCOMPARE(last, 42);
    QCOMPARE(trace.events, (std::vector<std::string>{"job0", "job1", "job2", "job3", "job4", "call"}));
    deliverQueued();
    QCOMPARE(delivered, (QStringList{"0", "1", "2", "3", "4"}));
}

void CoreJobsTest::oneJobAtATime()
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    Trace trace;
    QObject receiver;
    // Jobs posted from two threads at once still run one after the other.
    const auto postMany = [&](const char* name) {
        for (int i = 0; i < 50; ++i) {
            coreJobs().post(
                &receiver,
                [&, name, i] {
                    const int now = ++running;
                    most = std::max(most.load(), now);
                    trace.add(std::string("start ") + name + std::to_string(i));
                    for (int spin = 0; spin < 100; ++spin)
                        std::this_thread::yield();
                    trace.add(std::string("end ") + name + std::to_string(i));
                    --running;
                },
                [] {});
        }
    };
    std::thread other([&] { postMany("b"); });
    postMany("a");
    other.join();
    coreJobs().waitForIdle();
    QCOMPARE(most.load(), 1);
    QCOMPARE(trace.events.size(), size_t{200});
    for (size_t i = 0; i < trace.events.size(); i += 2) {
        // Every start is followed by its own end.
        QCOMPARE(trace.events[i + 1], "end " + trace.events[i].substr(6));
    }
}

void CoreJobsTest::aWaitingCallQueuesBehindAPostedJob()
{
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Trace trace;
    QObject receiver;
    coreJobs().post(
        &receiver,
        [&] {
            trace.add("first started");
            started.set_value();
            released.wait();
            trace.add("first ended");
        },
        [] {});
    started.get_future().wait();
    std::atomic<bool> secondRan{false};
    std::thread caller([&] {
        coreJobs().call([&] {
            secondRan = true;
            trace.add("second");
        });
    });
    while (coreJobs().queued() == 0) {
        std::this_thread::yield();
    }
    // The call is queued and the first job holds the worker: it waits.
    QVERIFY(!coreJobs().idle());
    QVERIFY(!secondRan);
    release.set_value();
    caller.join();
    QVERIFY(secondRan);
    QCOMPARE(trace.events, (std::vector<std::string>{"first started", "first ended", "second"}));
}

void CoreJobsTest::resultsArriveQueuedOnTheUserInterfaceThread()
{
    QObject receiver;
    QSignalSpy finished(&coreJobs(), &CoreJobs::jobFinished);
    QThread* jobThread = nullptr;
    QThread* doneThread = nullptr;
    QString result;
    const CoreJobs::JobId id = coreJobs().post(
        &receiver,
        [&jobThread] {
            jobThread = QThread::currentThread();
            return QStringLiteral("read");
        },
        [&](QString value) {
            doneThread = QThread::currentThread();
            result = value;
        });
    coreJobs().waitForIdle();
    // The job has run; its result waits for the user-interface thread's loop.
    QVERIFY(jobThread != nullptr);
    QVERIFY(jobThread != QThread::currentThread());
    QVERIFY(result.isEmpty());
    QCOMPARE(finished.count(), 0);
    deliverQueued();
    QCOMPARE(result, QStringLiteral("read"));
    QCOMPARE(doneThread, QCoreApplication::instance()->thread());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<CoreJobs::JobId>(), id);
}

void CoreJobsTest::goneReceiverGetsNothing()
{
    bool delivered = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto* receiver = new QObject;
    coreJobs().post(
        receiver,
        [released] {
            released.wait();
            return 1;
        },
        [&delivered](int) { delivered = true; });
    // The dialog closes while its job runs.
    delete receiver;
    release.set_value();
    coreJobs().waitForIdle();
    deliverQueued();
    QVERIFY(!delivered);
}

void CoreJobsTest::callFromAJobRunsAtOnce()
{
    const int value = coreJobs().call([] { return coreJobs().call([] { return 7; }) + 1; });
    QCOMPARE(value, 8);
}

void CoreJobsTest::failingJobsAreLogged()
{
    AppEnvironment env;
    QCOMPARE(coreJobs().call([] { return 1; }), 1);
    bool thrown = false;
    try {
        coreJobs().call([]() -> int { throw std::runtime_error("no buffer"); });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
    // A posted job that throws: logged, nothing delivered, the worker goes on.
    QObject receiver;
    bool delivered = false;
    coreJobs().post(
        &receiver, []() -> int { throw std::runtime_error("no memory"); }, [&](int) { delivered = true; });
    QCOMPARE(coreJobs().call([] { return 2; }), 2);
    deliverQueued();
    QVERIFY(!delivered);
    QVERIFY2(env.logHas(QStringLiteral("core job failed: no memory")), env.logText().c_str());
}

void CoreJobsTest::refreshTimerNeverPilesUp()
{
    QObject page;
    auto* timer = new CoreRefreshTimer(&page);
    std::atomic<int> refreshes{0};
    QList<int> shown;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // A long job holds the worker while the timer ticks.
    QObject receiver;
    coreJobs().post(
        &receiver, [released] { released.wait(); }, [] {});
    timer->start(
        1000, [&refreshes] { return ++refreshes; }, [&shown](int n) { shown << n; });
    QVERIFY(timer->active());
    QVERIFY(timer->refreshNow());
    QVERIFY(!timer->refreshNow());  // the first tick's refresh is still queued
    QVERIFY(!timer->refreshNow());
    release.set_value();
    coreJobs().waitForIdle();
    QCOMPARE(refreshes.load(), 1);
    QVERIFY(timer->pending());  // run, but not delivered yet
    deliverQueued();
    QCOMPARE(shown, QList<int>{1});
    QVERIFY(!timer->pending());
    QVERIFY(timer->refreshNow());
    coreJobs().waitForIdle();
    deliverQueued();
    QCOMPARE(shown, (QList<int>{1, 2}));
    timer->stop();
    QVERIFY(!timer->active());
}

void CoreJobsTest::coreCallsRunOnTheWorker()
{
    AppEnvironment env;
    sim::Bmc& bmc = env.simulate("standard");
    QObject receiver;
    int kind = 0;
    coreJobs().post(
        &receiver, [] { return initializeCorvane(0); }, [&kind](int32_t result) { kind = result; });
    coreJobs().waitForIdle();
    deliverQueued();
    QCOMPARE(kind, int(CORVANE_KIND_STANDARD));
    QVERIFY(!bmc.exchanges().empty());
}

REGISTER_APP_TEST(CoreJobsTest);
#include "core_jobs_test.moc"
