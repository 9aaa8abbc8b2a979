// The stand-in BIOS NVRAM image in the state folder.
#include "bios_nvram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace sim {

bool ensureBiosNvram(const std::string& stateDir, const Profile& profile, std::string* error)
{
    const std::string path = stateDir + "/" + kBiosNvramFile;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    // A recognisable image: a signature with the profile's name, then a
    // pattern of the profile's device ID.
    std::vector<uint8_t> image(kBiosNvramSize);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 7 + profile.deviceId) & 0xFF);
    const std::string signature = "VYRNVRAM " + profile.name;
    std::memcpy(image.data(), signature.data(), std::min(signature.size(), image.size()));

    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0 && ::write(fd, image.data(), image.size()) == static_cast<ssize_t>(image.size());
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        if (error)
            *error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
    }
    return ok;
}

}  // namespace sim
