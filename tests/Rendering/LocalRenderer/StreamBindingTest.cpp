// The binding of player streams to the render context, as the video port's callbacks drive it, and the token check
// that admits them.

#include "Common/Utility/Json.h"
#include "Rendering/LocalRenderer/LocalRenderer.h"
#include "Utility/PropertyStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tevra;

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

    // Streams of a server that never listens: their connections are not up, so binding sends them nothing.
    CloudClientStreamingContext& NewStream(const char* id = nullptr)
    {
        CloudClientStreamingContext* stream = server.AcquireContext();
        stream->SetUserId(UserCloudId(id));
        return *stream;
    }

    CloudStreamingServer server;
    LocalRenderer renderer{nullptr, nullptr, nullptr};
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
        UserCloudId id;
        EXPECT_EQ(renderer.CheckStreamToken(Token(c.offered), NewStream(), id), c.admitted) << c.offered;
    }

    ReplacePropertyRoot(std::make_unique<json::Complex>());
    CloudClientStreamingContext& first = NewStream();
    UserCloudId id;
    ASSERT_TRUE(renderer.CheckStreamToken(Token(""), first, id));
    renderer.OnStreamConnected(first);
    EXPECT_EQ(context.BoundStream(), &first);
    EXPECT_FALSE(renderer.CheckStreamToken(Token(""), NewStream(), id));
}

TEST_F(StreamBindingTest, OnlyTheBoundStreamUnbindsWhateverItsIdSaysByNow)
{
    CloudClientStreamingContext& player = NewStream();
    CloudClientStreamingContext& stranger = NewStream();
    renderer.OnStreamConnected(player);
    ASSERT_EQ(context.BoundStream(), &player);
    EXPECT_FALSE(context.UserId().IsValid());

    // A stranger without an id leaving does not unbind the player.
    renderer.OnStreamDisconnected(stranger);
    EXPECT_EQ(context.BoundStream(), &player);

    // The game's login arrives after the player bound: the ids differ, yet the player's leaving unbinds it, so the
    // next connection cannot inherit its frames.
    context.SetUserId(UserCloudId("abc"));
    renderer.OnStreamDisconnected(player);
    EXPECT_EQ(context.BoundStream(), nullptr);

    CloudClientStreamingContext& next = NewStream("abc");
    UserCloudId admittedId;
    ASSERT_TRUE(renderer.CheckStreamToken(Token(""), next, admittedId));
    EXPECT_STREQ(admittedId.Text(), "abc");
    renderer.OnStreamConnected(next);
    EXPECT_EQ(context.BoundStream(), &next);
    EXPECT_STREQ(context.UserId().Text(), "abc");
}

}  // namespace
