// corvzip: packs named files of the working folder into a zip archive.
//
//   corvzip -o ARCHIVE MARKER NAME...
//
// The archive holds MARKER first, then each NAME in order (a name given twice
// is packed once). -o replaces an existing archive; without it an existing
// archive is left alone and the run fails. The archive is written to a
// temporary file and renamed into place only when complete, so a failed run
// leaves any earlier archive as it was. Archives hold passwords: the archive
// and its members are owner-readable only (0600).
#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: corvzip -o ARCHIVE MARKER [NAME...]\n"
                               "  Packs MARKER and the named files of the working folder into ARCHIVE.\n"
                               "  -o  overwrite ARCHIVE if it exists\n";

int usage(const char* problem)
{
    std::fprintf(stderr, "corvzip: %s\n%s", problem, kUsage);
    return 2;
}

// A member name must stay inside the folder it is unpacked into.
bool safeMemberName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    if (name.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool overwrite = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
        if (std::strcmp(argv[i], "-o") == 0)
            overwrite = true;
        else
            return usage((std::string("unknown option ") + argv[i]).c_str());
    }
    if (argc - i < 2)
        return usage("an archive and a marker are needed");
    const std::string archive = argv[i++];
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (; i < argc; ++i) {
        std::string name = argv[i];
        if (!safeMemberName(name)) {
            std::fprintf(stderr, "corvzip: refusing name \"%s\": not a file of the working folder\n",
                         name.c_str());
            return 1;
        }
        if (seen.insert(name).second)
            names.push_back(name);
    }

    for (const std::string& name : names) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) {
            std::fprintf(stderr, "corvzip: cannot read \"%s\": %s\n", name.c_str(), std::strerror(errno));
            return 1;
        }
        if (!S_ISREG(st.st_mode)) {
            std::fprintf(stderr, "corvzip: \"%s\" is not a regular file\n", name.c_str());
            return 1;
        }
    }

    ::umask(077);
    struct stat existing {};
    if (!overwrite && ::stat(archive.c_str(), &existing) == 0) {
        std::fprintf(stderr, "corvzip: archive \"%s\" exists (use -o to overwrite)\n", archive.c_str());
        return 1;
    }
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::fprintf(stderr, "corvzip: cannot create archive \"%s\": %s\n", archive.c_str(),
                     zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return 1;
    }
    for (const std::string& name : names) {
        zip_source_t* source = zip_source_file(zip, name.c_str(), 0, -1);
        zip_int64_t index = source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            std::fprintf(stderr, "corvzip: cannot add \"%s\": %s\n", name.c_str(), zip_strerror(zip));
            zip_discard(zip);
            return 1;
        }
        zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0600) << 16);
    }
    if (zip_close(zip) != 0) {
        std::fprintf(stderr, "corvzip: cannot write archive \"%s\": %s\n", archive.c_str(),
                     zip_strerror(zip));
        zip_discard(zip);
        return 1;
    }
    if (::chmod(archive.c_str(), 0600) != 0) {
        std::fprintf(stderr, "corvzip: cannot restrict \"%s\" to its owner: %s\n", archive.c_str(),
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
