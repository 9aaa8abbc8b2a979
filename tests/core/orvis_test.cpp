// The management agent's BMC account (clear_OrvisMng, set_OrvisMng) and the
// five IPMI user commands it is made of, against the simulated BMC's users.
#include "command_fixture.h"

#include <cstring>

#include "../../sim/src/users.h"
#include "corvane/maintenance.h"

namespace {

using namespace coretest;

class OrvisTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        simulate("brevon");
    }

    sim::SimUser user(uint8_t id)
    {
        sim::SimUser copy;
        bmc_->withModuleState(sim::Module::Default,
                              [&](sim::ModuleState& state) { copy = state.ext<sim::UserTable>().users[id]; });
        return copy;
    }

    OrvisMngAccount account(const char* key)
    {
        OrvisMngAccount record;
        EXPECT_EQ(clear_OrvisMng(&record, 10, 1, "QLX"), 0);
        std::snprintf(record.password, sizeof(record.password), "%s", key);
        return record;
    }

    // The user commands sent, as (command, operation byte for 0x47).
    std::vector<Bytes> userRequests() const
    {
        std::vector<Bytes> out;
        for (const Bytes& r : requests()) {
            if (r.size() >= 2 && r[0] == 0x18 && r[1] != 0x01) {
                out.push_back(r);
            }
        }
        return out;
    }
};

Bytes padded(Bytes head, const char* text)
{
    Bytes field(16, 0);
    std::memcpy(field.data(), text, std::strlen(text));
    head.insert(head.end(), field.begin(), field.end());
    return head;
}

TEST_F(OrvisTest, CreatesTheAccountAndDisablesTheAnonymousUser)
{
    const OrvisMngAccount record = account("holvi");
    ASSERT_EQ(set_OrvisMng(&record), 0);

    const std::vector<Bytes> expected = {
        {0x18, 0x43, 0xB1, 0x0A, 0x04, 0x00},
        padded({0x18, 0x45, 0x0A}, "QLX"),
        padded({0x18, 0x47, 0x0A, 0x01}, ""),
        padded({0x18, 0x47, 0x0A, 0x02}, "holvi"),
        {0x18, 0x4C, 0x01, 0x0A, 0x02, 0x00, 0x00, 0x00},
        padded({0x18, 0x47, 0x01, 0x00}, ""),
    };
    EXPECT_EQ(userRequests(), expected);

    const sim::SimUser agent = user(10);
    EXPECT_EQ(agent.name, "QLX");
    EXPECT_EQ(agent.password, "holvi");
    EXPECT_TRUE(agent.enabled);
    EXPECT_EQ(agent.accessChannel, 1);
    EXPECT_EQ(agent.privilegeLimit, 4);
    EXPECT_TRUE(agent.solEnabled);
    EXPECT_FALSE(user(1).enabled);
}

TEST_F(OrvisTest, StopsAtTheFirstFailingStep)
{
    bmc_->addFault(fault(0x06, 0x45, 0xCC, -1));
    const OrvisMngAccount record = account("holvi");
    EXPECT_EQ(set_OrvisMng(&record), -1);
    // Access bits set, no name, no password, and user 1 as it was.
    EXPECT_EQ(user(10).accessChannel, 1);
    EXPECT_EQ(user(10).name, "");
    EXPECT_FALSE(user(10).enabled);
    EXPECT_TRUE(user(1).enabled);
    for (const Bytes& r : userRequests()) {
        EXPECT_NE(r[1], 0x47);
        EXPECT_NE(r[1], 0x4C);
    }
}

TEST_F(OrvisTest, PasswordIsNotSentWhenEnablingTheUserFails)
{
    bmc_->addFault(fault(0x06, 0x47, 0xCC, -1));
    EXPECT_EQ(set_UserPassword(10, "holvi"), -1);
    int passwordRequests = 0;
    for (const Bytes& r : userRequests()) {
        if (r[1] == 0x47) {
            ++passwordRequests;
            EXPECT_EQ(r[3], 0x01);  // only the enable step (retried by the command core)
        }
    }
    EXPECT_GE(passwordRequests, 1);
}

// The BMC enables the user but refuses its password: the user is switched
// off again, so that no enabled account with its old password stays behind.
TEST_F(OrvisTest, UserIsDisabledAgainWhenThePasswordIsRefused)
{
    // Forwards to the simulated BMC, refusing only Set User Password's
    // set-password operation (and, when asked, the disable operation too).
    bool refuseDisable = false;
    std::vector<Bytes> passwordRequests;
    serve([&](uint32_t code, std::span<const uint8_t> request, std::vector<uint8_t>& response) {
        const bool passwordRequest = request.size() >= 4 && request[0] == 0x18 && request[1] == 0x47;
        if (passwordRequest) {
            passwordRequests.emplace_back(request.begin(), request.end());
        }
        if (passwordRequest && (request[3] == 0x02 || (refuseDisable && request[3] == 0x00))) {
            response = {0x1C, 0x47, 0xCC};
            return true;
        }
        return bmc_->handle(code, request, response);
    });
    for (const bool disableRefused : {false, true}) {
        refuseDisable = disableRefused;
        bmc_->withModuleState(sim::Module::Default, [](sim::ModuleState& state) {
            sim::SimUser& agent = state.ext<sim::UserTable>().users[10];
            agent.enabled = false;
            agent.password = "old";
        });
        passwordRequests.clear();
        EXPECT_EQ(set_UserPassword(10, "holvi"), -1);
        EXPECT_EQ(user(10).password, "old");
        EXPECT_EQ(user(10).enabled, disableRefused) << "disable refused: " << disableRefused;
        // Enable, then set (repeated by the command core), then disable.
        const std::vector<Bytes>& sent = passwordRequests;
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent.front(), padded({0x18, 0x47, 0x0A, 0x01}, ""));
        EXPECT_EQ(sent[1], padded({0x18, 0x47, 0x0A, 0x02}, "holvi"));
        if (!disableRefused) {
            EXPECT_EQ(sent.back(), padded({0x18, 0x47, 0x0A, 0x00}, ""));
        }
    }
    EXPECT_EQ(logCount("set_UserPassword error : password not set, user 10 disabled again"), 1);
    EXPECT_EQ(logCount("set_UserPassword error : password not set, user 10 could not be disabled again"), 1);

    // set_OrvisMng stops there: no payload access, user 1 untouched.
    bmc_->clearExchanges();
    refuseDisable = false;
    passwordRequests.clear();
    const OrvisMngAccount record = account("holvi");
    EXPECT_EQ(set_OrvisMng(&record), -1);
    EXPECT_FALSE(user(10).enabled);
    EXPECT_TRUE(user(1).enabled);
    for (const Bytes& r : userRequests()) {
        EXPECT_NE(r[1], 0x4C);
    }
}

TEST_F(OrvisTest, RefusesWhatDoesNotFitTheRequestsWithoutSending)
{
    EXPECT_EQ(set_UserName(10, "ABCDEFGHIJKLMNOPQ"), -1);  // 17 characters
    EXPECT_EQ(set_UserPassword(10, "ABCDEFGHIJKLMNOPQ"), -1);
    EXPECT_EQ(set_UserName(10, nullptr), -1);
    EXPECT_EQ(set_UserAccess(10, 16), -1);              // channel has four bits
    EXPECT_EQ(set_UserAccess(0, 1), -1);                // user 0 is reserved
    EXPECT_EQ(set_UserPayloadAccessEnable(1, 64), -1);  // user ID has six bits
    EXPECT_EQ(set_DisableUser(64), -1);

    OrvisMngAccount unterminated = account("holvi");
    std::memset(unterminated.password, 'A', sizeof(unterminated.password));
    EXPECT_EQ(set_OrvisMng(&unterminated), -1);
    OrvisMngAccount badChannel = account("holvi");
    badChannel.channel = 16;
    EXPECT_EQ(set_OrvisMng(&badChannel), -1);
    EXPECT_EQ(set_OrvisMng(nullptr), -1);
    EXPECT_TRUE(userRequests().empty());

    // Sixteen characters fit exactly.
    EXPECT_EQ(set_UserName(10, "ABCDEFGHIJKLMNOP"), 0);
    EXPECT_EQ(user(10).name, "ABCDEFGHIJKLMNOP");
}

TEST_F(OrvisTest, ClearFillsTheRecordAndCutsTheName)
{
    OrvisMngAccount record;
    std::memset(&record, 0x7F, sizeof(record));
    EXPECT_EQ(clear_OrvisMng(&record, 10, 1, "ABCDEFGHIJKLMNOPQRST"), 0);
    EXPECT_STREQ(record.userName, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(record.password, "");
    EXPECT_EQ(record.userId, 10);
    EXPECT_EQ(record.channel, 1);
    EXPECT_EQ(clear_OrvisMng(nullptr, 10, 1, "QLX"), -1);
}

TEST_F(OrvisTest, PasswordNeverReachesTheLog)
{
    ASSERT_GT(initializeCorvane(0), 0);  // turns the request dumps on
    const OrvisMngAccount record = account("holvi");
    ASSERT_EQ(set_OrvisMng(&record), 0);
    const std::string log = logText();
    EXPECT_NE(log.find("18 47 0A 02 ** **"), std::string::npos);
    EXPECT_EQ(log.find("68 6F 6C 76 69"), std::string::npos);  // "holvi"
    EXPECT_NE(log.find("51 4C 58"), std::string::npos);        // the user name is no secret
}

}  // namespace
