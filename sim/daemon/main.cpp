// corvane-bmcsim: the simulated BMC served on a Unix socket, in the wire
// format of host::UnixSocketEndpoint:
//   request:  u32 length of what follows, u32 request code, request bytes
//   response: u32 length of what follows, u8 status (0 answered, 1 no
//             answer), response bytes
// One poll loop serves every client; requests are handled one at a time.
// When the process runs out of descriptors, accepting pauses (the listener
// is left out of the poll) until a client closes or a short time has passed,
// and the clients already connected are served meanwhile.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ipmi_endpoint.h"
#include "sim/bmc.h"

namespace {

constexpr const char* kName = "corvane-bmcsim";
constexpr const char* kDefaultSocket = "/tmp/corvane-bmcsim.sock";
// While a client's pending output is at least this size, it is not polled for input, so it must
// drain its responses before more requests are read.
constexpr size_t kOutputLimit = 64 * 1024;  // stop reading a client that does not read
// The poll timeout used while accepting is paused; when it expires, accepting is retried.
constexpr int kAcceptRetryMs = 250;         // accepting paused for want of descriptors

void usage(FILE* out)
{
    std::fprintf(
        out,
        "Usage: %s [options]\n"
        "Serves a simulated BMC on a Unix socket for Corvane (CORVANE_IPMI_ENDPOINT=unix:PATH).\n"
        "\n"
        "  --profile NAME         standard (default), standard2, dyad, dyad1, dyad2, brevon, pesca\n"
        "  --product-id XXXX      product ID as four hex digits (pesca default 0700)\n"
        "  --socket PATH          socket to listen on (default %s)\n"
        "  --state DIR            keep the configuration in DIR across restarts (with the FRU\n"
        "                         images and the BIOS NVRAM image bios-nvram.bin)\n"
        "  --prepare-polls N      polls a read transfer stays \"preparing\" (default 2)\n"
        "  --apply-polls N        polls a write transfer stays \"applying\" (default 2)\n"
        "  --pesca-device         pesca: report a Pesca device to 0x36/0x40\n"
        "  --restart-ms N|never   after a reset or configuration clear the BMC answers\n"
        "                         nothing for N ms (default 20000), or never again\n"
        "  --sel-erase-polls N    Clear SEL status answers \"in progress\" N times (default 2;\n"
        "                         -1: the erasure never completes)\n"
        "  --alert-test-polls N   a test alert's status answers \"in progress\" N times\n"
        "                         before its outcome (default 2)\n"
        "  --fault NETFN:CMD:CC:TIMES\n"
        "                         answer requests of NETFN/CMD with completion code CC\n"
        "                         (hex) the next TIMES times (-1: always); repeatable\n"
        "  --trace                one line per request and response on stderr\n"
        "  --trace-file PATH      the same lines into PATH\n"
        "  --help                 this text\n"
        "\n"
        "Trace lines: \"#SEQ conn ID pid PID code CODE req BYTES -> rsp BYTES\" (or \"-> no answer\"),\n"
        "one per request in the order served, plus \"conn ID open pid PID\" and \"conn ID closed\".\n",
        kName, kDefaultSocket);
}

// Exit status 2 marks command-line errors and 1 marks runtime failures.
[[noreturn]] void die(int status, const char* format, ...)
{
    std::fprintf(stderr, "%s: ", kName);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(status);
}

struct Arguments {
    sim::Options options;
    std::string socketPath = kDefaultSocket;
    bool trace = false;
    std::string traceFile;
    std::vector<sim::Fault> faults;
};

bool parseHexByte(const std::string& text, unsigned limit, uint8_t& out)
{
    // strtoul accepts "0x3F" and would wrap "-1", so the text is capped at four characters and a
    // sign is refused; "40" with limit 0x3F is rejected.
    if (text.empty() || text.size() > 4)
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (errno != 0 || *end != '\0' || value > limit || text[0] == '-' || text[0] == '+')
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool parseInt(const std::string& text, long minimum, long maximum, long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    // The whole text must be decimal and the range is inclusive.
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// NETFN:CMD:CC:TIMES, hex netfn, command and completion code, TIMES a count
// or -1.
bool parseFault(const std::string& text, sim::Fault& fault)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t colon = text.find(':', start);
        // Each colon splits, so "6::C0:1" yields an empty part that fails to parse; the last part
        // runs to the end through npos.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    long times = 0;
    // "06:01:C0:3" gives netfn 0x06, command 0x01 and code 0xC0 for three requests; the netfn is
    // capped at 0x3F, and a TIMES of 0 is refused.
    if (parts.size() != 4 || !parseHexByte(parts[0], 0x3F, fault.netfn) ||
        !parseHexByte(parts[1], 0xFF, fault.command) || !parseHexByte(parts[2], 0xFF, fault.completionCode) ||
        !parseInt(parts[3], -1, 1000000, times) || times == 0)
        return false;
    fault.action = sim::Fault::Action::CompletionCode;
    fault.times = static_cast<int>(times);
    return true;
}

Arguments parseArguments(int argc, char** argv)
{
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string value;
        bool hasValue = false;
        // The "--name=value" form is split only for options that start with "--"; an empty value
        // such as "--socket=" is caught after the loop.
        if (size_t eq = option.find('='); option.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = option.substr(eq + 1);
            option = option.substr(0, eq);
            hasValue = true;
        }
        // Without "=", the value is the next argument, and i is advanced past it.
        auto takeValue = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= argc)
                die(2, "%s needs a value (try --help)", option.c_str());
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (option == "--profile") {
            args.options.profile = takeValue();
        } else if (option == "--product-id") {
            args.options.productId = takeValue();
        } else if (option == "--socket") {
            args.socketPath = takeValue();
        } else if (option == "--state") {
            args.options.stateDir = takeValue();
        } else if (option == "--prepare-polls" || option == "--apply-polls") {
            std::string text = takeValue();
            long polls = 0;
            if (!parseInt(text, 0, 1000, polls))
                die(2, "bad value \"%s\" for %s (0 to 1000)", text.c_str(), option.c_str());
            (option == "--prepare-polls" ? args.options.preparePolls : args.options.applyPolls) =
                static_cast<int>(polls);
        } else if (option == "--pesca-device") {
            args.options.pescaDevice = true;
        } else if (option == "--restart-ms") {
            std::string text = takeValue();
            long ms = 0;
            if (text == "never")
                args.options.restartMs = sim::Options::kNeverBack;
            else if (parseInt(text, 0, 86400000, ms))
                args.options.restartMs = static_cast<uint64_t>(ms);
            else
                die(2, "bad value \"%s\" for --restart-ms (0 to 86400000, or never)", text.c_str());
        } else if (option == "--sel-erase-polls") {
            std::string text = takeValue();
            long polls = 0;
            if (!parseInt(text, -1, 1000, polls))
                die(2, "bad value \"%s\" for --sel-erase-polls (-1 to 1000)", text.c_str());
            args.options.selErasePolls = static_cast<int>(polls);
        } else if (option == "--alert-test-polls") {
            std::string text = takeValue();
            long polls = 0;
            if (!parseInt(text, 0, 1000, polls))
                die(2, "bad value \"%s\" for --alert-test-polls (0 to 1000)", text.c_str());
            args.options.alertTestPolls = static_cast<int>(polls);
        } else if (option == "--fault") {
            std::string text = takeValue();
            sim::Fault fault;
            if (!parseFault(text, fault))
                die(2,
                    "bad fault \"%s\" (NETFN:CMD:CC:TIMES, hex netfn, command and code, TIMES a count or -1)",
                    text.c_str());
            args.faults.push_back(fault);
        } else if (option == "--trace") {
            args.trace = true;
        } else if (option == "--trace-file") {
            args.traceFile = takeValue();
            if (args.traceFile.empty())
                die(2, "--trace-file needs a path");
        } else {
            // The message shows the whole argument, including any "=value".
            die(2, "unknown option \"%s\" (try --help)", argv[i]);
        }
    }
    if (args.socketPath.empty())
        die(2, "--socket needs a path");
    return args;
}

// --- trace

class Trace {
public:
    Trace(bool toStderr, const std::string& file) : toStderr_(toStderr)
    {
        if (!file.empty()) {
            // An existing trace file is truncated; failing to open it stops the daemon.
            file_ = std::fopen(file.c_str(), "w");
            if (file_ == nullptr)
                die(1, "cannot open trace file %s: %s", file.c_str(), std::strerror(errno));
        }
    }
    ~Trace()
    {
        if (file_)
            std::fclose(file_);
    }
    bool on() const { return toStderr_ || file_ != nullptr; }

    void line(const std::string& text)
    {
        if (toStderr_)
            std::fprintf(stderr, "%s: %s\n", kName, text.c_str());
        if (file_) {
            std::fprintf(file_, "%s\n", text.c_str());
            // Each line is flushed at once, so the file stays current if the process is killed.
            std::fflush(file_);
        }
    }

    static std::string hex(const uint8_t* bytes, size_t size)
    {
        std::string out;
        char two[4];
        for (size_t i = 0; i < size; ++i) {
            // Every byte but the first gets a leading space, so {0x06, 0x01} gives "06 01"; four
            // characters fit " XX" and its terminator.
            std::snprintf(two, sizeof two, i ? " %02X" : "%02X", bytes[i]);
            out += two;
        }
        return out;
    }

private:
    bool toStderr_;
    FILE* file_ = nullptr;
};

// --- signals

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The handler only writes one byte to wake poll, and it saves errno so the interrupted code
    // sees its own value; a failed write on a full pipe is ignored because bytes are already
    // waiting.
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

void installSignals()
{
    // The write end is non-blocking so the handler cannot block. Without SA_RESTART, poll returns
    // EINTR and the loop then sees the pipe. SIGPIPE is ignored so writing to a gone client yields
    // an error rather than ending the process.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        die(1, "cannot create the signal pipe: %s", std::strerror(errno));
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

// --- the socket

sockaddr_un socketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminator, which memcpy copies.
    if (path.size() >= sizeof address.sun_path)
        die(1, "socket path %s is too long (at most %zu characters)", path.c_str(),
            sizeof address.sun_path - 1);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A live daemon at `path` refuses the start; a socket file nobody listens on
// is replaced; anything else at that path is left alone and refused.
void clearStaleSocket(const std::string& path, const sockaddr_un& address)
{
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as "not a socket" and is refused.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return;
        die(1, "cannot use socket path %s: %s", path.c_str(), std::strerror(errno));
    }
    if (!S_ISSOCK(st.st_mode))
        die(1, "cannot use socket path %s: it exists and is not a socket", path.c_str());
    int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        die(1, "cannot create a socket: %s", std::strerror(errno));
    // A successful connect means a live daemon; ECONNREFUSED means no listener, so the file is
    // stale and removed; any other error is fatal.
    int rc = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int error = errno;
    ::close(probe);
    if (rc == 0)
        die(1, "socket path %s is in use: another simulated BMC answers there", path.c_str());
    if (error != ECONNREFUSED)
        die(1, "cannot use socket path %s: %s", path.c_str(), std::strerror(error));
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        die(1, "cannot replace stale socket %s: %s", path.c_str(), std::strerror(errno));
}

int listenOn(const std::string& path, ino_t& inode)
{
    sockaddr_un address = socketAddress(path);
    clearStaleSocket(path, address);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        die(1, "cannot create a socket: %s", std::strerror(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        die(1, "cannot create socket %s: %s", path.c_str(), std::strerror(errno));
    // If listen fails, the file just created by bind is removed before exiting.
    if (::listen(fd, 64) != 0) {
        int error = errno;
        ::unlink(path.c_str());
        die(1, "cannot listen on %s: %s", path.c_str(), std::strerror(error));
    }
    struct stat st {};
    // The inode is recorded so that shutdown removes only this socket file; 0 when stat fails.
    inode = ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    return fd;
}

// --- clients

struct Client {
    int fd = -1;
    long pid = 0;  // the peer process, 0 when unknown
    // Received bytes that do not yet make up a whole frame.
    std::vector<uint8_t> in;
    // Encoded responses not yet sent.
    std::vector<uint8_t> out;
};

// Little-endian, as the frames use.
uint32_t getU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class Server {
public:
    Server(sim::Bmc& bmc, Trace& trace, int listenFd) : bmc_(bmc), trace_(trace), listenFd_(listenFd) {}

    ~Server()
    {
        for (auto& [id, client] : clients_)
            ::close(client.fd);
    }

    // Until SIGTERM or SIGINT.
    void run()
    {
        while (true) {
            // The poll set is rebuilt every round: index 0 is the signal pipe, 1 is the listener,
            // and then the clients in the order of ids.
            std::vector<pollfd> fds;
            std::vector<uint64_t> ids;
            fds.push_back({g_signalPipe[0], POLLIN, 0});
            // A paused listener stays in the set with no events, so it never triggers accept.
            fds.push_back({listenFd_, static_cast<short>(acceptPaused_ ? 0 : POLLIN), 0});
            for (auto& [id, client] : clients_) {
                short events = 0;
                if (client.out.size() < kOutputLimit)
                    events |= POLLIN;
                if (!client.out.empty())
                    events |= POLLOUT;
                fds.push_back({client.fd, events, 0});
                ids.push_back(id);
            }
            // A finite timeout is used only while paused, so ready == 0 means the retry delay has
            // passed.
            const int ready = ::poll(fds.data(), fds.size(), acceptPaused_ ? kAcceptRetryMs : -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                die(1, "poll failed: %s", std::strerror(errno));
            }
            if (ready == 0)
                acceptPaused_ = false;  // try accepting again
            // Any event on the signal pipe ends run; the pipe is not drained.
            if (fds[0].revents)
                return;
            if (fds[1].revents & POLLIN)
                accept();
            // serve may drop the client it handles, but every id occurs only once per round, so no
            // erased entry is visited again.
            for (size_t i = 0; i < ids.size(); ++i) {
                if (fds[i + 2].revents)
                    serve(ids[i], fds[i + 2].revents);
            }
        }
    }

private:
    void accept()
    {
        while (true) {
            // Accepts until the queue is empty; EAGAIN and ECONNABORTED just end this round.
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    pauseAccepting();
                return;  // else EAGAIN or a client that went away
            }
            if (shortOfDescriptors_) {
                shortOfDescriptors_ = false;
                std::fprintf(stderr, "%s: accepting clients again\n", kName);
            }
            // Ids only grow and are never reused, so the map iterates in connection order.
            uint64_t id = ++lastId_;
            Client& client = clients_[id];
            client.fd = fd;
            ucred peer{};
            socklen_t size = sizeof peer;
            // The pid stays 0 when the peer credentials cannot be read.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
                client.pid = peer.pid;
            if (trace_.on())
                trace_.line("conn " + std::to_string(id) + " open pid " + std::to_string(client.pid));
        }
    }

    // The waiting client stays in the listen queue; polling the listener now
    // would only wake this loop again at once.
    void pauseAccepting()
    {
        const int error = errno;
        acceptPaused_ = true;
        if (!shortOfDescriptors_) {
            shortOfDescriptors_ = true;
            std::fprintf(stderr, "%s: cannot accept a client: %s; serving the %zu connected ones meanwhile\n",
                         kName, std::strerror(error), clients_.size());
        }
        if (trace_.on())
            trace_.line(std::string("accept paused: ") + std::strerror(error));
    }

    void drop(uint64_t id, const char* why)
    {
        auto it = clients_.find(id);
        if (it == clients_.end())
            return;
        ::close(it->second.fd);
        clients_.erase(it);
        // Closing a descriptor may relieve EMFILE, so accepting resumes on the next round.
        acceptPaused_ = false;  // a descriptor is free again
        if (trace_.on())
            trace_.line("conn " + std::to_string(id) + " " + why);
    }

    void serve(uint64_t id, short revents)
    {
        // The id comes from this round's map, so the entry exists.
        Client& client = clients_[id];
        if (revents & POLLIN) {
            uint8_t buffer[4096];
            // At most 4096 bytes per wakeup; poll is level-triggered, so the rest arrives on later
            // rounds.
            ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
            if (n == 0)
                return drop(id, "closed");
            if (n < 0) {
                if (errno != EAGAIN && errno != EINTR)
                    return drop(id, "closed (read error)");
            } else {
                client.in.insert(client.in.end(), buffer, buffer + n);
                if (!handleFrames(id, client))
                    return drop(id, "dropped (bad frame)");
            }
        } else if (revents & (POLLHUP | POLLERR)) {
            // A hung-up peer with pending output is kept for the send attempt below, and a failing
            // send then drops it.
            if (client.out.empty())
                return drop(id, "closed");
        }
        if (!client.out.empty()) {
            ssize_t n = ::send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return drop(id, "closed (write error)");
            if (n > 0)
                client.out.erase(client.out.begin(), client.out.begin() + n);
        }
    }

    // Handles every complete request frame; false on a frame that breaks the
    // format.
    bool handleFrames(uint64_t id, Client& client)
    {
        size_t used = 0;
        while (client.in.size() - used >= 4) {
            // The length counts the code and the request bytes, so anything below 4 is malformed.
            // For 06 00 00 00 01 00 00 00 AA BB, the length is 6, the code is 1, the request is AA
            // BB, and used advances by 10.
            const uint32_t length = getU32(client.in.data() + used);
            if (length < 4 || length > host::kSocketMaxFrame)
                return false;
            // An incomplete frame waits in the buffer for more bytes.
            if (client.in.size() - used - 4 < length)
                break;
            const uint8_t* body = client.in.data() + used + 4;
            const uint32_t code = getU32(body);
            std::span<const uint8_t> request(body + 4, length - 4);
            std::vector<uint8_t> response;
            bool answered = bmc_.handle(code, request, response);
            // An oversized response is cut to the protocol maximum before it is framed.
            if (response.size() > host::kIpmiMaxResponse)
                response.resize(host::kIpmiMaxResponse);

            // The length covers the status byte plus the answer: three answer bytes give 04 00 00
            // 00, status 0, then the bytes; no answer gives 01 00 00 00 and status 1.
            putU32(client.out, static_cast<uint32_t>(1 + (answered ? response.size() : 0)));
            client.out.push_back(answered ? host::kSocketAnswered : host::kSocketNoAnswer);
            if (answered)
                client.out.insert(client.out.end(), response.begin(), response.end());

            if (trace_.on()) {
                char head[96];
                std::snprintf(head, sizeof head, "#%llu conn %llu pid %ld code %08X req ",
                              static_cast<unsigned long long>(++sequence_),
                              static_cast<unsigned long long>(id), client.pid, code);
                trace_.line(head + Trace::hex(request.data(), request.size()) + " -> " +
                            (answered ? "rsp " + Trace::hex(response.data(), response.size())
                                      : std::string("no answer")));
            }
            used += 4 + length;
        }
        // Consumed frames are erased in one step after the loop, leaving any partial frame at the
        // front.
        client.in.erase(client.in.begin(), client.in.begin() + used);
        return true;
    }

    sim::Bmc& bmc_;
    Trace& trace_;
    int listenFd_;
    std::map<uint64_t, Client> clients_;
    // Cleared by drop and by the retry timeout.
    bool acceptPaused_ = false;        // the listener is left out of the poll
    bool shortOfDescriptors_ = false;  // reported once until an accept succeeds
    uint64_t lastId_ = 0;
    // Counts every request served across all clients, for the trace.
    uint64_t sequence_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    Arguments args = parseArguments(argc, argv);

    std::string error;
    // The BMC is created before the listener, so a creation failure leaves no socket file behind.
    std::unique_ptr<sim::Bmc> bmc = sim::Bmc::create(args.options, &error);
    if (!bmc)
        die(1, "%s", error.c_str());
    for (const sim::Fault& fault : args.faults)
        bmc->addFault(fault);

    Trace trace(args.trace, args.traceFile);
    installSignals();
    ino_t inode = 0;
    int listenFd = listenOn(args.socketPath, inode);

    std::printf("%s: %s listening on %s\n", kName, args.options.profile.c_str(), args.socketPath.c_str());
    std::fflush(stdout);

    {
        // The inner scope lets the Server destructor close all clients before the listener is
        // closed and the socket file removed.
        Server server(*bmc, trace, listenFd);
        server.run();
    }
    ::close(listenFd);
    // Remove the socket unless someone has put another file there meanwhile.
    struct stat st {};
    // Unlinks only when the path still holds the inode bound at start.
    if (::stat(args.socketPath.c_str(), &st) == 0 && st.st_ino == inode)
        ::unlink(args.socketPath.c_str());
    if (trace.on())
        trace.line("stopped");
    return 0;
}
