// FRU devices 2 and 3: Read FRU Data and Write FRU Data, with writes kept in
// the state folder.
#include "fru.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kStorage = 0x0A;
constexpr uint8_t kReadFruData = 0x11;
constexpr uint8_t kWriteFruData = 0x12;
// Bytes one Read FRU Data answer carries (the core's answers hold 127 bytes).
constexpr size_t kMaxReadCount = 123;
// Data bytes one Write FRU Data request carries.
constexpr size_t kMaxWriteCount = 64;

// A type/length byte (8-bit ASCII) and its text.
void putField(std::vector<uint8_t>& out, const std::string& text)
{
    out.push_back(static_cast<uint8_t>(0xC0 | text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

struct ProductTexts {
    const char* name;
    const char* serialPrefix;
};

ProductTexts productTexts(const Profile& profile)
{
    switch (profile.kind) {
    case 1:
        return {"VYR R120 M2", "VYR12"};
    case 2:
        return {"VYR R220 M3", "VYR22"};
    case 3:
        return {"VYR DX40 Dyad", "VYR40"};
    case 4:
        return {"VYR Brevon B310", "VYR31"};
    default:
        return {"VYR Pesca P520", "VYR52"};
    }
}

fs::path stateFile(const Context& ctx, uint8_t id)
{
    return fs::path(ctx.options.stateDir) / ("module" + std::to_string(ctx.module.index)) /
           ("fru-" + std::to_string(id) + ".bin");
}

// The module's devices: the profile's image, replaced by the state folder's
// copy of a device when there is a whole one.
FruDevices& devices(Context& ctx)
{
    FruDevices& fru = ctx.module.ext<FruDevices>();
    if (fru.ready)
        return fru;
    fru.ready = true;
    for (size_t i = 0; i < FruDevices::kCount; ++i) {
        fru.images[i] = defaultFruImage(ctx.profile, ctx.module.index);
        if (ctx.options.stateDir.empty())
            continue;
        const fs::path file = stateFile(ctx, static_cast<uint8_t>(FruDevices::kFirstId + i));
        std::error_code ec;
        if (!fs::exists(file, ec))
            continue;
        std::ifstream in(file, std::ios::binary);
        FruDevices::Image image{};
        in.read(reinterpret_cast<char*>(image.data()), image.size());
        if (in.gcount() == static_cast<std::streamsize>(image.size()) && in.peek() == EOF)
            fru.images[i] = image;
        else
            std::fprintf(stderr,
                         "corvane-bmcsim: state file %s is not a %zu-byte FRU image; the default is used\n",
                         file.string().c_str(), FruDevices::kSize);
    }
    return fru;
}

// Keeps a device's image in the state folder: written to a temporary file
// and renamed, owner-only like the rest of the state.
void save(const Context& ctx, uint8_t id, const FruDevices::Image& image)
{
    if (ctx.options.stateDir.empty())
        return;
    const fs::path file = stateFile(ctx, id);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    fs::path temporary = file;
    temporary += ".tmp";
    bool ok = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), image.size());
        out.flush();
        ok = static_cast<bool>(out);
    }
    ok = ok && ::chmod(temporary.c_str(), 0600) == 0;
    if (ok)
        fs::rename(temporary, file, ec);
    if (!ok || ec)
        std::fprintf(stderr, "corvane-bmcsim: cannot write state file %s\n", file.string().c_str());
}

bool knownDevice(uint8_t id)
{
    return id >= FruDevices::kFirstId && id < FruDevices::kFirstId + FruDevices::kCount;
}

// Device ID, offset (LS, MS), count: the count returned and the bytes; fewer
// than asked where the device ends.
Reply readFru(Context& ctx, const Request& request)
{
    const uint8_t id = request.data[0];
    const uint16_t offset = le16(request.data, 1);
    const uint8_t count = request.data[3];
    if (!knownDevice(id))
        return Reply::error(cc::kNotPresent);
    if (count == 0)
        return Reply::error(cc::kInvalidField);
    if (count > kMaxReadCount)
        return Reply::error(cc::kCannotReturnBytes);
    if (offset >= FruDevices::kSize)
        return Reply::error(cc::kOutOfRange);
    const FruDevices::Image& image = devices(ctx).device(id);
    const size_t n = std::min<size_t>(count, FruDevices::kSize - offset);
    std::vector<uint8_t> data{static_cast<uint8_t>(n)};
    data.insert(data.end(), image.begin() + offset, image.begin() + offset + n);
    return Reply::ok(std::move(data));
}

// Device ID, offset (LS, MS), the bytes: the count written.
Reply writeFru(Context& ctx, const Request& request)
{
    const uint8_t id = request.data[0];
    const uint16_t offset = le16(request.data, 1);
    const std::span<const uint8_t> bytes = request.data.subspan(3);
    if (!knownDevice(id))
        return Reply::error(cc::kNotPresent);
    if (offset + bytes.size() > FruDevices::kSize)
        return Reply::error(cc::kOutOfRange);
    FruDevices& fru = devices(ctx);
    FruDevices::Image& image = fru.device(id);
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    ++fru.writes;
    save(ctx, id, image);
    return Reply::ok({static_cast<uint8_t>(bytes.size())});
}

}  // namespace

uint8_t fruChecksum(const uint8_t* bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

FruDevices::Image defaultFruImage(const Profile& profile, int module)
{
    FruDevices::Image image{};
    // Common header: format 1, internal use area at 8, product info area at
    // 40, no chassis, board or multi-record area.
    image[0] = 0x01;
    image[1] = FruDevices::kInternalUseAt / 8;
    image[4] = FruDevices::kProductAt / 8;
    image[7] = fruChecksum(image.data(), 7);

    // Internal use area: format version, then the UUID record.
    image[FruDevices::kInternalUseAt] = 0x01;
    uint8_t* record = image.data() + FruDevices::kUuidRecordAt;
    record[0] = 0xC0;  // OEM record
    record[1] = 0x02;
    record[2] = 0x10;  // 16 bytes of UUID
    // A UUID of the profile and module (version 4 layout).
    const std::string seed = profile.name + "/" + std::to_string(module);
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 16; ++i) {
        for (char c : seed)
            hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        hash = (hash ^ static_cast<uint32_t>(i)) * 16777619u;
        record[5 + i] = static_cast<uint8_t>(hash >> 8);
    }
    record[5 + 6] = static_cast<uint8_t>((record[5 + 6] & 0x0F) | 0x40);
    record[5 + 8] = static_cast<uint8_t>((record[5 + 8] & 0x3F) | 0x80);
    record[3] = fruChecksum(record + 5, 16);
    record[4] = fruChecksum(record, 4);

    // Product info area: version, length in 8-byte units, English, then
    // manufacturer, name, part number, version, serial, asset tag, FRU file,
    // the end mark, padding and the checksum.
    const ProductTexts texts = productTexts(profile);
    char part[16];
    std::snprintf(part, sizeof part, "N8100-%04X", profile.productId);
    char serial[24];
    std::snprintf(serial, sizeof serial, "%s%05d", texts.serialPrefix, 318 + module);
    std::vector<uint8_t> product = {0x01, FruDevices::kProductSize / 8, 0x19};
    putField(product, "VYR");
    putField(product, texts.name);
    putField(product, part);
    putField(product, "FR1.0");
    putField(product, serial);
    putField(product, "");
    putField(product, "");
    product.push_back(0xC1);
    product.resize(FruDevices::kProductSize - 1, 0x00);
    product.push_back(fruChecksum(product.data(), product.size()));
    std::copy(product.begin(), product.end(), image.begin() + FruDevices::kProductAt);
    return image;
}

void registerFruCommands(CommandTables& tables, const Profile&)
{
    tables.bmc.add(kStorage, kReadFruData, exactly(4), readFru);
    tables.bmc.add(kStorage, kWriteFruData, between(4, 3 + kMaxWriteCount), writeFru);
}

}  // namespace sim
