#pragma once
// One stage of the audio path: it takes a block of bytes, transforms it and hands its output to the next stage.
// A chain owns its stages from the head on; deleting the head deletes the rest, the last stage first.

#include <cstdint>
#include <memory>

namespace tevra {

class StreamFilter {
public:
    StreamFilter() = default;
    virtual ~StreamFilter() = default;
    StreamFilter(const StreamFilter&) = delete;
    StreamFilter& operator=(const StreamFilter&) = delete;

    // By convention the next stage's result for the transformed block, or true at the end of the chain.
    virtual bool Process(const void* data, uint32_t bytes) = 0;

    // Deletes every stage after this one, the last first.
    virtual void DeleteChain();

    // Appends filter after the last stage of the chain that starts here.
    void Append(std::unique_ptr<StreamFilter> filter);

    StreamFilter* Next() const { return next.get(); }

protected:
    bool Forward(const void* data, uint32_t bytes) { return next ? next->Process(data, bytes) : true; }

private:
    std::unique_ptr<StreamFilter> next;
};

}  // namespace tevra
