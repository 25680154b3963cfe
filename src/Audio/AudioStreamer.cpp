/*
 * Sends each block to the game port server as an audio record, then forwards it unchanged.
 */
#include "Audio/AudioStreamer.h"

#include "Audio/GamePortRecords.h"
#include "Audio/GamePortServer.h"

namespace tevra {

bool AudioStreamer::Process(const void* data, uint32_t bytes)
{
    GamePortServer::Instance().SendOrQueueRecord(GamePortRecordType::AudioRecord, data, bytes);
    return Forward(data, bytes);
}

}  // namespace tevra
