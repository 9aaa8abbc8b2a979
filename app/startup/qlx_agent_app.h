#pragma once
// The application object: all start-up work, then the one main menu that
// fits the platform family, run modally; the program ends when it closes.
#include <functional>
#include <optional>

using BOOL = int;

class CQLXAgentApp {
public:
    // 0 when start-up failed (the program ends at once), 1 after the main
    // menu closed.
    BOOL InitInstance();

    // The operating system's major version as the Windows version
    // information would give it; on Linux there is none (nullopt). Tests set
    // it to reach the branch of major version 5.
    static void setOsMajorVersionSource(std::function<std::optional<int>()> source);

private:
    void initCoreLogPath();
    void standardPlatformFlags();
};
