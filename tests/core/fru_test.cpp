// FRU access against the simulated BMC: busy devices, the chunks of a
// write and their offsets, the checksum rule, the backup and restore of the
// product area and the UUID record, and the headers and files that are
// refused before anything is written.
#include "backup_fixture.h"

namespace {

using namespace coretest;

constexpr uint8_t kStorage = 0x28;  // netfn 0x0A, LUN 0
constexpr uint8_t kRead = 0x11;
constexpr uint8_t kWrite = 0x12;

class FruTest : public BackupTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(BackupTest::SetUp());
        start("dyad");
    }

    // The header of both devices of the common module changed and its
    // checksum made right again.
    void setHeader(size_t index, uint8_t value)
    {
        changeFru(sim::Module::Default, [&](sim::FruDevices& fru) {
            for (auto& image : fru.images) {
                image[index] = value;
                image[7] = sim::fruChecksum(image.data(), 7);
            }
        });
        bmc_->clearExchanges();
    }

    std::string folder() const { return backupDir_.string(); }
};

TEST_F(FruTest, ABusyDeviceIsTriedTenTimesThenTheNextDeviceAnswers)
{
    bmc_->addFault(fault(0x0A, kRead, 0x81, -1, 2));
    uint8_t header[8] = {};
    ASSERT_EQ(readFruData(header, 0, 8), 0);
    const sim::FruDevices::Image image =
        sim::defaultFruImage(*sim::makeProfile(sim::Options{"dyad"}, nullptr), 0);
    EXPECT_EQ(Bytes(header, header + 8), Bytes(image.begin(), image.begin() + 8));
    for (int attempt = 1; attempt <= 10; ++attempt)
        EXPECT_EQ(logCount("FRU Busy retry : " + std::to_string(attempt)), 1);
    EXPECT_EQ(logCount("***** readFruData(Device:3) *****"), 1);
    // Ten tries of device 2 (each with the command core's own ten attempts),
    // then one of device 3.
    EXPECT_EQ(sent(kStorage, kRead, 2).size(), 100u);
    EXPECT_EQ(sent(kStorage, kRead, 3).size(), 1u);

    // Both busy: a failure, not the zeros of the buffer.
    bmc_->addFault(fault(0x0A, kRead, 0x81, -1, 3));
    EXPECT_EQ(readFruData(header, 0, 8), -1);
    // Any other refusal ends a device's tries at once.
    bmc_->clearFaults();
    bmc_->addFault(fault(0x0A, kRead, 0xCB, 10, 2));
    EXPECT_EQ(readFruData(header, 0, 8), 0);
    EXPECT_EQ(logCount("Read FRU Data Command error"), 1);
}

TEST_F(FruTest, ReadingTakesOnlyTheBytesTheDeviceReturned)
{
    uint8_t buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    // The device ends at byte 256: 6 of the 10 bytes asked for come back.
    EXPECT_EQ(readFruData(buffer, 250, 10), -1);
    EXPECT_EQ(logCount("Read FRU Data returned 6 of 10 bytes"), 2);
    EXPECT_EQ(Bytes(buffer, buffer + 16), Bytes(16, 0xEE));
    // Counts an answer cannot carry and offsets past 8 bits are refused.
    bmc_->clearExchanges();
    EXPECT_EQ(readFruData(buffer, 0, 124), -1);
    EXPECT_EQ(readFruData(buffer, 256, 8), -1);
    EXPECT_EQ(readFruData(buffer, 0, 0), -1);
    EXPECT_TRUE(bmc_->exchanges().empty());
}

TEST_F(FruTest, WritesGoInChunksOfSixteenAtTheirWholeOffset)
{
    Bytes data(21);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_EQ(writeFruData(data.data(), 100, 21, 3), 0);
    const auto writes = sent(kStorage, kWrite);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(Bytes(writes[0].begin(), writes[0].begin() + 5), (Bytes{kStorage, kWrite, 3, 100, 0}));
    EXPECT_EQ(writes[0].size(), 5u + 16);
    EXPECT_EQ(Bytes(writes[1].begin(), writes[1].begin() + 5), (Bytes{kStorage, kWrite, 3, 116, 0}));
    EXPECT_EQ(Bytes(writes[1].begin() + 5, writes[1].end()), Bytes(data.begin() + 16, data.end()));
    const sim::FruDevices fru = this->fru();
    EXPECT_EQ(Bytes(fru.images[1].begin() + 100, fru.images[1].begin() + 121), data);

    // A chunk past byte 255 goes to byte 256, never to byte 0 of the device.
    bmc_->clearExchanges();
    EXPECT_EQ(writeFruData(data.data(), 240, 21, 2), -1);
    const auto past = sent(kStorage, kWrite);
    ASSERT_FALSE(past.empty());
    EXPECT_EQ(Bytes(past.back().begin() + 3, past.back().begin() + 5), (Bytes{0x00, 0x01}));
    const sim::FruDevices after = this->fru();
    EXPECT_EQ(Bytes(after.images[0].begin(), after.images[0].begin() + 8),
              Bytes(fru.images[0].begin(), fru.images[0].begin() + 8));
    EXPECT_EQ(Bytes(after.images[0].begin() + 240, after.images[0].end()),
              Bytes(data.begin(), data.begin() + 16));

    // A device busy ten times fails the write.
    bmc_->addFault(fault(0x0A, kWrite, 0x81, -1, 2));
    EXPECT_EQ(writeFruData(data.data(), 100, 21, 2), -1);
    EXPECT_EQ(logCount("FRU device stayed busy"), 1);
}

TEST_F(FruTest, TheChecksumRuleCountsSignedBytes)
{
    const struct {
        Bytes bytes;
        uint8_t checksum;
        int32_t remainder;
    } cases[] = {
        {{0x01, 0x02, 0x03}, 0xFA, 0},   {{}, 0x00, 0},
        {{0x80, 0x80}, 0x00, 0},                                // -128 + -128 = -256
        {{0x01, 0x02, 0x03}, 0xFB, 1},   {{0x80}, 0x00, -128},  // the sign of the sum
        {{0x7F, 0x7F, 0x7F}, 0x7F, 252}, {{0xFF, 0xFF}, 0xFF, -3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkFruData(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.checksum),
                  c.remainder);
}

TEST_F(FruTest, TheBackupSavesTheExactAreasAndTheRestoreWritesThemToBothDevices)
{
    ASSERT_EQ(execute_fru_backup(folder().c_str()), 0);
    const sim::FruDevices source = fru();
    const std::string product = readFile(backupDir_ / "fru_product.dat");
    const std::string uuid = readFile(backupDir_ / "fru_uuid.dat");
    ASSERT_EQ(product.size(), 88u);
    ASSERT_EQ(uuid.size(), 21u);
    EXPECT_EQ(product, std::string(source.images[0].begin() + sim::FruDevices::kProductAt,
                                   source.images[0].begin() + sim::FruDevices::kProductAt + 88));
    EXPECT_EQ(uuid, std::string(source.images[0].begin() + sim::FruDevices::kUuidRecordAt,
                                source.images[0].begin() + sim::FruDevices::kUuidRecordAt + 21));

    // The BMC's own header decides where the images go: here the product
    // area moved to byte 128.
    setHeader(4, 128 / 8);
    ASSERT_EQ(execute_fru_restore(folder().c_str(), 0), 0);
    const sim::FruDevices restored = fru(sim::Module::Module0);
    for (const auto& image : restored.images) {
        EXPECT_EQ(std::string(image.begin() + 128, image.begin() + 216), product);
        EXPECT_EQ(std::string(image.begin() + sim::FruDevices::kUuidRecordAt,
                              image.begin() + sim::FruDevices::kUuidRecordAt + 21),
                  uuid);
    }
    // Written through module 0, the selection cleared afterwards.
    for (const sim::Exchange& e : bmc_->exchanges()) {
        if (e.request.size() > 1 && e.request[1] == kWrite) {
            EXPECT_EQ(e.code, host::kIpmiRequestModule0);
        }
    }
    EXPECT_EQ(corvane::g_bmc_mod, -1);
}

TEST_F(FruTest, AUuidWithAWrongChecksumIsNeitherSavedNorWritten)
{
    changeFru(sim::Module::Default, [](sim::FruDevices& fru) {
        for (auto& image : fru.images)
            image[sim::FruDevices::kUuidRecordAt + 10] ^= 0x01;  // a UUID byte, checksums unchanged
    });
    EXPECT_EQ(execute_fru_backup(folder().c_str()), CORVANE_FRU_UUID_FAILED);
    EXPECT_TRUE(fs::exists(backupDir_ / "fru_product.dat"));
    EXPECT_FALSE(fs::exists(backupDir_ / "fru_uuid.dat"));
    EXPECT_NE(logText().find(" : UUID chechsum error : "), std::string::npos);

    // The same record in a backup file: the product area is restored, the
    // UUID record nowhere.
    const sim::FruDevices bad = fru();
    writeFile(backupDir_ / "fru_uuid.dat",
              std::string(bad.images[0].begin() + sim::FruDevices::kUuidRecordAt,
                          bad.images[0].begin() + sim::FruDevices::kUuidRecordAt + 21));
    bmc_->clearExchanges();
    EXPECT_EQ(execute_fru_restore(folder().c_str(), 0), CORVANE_FRU_UUID_FAILED);
    for (const Bytes& write : sent(kStorage, kWrite)) {
        EXPECT_GE(write[3], sim::FruDevices::kProductAt);
        EXPECT_LT(write[3], sim::FruDevices::kProductAt + 88);
    }
    EXPECT_EQ(sent(kStorage, kWrite).size(), 12u);  // 88 bytes in 6 chunks, to 2 devices

    // A record whose header checksum fails, with a UUID starting with 0.
    std::string header = readFile(backupDir_ / "fru_uuid.dat");
    header[5] = 0;
    header[0] ^= 0x10;
    writeFile(backupDir_ / "fru_uuid.dat", header);
    EXPECT_EQ(execute_fru_restore(folder().c_str(), 0), CORVANE_FRU_UUID_FAILED);
    EXPECT_NE(logText().find(" : UUID Header chechsum error : "), std::string::npos);
}

TEST_F(FruTest, WithTheUuidFlagOnlyTheProductAreaIsRestored)
{
    ASSERT_EQ(execute_fru_backup(folder().c_str()), 0);
    // Not even opened: a folder in its place would fail any read.
    fs::remove(backupDir_ / "fru_uuid.dat");
    fs::create_directory(backupDir_ / "fru_uuid.dat");
    bmc_->clearExchanges();
    EXPECT_EQ(execute_fru_restore(folder().c_str(), 1), 0);
    EXPECT_EQ(sent(kStorage, kWrite).size(), 12u);
    EXPECT_EQ(logCount("Failed to get UUID"), 0);
}

TEST_F(FruTest, ImagesOfAnotherSizeAreRefusedBeforeAnythingIsWritten)
{
    ASSERT_EQ(execute_fru_backup(folder().c_str()), 0);
    const std::string product = readFile(backupDir_ / "fru_product.dat");
    const std::string uuid = readFile(backupDir_ / "fru_uuid.dat");
    for (const std::string& bad : {product.substr(0, 87), std::string(), product + "x"}) {
        SCOPED_TRACE(bad.size());
        writeFile(backupDir_ / "fru_product.dat", bad);
        writeFile(backupDir_ / "fru_uuid.dat", bad.empty() ? std::string() : uuid.substr(0, 20));
        bmc_->clearExchanges();
        EXPECT_EQ(execute_fru_restore(folder().c_str(), 0), CORVANE_FRU_PRODUCT_FAILED);
        EXPECT_TRUE(sent(kStorage, kWrite).empty());
    }
    EXPECT_EQ(logCount("Failed to get FRU Product Info"), 3);
    EXPECT_EQ(logCount("Failed to get UUID"), 3);
}

TEST_F(FruTest, AreasBeyondTheEightBitOffsetsAreRefused)
{
    ASSERT_EQ(execute_fru_backup(folder().c_str()), 0);
    // Product area at byte 256: nothing read or written anywhere else.
    setHeader(4, 32);
    EXPECT_EQ(execute_fru_backup(folder().c_str()), -1);
    EXPECT_EQ(execute_fru_restore(folder().c_str(), 1), CORVANE_FRU_PRODUCT_FAILED);
    EXPECT_EQ(logCount("Product Info area offset 256 is not within the FRU's first 256 bytes"), 2);
    EXPECT_TRUE(sent(kStorage, kWrite).empty());
    for (const Bytes& read : sent(kStorage, kRead))
        EXPECT_EQ(read[3], 0);  // the header only

    // No internal use area: the UUID record has no place.
    setHeader(4, sim::FruDevices::kProductAt / 8);
    setHeader(1, 0);
    EXPECT_EQ(execute_fru_backup(folder().c_str()), CORVANE_FRU_UUID_FAILED);
    EXPECT_EQ(execute_fru_restore(folder().c_str(), 0), CORVANE_FRU_UUID_FAILED);
    for (const Bytes& write : sent(kStorage, kWrite))
        EXPECT_GE(write[3], sim::FruDevices::kProductAt);

    // A header whose checksum fails ends both at once.
    changeFru(sim::Module::Default, [](sim::FruDevices& fru) {
        for (auto& image : fru.images)
            image[7] ^= 0x01;
    });
    bmc_->clearExchanges();
    EXPECT_EQ(execute_fru_backup(folder().c_str()), -1);
    EXPECT_EQ(execute_fru_restore(folder().c_str(), 0), -1);
    EXPECT_NE(logText().find(" : Common Header chechsum error : "), std::string::npos);
    EXPECT_TRUE(sent(kStorage, kWrite).empty());
}

TEST_F(FruTest, BothModulesInactiveSendNothing)
{
    ASSERT_EQ(execute_fru_backup(folder().c_str()), 0);
    bmc_->setModulePresent(sim::Module::Module0, false);
    bmc_->setModulePresent(sim::Module::Module1, false);
    int32_t module0 = 0, module1 = 0;
    checkBmcModules(&module0, &module1);
    bmc_->clearExchanges();
    EXPECT_EQ(execute_fru_restore(folder().c_str(), 0), -1);
    EXPECT_EQ(logCount("Both modules are NG"), 1);
    EXPECT_TRUE(bmc_->exchanges().empty());
}

TEST_F(FruTest, TheSimulatorKeepsFruWritesInItsStateFolder)
{
    sim::Options options;
    options.profile = "dyad";
    options.stateDir = (dir_ / "state").string();
    createBmc(options);
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_EQ(writeFruData(bytes, 200, 3, 3), 0);
    EXPECT_EQ(modeOf(dir_ / "state" / "module0" / "fru-3.bin"), 0600u);
    createBmc(options);
    const sim::FruDevices fru = this->fru(sim::Module::Module0);
    EXPECT_EQ(Bytes(fru.images[1].begin() + 200, fru.images[1].begin() + 203), (Bytes{1, 2, 3}));
    EXPECT_EQ(fru.images[0][200], 0);
    // The BIOS NVRAM image the sample scripts use lives there too.
    EXPECT_EQ(fs::file_size(dir_ / "state" / "bios-nvram.bin"), 8192u);
}

}  // namespace
