// The same scenes with Cloud.Performance.CopyOnWrite on: textures and buffers then make their Direct3D 11 objects only
// once they are filled. The setting is read once in a process, so it is set before the first test runs.

#include "Common/Utility/JsonParse.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

namespace {

class CopyOnWriteEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        std::unique_ptr<tevra::json::Value> root;
        tevra::json::Parse(R"({"Cloud": {"Performance": {"CopyOnWrite": true}}})", root, 0);
        ASSERT_TRUE(root);
        tevra::ReplacePropertyRoot(std::move(root));
        ASSERT_TRUE(tevra::GetBoolProperty("Cloud.Performance.CopyOnWrite", false));
    }
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new CopyOnWriteEnvironment);

}  // namespace
