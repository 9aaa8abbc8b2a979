// The backup engine against the simulated BMC: section files and their
// lists, the path-memory files, the clock filter of "network.json", the
// archive and its marker, the other BMC settings, the BIOS scripts, and the
// outside programs that fail or hang.
#include "backup_fixture.h"

#include <json-c/json.h>
#include <sys/resource.h>

#include <csignal>

#include "host/process.h"

#include <map>
#include <regex>

namespace {

using namespace coretest;

// Command byte of the section read requests. In these tests the byte after the command is the
// phase: 0 opens a section and the next byte names it, and 2 marks each data chunk of a read.
constexpr uint8_t kTransferRead = 0x35;
// Command byte of the section write requests. A start request (phase 0) ends with the section id,
// and phase-1 chunks carry the document text after their first eight bytes.
constexpr uint8_t kTransferWrite = 0x34;

// ---- Section files and result lists

TEST_F(BackupTest, AllSkipsSetTouchNoFileAndStillRecordTheFolder)
{
    // start() also clears the exchange log, so the empty-log check after the restore covers the
    // backup and the restore together.
    start("standard");
    const fs::path ini = dir_ / "json_config.ini";
    // The file holds only a RESTORE_PATH line, so the backup has to add its own line and keep this
    // one.
    writeFile(ini, "RESTORE_PATH=/srv/restore\n");
    BackupRequest r = request(backupDir_, ini);
    // Every section is skipped. Neither run may touch a file or the BMC, but each still records
    // its folder in the ini.
    for (int32_t& skip : r.skip)
        skip = 1;

    const Lists saved = backup(r);
    EXPECT_STREQ(saved.error, "");
    EXPECT_STREQ(saved.success, "");
    EXPECT_TRUE(entries(backupDir_).empty());
    // The backup line is put first, with its own line end, ahead of the kept restore line. The
    // folder is recorded even though no file was written.
    EXPECT_EQ(readFile(ini), "BACKUP_PATH=" + backupDir_.string() + "\nRESTORE_PATH=/srv/restore\n");

    const Lists restored = restore(r);
    EXPECT_STREQ(restored.error, "");
    EXPECT_STREQ(restored.invalid, "");
    EXPECT_STREQ(restored.success, "");
    EXPECT_TRUE(bmc_->exchanges().empty());
    // No pauses are made when no section is restored. The next test shows the 2000 ms pauses that
    // appear once files are sent.
    EXPECT_TRUE(clock_->waits().empty());
    // After the restore, the whole file is rewritten: the backup line first, then RESTORE_PATH
    // with no final line end.
    EXPECT_EQ(readFile(ini), "BACKUP_PATH=" + backupDir_.string() + "\nRESTORE_PATH=" + backupDir_.string());
}

TEST_F(BackupTest, EachFileLandsInExactlyOneListAndRestoredFilesArePausedApart)
{
    start("standard");
    // The success list puts "\n" before each name, in the order of the section table, with nothing
    // after the last name.
    ASSERT_STREQ(
        backup(request(backupDir_)).success,
        "\nuseraccount.json\nnetwork.json\nalert.json\noperation.json\neco.json\nbasic.json\nbattery.json");
    // This case and the next two cover three faults: a file that parses but lacks its section's
    // key, a file that does not parse, and a missing file. The first two go to the invalid list
    // and the last to the error list.
    writeFile(backupDir_ / "alert.json", "{ \"NETWORKCONFIG\" : {} }");  // parses, wrong section
    writeFile(backupDir_ / "eco.json", "{ \"ECOCONFIG\" : ");            // does not parse
    fs::remove(backupDir_ / "battery.json");
    // Pauses from the backup are dropped, so only the restore's pauses are counted.
    clock_->clearWaits();

    const Lists lists = restore(request(backupDir_));
    EXPECT_STREQ(lists.invalid, "\nalert.json\neco.json");
    EXPECT_STREQ(lists.error, "\nbattery.json");
    EXPECT_STREQ(lists.success, "\nuseraccount.json\nnetwork.json\noperation.json\nbasic.json");
    EXPECT_EQ(logCount("ALERTCONFIG is not exist in JSON file."), 1);
    EXPECT_EQ(logCount("json_tokener_parse error : kind(6)"), 1);
    const Waits waits = clock_->waits();
    // Seven files were tried and four were written, and the test expects exactly seven waits of
    // 2000 ms. Any change to the pacing between files shows up in this count.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 2000u), 7);
    // Nothing of an invalid file reached the BMC.
    for (const Bytes& start : sent(0xF8, kTransferWrite, 0))
        EXPECT_NE(start.back(), SECTION_ALERTCONFIG);
}

TEST_F(BackupTest, AnEmptyDocumentIsAFailureAndLeavesTheOldFile)
{
    start("standard");
    // The previous file has content that differs from any document, so a file that was replaced
    // can be told apart.
    writeFile(backupDir_ / "operation.json", "old");
    // The BMC hands back an empty operation document. The engine must treat it as a failure rather
    // than write an empty file.
    bmc_->setDocument(SECTION_OPERATIONCONFIG, "");
    // Only operation.json and eco.json are requested. The eco section still succeeds after the
    // operation failure.
    const Lists lists = backup(request(backupDir_, {}, {"operation.json", "eco.json"}));
    EXPECT_STREQ(lists.error, "\noperation.json");
    EXPECT_STREQ(lists.success, "\neco.json");
    EXPECT_EQ(logCount("fwrite error : " + (backupDir_ / "operation.json").string()), 1);
    // The old content stays, so the failed section did not truncate the existing file.
    EXPECT_EQ(readFile(backupDir_ / "operation.json"), "old");
}

TEST_F(BackupTest, AnInterruptedBackupLeavesThePreviousSetIntact)
{
    start("standard");
    // A complete set of seven files is written first. It is the "previous set" that the
    // interrupted run must leave alone.
    ASSERT_STREQ(backup(request(backupDir_)).error, "");
    const std::string previousAlert = readFile(backupDir_ / "alert.json");
    // Appending a space changes each document. The network file can then be shown to be rewritten,
    // while the alert file keeps its earlier bytes.
    bmc_->setDocument(SECTION_NETWORKCONFIG, bmc_->document(SECTION_NETWORKCONFIG) + " ");
    bmc_->setDocument(SECTION_ALERTCONFIG, bmc_->document(SECTION_ALERTCONFIG) + " ");
    // The BMC stops answering in the middle of the alert section.
    uint8_t section = 0;
    // Counts phase-2 read requests of the current section. It is reset whenever a phase-0 request
    // opens a new section.
    int chunks = 0;
    // Every request passes through this hook before reaching the simulated BMC. Returning false
    // leaves the request unanswered.
    serve([&](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        // A phase-0 read names the section in its fourth byte. The hook records it so that later
        // chunk requests can be tied to it.
        if (request.size() > 3 && request[0] == 0xF8 && request[1] == kTransferRead && request[2] == 0) {
            section = request[3];
            chunks = 0;
        }
        // For the alert section, chunks one to three are answered and the fourth gets no answer.
        // The read therefore breaks partway through the document.
        if (section == SECTION_ALERTCONFIG && request.size() > 2 && request[0] == 0xF8 &&
            request[1] == kTransferRead && request[2] == 2 && ++chunks > 3)
            return false;
        return bmc_->handle(code, request, response);
    });

    // Only network and alert are requested. The other five files from the full set stay untouched.
    const Lists lists = backup(request(backupDir_, {}, {"network.json", "alert.json"}));
    EXPECT_STREQ(lists.error, "\nalert.json");
    EXPECT_STREQ(lists.success, "\nnetwork.json");
    EXPECT_EQ(readFile(backupDir_ / "alert.json"), previousAlert);
    // The network file now holds the document with the added space, so it was replaced even though
    // the alert section failed after it.
    EXPECT_EQ(readFile(backupDir_ / "network.json"), bmc_->document(SECTION_NETWORKCONFIG));
    // No half-written file is left beside them.
    EXPECT_EQ(entries(backupDir_).size(), 7u);
}

// No BMC is started. write_backupData is called directly with the text, the path and a length.
TEST_F(BackupTest, AWriteThatFailsMidwayNeverReplacesTheFile)
{
    // The target already holds content. A failed write must keep that content and not cut it
    // short.
    const fs::path path = backupDir_ / "useraccount.json";
    writeFile(path, "previous set");
    // The disk fills up after 100 bytes of the new file.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    rlimit limit = previousLimit;
    // A 100-byte limit on file size. The 1000-byte document cannot be written in full.
    limit.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::string document(1000, 'u');
    // The call is made while the limit is in force. The limit and the signal handler are put back
    // right after it, so the second write below and later tests are not limited.
    const int32_t result = write_backupData(document.c_str(), path.c_str(), 1000, 0);
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    // The call reports failure rather than success with a short file.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(readFile(path), "previous set");
    // Only the original file is in the folder, so no partly written file is left beside it.
    EXPECT_EQ(entries(backupDir_), std::set<std::string>{"useraccount.json"});
    // The same call without the limit succeeds and replaces the content. This shows the earlier -1
    // came from the limit alone.
    ASSERT_EQ(write_backupData(document.c_str(), path.c_str(), 1000, 0), 0);
    EXPECT_EQ(readFile(path), document);
}

TEST_F(BackupTest, PathsAndListsAreRefusedNotCut)
{
    start("standard");
    // Neither file can be written (no such folder); the caller's error list
    // has room for the second name only.
    Lists lists;
    // The error list is filled with 'x' up to ten bytes before its end, which leaves room for 9
    // characters and the terminator. "\neco.json" needs exactly 9, and "\nuseraccount.json" needs
    // 17.
    std::memset(lists.error, 'x', sizeof lists.error - 10);
    // The folder does not exist, so both writes fail and both names head for the error list.
    BackupRequest r = request(backupDir_ / "missing", {}, {"useraccount.json", "eco.json"});
    execute_backup(&r, lists.error, lists.success);
    // The longer name is refused whole and logged as "result list is full". The shorter name is
    // still appended after it.
    EXPECT_EQ(std::string(lists.error), std::string(sizeof lists.error - 10, 'x') + "\neco.json");
    EXPECT_EQ(logCount("result list is full : useraccount.json"), 1);
    EXPECT_STREQ(lists.success, "");

    // A folder that is not terminated within its field: nothing is written.
    BackupRequest unterminated = request(backupDir_, {}, {"eco.json"});
    // Every byte of dir is 'a', with no terminator inside the field. The engine fails the section
    // and writes nothing into the real folder.
    std::memset(unterminated.dir, 'a', sizeof unterminated.dir);
    Lists none;
    execute_backup(&unterminated, none.error, none.success);
    EXPECT_STREQ(none.error, "\neco.json");
    EXPECT_TRUE(entries(backupDir_).empty());

    // A path longer than its buffer is refused, not cut to another path.
    const std::string deep = backupDir_.string() + "/" + std::string(500, 'd');
    EXPECT_EQ(execute_other_bmc_backup(deep.c_str()), -1);
    EXPECT_NE(logText().find("path too long"), std::string::npos);
    EXPECT_TRUE(entries(backupDir_).empty());
}

// ---- read_backupData and check_backupData

TEST_F(BackupTest, TheClockLineIsLeftOutOfNetworkJsonOnlyAndWholeLinesStayWhole)
{
    // A line far longer than ordinary lines. It must come through whole and not be split into
    // pieces that are filtered one by one.
    const std::string longLine = "    \"NOTE\" : \"" + std::string(5000, 'n') + "\",\n";
    // A clock line padded to about 600 characters. The whole line must be dropped even though it
    // also holds another key.
    const std::string longClock =
        "  \"CURTIME\" : 1767225600, \"PAD\" : \"" + std::string(600, 'p') + "\",\n";
    const std::string text =
        "{\n" + longLine + "  \"CURTIME\" : 1767225600,\n" + longClock + "  \"END\" : 1\n}\n";
    // The filter applies only to the exact name network.json. network0.json and alert.json come
    // back as written.
    for (const char* name : {"network.json", "network0.json", "alert.json"}) {
        SCOPED_TRACE(name);
        writeFile(backupDir_ / name, text);
        char* data = nullptr;
        ASSERT_EQ(read_backupData(&data, (backupDir_ / name).c_str()), 0);
        const std::string expected =
            std::string(name) == "network.json" ? "{\n" + longLine + "  \"END\" : 1\n}\n" : text;
        EXPECT_EQ(std::string(data), expected);
        // read_backupData allocates the text, and the caller frees it with std::free.
        std::free(data);
    }
    char* data = nullptr;
    // On a missing file the result is -1, nothing is allocated, and the fopen error is logged with
    // the path.
    EXPECT_EQ(read_backupData(&data, (backupDir_ / "missing.json").c_str()), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(logCount("fopen error : " + (backupDir_ / "missing.json").string()), 1);
}

TEST_F(BackupTest, DocumentsMustParseAndHoldTheirSectionsKey)
{
    // Each case is a section id, a document text and the expected result of check_backupData.
    const struct {
        int32_t kind;
        const char* json;
        int32_t result;
    } cases[] = {
        {SECTION_USERACCOUNTCONFIG, "{ \"USERACCOUNTCONFIG\" : {} }", 0},
        {SECTION_BATTERYCONFIG, "{ \"BATTERYCONFIG\" : 1 }", 0},
        {SECTION_BASICCONFIG, "{ \"NETWORKCONFIG\" : {} }", -1},
        {SECTION_NETWORKCONFIG, "{ \"NETWORKCONFIG\" ", -1},
        {SECTION_ECOCONFIG, "[ \"ECOCONFIG\" ]", -1},
        {SECTION_ALERTCONFIG, "", -1},
        {SECTION_POWERCAPPING, "{ \"ANYTHING\" : 1 }", 0},  // other sections only have to parse
        {SECTION_POWERCAPPING, "{", -1},
    };
    // Table sections need a JSON object whose top level holds the section's own key. A wrong key,
    // a cut-off text, an array or an empty string is -1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(check_backupData(c.kind, c.json), c.result);
    }
    // A null text is refused with -1 for any section.
    EXPECT_EQ(check_backupData(SECTION_BASICCONFIG, nullptr), -1);
}

// ---- Path-memory files

TEST_F(BackupTest, PathMemoryKeepsTheOtherLineAndReadsKeysAtLineStartsOnly)
{
    // The memory file lives in the folder that is passed in, under the name bkup_rstr_config.ini.
    // Until it is written, reading fails and the fopen error is logged.
    const std::string tool = toolDir_.string();
    char path[CORVANE_BACKUP_PATH_SIZE];
    EXPECT_EQ(read_bkup_rstr_config(tool.c_str(), CORVANE_PATH_BACKUP, path), -1);
    EXPECT_EQ(logCount("fopen error : " + tool + "/bkup_rstr_config.ini"), 1);

    // The first write creates the file with a single BACKUP_PATH line ending in a line end.
    write_bkup_rstr_config(tool.c_str(), "/srv/backup", CORVANE_PATH_BACKUP);
    EXPECT_EQ(readFile(toolDir_ / "bkup_rstr_config.ini"), "BACKUP_PATH=/srv/backup\n");
    // A key that is absent gives -1 and logs the key and the file.
    EXPECT_EQ(read_bkup_rstr_config(tool.c_str(), CORVANE_PATH_RESTORE, path), -1);
    EXPECT_EQ(logCount("can't get directory(RESTORE_PATH=) : " + tool + "/bkup_rstr_config.ini"), 1);

    // The restore path is written first and the backup path second. The file still lists
    // BACKUP_PATH first and keeps both values.
    write_bkup_rstr_config(tool.c_str(), "/srv/in", CORVANE_PATH_RESTORE);
    write_bkup_rstr_config(tool.c_str(), "/srv/out", CORVANE_PATH_BACKUP);
    EXPECT_EQ(readFile(toolDir_ / "bkup_rstr_config.ini"), "BACKUP_PATH=/srv/out\nRESTORE_PATH=/srv/in\n");
    ASSERT_EQ(read_bkup_rstr_config(tool.c_str(), CORVANE_PATH_RESTORE, path), 0);
    EXPECT_STREQ(path, "/srv/in");

    // A key inside another line's value is no key; a value that does not fit
    // the 256-byte output is refused, not cut.
    writeFile(toolDir_ / "bkup_rstr_config.ini",
              "BACKUP_PATH=/x/RESTORE_PATH=/y\r\nRESTORE_PATH=" + std::string(256, 'r') + "\n");
    // The key is matched only at the start of a line. The value runs to the line end, and the
    // "\r\n" is dropped, so the embedded RESTORE_PATH= is part of the backup value.
    ASSERT_EQ(read_bkup_rstr_config(tool.c_str(), CORVANE_PATH_BACKUP, path), 0);
    EXPECT_STREQ(path, "/x/RESTORE_PATH=/y");
    // The 256 'r' characters plus the terminator need 257 bytes. The value is refused, and the
    // output is left as an empty string rather than a cut-off path.
    EXPECT_EQ(read_bkup_rstr_config(tool.c_str(), CORVANE_PATH_RESTORE, path), -1);
    EXPECT_STREQ(path, "");

    // A folder with a line end would forge a line: refused, file unchanged.
    const std::string before = readFile(toolDir_ / "bkup_rstr_config.ini");
    // A value holding a line end would add a RESTORE_PATH line of its own. It is refused, and the
    // file stays byte for byte the same.
    write_bkup_rstr_config(tool.c_str(), "/a\nRESTORE_PATH=/evil", CORVANE_PATH_BACKUP);
    EXPECT_EQ(readFile(toolDir_ / "bkup_rstr_config.ini"), before);
}

TEST_F(BackupTest, RestoreKeepsTheBackupLineWithALineEndOfItsOwn)
{
    start("standard");
    const fs::path ini = dir_ / "json_config.ini";
    // The last line of a file without its line end.
    writeFile(ini, "OTHER=1\nBACKUP_PATH=/srv/b");
    // The restore keeps only the backup value and gives it its own line end before adding
    // RESTORE_PATH. The OTHER line is not kept.
    restore(request(backupDir_, ini, {"eco.json"}));
    EXPECT_EQ(readFile(ini), "BACKUP_PATH=/srv/b\nRESTORE_PATH=" + backupDir_.string());
    // The backup replaces only its own value and keeps the restore line as it stands, with no
    // final line end.
    backup(request(backupDir_, ini, {"eco.json"}));
    EXPECT_EQ(readFile(ini), "BACKUP_PATH=" + backupDir_.string() + "\nRESTORE_PATH=" + backupDir_.string());
}

// ---- Files of the set are the owner's only

TEST_F(BackupTest, EveryFileMadeIsTheOwnersOnlyAndTheStagingFolderPrivate)
{
    start("dyad");
    // With the mask at zero, the modes checked below come only from what the engine sets. The mask
    // is put back before the checks.
    const mode_t previous = ::umask(0);
    fs::create_directories(staging());
    // The staging folder starts open to all. The 0700 found later therefore shows the engine
    // narrowed it.
    fs::permissions(staging(), fs::perms::all);
    const std::string folder = staging().string();
    ::setenv("CORVANE_BIOS_NVRAM", (dir_ / "nvram.bin").c_str(), 1);
    // The sample BIOS scripts take the image from this variable's path. Without it they fail, as
    // the BIOS script test shows.
    writeFile(dir_ / "nvram.bin", "nvram");

    // This call and the four after it make every kind of file the set holds. The modes are then
    // checked in one pass.
    EXPECT_EQ(execute_fru_backup(folder.c_str()), 0);
    EXPECT_EQ(execute_bios_backup(toolDir_.c_str(), (folder + "/").c_str()), 0);
    EXPECT_STREQ(backup(request(staging())).error, "");
    EXPECT_EQ(execute_other_bmc_backup(folder.c_str()), 0);
    // The pack takes what is in the tool folder's temp folder (staging) and writes the archive at
    // the given path.
    EXPECT_EQ(execute_zip(toolDir_.c_str(), (backupDir_ / "bkupdata.zip").c_str(), CORVANE_ZIP_PACK), 0);
    write_bkup_rstr_config(toolDir_.c_str(), backupDir_.c_str(), CORVANE_PATH_BACKUP);
    ::umask(previous);

    // Both the folder and every file in it must end up private to the owner.
    EXPECT_EQ(modeOf(staging()), 0700u);
    std::set<std::string> made = entries(staging());
    EXPECT_EQ(made.size(), 12u);  // 7 sections, 2 FRU images, NVRAM, other settings, marker
    for (const std::string& name : made)
        EXPECT_EQ(modeOf(staging() / name), 0600u) << name;
    // The archive and the path-memory file are also owner-only.
    EXPECT_EQ(modeOf(backupDir_ / "bkupdata.zip"), 0600u);
    EXPECT_EQ(modeOf(toolDir_ / "bkup_rstr_config.ini"), 0600u);
    // The pack leaves nothing beside the archive.
    EXPECT_EQ(entries(backupDir_), std::set<std::string>{"bkupdata.zip"});
}

// ---- The archive

TEST_F(BackupTest, AnArchiveWithoutMarkerIsNotABackupAndNothingIsExtracted)
{
    // An archive of the right tool, without the marker.
    fs::create_directories(dir_ / "other");
    // The foreign archive is made by the build's own corvzip from a folder holding only
    // network.json. It is a well-formed archive that lacks the marker.
    writeFile(dir_ / "other" / "network.json", "{}");
    ASSERT_EQ(host::runProcess(
                  {(toolDir_ / "corvzip").string(), "-o", (dir_ / "foreign.zip").string(), "network.json"},
                  (dir_ / "other").string())
                  .exitStatus,
              0);
    // A marker left from an earlier run does not vouch for it.
    fs::create_directories(staging());
    // A marker already in staging must not count. Only a marker extracted from this archive would.
    writeFile(staging() / "_corvane_zip", "0\n1 1\n1.0.0\n WIN");

    // A foreign archive gives the result 15, which differs from the -1 of a failed unpack further
    // down.
    EXPECT_EQ(execute_zip(toolDir_.c_str(), (dir_ / "foreign.zip").c_str(), CORVANE_ZIP_UNPACK), 15);
    // Nothing is extracted, and the stale marker is removed as well, so staging is empty.
    EXPECT_TRUE(entries(staging()).empty());
    EXPECT_EQ(logCount("_corvane_zip is none : " + (staging() / "_corvane_zip").string()), 1);

    // A file that is no archive at all is a failure, not a foreign archive.
    writeFile(dir_ / "broken.zip", "not a zip");
    // A file that is not an archive gives -1 and the unzip error. It does not give the
    // foreign-archive result.
    EXPECT_EQ(execute_zip(toolDir_.c_str(), (dir_ / "broken.zip").c_str(), CORVANE_ZIP_UNPACK), -1);
    EXPECT_EQ(logCount("Failed to unzip _corvane_zip"), 1);
    // With mode 2, which is neither pack nor unpack, the call returns 0 even for the broken file.
    EXPECT_EQ(execute_zip(toolDir_.c_str(), (dir_ / "broken.zip").c_str(), 2), 0);
}

TEST_F(BackupTest, SeventeenFilesFailThePackAndKeepThePreviousArchive)
{
    fs::create_directories(staging());
    // Sixteen one-byte files, a.dat through p.dat, fill the pack's limit exactly.
    for (char c = 'a'; c < 'a' + 16; ++c)
        writeFile(staging() / (std::string(1, c) + ".dat"), std::string(1, c));
    const fs::path archive = backupDir_ / "bkupdata.zip";
    // The pack succeeds with sixteen files and also writes the marker into staging.
    ASSERT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_PACK), 0);
    const std::string packed = readFile(archive);
    const std::string marker = readFile(staging() / "_corvane_zip");
    // Compare the whole run below, where a module check has run and the second marker line reads
    // "1 1".
    EXPECT_EQ(marker, "0\n0 0\n1.0.0\n WIN");  // no module check ran

    // A seventeenth file crosses the limit of 16. The pack fails, and the log names the file that
    // did not fit.
    writeFile(staging() / "q.dat", "q");
    EXPECT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_PACK), -1);
    EXPECT_EQ(logCount("Search File is over limit(16) : q.dat"), 1);
    // The archive keeps the bytes of the earlier pack, and no other file appears in the backup
    // folder.
    EXPECT_EQ(readFile(archive), packed);
    EXPECT_EQ(entries(backupDir_), std::set<std::string>{"bkupdata.zip"});

    // The sixteen come back with the marker; nothing else.
    fs::remove(staging() / "q.dat");
    // Staging is cleared before the unpack, so the count below holds only what the archive
    // carried.
    ASSERT_EQ(clearBackupFiles(staging().c_str()), 0);
    ASSERT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_UNPACK), 0);
    // 17 entries: the sixteen files plus the marker.
    EXPECT_EQ(entries(staging()).size(), 17u);
    EXPECT_EQ(readFile(staging() / "p.dat"), "p");
    EXPECT_EQ(readFile(staging() / "_corvane_zip"), marker);
}

TEST_F(BackupTest, AToolThatFailsOrHangsIsAFailureAndTheArchiveStays)
{
    fs::create_directories(staging());
    writeFile(staging() / "network0.json", "{}");
    const fs::path archive = backupDir_ / "bkupdata.zip";
    writeFile(archive, "previous archive");

    // It runs, writes something, and fails.
    replaceTool("corvzip", "echo partial > \"$2\"; exit 1");
    EXPECT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_PACK), -1);
    EXPECT_EQ(logCount("Failed to execute zip command"), 1);
    // The archive keeps its old bytes, and no other file is left in the backup folder.
    EXPECT_EQ(readFile(archive), "previous archive");
    EXPECT_EQ(entries(backupDir_), std::set<std::string>{"bkupdata.zip"});
    // The log shows the exit status and the command line of the tool.
    EXPECT_TRUE(std::regex_search(logText(), std::regex("Process ended with status 1 : .*/corvzip -o")));

    // It never ends: stopped at the bound (real time, kept short here).
    corvane::backup::setProcessTimeoutMs(100);
    // exec replaces the shell with sleep, so the process that is stopped at the bound is the
    // sleeping one itself.
    replaceTool("corvunz", "exec sleep 1000");
    EXPECT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_UNPACK), -1);
    EXPECT_NE(logText().find("Process did not end within 100 ms and was stopped"), std::string::npos);
    EXPECT_EQ(logCount("Failed to unzip _corvane_zip"), 1);

    // It is not there at all.
    fs::remove(toolDir_ / "corvunz");
    // A missing tool fails at process creation. It is reported as a failure and does not hang.
    EXPECT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_UNPACK), -1);
    EXPECT_EQ(logCount("Failed to Create Process(2)"), 1);
}

TEST_F(BackupTest, AStagingFolderThatIsALinkIsRefused)
{
    fs::create_directories(dir_ / "elsewhere");
    // Staging is a link to another folder. Packing and unpacking must both refuse to follow it.
    fs::create_directory_symlink(dir_ / "elsewhere", staging());
    EXPECT_EQ(execute_zip(toolDir_.c_str(), (backupDir_ / "bkupdata.zip").c_str(), CORVANE_ZIP_PACK), -1);
    EXPECT_EQ(execute_zip(toolDir_.c_str(), (backupDir_ / "bkupdata.zip").c_str(), CORVANE_ZIP_UNPACK), -1);
    // Nothing appears in the link's target or in the backup folder.
    EXPECT_TRUE(entries(dir_ / "elsewhere").empty());
    EXPECT_TRUE(entries(backupDir_).empty());
}

TEST_F(BackupTest, ClearingAFolderDeletesItsFilesAndLinksButNotWhatTheyPointTo)
{
    // The folder holds a subfolder, a regular file and a link to a file outside it.
    fs::create_directories(staging() / "sub");
    writeFile(staging() / "a.json", "a");
    writeFile(dir_ / "outside", "keep");
    fs::create_symlink(dir_ / "outside", staging() / "link");
    // Files and links are deleted and the subfolder stays. Each deletion is logged by path.
    EXPECT_EQ(clearBackupFiles(staging().c_str()), 0);
    EXPECT_EQ(entries(staging()), std::set<std::string>{"sub"});
    // The link is removed, not followed, so the outside file keeps its content.
    EXPECT_EQ(readFile(dir_ / "outside"), "keep");
    EXPECT_EQ(logCount("Delete File : " + (staging() / "a.json").string()), 1);
    // A folder that does not exist counts as already clear and gives 0.
    EXPECT_EQ(clearBackupFiles((dir_ / "missing").c_str()), 0);
}

// ---- Other BMC settings

TEST_F(BackupTest, OtherSettingsAreCheckedFieldByFieldBeforeAnythingIsSent)
{
    start("dyad");
    // Each case is a line of bmc_other.dat and the message logged for it. The fields are checked
    // in order: PEF, boot, then the two agent addresses.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"", "No PEF setting"},
        {"2 3 C0A80001 0A000002", "Invalid PEF setting(2)"},
        {"00 3 C0A80001 0A000002", "Invalid PEF setting(00)"},
        {"1", "No Boot setting"},
        {"1 8 C0A80001 0A000002", "Invalid Boot setting(8)"},
        {"1 3", "No Agent(0) IP Addr"},
        {"1 3 C0A8000 0A000002", "Invalid Agent(0) IP Addr(C0A8000)"},
        {"1 3 C0A80001", "No Agent(1) IP Addr"},
        {"1 3 C0A80001 0A00000G", "Invalid Agent(1) IP Addr(0A00000G)"},
        {"1 3 C0A80001 0A000002\n", "Invalid Agent(1) IP Addr(0A000002\n)"},
    };
    // Each malformed line fails before any request goes out. Worked example: "1 3 C0A80001" passes
    // PEF, boot and agent 0, then stops at the missing agent 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(backupDir_ / "bmc_other.dat", c.line);
        EXPECT_EQ(execute_other_bmc_restore(backupDir_.c_str()), -1);
        EXPECT_NE(logText().find(std::string(" : ") + c.message), std::string::npos);
    }
    // None of the ten lines caused an exchange with the BMC.
    EXPECT_TRUE(bmc_->exchanges().empty());
    fs::remove(backupDir_ / "bmc_other.dat");
    // Without the file the restore fails and logs the path it tried.
    EXPECT_EQ(execute_other_bmc_restore(backupDir_.c_str()), -1);
    EXPECT_EQ(logCount("Failed to open(" + (backupDir_ / "bmc_other.dat").string() + ")"), 1);
}

TEST_F(BackupTest, OtherSettingsGoToEveryActiveModuleAndNowhereWithoutOne)
{
    start("dyad");
    // The second address is given in lower case and is still accepted.
    writeFile(backupDir_ / "bmc_other.dat", "1 3 C0A80001 0a000002");
    // The restore writes to both modules. Each address's eight hex digits become four bytes at
    // offset 0x10 of the agent NVRAM.
    ASSERT_EQ(execute_other_bmc_restore(backupDir_.c_str()), 0);
    for (sim::Module module : {sim::Module::Module0, sim::Module::Module1}) {
        bmc_->withModuleState(module, [](sim::ModuleState& state) {
            EXPECT_EQ(state.ext<sim::PefState>().control & 0x01, 0);              // "1": PEF was off
            EXPECT_EQ(state.ext<sim::BootOptionsState>().flags[1] & 0x3C, 0x14);  // CD/DVD
            const auto& nvram = state.ext<sim::AgentNvram>().bytes;
            EXPECT_EQ(Bytes(nvram.begin() + 0x10, nvram.begin() + 0x18),
                      (Bytes{0xC0, 0xA8, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x02}));
        });
    }
    // -1 means no module is recorded as having failed.
    EXPECT_EQ(getErrorBmcMod(), -1);

    // Module 1 refuses the addresses: recorded against it, the run fails.
    sim::Fault refuse = fault(0x30, 0xEB, 0xCC, -1);
    refuse.module = sim::Module::Module1;
    bmc_->addFault(refuse);
    EXPECT_EQ(execute_other_bmc_restore(backupDir_.c_str()), -1);
    EXPECT_EQ(logCount("Failed to restore Agent IP Addr(1)"), 1);
    EXPECT_EQ(getErrorBmcMod(), 1);

    // No module check: nothing is written, and that is no success.
    corvane::resetCoreState();
    ASSERT_EQ(setLogFilePath(logPath().c_str()), 0);
    bmc_->clearExchanges();
    EXPECT_EQ(execute_other_bmc_restore(backupDir_.c_str()), -1);
    EXPECT_TRUE(bmc_->exchanges().empty());
}

// ---- BIOS NVRAM scripts

TEST_F(BackupTest, TheBiosScriptsSaveAndRestoreTheImageAndTheirStatusCounts)
{
    // The image path for the scripts. The backup copies this file, and the restore writes it back.
    const fs::path image = dir_ / "nvram.bin";
    const fs::path dbg = dir_ / "dbg";
    fs::create_directories(dbg);
    ::setenv("CORVANE_BIOS_NVRAM", image.c_str(), 1);
    writeFile(image, "NVRAM image 1");
    // The folder is passed with a trailing slash. The image lands in it as biosnvram.bin with
    // owner-only mode.
    ASSERT_EQ(execute_bios_backup(toolDir_.c_str(), (dbg.string() + "/").c_str()), 0);
    EXPECT_EQ(readFile(dbg / "biosnvram.bin"), "NVRAM image 1");
    EXPECT_EQ(modeOf(dbg / "biosnvram.bin"), 0600u);

    writeFile(image, "changed");
    // The restore puts the saved bytes back over the changed image.
    ASSERT_EQ(execute_bios_restore(toolDir_.c_str(), dbg.c_str()), 0);
    EXPECT_EQ(readFile(image), "NVRAM image 1");

    // The tool fails: the image of the last backup must not count as new.
    ::unsetenv("CORVANE_BIOS_NVRAM");
    EXPECT_EQ(execute_bios_backup(toolDir_.c_str(), (dbg.string() + "/").c_str()), -1);
    EXPECT_FALSE(fs::exists(dbg / "biosnvram.bin"));
    EXPECT_EQ(logCount("Failed to execute dbg command"), 1);
    // The restore also runs the script, fails, and logs the same message a second time.
    EXPECT_EQ(execute_bios_restore(toolDir_.c_str(), dbg.c_str()), -1);
    EXPECT_EQ(logCount("Failed to execute dbg command"), 2);

    // The tool ends well but leaves no image.
    replaceTool("backup_bios.sh", "exit 0");
    EXPECT_EQ(execute_bios_backup(toolDir_.c_str(), (dbg.string() + "/").c_str()), -1);
    EXPECT_EQ(logCount("Failed to open(" + (dbg / "biosnvram.bin").string() + ")"), 1);

    // The tool hangs.
    corvane::backup::setProcessTimeoutMs(100);
    // The restore script hangs. It is stopped at the 100 ms bound and the run fails.
    replaceTool("restore_bios.sh", "exec sleep 1000");
    EXPECT_EQ(execute_bios_restore(toolDir_.c_str(), dbg.c_str()), -1);
    EXPECT_NE(logText().find("Process did not end within 100 ms and was stopped"), std::string::npos);
}

// ---- Restore on the two-module series

TEST_F(BackupTest, AModuleFailureFailsItsOwnFileOnly)
{
    // Both files are backed up first. The restore below sends them to both modules of the
    // two-module series.
    start("dyad");
    ASSERT_STREQ(backup(request(backupDir_, {}, {"useraccount.json", "alert.json"})).error, "");
    bmc_->clearExchanges();
    // Module 1 refuses the first write's start (the command core tries ten times).
    sim::Fault refuse = fault(0x3E, kTransferWrite, 0xC1, 10, 0);
    refuse.module = sim::Module::Module1;
    bmc_->addFault(refuse);

    const Lists lists = restore(request(backupDir_, {}, {"useraccount.json", "alert.json"}));
    // Only the section whose write failed on module 1 lands in the error list, and module 1 is
    // recorded.
    EXPECT_STREQ(lists.error, "\nuseraccount.json");
    EXPECT_STREQ(lists.success, "\nalert.json");
    EXPECT_EQ(getErrorBmcMod(), 1);
    // Each section went to both modules and its notice followed.
    EXPECT_EQ(bmc_->configNotices(sim::Module::Module0),
              (std::vector<uint8_t>{1u << NOTICE_USERACCOUNT, 1u << NOTICE_ALERT}));
}

TEST_F(BackupTest, AFailedNetworkWriteIsRecordedAgainstTheSelectedModule)
{
    start("dyad");
    ASSERT_STREQ(backup(request(backupDir_, {}, {"network.json"})).error, "");
    // Module 0 refuses every write start; the count -1 sets no limit.
    sim::Fault refuse = fault(0x3E, kTransferWrite, 0xC1, -1, 0);
    refuse.module = sim::Module::Module0;
    bmc_->addFault(refuse);
    // With module 0 selected, the network section goes only to that module, so the failure is
    // recorded against module 0.
    setBmcModule(0);
    const Lists lists = restore(request(backupDir_, {}, {"network.json"}));
    EXPECT_STREQ(lists.error, "\nnetwork.json");
    EXPECT_EQ(getErrorBmcMod(), 0);
}

// ---- Whole runs: backed up from one BMC, restored into a fresh one

// The first text value of a document changed, so that a restore that wrote
// nothing cannot pass.
std::string altered(const std::string& document)
{
    // Matches the first `" : "` in the document, that is, the opening quote of the first string
    // value.
    static const std::regex firstText("(\" : \")");
    // Inserts "restored-" after the match. Worked example: `"NAME" : "abc"` becomes `"NAME" :
    // "restored-abc"`. A document with no such value stays unchanged.
    return std::regex_replace(document, firstText, "$1restored-", std::regex_constants::format_first_only);
}

bool sameJson(const std::string& a, const std::string& b)
{
    // Both texts are parsed and compared as values, so whitespace and layout do not matter. A text
    // that does not parse makes the result false.
    json_object* left = json_tokener_parse(a.c_str());
    json_object* right = json_tokener_parse(b.c_str());
    const bool same = left && right && json_object_equal(left, right);
    json_object_put(left);
    json_object_put(right);
    return same;
}

// The seven table sections in the order of the fixture's file names. Network is at index 1, which
// the two-module run relies on when it skips index 1.
const uint8_t kTableSections[] = {SECTION_USERACCOUNTCONFIG, SECTION_NETWORKCONFIG, SECTION_ALERTCONFIG,
                                  SECTION_OPERATIONCONFIG,   SECTION_ECOCONFIG,     SECTION_BASICCONFIG,
                                  SECTION_BATTERYCONFIG};

// The parameter is the simulated BMC's profile name.
class WholeRun : public BackupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WholeRun, EverySectionComesBackIdentical)
{
    start(GetParam());
    std::map<uint8_t, std::string> source;
    for (uint8_t section : kTableSections) {
        // Each document is altered before the backup. A restore that wrote nothing would then
        // leave the fresh BMC's defaults and fail the comparison.
        bmc_->setDocument(section, altered(bmc_->document(section)));
        source[section] = bmc_->document(section);
    }
    const fs::path ini = dir_ / "json_config.ini";
    const Lists saved = backup(request(backupDir_, ini));
    ASSERT_STREQ(saved.error, "");
    EXPECT_EQ(readFile(backupDir_ / "alert.json"), source[SECTION_ALERTCONFIG]);

    // Starting again builds a fresh simulated BMC of the same profile. Only the files in the
    // backup folder carry the settings across.
    start(GetParam());
    const Lists restored = restore(request(backupDir_, ini));
    EXPECT_STREQ(restored.error, "");
    EXPECT_STREQ(restored.invalid, "");
    EXPECT_STREQ(restored.success, saved.success);
    for (uint8_t section : kTableSections)
        EXPECT_TRUE(sameJson(bmc_->document(section), source[section])) << int(section);
    // The BMC's clock was not written back.
    std::string written;
    // Phase-1 write chunks carry document text after their first eight bytes. Joined together,
    // they give everything the restore sent.
    for (const Bytes& chunk : sent(0xF8, kTransferWrite, 1))
        written.append(chunk.begin() + 8, chunk.end());
    EXPECT_NE(written.find("NETWORKCONFIG"), std::string::npos);
    // The network text reached the BMC, but the clock key did not, because read_backupData left it
    // out of network.json.
    EXPECT_EQ(written.find("CURTIME"), std::string::npos);
    EXPECT_EQ(readFile(ini), "BACKUP_PATH=" + backupDir_.string() + "\nRESTORE_PATH=" + backupDir_.string());
}

INSTANTIATE_TEST_SUITE_P(Profiles, WholeRun, ::testing::Values("standard", "standard2", "brevon", "pesca"));

class DyadRun : public BackupTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The two modules of the two-module series. The helpers below set and read them one by one.
    static constexpr sim::Module kModules[] = {sim::Module::Module0, sim::Module::Module1};

    // The settings outside the sections, on every module.
    void setOtherSettings()
    {
        for (sim::Module module : kModules) {
            bmc_->withModuleState(module, [](sim::ModuleState& state) {
                // Each module gets the same PEF, boot and agent values. The fresh BMC then has to
                // match them on both modules.
                state.ext<sim::PefState>().control = 0x06;           // PEF off
                state.ext<sim::BootOptionsState>().flags[1] = 0x1C;  // remote FD
                auto& nvram = state.ext<sim::AgentNvram>().bytes;
                // Eight bytes, four per agent address, written at offset 0x10 of the agent NVRAM.
                const uint8_t agents[8] = {10, 1, 2, 3, 172, 16, 0, 9};
                std::copy(std::begin(agents), std::end(agents), nvram.begin() + 0x10);
            });
        }
    }

    // The settings kept in bmc_other.dat, as read back from a module.
    struct Other {
        uint8_t pef;
        uint8_t boot;
        Bytes agents;
    };
    Other otherSettings(sim::Module module)
    {
        Other other{};
        bmc_->withModuleState(module, [&](sim::ModuleState& state) {
            other.pef = state.ext<sim::PefState>().control;
            // Only the bits under the mask 0x3C of the second boot flag byte are compared, the
            // same bits that were set.
            other.boot = state.ext<sim::BootOptionsState>().flags[1] & 0x3C;
            const auto& nvram = state.ext<sim::AgentNvram>().bytes;
            other.agents.assign(nvram.begin() + 0x10, nvram.begin() + 0x18);
        });
        return other;
    }

    // The areas the backup saves, as the device holds them.
    static Bytes savedAreas(const sim::FruDevices::Image& image)
    {
        // The product area followed by the UUID record. Both are cut from the image at the
        // simulator's offsets and sizes.
        Bytes areas(image.begin() + sim::FruDevices::kProductAt,
                    image.begin() + sim::FruDevices::kProductAt + sim::FruDevices::kProductSize);
        areas.insert(areas.end(), image.begin() + sim::FruDevices::kUuidRecordAt,
                     image.begin() + sim::FruDevices::kUuidRecordAt + sim::FruDevices::kUuidRecordSize);
        return areas;
    }
};

TEST_P(DyadRun, TheArchiveCarriesEverythingIntoAFreshBmc)
{
    start(GetParam());
    // The source: changed sections on both modules, each module's own
    // network, other settings, product area and UUID.
    std::map<uint8_t, std::string> source;
    for (uint8_t section : kTableSections) {
        // Each module's document is altered on its own. source keeps module 0's text as the
        // expected result for the shared sections.
        for (sim::Module module : kModules)
            bmc_->setDocument(section, altered(bmc_->document(section, module)), module);
        source[section] = bmc_->document(section, sim::Module::Module0);
    }
    // Module 1's network document must differ from module 0's. Otherwise the per-module network
    // restore could not be told from a copy of one file.
    const std::string network1 = bmc_->document(SECTION_NETWORKCONFIG, sim::Module::Module1);
    ASSERT_FALSE(sameJson(source[SECTION_NETWORKCONFIG], network1));
    setOtherSettings();
    changeFru(sim::Module::Default, [](sim::FruDevices& fru) {
        for (auto& image : fru.images) {
            uint8_t* product = image.data() + sim::FruDevices::kProductAt;
            product[10] ^= 0x20;  // a letter of the product name in the other case
            // The product checksum at byte 87 covers the first 87 bytes, so it is recomputed after
            // the letter changes.
            product[87] = sim::fruChecksum(product, 87);
            uint8_t* record = image.data() + sim::FruDevices::kUuidRecordAt;
            record[5] = 0x5A;
            // The data checksum is set before the header checksum, because the header checksum
            // over bytes 0 to 3 includes it.
            record[3] = sim::fruChecksum(record + 5, 16);
            record[4] = sim::fruChecksum(record, 4);
        }
    });
    // fru() first sends a read so that the devices exist. The product and UUID areas of the first
    // image are then the expected result.
    const Bytes sourceFru = savedAreas(fru().images[0]);
    const fs::path nvram = dir_ / "nvram.bin";
    // 4096 bytes of a single value. The image restored later must match them exactly.
    writeFile(nvram, std::string(4096, '\x5A'));
    ::setenv("CORVANE_BIOS_NVRAM", nvram.c_str(), 1);

    // Backup, in the desktop program's order.
    const std::string work = staging().string();
    const fs::path dbg = dir_ / "dbg";
    fs::create_directories(dbg);
    fs::create_directories(staging());
    // Staging is cleared first, so the archive holds only this run's files.
    ASSERT_EQ(clearBackupFiles(work.c_str()), 0);
    ASSERT_EQ(execute_fru_backup(work.c_str()), 0);
    ASSERT_EQ(execute_bios_backup(toolDir_.c_str(), (dbg.string() + "/").c_str()), 0);
    // The BIOS script writes into the dbg folder. The image is moved into staging so that the pack
    // takes it along.
    fs::rename(dbg / "biosnvram.bin", staging() / "biosnvram.bin");
    BackupRequest sections = request(staging());
    // The network section is skipped here. It is saved once per module below.
    sections.skip[1] = 1;  // the network files are per module
    ASSERT_STREQ(backup(sections).error, "");
    ASSERT_EQ(execute_other_bmc_backup(work.c_str()), 0);
    // For each module in turn: select it, save only network.json, rename the file to networkN.json
    // so the next module does not overwrite it, then clear the selection.
    for (int module = 0; module < 2; ++module) {
        setBmcModule(module);
        ASSERT_STREQ(backup(request(staging(), {}, {"network.json"})).error, "");
        fs::rename(staging() / "network.json", staging() / ("network" + std::to_string(module) + ".json"));
        clearBmcModule();
    }
    const fs::path archive = backupDir_ / "bkupdata.zip";
    ASSERT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_PACK), 0);
    write_bkup_rstr_config(toolDir_.c_str(), backupDir_.c_str(), CORVANE_PATH_BACKUP);
    // After the module check of the two-module start, the marker's second line reads "1 1".
    EXPECT_EQ(readFile(staging() / "_corvane_zip"), "0\n1 1\n1.0.0\n WIN");

    // A fresh BMC of the same profile and a fresh server.
    start(GetParam());
    // The image is changed, so the BIOS restore has to put the saved bytes back.
    writeFile(nvram, "other image");
    ASSERT_EQ(clearBackupFiles(work.c_str()), 0);
    ASSERT_EQ(execute_zip(toolDir_.c_str(), archive.c_str(), CORVANE_ZIP_UNPACK), 0);
    ASSERT_EQ(execute_fru_restore(work.c_str(), 0), 0);
    // The restore script reads the image from the dbg folder, so the extracted file is moved back
    // there.
    fs::rename(staging() / "biosnvram.bin", dbg / "biosnvram.bin");
    ASSERT_EQ(execute_bios_restore(toolDir_.c_str(), dbg.c_str()), 0);
    // The same request as the backup, with the network section still skipped, restores the six
    // shared sections.
    const Lists restored = restore(sections);
    EXPECT_STREQ(restored.error, "");
    EXPECT_STREQ(restored.invalid, "");
    ASSERT_EQ(execute_other_bmc_restore(work.c_str()), 0);
    for (int module = 0; module < 2; ++module) {
        // Each module's saved network file is copied back under the name network.json, which the
        // section table expects, before that module is selected.
        fs::copy_file(staging() / ("network" + std::to_string(module) + ".json"), staging() / "network.json",
                      fs::copy_options::overwrite_existing);
        setBmcModule(module);
        EXPECT_STREQ(restore(request(staging(), {}, {"network.json"})).success, "\nnetwork.json");
        clearBmcModule();
    }
    write_bkup_rstr_config(toolDir_.c_str(), backupDir_.c_str(), CORVANE_PATH_RESTORE);
    // No module recorded a failure at any step of the restore.
    EXPECT_EQ(getErrorBmcMod(), -1);

    for (sim::Module module : kModules) {
        for (uint8_t section : kTableSections) {
            // Network is left out of this loop. Each module's network document is checked against
            // its own source below.
            if (section != SECTION_NETWORKCONFIG) {
                EXPECT_TRUE(sameJson(bmc_->document(section, module), source[section])) << int(section);
            }
        }
        const Other other = otherSettings(module);
        EXPECT_EQ(other.pef, 0x06);
        EXPECT_EQ(other.boot, 0x1C);
        EXPECT_EQ(other.agents, (Bytes{10, 1, 2, 3, 172, 16, 0, 9}));
    }
    EXPECT_TRUE(
        sameJson(bmc_->document(SECTION_NETWORKCONFIG, sim::Module::Module0), source[SECTION_NETWORKCONFIG]));
    EXPECT_TRUE(sameJson(bmc_->document(SECTION_NETWORKCONFIG, sim::Module::Module1), network1));
    // Both FRU images of the fresh BMC must hold the product area and UUID record taken from the
    // source.
    const sim::FruDevices restoredFru = fru(sim::Module::Module0);
    EXPECT_EQ(savedAreas(restoredFru.images[0]), sourceFru);
    EXPECT_EQ(savedAreas(restoredFru.images[1]), sourceFru);
    // The BIOS image came back through the archive byte for byte.
    EXPECT_EQ(readFile(nvram), std::string(4096, '\x5A'));
}

// The three two-module profiles, each run through the whole backup and restore.
INSTANTIATE_TEST_SUITE_P(Profiles, DyadRun, ::testing::Values("dyad", "dyad1", "dyad2"));

}  // namespace
