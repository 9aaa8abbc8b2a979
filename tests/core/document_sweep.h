#pragma once
// Walking and editing a section document by paths of keys (array elements by
// their index as text), for the sweeps that put wrong-kind and over-long
// values in every place of a document.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json-c/json.h>

namespace coretest {

using JsonPath = std::vector<std::string>;

// Every leaf of a document as its path; with `containers`, the objects and
// arrays below the root too.
inline void collectPaths(json_object* object, JsonPath& path, std::vector<JsonPath>& found,
                         bool containers = false)
{
    const bool isObject = json_object_is_type(object, json_type_object);
    const bool isArray = json_object_is_type(object, json_type_array);
    if ((!isObject && !isArray) || (containers && !path.empty())) {
        found.push_back(path);
    }
    if (isObject) {
        json_object_object_foreach(object, key, value)
        {
            path.push_back(key);
            collectPaths(value, path, found, containers);
            path.pop_back();
        }
    } else if (isArray) {
        for (size_t i = 0; i < json_object_array_length(object); ++i) {
            path.push_back(std::to_string(i));
            collectPaths(json_object_array_get_idx(object, i), path, found, containers);
            path.pop_back();
        }
    }
}

// Every leaf of a document as its path.
inline std::vector<JsonPath> leavesOf(json_object* root)
{
    std::vector<JsonPath> leaves;
    JsonPath path;
    collectPaths(root, path, leaves);
    return leaves;
}

// The member at a path, or nullptr.
inline json_object* memberAt(json_object* object, const JsonPath& path)
{
    for (const auto& key : path) {
        json_object* next = nullptr;
        if (json_object_is_type(object, json_type_array)) {
            const size_t index = std::stoul(key);
            next =
                index < json_object_array_length(object) ? json_object_array_get_idx(object, index) : nullptr;
        } else if (json_object_is_type(object, json_type_object)) {
            json_object_object_get_ex(object, key.c_str(), &next);
        }
        if (next == nullptr) {
            return nullptr;
        }
        object = next;
    }
    return object;
}

// Replaces the member at `path` by `replacement` (owned by the document after).
inline void replaceLeaf(json_object* root, const JsonPath& path, json_object* replacement)
{
    json_object* parent = memberAt(root, JsonPath(path.begin(), path.end() - 1));
    if (json_object_is_type(parent, json_type_array)) {
        json_object_array_put_idx(parent, std::stoul(path.back()), replacement);
    } else {
        json_object_object_add(parent, path.back().c_str(), replacement);
    }
}

// The wrong values a sweep puts in place of a leaf, by kind: a text longer
// than every field, an (empty) array, a number below the int32 range.
constexpr int kLongTextKind = 0;
constexpr int kArrayKind = 1;
constexpr int kBelowInt32Kind = 2;
constexpr int kWrongKinds = 3;
constexpr int64_t kBelowInt32 = -2147483649LL;

inline json_object* wrongValue(int kind, const std::string& longText)
{
    return kind == kLongTextKind ? json_object_new_string(longText.c_str())
           : kind == kArrayKind  ? json_object_new_array()
                                 : json_object_new_int64(kBelowInt32);
}

// Sweeps the leaves of the document `original` (those `keep` keeps, all
// without it): for every leaf and wrong kind, visit(leaf, kind, document,
// before) with `document` the text of `original` holding the wrong value of
// that kind at that leaf, and `before` the leaf as `original` holds it.
template <class Visit>
void sweepWrongValues(const std::string& original, const std::string& longText, Visit visit,
                      const std::function<bool(json_object* root, const JsonPath& leaf)>& keep = {})
{
    using Json = std::unique_ptr<json_object, decltype(&json_object_put)>;
    const Json originalRoot(json_tokener_parse(original.c_str()), &json_object_put);
    ASSERT_TRUE(originalRoot);
    std::vector<JsonPath> leaves = leavesOf(originalRoot.get());
    if (keep) {
        std::erase_if(leaves, [&](const JsonPath& leaf) { return !keep(originalRoot.get(), leaf); });
    }
    ASSERT_FALSE(leaves.empty());
    for (const auto& leaf : leaves) {
        for (int kind = 0; kind < kWrongKinds; ++kind) {
            const Json root(json_tokener_parse(original.c_str()), &json_object_put);
            replaceLeaf(root.get(), leaf, wrongValue(kind, longText));
            visit(leaf, kind, std::string(json_object_to_json_string(root.get())),
                  memberAt(originalRoot.get(), leaf));
        }
    }
}

// What went back at a leaf whose value the pages did not change: the wrong
// value the sweep put there, never cut or clamped (a text where the BMC held
// a text, a number where it held a number).
inline void expectWrittenAsHeld(json_object* before, json_object* back, int kind, const std::string& longText,
                                const std::string& leaf)
{
    if (kind == kLongTextKind && json_object_is_type(before, json_type_string)) {
        EXPECT_EQ(json_object_get_string(back), longText) << "leaf " << leaf;
    }
    if (kind == kBelowInt32Kind && json_object_is_type(before, json_type_int)) {
        EXPECT_EQ(json_object_get_int64(back), kBelowInt32) << "leaf " << leaf;
    }
}

}  // namespace coretest
