// The file-backed registry store. The whole file is read for every operation
// (keys are opened and closed within one operation); a write re-reads it under
// a lock on its folder, changes the one line concerned, and replaces the file
// atomically so that readers never see half a file.
#include "host/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/unique_fd.h"

namespace host {

// Parses the store into a list of lines that keep their exact text, answers reads from that list,
// and rewrites only the line a write touches, so comments and unknown formatting survive a write.
// Keys match without regard to ASCII case, and a key counts as present when its own section or a
// subkey's section exists. Every write goes through FolderLock, then loadDocument, a change to the
// line list, and replaceFile. RegistryStore keeps only the path, so each call sees the file as it
// is at that moment. regErrorCode turns each RegStatus into the numeric code given beside it.
int regErrorCode(RegStatus status)
{
    switch (status) {
    case RegStatus::Ok:
        return 0;
    case RegStatus::KeyNotFound:
        return 2;  // ERROR_FILE_NOT_FOUND
    case RegStatus::ValueNotFound:
        return 2;  // ERROR_FILE_NOT_FOUND
    case RegStatus::MoreData:
        return 234;  // ERROR_MORE_DATA
    case RegStatus::Malformed:
        return 13;  // ERROR_INVALID_DATA
    case RegStatus::IoError:
        return 5;  // ERROR_ACCESS_DENIED
    case RegStatus::InvalidArgument:
        return 87;  // ERROR_INVALID_PARAMETER
    }
    return 5;
}

namespace {

// A store file larger than this is not a registry file of ours.
constexpr size_t kMaxStoreFileSize = 4u * 1024u * 1024u;

// Holds either a DWORD or a text; isDword says which field is meaningful, and the other is
// ignored.
struct Value {
    bool isDword = false;
    std::string text;
    uint32_t dword = 0;
};

// Lines of Kind::Other are blank lines or comments; serialize writes them back unchanged from
// text.
struct Line {
    enum class Kind { Other, Key, Value } kind = Kind::Other;
    std::string text;  // the line as it stands in the file (without line end)
    std::string key;   // Kind::Key: the key path
    std::string name;  // Kind::Value: the value name
    Value value;       // Kind::Value
};

// The order of lines matters: values belong to the nearest key header above them, and a later
// setting of the same value wins.
struct Document {
    bool fileExists = false;
    std::vector<Line> lines;
};

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold, so bytes of 0x80 and above must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// True when `key` names `section` itself or one of its parents (a key whose
// subkey exists exists as well).
bool keyCovers(std::string_view key, std::string_view section)
{
    // Example: key "Soft\\A" covers section "Soft\\A\\B", because section[6] is '\\' and the
    // prefix matches; it does not cover "Soft\\AB", where section[6] is 'B'.
    if (equalsNoCase(key, section))
        return true;
    return section.size() > key.size() && section[key.size()] == '\\' &&
           equalsNoCase(key, section.substr(0, key.size()));
}

// Refusing control characters keeps a key from holding a line break, which would split its header
// line.
bool validKeyPath(std::string_view key)
{
    if (key.empty())
        return false;
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// Only NUL is refused; quote escapes every other character, and an empty name is allowed.
bool validValueName(std::string_view name)
{
    return name.find('\0') == std::string_view::npos;
}

// Returns -1 for a non-hex character, so callers use one call both as a test and as the value.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

void skipBlanks(std::string_view s, size_t& pos)
{
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
}

// Reads a quoted text starting at s[pos] == '"'; leaves pos after the closing quote.
bool parseQuoted(std::string_view s, size_t& pos, std::string& out)
{
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (pos >= s.size())
            return false;
        char e = s[pos++];
        switch (e) {
        case '"':
            out.push_back('"');
            break;
        case '\\':
            out.push_back('\\');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'x': {
            if (pos + 2 > s.size())
                return false;
            int hi = hexDigit(s[pos]), lo = hexDigit(s[pos + 1]);
            // "\x00" is refused, so a parsed text never holds NUL, which matches the rule
            // writeValue enforces for new text.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            pos += 2;
            break;
        }
        // An unknown escape fails the line, and through parseDocument the whole file.
        default:
            return false;
        }
    }
    return false;  // no closing quote
}

// Reverses parseQuoted: control characters and 0x7F become \xHH, e.g. byte 0x01 becomes "\x01";
// bytes of 0x80 and above are written as they are.
std::string quote(std::string_view text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                out += "\\x";
                out.push_back(kHex[u >> 4]);
                out.push_back(kHex[u & 0x0F]);
            } else {
                out.push_back(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string formatValueLine(std::string_view name, const Value& value)
{
    std::string line = quote(name) + "=";
    if (value.isDword) {
        char buf[16];
        // Eight lowercase hex digits, e.g. 255 gives "dword:000000ff"; the 16-byte buffer holds
        // the 14 characters and the terminator.
        std::snprintf(buf, sizeof buf, "dword:%08x", value.dword);
        line += buf;
    } else {
        line += quote(value.text);
    }
    return line;
}

// Accepts "name"="text" or "name"=dword:H with blanks around the '='. The prefix is matched
// without regard to case, and only trailing blanks may follow the value.
bool parseValueLine(std::string_view s, Line& line)
{
    size_t pos = 0;
    skipBlanks(s, pos);
    if (!parseQuoted(s, pos, line.name))
        return false;
    skipBlanks(s, pos);
    if (pos >= s.size() || s[pos] != '=')
        return false;
    ++pos;
    skipBlanks(s, pos);
    if (pos < s.size() && s[pos] == '"') {
        if (!parseQuoted(s, pos, line.value.text))
            return false;
        line.value.isDword = false;
    } else {
        constexpr std::string_view kDword = "dword:";
        if (!equalsNoCase(s.substr(pos, kDword.size()), kDword))
            return false;
        pos += kDword.size();
        uint32_t v = 0;
        size_t digits = 0;
        while (pos < s.size() && hexDigit(s[pos]) >= 0) {
            // Nine or more digits are refused, so v cannot overflow: at most 8 digits give
            // 0xFFFFFFFF.
            if (++digits > 8)
                return false;
            v = v * 16 + static_cast<uint32_t>(hexDigit(s[pos]));
            ++pos;
        }
        if (digits == 0)
            return false;
        line.value.isDword = true;
        line.value.dword = v;
    }
    skipBlanks(s, pos);
    return pos == s.size();
}

// Only spaces and tabs are trimmed; a '\r' has already been removed by parseDocument.
std::string_view trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Any line that does not parse fails the whole document, and loadDocument then reports Malformed,
// so writes never rewrite a file they could not read.
bool parseDocument(const std::string& content, Document& doc)
{
    bool inKey = false;
    size_t start = 0;
    // Content that ends in '\n' yields no empty last line, because start then equals the size and
    // the loop stops.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string_view raw(content.data() + start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        start = end + 1;

        Line line;
        line.text = std::string(raw);
        std::string_view t = trim(raw);
        if (t.find('\0') != std::string_view::npos)
            return false;
        if (t.empty() || t.front() == ';' || t.front() == '#') {
            line.kind = Line::Kind::Other;
        } else if (t.front() == '[') {
            // "[]" and a header without a closing bracket are refused; a key needs at least one
            // character.
            if (t.size() < 3 || t.back() != ']')
                return false;
            line.kind = Line::Kind::Key;
            line.key = std::string(t.substr(1, t.size() - 2));
            if (!validKeyPath(line.key))
                return false;
            // inKey stays true for the rest of the file; the key a value belongs to is taken from
            // the latest header.
            inKey = true;
        } else {
            if (!inKey)
                return false;  // a value before any key
            line.kind = Line::Kind::Value;
            if (!parseValueLine(t, line))
                return false;
        }
        doc.lines.push_back(std::move(line));
    }
    return true;
}

// Reads and parses the store file.
RegStatus loadDocument(const std::string& path, Document& doc)
{
    // A missing file or folder reads as an empty registry with fileExists false, not as an error.
    doc = Document{};
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR)
            return RegStatus::Ok;  // an empty registry
        return RegStatus::IoError;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return RegStatus::IoError;
    std::string content;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return RegStatus::IoError;
        }
        if (n == 0)
            break;
        content.append(buf, static_cast<size_t>(n));
        // The size is checked after each append, so reading stops at most one buffer past the
        // limit.
        if (content.size() > kMaxStoreFileSize)
            return RegStatus::Malformed;
    }
    doc.fileExists = true;
    if (!parseDocument(content, doc)) {
        // Cleared so that callers never see the lines parsed before the bad one.
        doc = Document{};
        return RegStatus::Malformed;
    }
    return RegStatus::Ok;
}

// Example: with only "[A\\B]" in the file, "A" and "A\\B" exist, but "A\\C" does not.
bool keyExistsIn(const Document& doc, std::string_view key)
{
    if (!validKeyPath(key))
        return false;
    for (const Line& line : doc.lines)
        if (line.kind == Line::Kind::Key && keyCovers(key, line.key))
            return true;
    return false;
}

// The last line that sets `name` under `key` (later lines win), or nullptr.
const Line* findValue(const Document& doc, std::string_view key, std::string_view name)
{
    // A key may have several sections; inKey switches at each header, so values are collected from
    // all of them. Only exact key matches count, so a key that exists only as a parent has no
    // values.
    const Line* found = nullptr;
    bool inKey = false;
    for (const Line& line : doc.lines) {
        if (line.kind == Line::Kind::Key)
            inKey = equalsNoCase(line.key, key);
        else if (inKey && line.kind == Line::Kind::Value && equalsNoCase(line.name, name))
            found = &line;
    }
    return found;
}

// Looks a value up as an opened key and a value query would.
RegStatus lookup(const std::string& path, std::string_view key, std::string_view name, Value& out)
{
    // KeyNotFound comes before ValueNotFound, so callers can tell a missing key from a missing
    // value.
    Document doc;
    RegStatus st = loadDocument(path, doc);
    if (st != RegStatus::Ok)
        return st;
    if (!keyExistsIn(doc, key))
        return RegStatus::KeyNotFound;
    const Line* line = findValue(doc, key, name);
    if (!line)
        return RegStatus::ValueNotFound;
    out = line->value;
    return RegStatus::Ok;
}

// Examples: "reg" gives ".", "/reg" gives "/", "/etc/x/reg" gives "/etc/x".
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Creates a folder and its missing parents (mode 0755).
bool makeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string parent = folderOf(folder);
    // The recursion stops at "/" and at ".", which are their own parents; EEXIST is tolerated
    // below when another process creates the folder first.
    if (parent != folder && !makeFolders(parent))
        return false;
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Loops because write may take only part of the data.
bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the file: a temporary file in the same folder is written and
// synced, then renamed over the old one. The old file's permissions and owner
// are kept; a new file gets 0644.
bool replaceFile(const std::string& path, const std::string& content)
{
    std::string target = path;
    struct stat st {};
    bool existed = ::lstat(path.c_str(), &st) == 0;
    // The link is resolved so that the temporary file is made beside the real file and rename
    // lands on it.
    if (existed && S_ISLNK(st.st_mode)) {
        // Replace what the link points at, not the link.
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved))
            return false;
        target = resolved;
        existed = ::stat(target.c_str(), &st) == 0;
    }
    const std::string folder = folderOf(target);
    size_t slash = target.rfind('/');
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary file sits in the target's own folder, so rename stays within one file system
    // and replaces the file in one step.
    std::string tmpl = folder + "/." + base + ".tmpXXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd)
        return false;
    // 07777 keeps the setuid, setgid and sticky bits along with the permission bits.
    bool ok = ::fchmod(fd.get(), existed ? (st.st_mode & 07777) : 0644) == 0;
    if (ok && existed && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        // Best effort: only a privileged writer can hand the file back.
        [[maybe_unused]] int ignored = ::fchown(fd.get(), st.st_uid, st.st_gid);
    }
    ok = ok && writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    // The result of closing counts too, and it is checked before rename, so a failed close keeps
    // the old file.
    ok = fd.close() && ok;
    if (ok)
        ok = ::rename(name.data(), target.c_str()) == 0;
    // On any failure the temporary file is removed and the old file stays as it was.
    if (!ok) {
        ::unlink(name.data());
        return false;
    }
    // Syncing the folder makes the rename itself durable; a failure here is ignored because the
    // file has already been replaced.
    const UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd)
        ::fsync(dirFd.get());
    return true;
}

// Every line gets '\n', so CRLF line ends come back as LF and a last line without a line end gains
// one.
std::string serialize(const Document& doc)
{
    std::string out;
    for (const Line& line : doc.lines) {
        out += line.text;
        out += '\n';
    }
    return out;
}

// Serialises writers of every process: an exclusive flock on the store's
// folder for the read-change-write of one operation.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // flock is tried again only when a signal interrupts it.
        if (fd_)
            while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    bool ok() const { return static_cast<bool>(fd_); }

private:
    UniqueFd fd_;  // closing it releases the lock
};

RegStatus writeValue(const std::string& path, std::string_view key, std::string_view name, const Value& value)
{
    if (!validKeyPath(key) || !validValueName(name))
        return RegStatus::InvalidArgument;
    if (!value.isDword && value.text.find('\0') != std::string::npos)
        return RegStatus::InvalidArgument;
    struct stat st {};
    const std::string folder = folderOf(path);
    // A missing folder means there is no store; writeValue creates no folders, and only createKey
    // does.
    if (::stat(folder.c_str(), &st) != 0)
        return RegStatus::KeyNotFound;  // no store at all
    FolderLock lock(folder);
    if (!lock.ok())
        return RegStatus::IoError;
    Document doc;
    RegStatus status = loadDocument(path, doc);
    if (status != RegStatus::Ok)
        return status;
    if (!keyExistsIn(doc, key))
        return RegStatus::KeyNotFound;

    // Replace the last line that sets the value (the one readers see), else
    // add a line at the end of the key's last section, else add the section
    // (the key existed only as the parent of another key).
    Line* target = nullptr;
    size_t insertAt = doc.lines.size();
    bool sectionFound = false;
    bool inKey = false;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        Line& line = doc.lines[i];
        if (line.kind == Line::Kind::Key) {
            inKey = equalsNoCase(line.key, key);
            if (inKey) {
                sectionFound = true;
                insertAt = i + 1;
            }
        } else if (inKey && line.kind == Line::Kind::Value) {
            insertAt = i + 1;
            if (equalsNoCase(line.name, name))
                target = &line;
        }
    }
    if (target) {
        target->value = value;
        // Only this line's text is rebuilt; every other line is written back as it was read.
        target->text = formatValueLine(target->name, value);
    } else {
        Line line;
        line.kind = Line::Kind::Value;
        line.name = std::string(name);
        line.value = value;
        line.text = formatValueLine(name, value);
        if (!sectionFound) {
            Line header;
            header.kind = Line::Kind::Key;
            header.key = std::string(key);
            header.text = "[" + header.key + "]";
            doc.lines.push_back(std::move(header));
            // insertAt is taken after the push, so the value goes right below the new header.
            insertAt = doc.lines.size();
        }
        doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
    }
    return replaceFile(path, serialize(doc)) ? RegStatus::Ok : RegStatus::IoError;
}

}  // namespace

// Nothing is read here; each operation loads the file again.
RegistryStore::RegistryStore(std::string filePath) : path_(std::move(filePath)) {}

RegStatus RegistryStore::keyExists(std::string_view key) const
{
    Document doc;
    RegStatus st = loadDocument(path_, doc);
    if (st != RegStatus::Ok)
        return st;
    return keyExistsIn(doc, key) ? RegStatus::Ok : RegStatus::KeyNotFound;
}

RegStatus RegistryStore::readString(std::string_view key, std::string_view name, std::span<char> out,
                                    size_t* length) const
{
    Value value;
    RegStatus st = lookup(path_, key, name, value);
    if (st != RegStatus::Ok)
        return st;
    // A DWORD under the name reads as ValueNotFound here, and readDword treats text the same way.
    if (value.isDword)
        return RegStatus::ValueNotFound;
    // needed counts the terminator: "abc" needs 4. length is set even when MoreData is returned,
    // and then out is not written.
    const size_t needed = value.text.size() + 1;
    if (length)
        *length = needed;
    if (needed > out.size())
        return RegStatus::MoreData;
    std::memcpy(out.data(), value.text.data(), value.text.size());
    out[value.text.size()] = '\0';
    return RegStatus::Ok;
}

std::optional<std::string> RegistryStore::readString(std::string_view key, std::string_view name) const
{
    Value value;
    // Every failure, including a value stored as a DWORD, becomes nullopt.
    if (lookup(path_, key, name, value) != RegStatus::Ok || value.isDword)
        return std::nullopt;
    return value.text;
}

RegStatus RegistryStore::readDword(std::string_view key, std::string_view name, uint32_t& out) const
{
    Value value;
    RegStatus st = lookup(path_, key, name, value);
    if (st != RegStatus::Ok)
        return st;
    if (!value.isDword)
        return RegStatus::ValueNotFound;
    out = value.dword;
    return RegStatus::Ok;
}

RegStatus RegistryStore::writeString(std::string_view key, std::string_view name, std::string_view value)
{
    Value v;
    v.text = std::string(value);
    return writeValue(path_, key, name, v);
}

RegStatus RegistryStore::writeDword(std::string_view key, std::string_view name, uint32_t value)
{
    Value v;
    v.isDword = true;
    v.dword = value;
    return writeValue(path_, key, name, v);
}

RegStatus RegistryStore::createKey(std::string_view key)
{
    // Unlike writeValue, createKey makes missing folders and creates the file when none exists.
    if (!validKeyPath(key))
        return RegStatus::InvalidArgument;
    const std::string folder = folderOf(path_);
    if (!makeFolders(folder))
        return RegStatus::IoError;
    FolderLock lock(folder);
    if (!lock.ok())
        return RegStatus::IoError;
    Document doc;
    RegStatus st = loadDocument(path_, doc);
    if (st != RegStatus::Ok)
        return st;
    bool explicitSection = false;
    for (const Line& line : doc.lines)
        if (line.kind == Line::Kind::Key && equalsNoCase(line.key, key))
            explicitSection = true;
    // A header is added even when the key already exists as a parent of another key, so it gets
    // its own section for values.
    if (explicitSection)
        return RegStatus::Ok;
    Line header;
    header.kind = Line::Kind::Key;
    header.key = std::string(key);
    header.text = "[" + header.key + "]";
    doc.lines.push_back(std::move(header));
    return replaceFile(path_, serialize(doc)) ? RegStatus::Ok : RegStatus::IoError;
}

RegistryStore registry()
{
    // A new store is made on each call, and an empty variable counts as unset.
    const char* env = std::getenv("CORVANE_REGISTRY");
    return RegistryStore(env && *env ? env : "/etc/corvane/registry");
}

RegStatus installFolder(std::string& folder)
{
    // Cleared first, so on any failure the folder stays empty; a value longer than
    // kMaxInstallFolder characters gives MoreData.
    folder.clear();
    std::array<char, kMaxInstallFolder + 1> value{};
    const RegStatus status = registry().readString(kCorvaneKey, "PathName", value);
    if (status == RegStatus::Ok)
        folder = value.data();
    return status;
}

}  // namespace host
