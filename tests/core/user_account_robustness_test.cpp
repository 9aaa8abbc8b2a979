// A user account document with values of the wrong kind or size in any
// place: the reader copies within its fields or refuses, and whatever it read
// goes back through the pages as a valid document that holds the BMC's own
// values where the pages changed nothing (under the sanitizers this sweep is
// what shows an unbounded copy).
#include <string>
#include <vector>

#include "command/command_internal.h"
#include "document_sweep.h"
#include "user_account_fixture.h"

namespace usertest {
namespace {

using coretest::JsonPath;

class UserRobustness : public UserAccountFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // Reads through the pages and writes the records back unchanged; false
    // when the read refused the document. What was read is always written
    // (the BMC refuses a document that is no valid JSON).
    bool readAndWriteBack()
    {
        UserRecords r;
        if (get_bmcUsrAcct(r.users) != 0) {
            return false;  // refused: fine, as long as nothing overran
        }
        get_bmcUsrActdProp(&r.actd, 0);
        get_bmcUsrActdGrp(r.actdGroups, 0);
        get_bmcUsrLdap(&r.ldap, 0);
        if (is_JsonFormat() == 1) {
            get_bmcUsrLdapGrp(r.ldapGroups, 0);
        }
        bmc_->clearExchanges();
        EXPECT_EQ(writeAll(r), 0) << writtenText().substr(0, 300);
        return true;
    }
};

TEST_P(UserRobustness, WrongKindsAndOversizedValuesAreReadWithinBoundsAndWrittenBackAsHeld)
{
    ASSERT_NO_FATAL_FAILURE(startWithModules(GetParam()));
    // Hundreds of transfers: without the request dumps in the log.
    corvane::setDataLogEnabled(false);
    const std::string original = bmc_->document(SECTION_USERACCOUNTCONFIG);
    const Json originalRoot(json_tokener_parse(original.c_str()));
    ASSERT_TRUE(originalRoot);
    // Entries of one list are read alike: the first and the last of each
    // list stand for all.
    const auto firstOrLast = [](json_object* root, const JsonPath& leaf) {
        for (size_t i = 1; i < leaf.size(); ++i) {
            json_object* list = coretest::memberAt(root, JsonPath(leaf.begin(), leaf.begin() + i));
            if (json_object_is_type(list, json_type_array)) {
                const size_t index = std::stoul(leaf[i]);
                if (index != 0 && index + 1 != json_object_array_length(list)) {
                    return false;
                }
            }
        }
        return true;
    };

    // Longer than every field, with characters a document must escape.
    const std::string longText = std::string(3000, 'Q') + "\"\\\x01";
    const auto visit = [&](const JsonPath& leaf, int kind, const std::string& document, json_object* before) {
        setUsers(document);
        if (!readAndWriteBack()) {
            return;
        }
        Json written = writtenJson();
        ASSERT_TRUE(written) << leaf.back() << " kind " << kind << ": " << writtenText().substr(0, 200);
        json_object* back = coretest::memberAt(written.get(), leaf);
        if (back == nullptr) {
            return;  // not written in this layout
        }
        coretest::expectWrittenAsHeld(before, back, kind, longText, leaf.back());
    };
    coretest::sweepWrongValues(original, longText, visit, firstOrLast);

    // Objects and lists of the wrong kind: refused, nothing written.
    std::vector<JsonPath> containers;
    JsonPath path;
    coretest::collectPaths(originalRoot.get(), path, containers, true);
    for (const auto& container : containers) {
        json_object* node = coretest::memberAt(originalRoot.get(), container);
        if (!json_object_is_type(node, json_type_object) && !json_object_is_type(node, json_type_array)) {
            continue;
        }
        Json root(json_tokener_parse(original.c_str()));
        coretest::replaceLeaf(root.get(), container, json_object_new_string("not a container"));
        setUsers(json_object_to_json_string(root.get()));
        EXPECT_EQ(get_bmcUserAccount(), -1) << container.back();
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, UserRobustness, ::testing::Values("standard", "dyad", "pesca"));

}  // namespace
}  // namespace usertest
