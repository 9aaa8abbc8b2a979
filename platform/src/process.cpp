#include "host/process.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

extern char** environ;

namespace host {

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir)
{
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = EINVAL;
        return result;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
        result.error = rc;
        return result;
    }
    // The working folder is entered in the child; a folder that cannot be
    // entered makes the start fail, as it would on the original platform.
    if (!workDir.empty()) {
        if (int rc = posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str()); rc != 0) {
            posix_spawn_file_actions_destroy(&actions);
            result.error = rc;
            return result;
        }
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    result.started = true;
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
    if (in) std::getline(in, line, '\n');
    return line;
}

// argv[0] of a process: the text of cmdline up to its first NUL.
std::string commandPath(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string arg0;
    if (in) std::getline(in, arg0, '\0');
    return arg0;
}

std::string baseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool isProcessRunning(const std::string& name, const std::string& procRoot)
{
    if (name.empty()) return false;
    DIR* dir = ::opendir(procRoot.c_str());
    if (!dir) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        std::string pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string base = procRoot + "/" + pid + "/";
        // comm holds at most 15 characters; cmdline gives the full name.
        found = firstLine(base + "comm") == name || baseName(commandPath(base + "cmdline")) == name;
    }
    ::closedir(dir);
    return found;
}

} // namespace host
