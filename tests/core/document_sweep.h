#pragma once
// Walking and editing a section document by paths of keys (array elements by
// their index as text), for the sweeps that put wrong-kind and over-long
// values in every place of a document.
#include <string>
#include <vector>

#include <json-c/json.h>

namespace coretest {

using JsonPath = std::vector<std::string>;

// Every leaf of a document as its path; with `containers`, the objects and
// arrays below the root too.
inline void collectPaths(json_object* object, JsonPath& path, std::vector<JsonPath>& found, bool containers = false)
{
    const bool isObject = json_object_is_type(object, json_type_object);
    const bool isArray = json_object_is_type(object, json_type_array);
    if ((!isObject && !isArray) || (containers && !path.empty())) {
        found.push_back(path);
    }
    if (isObject) {
        json_object_object_foreach(object, key, value) {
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

inline void collectLeaves(json_object* object, JsonPath& path, std::vector<JsonPath>& leaves)
{
    collectPaths(object, path, leaves, false);
}

// The member at a path, or nullptr.
inline json_object* memberAt(json_object* object, const JsonPath& path)
{
    for (const auto& key : path) {
        json_object* next = nullptr;
        if (json_object_is_type(object, json_type_array)) {
            const size_t index = std::stoul(key);
            next = index < json_object_array_length(object) ? json_object_array_get_idx(object, index) : nullptr;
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

} // namespace coretest
