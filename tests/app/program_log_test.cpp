// The program log: line format, rotation at 10000 lines, counting of the
// existing file, concurrent writers.
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTest>

#include "app_fixture.h"
#include "startup/program_log.h"

namespace {

// Counts lines with `getline`, so a last line without a line feed still counts, and a missing file
// gives 0.
int lineCount(const std::string& path)
{
    std::ifstream in(path);
    int count = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++count;
    }
    return count;
}

std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

// Truncates the file and fills it with `count` numbered lines, standing for a log that already
// exists before the log is initialised.
void writeLines(const std::string& path, int count)
{
    std::ofstream out(path, std::ios::trunc);
    for (int i = 0; i < count; ++i) {
        out << "old line " << i << "\n";
    }
}

}  // namespace

class ProgramLogTest : public QObject {
    Q_OBJECT
private slots:
    void lineFormat();
    void rotatesAFullLogAtTheFirstWrite();
    void rotatedLogReaches10001Lines();
    void longLinesCountSeveralTimes();
    void concurrentWritersKeepWholeLines();
    void unopenableLogLosesTheLine();
    void relativePathsWithoutRegistry();
};

void ProgramLogTest::lineFormat()
{
    AppEnvironment env;
    ProgramLog& log = programLog();
    // Both files live in the stage's "logs" directory.
    QCOMPARE(log.logPath(), env.stage() + "/logs/Corvane.txt");
    QCOMPARE(log.backupPath(), env.stage() + "/logs/Corvane.bak");
    QCOMPARE(APP_LOG_AS("CQLXAgentApp::InitInstance", "value %d", 42), 0);
    const std::vector<std::string> written = lines(log.logPath());
    QCOMPARE(written.size(), size_t{1});
    const std::regex format(
        R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d : CQLXAgentApp::InitInstance\(\d+\) : value 42$)");
    QVERIFY2(std::regex_match(written[0], format), written[0].c_str());
    // Only the qualified name is kept, without "virtual", the return type or the parameter list.
    QCOMPARE(logFunctionName("virtual void CMainMenuDlg::OnInitDialog()"),
             std::string("CMainMenuDlg::OnInitDialog"));
}

void ProgramLogTest::rotatesAFullLogAtTheFirstWrite()
{
    AppEnvironment env;
    ProgramLog& log = programLog();
    writeLines(log.logPath(), 10000);
    log.initialise();
    // `initialise` counts the lines already in the file.
    QCOMPARE(log.lineCount(), 10000);
    log.write("Test::f", 1, "first after start");
    // Because the count already stood at 10000, the first write moves the whole old file to the
    // backup before adding its line to a fresh log.
    QCOMPARE(lineCount(log.backupPath()), 10000);
    QCOMPARE(lines(log.backupPath()).back(), std::string("old line 9999"));
    const std::vector<std::string> fresh = lines(log.logPath());
    QCOMPARE(fresh.size(), size_t{1});
    QVERIFY(fresh[0].ends_with(" : first after start"));
}

// Traced: 9999 counted lines plus one write gives 10000, with no rotation. The next write rotates,
// but its own line is not counted, so the fresh file holds one line more than the counter. After
// 10000 more writes the file has 10001 lines, and the next write rotates all of them into the
// backup.
void ProgramLogTest::rotatedLogReaches10001Lines()
{
    AppEnvironment env;
    ProgramLog& log = programLog();
    writeLines(log.logPath(), 9999);
    log.initialise();
    log.write("Test::f", 1, "line 10000");  // the file holds 10000 lines: no rotation yet
    QCOMPARE(lineCount(log.logPath()), 10000);
    log.write("Test::f", 1, "rotated");  // rotation; this line is not counted
    QCOMPARE(lineCount(log.backupPath()), 10000);
    for (int i = 0; i < 10000; ++i) {
        log.write("Test::f", 1, "more");
    }
    QCOMPARE(lineCount(log.logPath()), 10001);
    log.write("Test::f", 1, "next rotation");
    QCOMPARE(lineCount(log.backupPath()), 10001);
    QCOMPARE(lineCount(log.logPath()), 1);
}

void ProgramLogTest::longLinesCountSeveralTimes()
{
    AppEnvironment env;
    ProgramLog& log = programLog();
    {
        std::ofstream out(log.logPath(), std::ios::trunc);
        out << std::string(700, 'x') << "\n"
            << "short\n";
    }
    log.initialise();
    // 299 characters per read: 299 + 299 + 102 (with the line feed), then "short".
    QCOMPARE(log.lineCount(), 4);
}

void ProgramLogTest::concurrentWritersKeepWholeLines()
{
    AppEnvironment env;
    ProgramLog& log = programLog();
    std::vector<std::thread> writers;
    // Four threads each write 300 lines, so 1200 in all. Each line must come out whole, and the
    // counter must match the file.
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 300; ++i) {
                log.writef("Worker::StatusWatchFnc", t, "writer %d line %d", t, i);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const std::vector<std::string> written = lines(log.logPath());
    QCOMPARE(written.size(), size_t{1200});
    QCOMPARE(log.lineCount(), 1200);
    // `.{19}` covers the timestamp "YYYY/MM/DD hh:mm:ss".
    const std::regex format(R"(^.{19} : Worker::StatusWatchFnc\(\d\) : writer \d line \d+$)");
    for (const std::string& line : written) {
        QVERIFY2(std::regex_match(line, format), line.c_str());
    }
}

void ProgramLogTest::unopenableLogLosesTheLine()
{
    AppEnvironment env;
    // Removing the stage also removes the logs directory, so the log file cannot be opened.
    QDir(QString::fromStdString(env.stage())).removeRecursively();
    ProgramLog& log = programLog();
    // The write returns 0, the line is dropped, and no file or directory is created for it.
    QCOMPARE(log.write("Test::f", 1, "lost"), 0);
    QVERIFY(!QFile::exists(QString::fromStdString(log.logPath())));
}

void ProgramLogTest::relativePathsWithoutRegistry()
{
    AppEnvironment env;
    // Without the registry entry, `initialise` falls back to paths relative to the working
    // directory.
    env.writeRegistry(false);
    programLog().initialise();
    QCOMPARE(programLog().logPath(), std::string("logs/Corvane.txt"));
    QCOMPARE(programLog().backupPath(), std::string("logs/Corvane.bak"));
}

REGISTER_APP_TEST(ProgramLogTest);
#include "program_log_test.moc"
