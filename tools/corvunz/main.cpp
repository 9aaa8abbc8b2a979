// corvunz: unpacks a zip archive into the working folder.
//
//   corvunz -x -o ARCHIVE [MEMBER...]
//
// Without members every member is extracted; with members only those (a
// member missing from the archive fails the run with exit status 3 before
// anything is written, so that a caller can tell an archive of another kind
// from a broken one; every other failure is exit status 1).
// -o overwrites existing files; without it an existing file fails the run.
//
// Nothing is written outside the working folder: a member whose name is
// absolute, holds a ".." part or a backslash, or is a symbolic link is
// refused, and so is a path that would pass through a symbolic link already
// in the folder. Every selected member is checked before the first one is
// written. Extracted files are owner-readable only (0600: backups hold
// passwords); folders are 0700.
//
// A backup set is a few section files, FRU images and a BIOS NVRAM image, a
// few megabytes in all; an archive that would unpack to far more is a bomb
// and is refused before anything is written: at most kMaxMembers members,
// each name once (also after "./" and "//" are resolved, and no name both a
// file and a folder), a declared size of at most kMaxMemberBytes per member
// and kMaxTotalBytes for the members chosen. While writing, a member may not
// deliver more bytes than it declared (the declared sizes are only a claim):
// such a member stops at that point and its partial file is removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kMaxMemberBytes = 128 * kMiB;
constexpr uint64_t kMaxTotalBytes = 256 * kMiB;
constexpr zip_int64_t kMaxMembers = 1024;
constexpr int kMissingMember = 3;  // exit status: a member asked for is not in the archive

constexpr const char* kUsage =
    "usage: corvunz -x [-o] ARCHIVE [MEMBER...]\n"
    "  Extracts the members of ARCHIVE (all, or those named) into the working folder.\n"
    "  -x  extract\n"
    "  -o  overwrite existing files\n"
    "  An archive is refused before anything is written when it holds more than 1024\n"
    "  members, a name twice, a member of more than 128 MiB or more than 256 MiB in\n"
    "  all; a member whose data runs past its declared size is removed again.\n"
    "  Exit status: 0 done, 3 a MEMBER is not in ARCHIVE, 1 any other failure.\n";

int usage(const char* problem)
{
    std::fprintf(stderr, "corvunz: %s\n%s", problem, kUsage);
    return 2;
}

// The parts of a member name; empty when the name could land outside the
// working folder.
std::vector<std::string> safeParts(std::string_view name, bool& isFolder)
{
    isFolder = !name.empty() && name.back() == '/';
    if (isFolder)
        name.remove_suffix(1);
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return {};
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

bool isSymlinkEntry(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

struct Member {
    zip_uint64_t index;
    std::string name;
    std::vector<std::string> parts;
    bool isFolder;
    uint64_t size;  // as declared in the archive's directory
};

std::string joined(const std::vector<std::string>& parts, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count; ++i)
        path += (i ? "/" : "") + parts[i];
    return path;
}

// What keeps two members from having places of their own: a name that
// appears twice, or as a file and as a folder; empty when there is nothing.
// Names are compared as the paths they would be written to.
std::string nameClash(zip_t* zip, zip_int64_t count)
{
    std::set<std::string> names, files, folders;
    for (zip_int64_t n = 0; n < count; ++n) {
        const char* raw = zip_get_name(zip, static_cast<zip_uint64_t>(n), ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        bool isFolder = false;
        const std::vector<std::string> parts = safeParts(raw, isFolder);
        const std::string path = parts.empty() ? std::string(raw) : joined(parts, parts.size());
        if (!names.insert(path).second)
            return "\"" + path + "\" twice";
        for (size_t i = 1; i < parts.size(); ++i)
            folders.insert(joined(parts, i));
        (isFolder ? folders : files).insert(path);
    }
    for (const std::string& file : files)
        if (folders.count(file))
            return "\"" + file + "\" as a file and as a folder";
    return {};
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Opens (creating when missing) the folder `part` inside `parent`, never
// following a symbolic link.
int openFolder(int parent, const std::string& part)
{
    int fd = ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    if (::mkdirat(parent, part.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    return ::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Extracts one member, never writing more than it declared; false (with a
// message) on failure.
bool extract(zip_t* zip, const Member& member, bool overwrite)
{
    Fd folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const size_t folderParts = member.isFolder ? member.parts.size() : member.parts.size() - 1;
    for (size_t i = 0; i < folderParts; ++i) {
        Fd next(openFolder(folder.get(), member.parts[i]));
        if (next.get() < 0) {
            std::fprintf(
                stderr,
                "corvunz: refusing member \"%s\": \"%s\" is not a folder of the working folder (%s)\n",
                member.name.c_str(), member.parts[i].c_str(), std::strerror(errno));
            return false;
        }
        folder = std::move(next);
    }
    if (member.isFolder)
        return true;

    const std::string& leaf = member.parts.back();
    struct stat st {};
    if (::fstatat(folder.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!overwrite) {
            std::fprintf(stderr, "corvunz: \"%s\" exists (use -o to overwrite)\n", member.name.c_str());
            return false;
        }
        if (S_ISDIR(st.st_mode) || ::unlinkat(folder.get(), leaf.c_str(), 0) != 0) {
            std::fprintf(stderr, "corvunz: cannot replace \"%s\"\n", member.name.c_str());
            return false;
        }
    }
    Fd out(::openat(folder.get(), leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        std::fprintf(stderr, "corvunz: cannot create \"%s\": %s\n", member.name.c_str(),
                     std::strerror(errno));
        return false;
    }
    ::fchmod(out.get(), 0600);
    zip_file_t* in = zip_fopen_index(zip, member.index, 0);
    std::string problem = in ? "" : zip_strerror(zip);
    uint64_t written = 0;
    char buf[65536];
    while (in && problem.empty()) {
        const zip_int64_t n = zip_fread(in, buf, sizeof buf);
        if (n < 0)
            problem = zip_file_strerror(in);
        if (n <= 0)
            break;
        if (static_cast<uint64_t>(n) > member.size - written) {
            problem = "its data runs past the " + std::to_string(member.size) + " bytes it declares";
        } else if (!writeAll(out.get(), buf, static_cast<size_t>(n))) {
            problem = std::strerror(errno);
        }
        written += static_cast<uint64_t>(n);
    }
    if (in && zip_fclose(in) != 0 && problem.empty())
        problem = zip_strerror(zip);
    if (!problem.empty()) {
        std::fprintf(stderr, "corvunz: cannot extract \"%s\": %s\n", member.name.c_str(), problem.c_str());
        ::unlinkat(folder.get(), leaf.c_str(), 0);  // no half file stays behind
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool doExtract = false;
    bool overwrite = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        if (std::strcmp(argv[i], "-x") == 0)
            doExtract = true;
        else if (std::strcmp(argv[i], "-o") == 0)
            overwrite = true;
        else
            return usage((std::string("unknown option ") + argv[i]).c_str());
    }
    if (!doExtract)
        return usage("-x is needed");
    if (i >= argc)
        return usage("an archive is needed");
    const std::string archive = argv[i++];
    std::vector<std::string> wanted(argv + i, argv + argc);

    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::fprintf(stderr, "corvunz: cannot open archive \"%s\": %s\n", archive.c_str(),
                     zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return 1;
    }

    // Choose and check every member before writing anything.
    std::vector<Member> members;
    std::vector<bool> found(wanted.size(), false);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count > kMaxMembers) {
        std::fprintf(
            stderr, "corvunz: refusing archive \"%s\": it holds %" PRId64 " members, more than %" PRId64 "\n",
            archive.c_str(), static_cast<int64_t>(count), static_cast<int64_t>(kMaxMembers));
        zip_discard(zip);
        return 1;
    }
    if (const std::string clash = nameClash(zip, count); !clash.empty()) {
        std::fprintf(stderr, "corvunz: refusing archive \"%s\": it holds %s\n", archive.c_str(),
                     clash.c_str());
        zip_discard(zip);
        return 1;
    }
    uint64_t total = 0;
    for (zip_int64_t n = 0; n < count; ++n) {
        const auto index = static_cast<zip_uint64_t>(n);
        const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        const std::string name = raw;
        if (!wanted.empty()) {
            bool selected = false;
            for (size_t w = 0; w < wanted.size(); ++w)
                if (wanted[w] == name)
                    selected = found[w] = true;
            if (!selected)
                continue;
        }
        Member member{index, name, {}, false, 0};
        member.parts = safeParts(name, member.isFolder);
        if (member.parts.empty() || isSymlinkEntry(zip, index)) {
            std::fprintf(stderr,
                         "corvunz: refusing member \"%s\": it would land outside the working folder\n",
                         name.c_str());
            zip_discard(zip);
            return 1;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (!member.isFolder) {
            if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
                std::fprintf(stderr, "corvunz: refusing member \"%s\": its size is not known\n",
                             name.c_str());
                zip_discard(zip);
                return 1;
            }
            member.size = stat.size;
            if (member.size > kMaxMemberBytes) {
                std::fprintf(stderr,
                             "corvunz: refusing member \"%s\": %" PRIu64 " bytes, more than the %" PRIu64
                             " bytes a member may hold\n",
                             name.c_str(), member.size, kMaxMemberBytes);
                zip_discard(zip);
                return 1;
            }
            total += member.size;
            if (total > kMaxTotalBytes) {
                std::fprintf(stderr,
                             "corvunz: refusing archive \"%s\": its members hold more than the %" PRIu64
                             " bytes an extraction may write\n",
                             archive.c_str(), kMaxTotalBytes);
                zip_discard(zip);
                return 1;
            }
        }
        members.push_back(std::move(member));
    }
    for (size_t w = 0; w < wanted.size(); ++w) {
        if (!found[w]) {
            std::fprintf(stderr, "corvunz: \"%s\" is not in archive \"%s\"\n", wanted[w].c_str(),
                         archive.c_str());
            zip_discard(zip);
            return kMissingMember;
        }
    }

    ::umask(077);
    for (const Member& member : members) {
        if (!extract(zip, member, overwrite)) {
            zip_discard(zip);
            return 1;
        }
    }
    zip_discard(zip);
    return 0;
}
