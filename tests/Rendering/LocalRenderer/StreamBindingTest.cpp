// The binding of player streams to the render context, as the video port's callbacks drive it, and the token check
// that admits them.

#include "Common/Utility/Json.h"
#include "Rendering/LocalRenderer/LocalRenderer.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tevra;

struct FakeStream {
    UserIdText id;
    int rendererInfos = 0;
};

PlayerStream* AsStream(FakeStream& stream)
{
    return reinterpret_cast<PlayerStream*>(&stream);
}

FakeStream& Of(PlayerStream* stream)
{
    return *reinterpret_cast<FakeStream*>(stream);
}

LocalRendererServices FakeServices()
{
    LocalRendererServices services;
    services.streams.userId = [](PlayerStream* stream, UserIdText& out) { out = Of(stream).id; };
    services.streams.sendRendererInfo = [](PlayerStream* stream) { ++Of(stream).rendererInfos; };
    return services;
}

StreamToken Token(const std::string& text)
{
    StreamToken token;
    std::memcpy(token.characters, text.data(), std::min(text.size(), StreamToken::Length));
    return token;
}

class StreamBindingTest : public testing::Test {
protected:
    void SetUp() override { ReplacePropertyRoot(std::make_unique<json::Complex>()); }
    void TearDown() override { ReplacePropertyRoot(std::make_unique<json::Complex>()); }

    LocalRenderer renderer{FakeServices(), nullptr, nullptr};
    LocalRenderContext& context = renderer.Context();
};

TEST_F(StreamBindingTest, OneStreamAtATimeAndOnlyWithTheConfiguredToken)
{
    const std::string configured(64, 'k');
    struct Case {
        const char* property;  // null: none configured
        std::string offered;
        bool admitted;
    };
    const Case cases[] = {
        {nullptr, std::string(64, 'x'), true},
        {nullptr, "", true},
        {"short", std::string(64, 'x'), true},  // a token of another length counts as none
        {configured.c_str(), configured, true},
        {configured.c_str(), std::string(63, 'k') + "j", false},
        {configured.c_str(), std::string(63, 'k'), false},
        {configured.c_str(), "", false},
    };
    for (const Case& c : cases) {
        if (c.property) {
            SetStringProperty("Cloud.Session.Token", c.property);
        } else {
            ReplacePropertyRoot(std::make_unique<json::Complex>());
        }
        FakeStream stream;
        UserIdText id;
        EXPECT_EQ(renderer.CheckStreamToken(Token(c.offered), AsStream(stream), id), c.admitted) << c.offered;
    }

    ReplacePropertyRoot(std::make_unique<json::Complex>());
    FakeStream first, second;
    UserIdText id;
    ASSERT_TRUE(renderer.CheckStreamToken(Token(""), AsStream(first), id));
    renderer.OnStreamConnected(AsStream(first));
    EXPECT_EQ(first.rendererInfos, 1);
    EXPECT_FALSE(renderer.CheckStreamToken(Token(""), AsStream(second), id));
}

TEST_F(StreamBindingTest, OnlyTheBoundStreamUnbindsWhateverItsIdSaysByNow)
{
    FakeStream player, stranger;
    renderer.OnStreamConnected(AsStream(player));
    ASSERT_EQ(context.BoundStream(), AsStream(player));
    EXPECT_FALSE(context.UserId().IsValid());

    // A stranger without an id leaving does not unbind the player.
    renderer.OnStreamDisconnected(AsStream(stranger));
    EXPECT_EQ(context.BoundStream(), AsStream(player));

    // The game's login arrives after the player bound: the ids differ, yet the player's leaving unbinds it, so the
    // next connection cannot inherit its frames.
    UserIdText login;
    login.Assign("abc");
    context.SetUserId(login);
    renderer.OnStreamDisconnected(AsStream(player));
    EXPECT_EQ(context.BoundStream(), nullptr);

    FakeStream next;
    next.id.Assign("abc");
    UserIdText admittedId;
    ASSERT_TRUE(renderer.CheckStreamToken(Token(""), AsStream(next), admittedId));
    EXPECT_STREQ(admittedId.text, "abc");
    renderer.OnStreamConnected(AsStream(next));
    EXPECT_EQ(context.BoundStream(), AsStream(next));
    EXPECT_STREQ(context.UserId().text, "abc");
}

TEST(UserIdTextTest, KeepsOnlyTextsOfThreeTo255Characters)
{
    const struct {
        std::string text;
        bool kept;
    } cases[] = {
        {"", false}, {"ab", false}, {"abc", true}, {std::string(255, 'u'), true}, {std::string(256, 'u'), false}};
    for (const auto& c : cases) {
        UserIdText id;
        id.Assign(c.text.c_str(), c.text.size() + 1);
        EXPECT_EQ(id.IsValid(), c.kept) << c.text.size();
        if (c.kept) {
            EXPECT_EQ(std::string(id.text), c.text);
        }
    }
}

}  // namespace
