#pragma once
// Walking and editing the leaves of a section document (json-c), for the
// robustness sweeps that put wrong kinds and oversized values in every place.
#include <string>
#include <vector>

#include <json-c/json.h>

namespace nettest {

// Every leaf of a document as its path of keys (array elements are reached
// through their index as text).
inline void collectLeaves(json_object* object, std::vector<std::string>& path,
                          std::vector<std::vector<std::string>>& leaves)
{
    if (json_object_is_type(object, json_type_object)) {
        json_object_object_foreach(object, key, value) {
            path.push_back(key);
            collectLeaves(value, path, leaves);
            path.pop_back();
        }
    } else if (json_object_is_type(object, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(object); ++i) {
            path.push_back(std::to_string(i));
            collectLeaves(json_object_array_get_idx(object, i), path, leaves);
            path.pop_back();
        }
    } else {
        leaves.push_back(path);
    }
}

// Replaces the leaf at `path` by `replacement` (owned by the document after).
inline void replaceLeaf(json_object* root, const std::vector<std::string>& path, json_object* replacement)
{
    json_object* parent = root;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        parent = json_object_is_type(parent, json_type_array)
                     ? json_object_array_get_idx(parent, std::stoul(path[i]))
                     : json_object_object_get(parent, path[i].c_str());
    }
    if (json_object_is_type(parent, json_type_array)) {
        json_object_array_put_idx(parent, std::stoul(path.back()), replacement);
    } else {
        json_object_object_add(parent, path.back().c_str(), replacement);
    }
}

// The member at a path of object keys, or nullptr.
inline json_object* memberAt(json_object* object, const std::vector<std::string>& path)
{
    for (const auto& key : path) {
        json_object* next = nullptr;
        if (object == nullptr || !json_object_is_type(object, json_type_object) ||
            !json_object_object_get_ex(object, key.c_str(), &next)) {
            return nullptr;
        }
        object = next;
    }
    return object;
}

} // namespace nettest
