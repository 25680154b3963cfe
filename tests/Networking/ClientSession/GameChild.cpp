#include "Networking/ClientSession/GameChild.h"

#include <gtest/gtest.h>

#include <functional>

namespace tests::game {

std::string Json(const std::map<std::string, std::string>& values)
{
    struct Node {
        std::map<std::string, Node> children;
        std::string value;
    } root;
    for (const auto& [key, value] : values) {
        Node* node = &root;
        for (size_t start = 0;;) {
            size_t dot = key.find('.', start);
            node = &node->children[key.substr(start, dot - start)];
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        node->value = value;
    }
    std::function<std::string(const Node&)> text = [&](const Node& node) {
        if (node.children.empty()) return node.value;
        std::string out = "{";
        for (const auto& [name, child] : node.children) {
            if (out.size() > 1) out += ",";
            out += "\"" + name + "\":" + text(child);
        }
        return out + "}";
    };
    return text(root);
}

ChildOptions Game(uint16_t port, const std::vector<std::wstring>& exports,
                  const std::map<std::string, std::string>& extra, const std::filesystem::path& folder)
{
    ChildOptions options;
    options.workingDirectory = folder.empty() ? tests::ScratchDir() : folder;
    std::map<std::string, std::string> values = {
        {"Cloud.Network.ServerPort", std::to_string(port)},
        {"Cloud.Session.UserId", "\"abc\""},
        {"Cloud.Session.MaxRetry", "0"},
        {"Cloud.Ostwin.AppDataPath", "\"" + options.workingDirectory.generic_string() + "\""},
    };
    for (const auto& [key, value] : extra) values[key] = value;
    options.properties = Json(values);
    options.arguments = {L"load", (tests::BinDir() / L"StreamProbe.dll").wstring(), L"call", L"ProbeEnterStage2"};
    for (const std::wstring& name : exports) options.arguments.insert(options.arguments.end(), {L"call", name});
    return options;
}

std::future<ChildResult> Start(const ChildOptions& options)
{
    return std::async(std::launch::async, [options] { return tests::RunChild(options); });
}

std::vector<peers::Block> Blocks(ScriptedRenderer& renderer)
{
    std::vector<peers::Block> blocks;
    for (const peers::Frame& frame : renderer.Messages()) {
        auto message = peers::DecodeSessionMessage(frame.payload);
        EXPECT_TRUE(message.has_value());
        if (!message) continue;
        auto block = peers::ParseBlock(message->body);
        EXPECT_TRUE(block.has_value());
        if (block) blocks.push_back(std::move(*block));
    }
    return blocks;
}

bool Release(ScriptedRenderer& renderer)
{
    return renderer.SendBody(peers::BuildBlock({{68, 3, peers::ReplyRecord(0, 1, 0, 0, 0, 0, {})}}));
}

bool Contains(const std::string& text, const std::string& what)
{
    return text.find(what) != std::string::npos;
}

}  // namespace tests::game
