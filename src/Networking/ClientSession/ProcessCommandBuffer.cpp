#include "Networking/ClientSession/ProcessCommandBuffer.h"

#include "Networking/ClientSession/ClientSession.h"

namespace tevra {

uint32_t* BeginCommand(uint32_t fid, uint32_t channel, size_t size)
{
    return ClientCommandBuffer().BeginCommand(fid, channel, size);
}

bool EndCommand(uint32_t* command)
{
    return ClientCommandBuffer().EndCommand(command);
}

bool CancelCommand(uint32_t* command)
{
    return ClientCommandBuffer().CancelCommand(command);
}

void ShrinkCommand(uint32_t* command, size_t newSize)
{
    ClientCommandBuffer().ShrinkCommand(command, newSize);
}

bool FlushCommandBuffer(bool frameEnd)
{
    return ClientCommandBuffer().FlushOpenBlock(frameEnd);
}

}  // namespace tevra
