#pragma once
// Installs a property tree from JSON text for one test, and an empty one again afterwards.

#include "Common/Utility/Json.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <string>

namespace tests {

class PropertyTreeTest : public testing::Test {
protected:
    void TearDown() override { tevra::ReplacePropertyRoot(std::make_unique<tevra::json::Complex>()); }

    static void UseTree(const std::string& text)
    {
        std::unique_ptr<tevra::json::Value> root;
        ASSERT_NE(tevra::json::Parse(text.c_str(), root, 0), nullptr) << text;
        tevra::ReplacePropertyRoot(std::move(root));
    }

    // The compact text of the node at key, or "absent".
    static std::string NodeText(const char* key)
    {
        std::unique_ptr<tevra::json::Value> node = tevra::CopyPropertyNode(key);
        if (!node) return "absent";
        std::string text;
        return node->Serialize(text, true, 0);
    }
};

}  // namespace tests
