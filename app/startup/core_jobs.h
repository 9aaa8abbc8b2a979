#pragma once
// CoreJobs: the one way from the program into the core library (and Verscope).
//
// The core library keeps process-wide state (device kind, flags, module
// selection, caches, request templates) without a lock and relies on one
// caller at a time. Every call the program makes into it therefore runs as a
// job of this one worker: a single thread taking jobs from one queue in the
// order they were given, one at a time. Dialogs use it in two ways:
//
//   call(job)                 runs the job behind those queued and waits for
//                             it; for the short calls of a dialog's handlers.
//   post(receiver, job, done) queues the job and returns; `done(result)` runs
//                             later on the receiver's thread (the
//                             user-interface thread) by a queued call, and not
//                             at all when the receiver was destroyed first.
//
// CoreRefreshTimer runs a page's periodic refresh as jobs of the same queue.
//
// A job never touches a widget and never shows a message box (the message
// service refuses that off the user-interface thread); it hands its outcome
// to `done`, which does. A job must not wait for the user-interface thread.
// A posted job that throws is logged ("core job failed: ...") and delivers
// nothing; the worker goes on with the next job.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QTimer>

class CoreJobs : public QObject {
    Q_OBJECT
public:
    using JobId = quint64;

    CoreJobs();
    // Waits for the running job; jobs still queued are dropped.
    ~CoreJobs() override;
    CoreJobs(const CoreJobs&) = delete;
    CoreJobs& operator=(const CoreJobs&) = delete;

    // Queues `job` (a callable without arguments). When it has run, `done`
    // runs on the user-interface thread with the job's result (no argument for
    // a job without result), provided `receiver` still exists; then
    // jobFinished(id) is emitted there.
    template <class Job, class Done> JobId post(QObject* receiver, Job job, Done done);

    // Runs `job` after the jobs already queued and waits for it; returns its
    // result and rethrows what it threw. Called from a job, it runs the job at
    // once (the caller already holds the worker).
    template <class Job> std::invoke_result_t<Job> call(Job job);

    // Blocks until no job is queued or running (deliveries to the
    // user-interface thread may still be on their way).
    void waitForIdle();
    bool idle() const;
    // Jobs waiting behind the running one.
    std::size_t queued() const;
    bool onWorkerThread() const;

signals:
    // Emitted on the user-interface thread after a posted job's `done` ran.
    void jobFinished(CoreJobs::JobId id);

private:
    JobId nextId();
    void enqueue(std::function<void()> task);
    void workerLoop();
    // Runs `deliver` on the user-interface thread, then emits jobFinished.
    void deliver(JobId id, QPointer<QObject> receiver, std::function<void()> deliver);
    static void logFailure(const char* what);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    bool stopping_ = false;
    std::atomic<JobId> nextId_{0};
    std::thread worker_;
};

// The process's worker, created on first use (on the user-interface thread).
CoreJobs& coreJobs();

// A page's refresh timer: at every tick it queues its job on CoreJobs, unless
// the result of the previous tick has not been delivered yet (a slow BMC never
// piles up refreshes). The result goes to `done` on the owner's thread. The
// timer belongs to its owner and ends with it.
class CoreRefreshTimer : public QObject {
    Q_OBJECT
public:
    explicit CoreRefreshTimer(QObject* owner);

    template <class Job, class Done> void start(int intervalMs, Job job, Done done);
    void stop();
    bool active() const { return timer_.isActive(); }
    int intervalMs() const { return timer_.interval(); }
    // What each tick does: queues one refresh; false when the previous one is
    // still queued, running or on its way.
    bool refreshNow();
    bool pending() const { return pending_; }

private:
    QTimer timer_;
    std::function<void()> post_;
    bool pending_ = false;
};

// --- templates ---------------------------------------------------------------

template <class Job, class Done> CoreJobs::JobId CoreJobs::post(QObject* receiver, Job job, Done done)
{
    using Result = std::invoke_result_t<Job>;
    const JobId id = nextId();
    enqueue([this, id, target = QPointer<QObject>(receiver), job = std::move(job),
             done = std::move(done)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            job();
            deliver(id, std::move(target), [done = std::move(done)]() mutable { done(); });
        } else {
            auto result = std::make_shared<Result>(job());
            deliver(id, std::move(target),
                    [done = std::move(done), result]() mutable { done(std::move(*result)); });
        }
    });
    return id;
}

template <class Job> std::invoke_result_t<Job> CoreJobs::call(Job job)
{
    if (onWorkerThread()) {
        return job();
    }
    // Shared with the queued task: the waiting caller may return as soon as
    // the result is set, while the worker is still leaving the task.
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Job>()>>(std::move(job));
    auto future = task->get_future();
    enqueue([task] { (*task)(); });
    return future.get();
}

template <class Job, class Done> void CoreRefreshTimer::start(int intervalMs, Job job, Done done)
{
    post_ = [this, job = std::move(job), done = std::move(done)] {
        coreJobs().post(this, job, [this, done](auto&&... result) {
            pending_ = false;
            done(std::forward<decltype(result)>(result)...);
        });
    };
    timer_.start(intervalMs);
}
