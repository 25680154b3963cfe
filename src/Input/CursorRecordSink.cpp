#include "Input/CursorRecordSink.h"

#include <atomic>

namespace tevra {
namespace {

std::atomic<void (*)(int32_t, int32_t)> positionSink{nullptr};
std::atomic<void (*)(bool)> visibilitySink{nullptr};

}  // namespace

void SetCursorRecordSink(const CursorRecordSink& sink)
{
    positionSink = sink.position;
    visibilitySink = sink.visibility;
}

void SendCursorPosition(int32_t x, int32_t y)
{
    if (auto send = positionSink.load()) send(x, y);
}

void SendCursorVisibility(bool shown)
{
    if (auto send = visibilitySink.load()) send(shown);
}

}  // namespace tevra
