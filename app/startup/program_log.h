#pragma once
// The program's own log "logs/Corvane.txt" below the installation folder,
// rotated at 10000 lines to "logs/Corvane.bak". Lines are
// "YYYY/MM/DD hh:mm:ss : Function(line) : message". The file is opened and
// closed for every line; writes from the user-interface thread and the worker
// threads are serialised by one mutex (the line counter and the file are
// shared).
#include <mutex>
#include <string>

class ProgramLog {
public:
    // Resolves the two paths from "PathName" of the system's registry key
    // (relative "logs/..." paths when the key or value is missing), resets the
    // line counter and counts the lines of the existing log.
    void initialise();
    // One line; always 0. A file that cannot be opened loses the line.
    int write(const char* function, int line, const char* message);
    int writef(const char* function, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));

    std::string logPath() const;
    std::string backupPath() const;
    int lineCount() const;

private:
    mutable std::mutex mutex_;
    std::string logPath_ = "logs/Corvane.txt";
    std::string backupPath_ = "logs/Corvane.bak";
    int lineCount_ = 0;
};

ProgramLog& programLog();

// "Class::method" from a compiler's function signature.
std::string logFunctionName(const char* prettyFunction);

// One line under the calling member function's name and source line.
#define APP_LOG(...) programLog().writef(logFunctionName(__PRETTY_FUNCTION__).c_str(), __LINE__, __VA_ARGS__)
// One line under a given function name (where the name is part of the behaviour).
#define APP_LOG_AS(name, ...) programLog().writef((name), __LINE__, __VA_ARGS__)
