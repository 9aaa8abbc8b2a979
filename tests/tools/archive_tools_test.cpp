// corvzip and corvunz run as the backup engine runs them: in a working
// folder, with the command lines it builds.
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <deque>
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
    // The capture file sits beside the working folder, never in it, so the folderEntries checks of
    // that folder never see it; for a workDir of "/tmp/x/restore" it is "/tmp/x/restore.stderr".
    const std::string errFile = workDir + ".stderr";
    // With sh -c, the word after the script becomes $0 and the rest become $@, so the program and
    // its arguments pass through unquoted by hand; exec replaces the shell, so the exit status is
    // the tool's own. The path arrives through the environment so it is never spliced into the
    // script text.
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$CORVANE_TEST_ERR\"", program};
    argv.insert(argv.end(), args.begin(), args.end());
    ::setenv("CORVANE_TEST_ERR", errFile.c_str(), 1);
    host::ProcessResult result = host::runProcess(argv, workDir);
    EXPECT_TRUE(result.started);
    // The capture is read before it is removed, and EXPECT rather than ASSERT lets a run that did
    // not start still return its status and whatever text there is.
    ToolRun run{result.exitStatus, readFile(errFile)};
    std::filesystem::remove(errFile);
    return run;
}

// Keeps the permission bits together with setuid, setgid and sticky, and reads the entry itself
// rather than a link target; if lstat fails, st stays zeroed and the result is 0.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Names in the archive's index order, which the pack tests compare with command-line order; an
// archive that cannot be opened gives an empty list.
std::vector<std::string> memberNames(const std::string& archive)
{
    std::vector<std::string> names;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.emplace_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
    // zip_discard closes without writing anything back to the archive.
    zip_discard(zip);
    return names;
}

// Only the top level, by name, sorted so that comparisons do not depend on directory order.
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
    // ZIP_TRUNCATE replaces any archive already at the path, which lets one test craft two
    // archives in turn at the same place.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A fatal assertion in a void helper returns only from this helper, so the calling test goes
    // on after a failure here.
    ASSERT_TRUE(zip);
    // libzip reads the contents at zip_close; a deque never moves them.
    std::deque<std::string> contents;
    for (const auto& [name, content] : members) {
        const std::string& copy = contents.emplace_back(content);
        // The last argument 0 keeps libzip from freeing the buffer; the deque keeps ownership of
        // it.
        zip_source_t* source = zip_source_buffer(zip, copy.data(), copy.size(), 0);
        zip_int64_t index = zip_file_add(zip, name.c_str(), source, 0);
        ASSERT_GE(index, 0) << name;
        // This is a starts-with test. The member's data stays the content as given, arrow
        // included; only the attributes below mark it as a link.
        if (content.rfind("->", 0) == 0)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // Only here does libzip read the buffers and write the file, so a member that cannot be stored
    // fails at this point.
    ASSERT_EQ(zip_close(zip), 0);
}

// The members of an archive as its bytes hold them, for rewriting what an
// honest writer would not write: each member's declared size and name, in its
// local header and in the central directory.
class RawArchive {
public:
    // The whole file is read at construction and written back by the destructor, so edits reach
    // the disk only when the object goes away; callers therefore use a temporary or a scoped block
    // before running a tool.
    explicit RawArchive(std::string path) : path_(std::move(path)), bytes_(readFile(path_)) {}
    ~RawArchive() { writeFile(path_, bytes_); }

    // Sets the uncompressed size at offset 22 of the local header and offset 24 of the central
    // record. The compressed size and CRC are left alone, so the data still decompresses but
    // disagrees with what the member claims.
    void declareSize(size_t member, uint32_t size)
    {
        put32(local(member) + 22, size);
        put32(central(member) + 24, size);
    }
    // A new name of the same length.
    void rename(size_t member, const std::string& name)
    {
        // The replacement is made in place, so the new name must be the same length as the one in
        // the local header; no later offsets move.
        ASSERT_EQ(get16(local(member) + 26), name.size());
        bytes_.replace(local(member) + 30, name.size(), name);
        bytes_.replace(central(member) + 46, name.size(), name);
    }

private:
    // Little-endian read; returning uint32_t lets get32 shift the upper half by 16 without signed
    // overflow.
    uint32_t get16(size_t at) const
    {
        return static_cast<uint8_t>(bytes_[at]) | static_cast<uint8_t>(bytes_[at + 1]) << 8;
    }
    uint32_t get32(size_t at) const { return get16(at) | get16(at + 2) << 16; }
    void put32(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<char>(value >> (8 * i));
    }
    // Assumes the end record fills the last 22 bytes, and takes the central directory's start from
    // its offset 16. Each central record is 46 fixed bytes plus its name, extra and comment
    // lengths, so member 2 is reached by skipping two such records. The signature checks are
    // EXPECTs: a mismatch is reported but the offset is still returned.
    size_t central(size_t member) const
    {
        const size_t end = bytes_.size() - 22;  // no archive comment
        EXPECT_EQ(get32(end), 0x06054b50u);
        size_t at = get32(end + 16);
        for (size_t i = 0; i < member; ++i)
            at += 46 + get16(at + 28) + get16(at + 30) + get16(at + 32);
        EXPECT_EQ(get32(at), 0x02014b50u);
        return at;
    }
    // Offset 42 of a central record holds where that member's local header starts.
    size_t local(size_t member) const { return get32(central(member) + 42); }

    std::string path_;
    std::string bytes_;
};

// A fresh temporary root for each use, with the staging folder holding three files to pack. The
// JSON text has an escaped quote and the last file is four binary bytes with a NUL and 0xFF, so a
// round trip must keep the bytes exactly.
struct Folders {
    TempDir root;
    // Members initialise in declaration order, so root already exists when these paths are built
    // from it.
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
        // The length argument is needed because the literal holds a NUL that would otherwise end
        // the string.
        writeFile(staging + "/fru_product.dat", std::string("\x01\x00\xFF\x10", 4));
    }
};

}  // namespace

TEST(ArchiveTools, RoundTripKeepsBytesAndMarkerFirstOwnerOnly)
{
    Folders f;
    // Packing runs inside staging with bare names, as the engine does, so the members carry no
    // folder prefix.
    ToolRun zip = runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip", "network0.json", "fru_product.dat"},
                          f.staging);
    ASSERT_EQ(zip.status, 0) << zip.errors;
    // Members keep the order of the command line.
    EXPECT_EQ(memberNames(f.archive),
              (std::vector<std::string>{"_corvane_zip", "network0.json", "fru_product.dat"}));
    EXPECT_EQ(modeOf(f.archive), 0600u);

    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
    ASSERT_EQ(unz.status, 0) << unz.errors;
    // Sorted by folderEntries, so this order differs from the archive's.
    EXPECT_EQ(folderEntries(f.target),
              (std::vector<std::string>{"_corvane_zip", "fru_product.dat", "network0.json"}));
    for (const char* name : {"_corvane_zip", "network0.json", "fru_product.dat"}) {
        EXPECT_EQ(readFile(f.target + "/" + name), readFile(f.staging + "/" + name)) << name;
        EXPECT_EQ(modeOf(f.target + "/" + name), 0600u) << name;
    }
}

TEST(ArchiveTools, MarkerOnlyExtractionAndOverwrite)
{
    Folders f;
    // Only the marker and the JSON file are packed, so selective extraction has a member to leave
    // out.
    ASSERT_EQ(runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip", "network0.json"}, f.staging).status, 0);
    writeFile(f.target + "/_corvane_zip", "stale");
    ::chmod((f.target + "/_corvane_zip").c_str(), 0644);

    // Naming a member extracts only that member, so network0.json must stay out of the folder; the
    // stale 0644 file is overwritten and tightened to 0600.
    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive, "_corvane_zip"}, f.target);
    ASSERT_EQ(unz.status, 0) << unz.errors;
    EXPECT_EQ(folderEntries(f.target), std::vector<std::string>{"_corvane_zip"});
    EXPECT_EQ(readFile(f.target + "/_corvane_zip"), readFile(f.staging + "/_corvane_zip"));
    EXPECT_EQ(modeOf(f.target + "/_corvane_zip"), 0600u);

    // A second pack with -o replaces the archive.
    ASSERT_EQ(runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip"}, f.staging).status, 0);
    // The second pack leaves one member, so the archive was replaced rather than appended to.
    EXPECT_EQ(memberNames(f.archive), std::vector<std::string>{"_corvane_zip"});
}

TEST(ArchiveTools, ArchiveWithoutTheMarkerGivesNoMarker)
{
    Folders f;
    craftArchive(f.archive, {{"network0.json", "{}"}});
    // Only the marker is asked for, and the archive lacks it.
    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive, "_corvane_zip"}, f.target);
    // Its own status: the engine tells a foreign archive from a broken one by it.
    EXPECT_EQ(unz.status, 3);
    EXPECT_NE(unz.errors.find("\"_corvane_zip\" is not in archive"), std::string::npos) << unz.errors;
    EXPECT_TRUE(folderEntries(f.target).empty());
}

TEST(ArchiveTools, MembersThatWouldLeaveTheFolderAreRefused)
{
    // Escapes by a parent step, by a parent step after a subfolder, by an absolute path, and by
    // backslash separators; each gets a fresh Folders inside the loop.
    const std::string evilNames[] = {"../evil", "sub/../../evil", "/tmp/corvane-evil-absolute", "..\\evil"};
    for (const std::string& evil : evilNames) {
        SCOPED_TRACE(evil);
        Folders f;
        // A valid marker member comes first, so the refusal must happen although the first member
        // is fine.
        craftArchive(f.archive, {{"_corvane_zip", "0"}, {evil, "owned"}});
        ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
        EXPECT_NE(unz.status, 0);
        EXPECT_NE(unz.errors.find("refusing member \"" + evil + "\""), std::string::npos) << unz.errors;
        EXPECT_TRUE(folderEntries(f.target).empty());  // checked before anything is written
        EXPECT_FALSE(std::filesystem::exists(f.root / "evil"));
        // The absolute name points outside the root, so that exact path is checked.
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
    // The link is made after the first extraction, so the second archive meets a folder holding a
    // link named sub that points outside.
    std::filesystem::create_directory_symlink(f.root / "outside", f.target + "/sub");
    // Truncation replaces the first crafted archive at the same path.
    craftArchive(f.archive, {{"sub/evil", "owned"}});
    unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
    EXPECT_NE(unz.status, 0);
    // Only the member name is required in the message, not the wording.
    EXPECT_NE(unz.errors.find("\"sub/evil\""), std::string::npos) << unz.errors;
    // Nothing may land in the link's target.
    EXPECT_TRUE(folderEntries(f.root / "outside").empty());
}

TEST(ArchiveTools, MissingInputsAndBadArgumentsFailClearly)
{
    Folders f;
    // The tool is told to extract an archive path that does not exist.
    ToolRun missing = runTool(CORVUNZ_PATH, {"-x", "-o", f.root / "none.zip"}, f.target);
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.errors.find("cannot open archive"), std::string::npos) << missing.errors;

    // A named file that is not there: no archive is made.
    ToolRun noFile = runTool(CORVZIP_PATH, {"-o", f.archive, "_corvane_zip", "absent.json"}, f.staging);
    EXPECT_NE(noFile.status, 0);
    EXPECT_NE(noFile.errors.find("absent.json"), std::string::npos) << noFile.errors;
    // A missing input leaves no archive at all, not a partial one.
    EXPECT_FALSE(std::filesystem::exists(f.archive));

    // No arguments; an output with no files; an unknown option; extraction without -x; and -x -o
    // with no archive. Each must print usage.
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

TEST(ArchiveTools, NamesThatWouldBeWrittenTwiceRefuseTheArchiveBeforeAnyWrite)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> members;
        // An empty value means no raw rename is made.
        std::string renameSecondTo;  // a raw duplicate, which libzip will not write
        const char* message;
    };
    // The first case renames network1.json to network0.json, the same length, in the raw bytes.
    // The others hold names equal after normalising "./", "//" and "/./", a name used both as a
    // file and as a folder prefix, and a folder entry "sub/" against a file "sub".
    const Case cases[] = {
        {{{"_corvane_zip", "0"}, {"network0.json", "first"}, {"network1.json", "second"}},
         "network0.json",
         "it holds \"network0.json\" twice"},
        {{{"network0.json", "first"}, {"./network0.json", "second"}}, "", "it holds \"network0.json\" twice"},
        {{{"sub//x.dat", "first"}, {"sub/./x.dat", "second"}}, "", "it holds \"sub/x.dat\" twice"},
        {{{"sub", "a file"}, {"sub/x.dat", "in a folder"}}, "", "it holds \"sub\" as a file and as a folder"},
        {{{"sub/", ""}, {"other", "x"}, {"sub", "a file"}}, "", "it holds \"sub\" twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Folders f;
        craftArchive(f.archive, c.members);
        if (!c.renameSecondTo.empty())
            RawArchive(f.archive).rename(2, c.renameSecondTo);
        // A file that must come through every attempt untouched, which proves that refusal comes
        // before any write.
        writeFile(f.target + "/network0.json", "kept");
        // The attempts are overwrite-all, without -o, and a selection of only the first member.
        // Each must refuse, since the check covers the whole archive, not just the chosen members.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-x", "-o", f.archive}, std::vector<std::string>{"-x", f.archive},
              std::vector<std::string>{"-x", "-o", f.archive, c.members[0].first}}) {
            ToolRun unz = runTool(CORVUNZ_PATH, args, f.target);
            EXPECT_EQ(unz.status, 1);
            EXPECT_NE(unz.errors.find(c.message), std::string::npos) << unz.errors;
            EXPECT_EQ(folderEntries(f.target), std::vector<std::string>{"network0.json"});
            EXPECT_EQ(readFile(f.target + "/network0.json"), "kept");
        }
    }
}

TEST(ArchiveTools, DeclaredSizesOrMemberCountsBeyondTheBoundsRefuseTheArchiveBeforeAnyWrite)
{
    // kMiB is 1048576. The limits in the messages are 134217728 bytes (128 MiB) for one member and
    // 268435456 bytes (256 MiB) for one extraction.
    constexpr uint32_t kMiB = 1024 * 1024;
    struct Case {
        std::vector<uint32_t> declared;  // per member
        std::vector<std::string> selected;
        const char* message;  // nullptr: extracted
    };
    // 0: the member's true size (4 bytes). Only the chosen members count.
    const Case cases[] = {
        {{128 * kMiB + 1, 0}, {}, "refusing member \"m0\": 134217729 bytes, more than the 134217728 bytes"},
        {{0, 128 * kMiB + 1}, {"m0", "m1"}, "refusing member \"m1\": 134217729 bytes"},
        {{0, 100 * kMiB, 100 * kMiB, 100 * kMiB},
         {},
         "more than the 268435456 bytes an extraction may write"},
        {{0, 128 * kMiB + 1, 200 * kMiB}, {"m0"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "within the bounds");
        Folders f;
        std::vector<std::pair<std::string, std::string>> members;
        // Each member holds the four bytes "data", which is the true size a 0 entry leaves in
        // place.
        for (size_t i = 0; i < c.declared.size(); ++i)
            members.emplace_back("m" + std::to_string(i), "data");
        craftArchive(f.archive, members);
        {
            RawArchive raw(f.archive);
            for (size_t i = 0; i < c.declared.size(); ++i)
                if (c.declared[i])
                    raw.declareSize(i, c.declared[i]);
        }
        std::vector<std::string> args{"-x", "-o", f.archive};
        args.insert(args.end(), c.selected.begin(), c.selected.end());
        ToolRun unz = runTool(CORVUNZ_PATH, args, f.target);
        if (c.message) {
            EXPECT_EQ(unz.status, 1);
            EXPECT_NE(unz.errors.find(c.message), std::string::npos) << unz.errors;
            EXPECT_TRUE(folderEntries(f.target).empty());
        } else {
            EXPECT_EQ(unz.status, 0) << unz.errors;
            EXPECT_EQ(folderEntries(f.target), std::vector<std::string>{"m0"});
            EXPECT_EQ(readFile(f.target + "/m0"), "data");
        }
    }

    // More members than a backup set could ever hold.
    Folders f;
    std::vector<std::pair<std::string, std::string>> many;
    // 1025 empty members, one more than the 1024 allowed.
    for (int i = 0; i < 1025; ++i)
        many.emplace_back("m" + std::to_string(i), "");
    craftArchive(f.archive, many);
    ToolRun unz = runTool(CORVUNZ_PATH, {"-x", "-o", f.archive}, f.target);
    EXPECT_EQ(unz.status, 1);
    EXPECT_NE(unz.errors.find("it holds 1025 members, more than 1024"), std::string::npos) << unz.errors;
    EXPECT_TRUE(folderEntries(f.target).empty());

    TempDir folder;
    // Running with no arguments in an empty folder prints the usage text; the searched text
    // crosses one of its line breaks.
    const std::string usage = runTool(CORVUNZ_PATH, {}, folder.path()).errors;
    EXPECT_NE(
        usage.find(
            "more than 1024\n  members, a name twice, a member of more than 128 MiB or more than 256 MiB"),
        std::string::npos)
        << usage;
}

TEST(ArchiveTools, AMemberWhoseDataRunsPastItsDeclaredSizeIsStoppedAndRemoved)
{
    // The same bomb is tried without -o and with it.
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        Folders f;
        // 1 MiB of zeros packs into about a kilobyte: the bomb, declaring 10 bytes.
        craftArchive(f.archive, {{"_corvane_zip", "0"}, {"bomb.dat", std::string(1024 * 1024, '\0')}});
        // Only the uncompressed size changes, so the compressed data stays readable and inflates
        // past the 10 bytes declared.
        RawArchive(f.archive).declareSize(1, 10);
        // Confirms that the zeros really compressed, so the archive is small while its data is
        // large.
        ASSERT_LT(std::filesystem::file_size(f.archive), 4096u);
        std::vector<std::string> args{"-x", f.archive};
        // Inserting after the first element gives "-x -o archive".
        if (overwrite)
            args.insert(args.begin() + 1, "-o");
        ToolRun unz = runTool(CORVUNZ_PATH, args, f.target);
        EXPECT_EQ(unz.status, 1);
        EXPECT_NE(unz.errors.find("cannot extract \"bomb.dat\": its data runs past the 10 bytes it declares"),
                  std::string::npos)
            << unz.errors;
        // The marker, extracted before the bomb, stays; the bomb's partial file is gone.
        EXPECT_EQ(folderEntries(f.target), std::vector<std::string>{"_corvane_zip"});  // no partial file
    }
}
