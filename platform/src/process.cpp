#include "host/process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "host/unique_fd.h"

extern char** environ;

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

int msUntil(SteadyClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0)
        return 0;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

// Waits until the child has ended, at most until `deadline`; true when it
// has. The child is not reaped here: until it is, its process id (and so its
// group's id) cannot be given to another process.
bool waitForEnd(pid_t pid, const UniqueFd& pidfd, SteadyClock::time_point deadline)
{
    for (;;) {
        siginfo_t info{};
        const int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (rc == 0 && info.si_pid == pid)
            return true;
        if (rc != 0 && errno != EINTR)
            return true;  // nothing left to wait for; the reaping says why
        const int left = msUntil(deadline);
        if (left == 0)
            return false;
        if (pidfd) {
            pollfd p{pidfd.get(), POLLIN, 0};
            ::poll(&p, 1, left);  // readable once the child has ended
        } else {
            // A kernel without pidfd_open: look again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 10)));
        }
    }
}

// The spawn attributes: a process group of its own (so that everything the
// program starts can be stopped with it), no blocked signals and SIGTERM at
// its default action, whatever the calling thread has.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    int error = 0;
    bool initialised = false;

    SpawnAttributes()
    {
        error = posix_spawnattr_init(&attr);
        initialised = error == 0;
        if (!initialised)
            return;
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGTERM);
        if (error == 0)
            error = posix_spawnattr_setpgroup(&attr, 0);
        if (error == 0)
            error = posix_spawnattr_setsigmask(&attr, &none);
        if (error == 0)
            error = posix_spawnattr_setsigdefault(&attr, &defaults);
        if (error == 0)
            error = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes()
    {
        if (initialised)
            posix_spawnattr_destroy(&attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    int error = 0;

    SpawnActions() { error = posix_spawn_file_actions_init(&actions); }
    // Destroyed only when made.
    ~SpawnActions()
    {
        if (error == 0)
            posix_spawn_file_actions_destroy(&actions);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir, uint32_t timeoutMs)
{
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = EINVAL;
        return result;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    SpawnActions actions;
    SpawnAttributes attributes;
    if (actions.error != 0 || attributes.error != 0) {
        result.error = actions.error != 0 ? actions.error : attributes.error;
        return result;
    }
    // The working folder is entered in the child; a folder that cannot be
    // entered makes the start fail, as it would on the original platform.
    if (!workDir.empty()) {
        if (int rc = posix_spawn_file_actions_addchdir_np(&actions.actions, workDir.c_str()); rc != 0) {
            result.error = rc;
            return result;
        }
    }
    pid_t pid = -1;
    if (int rc = posix_spawnp(&pid, args[0], &actions.actions, &attributes.attr, args.data(), environ);
        rc != 0) {
        result.error = rc;
        return result;
    }
    result.started = true;

    // A descriptor that polls readable when the child ends; none on kernels
    // before 5.3, where waitForEnd looks every few milliseconds instead.
    UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!waitForEnd(pid, pidfd, SteadyClock::now() + std::chrono::milliseconds(timeoutMs))) {
        result.timedOut = true;
        ::kill(-pid, SIGTERM);
        const uint32_t graceMs = std::min(timeoutMs, kProcessKillGraceMs);
        waitForEnd(pid, pidfd, SteadyClock::now() + std::chrono::milliseconds(graceMs));
        // Whatever is left of the group goes, also when the program itself
        // ended on SIGTERM but left children behind.
        ::kill(-pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error = errno;
            return result;  // started, but the end could not be awaited: exitStatus stays -1
        }
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitStatus = 128 + WTERMSIG(status);
    return result;
}

namespace {

std::string firstLine(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (in)
        std::getline(in, line, '\n');
    return line;
}

// argv[0] of a process: the text of cmdline up to its first NUL.
std::string commandPath(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string arg0;
    if (in)
        std::getline(in, arg0, '\0');
    return arg0;
}

std::string baseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool isProcessRunning(const std::string& name, const std::string& procRoot)
{
    if (name.empty())
        return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(procRoot.c_str()), ::closedir);
    if (!dir)
        return false;
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            break;
        std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string base = procRoot + "/" + pid + "/";
        // comm holds at most 15 characters; cmdline gives the full name.
        found = firstLine(base + "comm") == name || baseName(commandPath(base + "cmdline")) == name;
    }
    return found;
}

}  // namespace host
