// corvzip and corvunz run as the backup engine runs them: in a working
// folder, with the command lines it builds.
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "host/process.h"
#include "support.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

struct ToolRun {
    int status;
    std::string errors;  // what the program wrote to stderr
};

// Runs a tool in `workDir`, its stderr caught in a file beside the folder.
ToolRun runTool(const char* program, const std::vector<std::string>& args, const std::string& workDir)
{
    const std::string errFile = workDir + ".stderr";
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$CORVANE_TEST_ERR\"", program};
    argv.insert(argv.end(), args.begin(), args.end());
    ::setenv("CORVANE_TEST_ERR", errFile.c_str(), 1);
    host::ProcessResult result = host::runProcess(argv, workDir);
    EXPECT_TRUE(result.started);
    ToolRun run{result.exitStatus, readFile(errFile)};
    std::filesystem::remove(errFile);
    return run;
}

mode_t modeOf(const std::string& path)
{
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> memberNames(const std::string& archive)
{
    std::vector<std::string> names;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.emplace_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
    zip_discard(zip);
    return names;
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// An archive made directly with libzip: members given by name and content;
// a content starting with "->" makes a symbolic-link member.
void craftArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(zip);
    for (const auto& [name, content] : members) {
        char* copy = static_cast<char*>(std::malloc(content.size() + 1));
        std::memcpy(copy, content.data(), content.size());
        zip_source_t* source = zip_source_buffer(zip, copy, content.size(), 1);
        zip_int64_t index = zip_file_add(zip, name.c_str(), source, 0);
        ASSERT_GE(index, 0) << name;
        if (content.rfind("->", 0) == 0)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

struct Folders {
    TempDir root;
    std::string staging = root / "temp";
    std::string target = root / "restore";
    std::string archive = root / "backup/bkupdata.zip";
    Folders()
    {
        std::filesystem::create_directories(staging);
        std::filesystem::create_directories(target);
        std::filesystem::create_directories(root / "backup");
        writeFile(staging + "/_corvane_zip", "0\n1 1\n1.0.0\n WIN");
        writeFile(staging + "/network0.json", "{ \"password\": \"s\\\"ecret\" }");
        writeFile(staging + "/fru_product.dat", std::string("\x01\x00\xFF\x10", 4));
    }
};

} // namespace

TEST(ArchiveTools, RoundTripKeepsBytesAndMarkerFirstOwnerOnly)
{
    Folders f;
    ToolRun zip = runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip", "network0.json", "fru_product.dat"}, f.staging);
    ASSERT_EQ(zip.status, 0) << zip.errors;
    EXPECT_EQ(memberNames(f.archive), (std::vector<std::string>{"_corvane_zip", "network0.json", "fru_product.dat"}));
    EXPECT_EQ(modeOf(f.archive), 0600u);

    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
    ASSERT_EQ(unz.status, 0) << unz.errors;
    EXPECT_EQ(folderEntries(f.target), (std::vector<std::string>{"_corvane_zip", "fru_product.dat", "network0.json"}));
    for (const char* name : {"_corvane_zip", "network0.json", "fru_product.dat"}) {
        EXPECT_EQ(readFile(f.target + "/" + name), readFile(f.staging + "/" + name)) << name;
        EXPECT_EQ(modeOf(f.target + "/" + name), 0600u) << name;
    }
}

TEST(ArchiveTools, MarkerOnlyExtractionAndOverwrite)
{
    Folders f;
    ASSERT_EQ(runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip", "network0.json"}, f.staging).status, 0);
    writeFile(f.target + "/_corvane_zip", "stale");
    ::chmod((f.target + "/_corvane_zip").c_str(), 0644);

    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive, "_corvane_zip"}, f.target);
    ASSERT_EQ(unz.status, 0) << unz.errors;
    EXPECT_EQ(folderEntries(f.target), std::vector<std::string>{"_corvane_zip"});
    EXPECT_EQ(readFile(f.target + "/_corvane_zip"), readFile(f.staging + "/_corvane_zip"));
    EXPECT_EQ(modeOf(f.target + "/_corvane_zip"), 0600u);

    // A second pack with -o replaces the archive.
    ASSERT_EQ(runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip"}, f.staging).status, 0);
    EXPECT_EQ(memberNames(f.archive), std::vector<std::string>{"_corvane_zip"});
}

TEST(ArchiveTools, ArchiveWithoutTheMarkerGivesNoMarker)
{
    Folders f;
    craftArchive(f.archive, {{"network0.json", "{}"}});
    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive, "_corvane_zip"}, f.target);
    EXPECT_NE(unz.status, 0);
    EXPECT_NE(unz.errors.find("\"_corvane_zip\" is not in archive"), std::string::npos) << unz.errors;
    EXPECT_TRUE(folderEntries(f.target).empty());
}

TEST(ArchiveTools, MembersThatWouldLeaveTheFolderAreRefused)
{
    const std::string evilNames[] = {"../evil", "sub/../../evil", "/tmp/corvane-evil-absolute", "..\\evil"};
    for (const std::string& evil : evilNames) {
        SCOPED_TRACE(evil);
        Folders f;
        craftArchive(f.archive, {{"_corvane_zip", "0"}, {evil, "owned"}});
        ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
        EXPECT_NE(unz.status, 0);
        EXPECT_NE(unz.errors.find("refusing member \"" + evil + "\""), std::string::npos) << unz.errors;
        EXPECT_TRUE(folderEntries(f.target).empty());  // checked before anything is written
        EXPECT_FALSE(std::filesystem::exists(f.root / "evil"));
        EXPECT_FALSE(std::filesystem::exists("/tmp/corvane-evil-absolute"));
    }
}

TEST(ArchiveTools, SymbolicLinksAreNeverFollowedOrMade)
{
    Folders f;
    // A link member pointing out of the folder.
    craftArchive(f.archive, {{"link", "->/etc"}});
    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
    EXPECT_NE(unz.status, 0);
    EXPECT_NE(unz.errors.find("refusing member \"link\""), std::string::npos) << unz.errors;
    EXPECT_TRUE(folderEntries(f.target).empty());

    // A link already in the working folder is not a way out either.
    std::filesystem::create_directories(f.root / "outside");
    std::filesystem::create_directory_symlink(f.root / "outside", f.target + "/sub");
    craftArchive(f.archive, {{"sub/evil", "owned"}});
    unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
    EXPECT_NE(unz.status, 0);
    EXPECT_NE(unz.errors.find("\"sub/evil\""), std::string::npos) << unz.errors;
    EXPECT_TRUE(folderEntries(f.root / "outside").empty());
}

TEST(ArchiveTools, MissingInputsAndBadArgumentsFailClearly)
{
    Folders f;
    ToolRun missing = runTool(CORVUNZ_PATH, {"-x", "-o", f.root / "none.zip"}, f.target);
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.errors.find("cannot open archive"), std::string::npos) << missing.errors;

    // A named file that is not there: no archive is made.
    ToolRun noFile = runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip", "absent.json"}, f.staging);
    EXPECT_NE(noFile.status, 0);
    EXPECT_NE(noFile.errors.find("absent.json"), std::string::npos) << noFile.errors;
    EXPECT_FALSE(std::filesystem::exists(f.archive));

    const std::pair<const char*, std::vector<std::string>> bad[] = {
        {CORVZIP_PATH, {}},
        {CORVZIP_PATH, {"-o", f.archive}},
        {CORVZIP_PATH, {"-q", f.archive, "_corvane_zip"}},
        {CORVUNZ_PATH, {"-o", f.archive}},
        {CORVUNZ_PATH, {"-x", "-o"}},
    };
    for (const auto& [program, args] : bad) {
        ToolRun run = runTool(program, args, f.staging);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.errors.find("usage: "), std::string::npos) << run.errors;
    }
}
