// Runs the desktop program's Qt Test classes. Without arguments all of them;
// "--class NAME [qtest arguments]" runs one (CTest runs one class per test);
// "--list-classes" names them, one a line, in the order they run (the build
// turns that list into CTest entries).
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTest>

#include "app_fixture.h"

namespace {
std::vector<std::pair<const char*, TestFactory>>& testClasses()
{
    static std::vector<std::pair<const char*, TestFactory>> classes;
    return classes;
}
}  // namespace

int registerTestClass(const char* name, TestFactory factory)
{
    testClasses().emplace_back(name, std::move(factory));
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list-classes") == 0) {
        for (const auto& entry : testClasses()) {
            std::printf("%s\n", entry.first);
        }
        return 0;
    }
    QApplication application(argc, argv);
    const char* only = nullptr;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    int failures = 0;
    int ran = 0;
    for (const auto& [name, factory] : testClasses()) {
        if (only != nullptr && std::strcmp(only, name) != 0) {
            continue;
        }
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), static_cast<int>(rest.size()), rest.data());
        ++ran;
    }
    return ran == 0 ? 1 : failures;
}
