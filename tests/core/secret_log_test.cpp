// Secrets never reach the core log: the chunks of a document that holds
// passwords are dumped with "**" for the document bytes, in both directions,
// document pieces logged under a SecretScope show only their length, and the
// error record keeps zeros where a secret was. Documents without secrets are
// dumped as they are (which is what shows that the mask is what hides them).
#include <cstdlib>
#include <sstream>

#include "command_fixture.h"

namespace coretest {
namespace {

// A user-account document whose password crosses a chunk boundary.
const std::string kPassword = "S3cr3t-Pa55w0rd-0f-Adm1n";
std::string userDocument()
{
    return "{ \"USERACCOUNTCONFIG\" : { \"USERINFO\" : [ { \"USERID\" : 2 , \"USERNAME\" : \"admin\" , "
           "\"PASSWORD\" : \"" +
           kPassword + "\" } ] } }";
}

std::string hexOf(const std::string& text)
{
    std::string out;
    char piece[4];
    for (unsigned char c : text) {
        std::snprintf(piece, sizeof piece, "%02X ", c);
        out += piece;
    }
    return out;
}

class SecretLogTest : public CoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CoreTest::SetUp());
        simulate("standard");
        corvane::setDataLogEnabled(true);
    }

    // The bytes of every dump line of one direction ("Input" or "Output")
    // whose bytes start with `prefix`, from byte `from` on, joined in log
    // order; a masked byte reads as '*'.
    std::string dumped(const std::string& direction, const Bytes& prefix, size_t from) const
    {
        std::istringstream lines(logText());
        std::string line, joined;
        while (std::getline(lines, line)) {
            const size_t at = line.find("    " + direction + " size");
            if (at == std::string::npos)
                continue;
            std::istringstream fields(line.substr(line.find(" : ", at) + 3));
            std::vector<int> bytes;  // -1 for "**"
            std::string token;
            while (fields >> token)
                bytes.push_back(token == "**" ? -1 : std::stoi(token, nullptr, 16));
            if (bytes.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), bytes.begin()))
                continue;
            for (size_t i = from; i < bytes.size(); ++i)
                joined += bytes[i] < 0 ? '*' : static_cast<char>(bytes[i]);
        }
        return joined;
    }
    std::string writtenChunks() const { return dumped("Input", {0xF8, 0x34, 0x01}, 8); }
    std::string readChunks() const { return dumped("Output", {0xF8, 0x35, 0x00}, 4); }

    void expectNoPassword() const
    {
        const std::string log = logText();
        EXPECT_EQ(log.find(kPassword), std::string::npos);
        // Not even the hex of a third of it (any chunk holds at least that
        // much of it in one piece).
        for (size_t at = 0; at + 8 <= kPassword.size(); ++at)
            EXPECT_EQ(log.find(hexOf(kPassword.substr(at, 8))), std::string::npos) << at;
    }
};

TEST_F(SecretLogTest, UserSectionWrittenAndReadLeavesNoPasswordInTheLog)
{
    const std::string document = userDocument();
    ASSERT_EQ(setBmcBackupData(SECTION_USERACCOUNTCONFIG, document.c_str()), 0);
    EXPECT_NE(bmc_->document(SECTION_USERACCOUNTCONFIG).find(kPassword), std::string::npos)
        << "the BMC has the password";
    // Every document byte of every chunk is masked; the headers stay.
    EXPECT_EQ(writtenChunks(), std::string(document.size(), '*'));
    EXPECT_EQ(logCount("    Input size  = 04 : F8 34 00 01 "), 1);

    char* read = nullptr;
    ASSERT_EQ(getBmcBackupData(SECTION_USERACCOUNTCONFIG, &read), 0);
    const std::string text = read;
    std::free(read);
    EXPECT_NE(text.find(kPassword), std::string::npos);
    const std::string chunks = readChunks();
    EXPECT_GE(chunks.size(), text.size());
    EXPECT_EQ(chunks.find_first_not_of('*'), std::string::npos);
    expectNoPassword();
}

TEST_F(SecretLogTest, SectionsWithPasswordsAreMaskedOthersAreNot)
{
    struct Case {
        uint8_t section;
        bool masked;
    } cases[] = {
        {SECTION_BASICCONFIG, true},                                     // management password
        {SECTION_USERACCOUNTCONFIG, true}, {SECTION_ALERTCONFIG, true},  // SMTP password
        {SECTION_NETWORKCONFIG, false},    {SECTION_OPERATIONCONFIG, false},
    };
    const std::string document = userDocument();
    for (const Case& c : cases) {
        fs::remove(logPath());
        ASSERT_EQ(setBmcBackupData(c.section, document.c_str()), 0) << int(c.section);
        const std::string chunks = writtenChunks();
        EXPECT_EQ(chunks.find(kPassword) == std::string::npos, c.masked) << int(c.section);
        EXPECT_EQ(chunks == std::string(document.size(), '*'), c.masked) << int(c.section);
    }
}

TEST_F(SecretLogTest, CallersScopeMarksAnyDocumentAndItsPieces)
{
    // A section writer that holds a secret logs its pieces and sends the
    // document under one scope.
    const std::string document = userDocument();
    {
        corvane::SecretScope secret;
        CORE_LOG_PIECE(document);
        ASSERT_EQ(setBmcBackupData(SECTION_NETWORKCONFIG, document.c_str()), 0);
    }
    EXPECT_EQ(logCount("<secret: " + std::to_string(document.size()) + " bytes>"), 1);
    EXPECT_EQ(writtenChunks().find_first_not_of('*'), std::string::npos);
    expectNoPassword();

    // Without a scope the piece is logged as it is.
    CORE_LOG_PIECE("{ \"NETWORKCONFIG\" : {");
    EXPECT_EQ(logCount("{ \"NETWORKCONFIG\" : {"), 1);
}

TEST_F(SecretLogTest, ScopesNestAndEnd)
{
    EXPECT_FALSE(corvane::SecretScope::active());
    {
        corvane::SecretScope answers(corvane::SecretScope::kNothing, 4);
        EXPECT_EQ(corvane::SecretScope::secretFrom(0), corvane::SecretScope::kNothing);
        EXPECT_EQ(corvane::SecretScope::secretFrom(1), 4u);
        {
            corvane::SecretScope all;
            EXPECT_EQ(corvane::SecretScope::secretFrom(0), 2u);
            EXPECT_EQ(corvane::SecretScope::secretFrom(1), 3u);
        }
        EXPECT_TRUE(corvane::SecretScope::active());
        EXPECT_EQ(corvane::SecretScope::secretFrom(0), corvane::SecretScope::kNothing);
        EXPECT_EQ(corvane::SecretScope::secretFrom(1), 4u);
    }
    EXPECT_FALSE(corvane::SecretScope::active());
    EXPECT_EQ(corvane::SecretScope::secretFrom(1), corvane::SecretScope::kNothing);
}

TEST_F(SecretLogTest, ErrorRecordKeepsZerosForTheSecretBytes)
{
    // Every write chunk is refused: the error record keeps the request's
    // header bytes but not the document's.
    bmc_->addFault(fault(0x3E, 0x34, 0xC1, -1, 1));
    const std::string document = userDocument();
    EXPECT_EQ(setBmcBackupData(SECTION_USERACCOUNTCONFIG, document.c_str()), -1);
    // The end request came last: its data (phase 2, handle) and zeros.
    const auto record = lastError();
    EXPECT_EQ(record[0], AGENT_ERROR_COMPLETION_CODE);
    EXPECT_EQ(record[2], 0x34);
    EXPECT_EQ(record[3], 0xC1);
    for (size_t i = 4 + 6; i < record.size(); ++i)
        EXPECT_EQ(record[i], 0) << i;
    expectNoPassword();
}

}  // namespace
}  // namespace coretest
