/*
 * Runs every core library call on one worker thread that takes tasks from a mutex-guarded queue in
 * order. Posted results go back to the user-interface thread as queued calls on the CoreJobs
 * object. enqueue adds a task and wakes the worker, and workerLoop runs one task at a time with
 * the lock released. running_ lets waitForIdle and idle count the running task, and idle_ is
 * signalled when the queue drains. CoreRefreshTimer keeps at most one refresh outstanding through
 * pending_.
 */
#include "startup/core_jobs.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "startup/program_log.h"

CoreJobs::CoreJobs()
{
    // Deliveries are queued calls on this object: it belongs to the
    // user-interface thread.
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        // Deliveries run on the thread this object lives on, so it moves to the application's
        // thread; without an application it stays where it was made.
        moveToThread(application->thread());
    }
    worker_ = std::thread([this] { workerLoop(); });
}

CoreJobs::~CoreJobs()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Queued tasks are dropped, so their `done` never runs; a running task still finishes
        // before join returns.
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

CoreJobs::JobId CoreJobs::nextId()
{
    return ++nextId_;
}

void CoreJobs::enqueue(std::function<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void CoreJobs::workerLoop()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            break;
        }
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        running_ = true;
        // Released while the task runs, so that enqueue, idle and queued do not block behind a
        // long core call.
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            logFailure(error.what());
        } catch (...) {
            logFailure("unknown exception");
        }
        lock.lock();
        running_ = false;
        if (queue_.empty()) {
            idle_.notify_all();
        }
    }
    running_ = false;
    idle_.notify_all();
}

void CoreJobs::logFailure(const char* what)
{
    // A posted job that threw delivers nothing; its receiver is told by the log.
    APP_LOG("core job failed: %s", what);
}

void CoreJobs::deliver(JobId id, QPointer<QObject> receiver, std::function<void()> deliver)
{
    QMetaObject::invokeMethod(
        this,
        [this, id, receiver = std::move(receiver), deliver = std::move(deliver)]() mutable {
            // When the receiver is gone, both `done` and jobFinished are skipped.
            if (receiver.isNull()) {
                return;
            }
            deliver();
            emit jobFinished(id);
        },
        Qt::QueuedConnection);
}

void CoreJobs::waitForIdle()
{
    // On the worker the wait could never end, because the running task is the caller itself.
    if (onWorkerThread()) {
        return;
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !running_); });
}

bool CoreJobs::idle() const
{
    std::lock_guard lock(mutex_);
    return queue_.empty() && !running_;
}

std::size_t CoreJobs::queued() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool CoreJobs::onWorkerThread() const
{
    return std::this_thread::get_id() == worker_.get_id();
}

CoreJobs& coreJobs()
{
    static CoreJobs jobs;
    return jobs;
}

CoreRefreshTimer::CoreRefreshTimer(QObject* owner) : QObject(owner)
{
    connect(&timer_, &QTimer::timeout, this, &CoreRefreshTimer::refreshNow);
}

void CoreRefreshTimer::stop()
{
    timer_.stop();
}

bool CoreRefreshTimer::refreshNow()
{
    // pending_ is cleared only by the delivered `done`.
    if (pending_ || !post_) {
        return false;
    }
    pending_ = true;
    post_();
    return true;
}
