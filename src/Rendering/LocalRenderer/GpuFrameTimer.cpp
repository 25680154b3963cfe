#include "Rendering/LocalRenderer/GpuFrameTimer.h"

namespace tevra {

namespace {

GpuFrameTimer::QueryPtr CreateQuery(ID3D11Device* device, D3D11_QUERY kind)
{
    D3D11_QUERY_DESC desc = {kind, 0};
    GpuFrameTimer::QueryPtr query;
    if (FAILED(device->CreateQuery(&desc, &query))) query.Reset();
    return query;
}

enum class Result { Ready, NotYet, Failed };

// A query that was never issued (its buffer could not be timed) fails instead of staying not ready, so that its set
// is given up rather than blocking every later frame.
template <typename Value>
Result Read(ID3D11DeviceContext* context, ID3D11Query* query, Value& value)
{
    HRESULT result = context->GetData(query, &value, sizeof(value), 0);
    if (result == S_OK) return Result::Ready;
    return result == S_FALSE ? Result::NotYet : Result::Failed;
}

}  // namespace

GpuFrameTimer::GpuFrameTimer(ID3D11Device* device, ID3D11DeviceContext* context) : device(device), context(context) {}

bool GpuFrameTimer::Begin()
{
    if (!current) {
        std::unique_ptr<QuerySet> set;
        if (!freeSets.empty()) {
            set = std::move(freeSets.front());
            freeSets.pop_front();
        } else {
            set = std::make_unique<QuerySet>();
            set->frameBegin = CreateQuery(device, D3D11_QUERY_TIMESTAMP);
            set->present = CreateQuery(device, D3D11_QUERY_TIMESTAMP);
            set->encoderBegin = CreateQuery(device, D3D11_QUERY_TIMESTAMP);
            set->encoderEnd = CreateQuery(device, D3D11_QUERY_TIMESTAMP);
            if (!set->frameBegin || !set->present || !set->encoderBegin || !set->encoderEnd) return false;
        }
        current = set.get();
        busySets.push_back(std::move(set));
    }
    QueryPtr disjoint;
    if (!current->freeDisjoint.empty()) {
        disjoint = std::move(current->freeDisjoint.front());
        current->freeDisjoint.pop_front();
    } else {
        disjoint = CreateQuery(device, D3D11_QUERY_TIMESTAMP_DISJOINT);
        if (!disjoint) return false;
    }
    context->Begin(disjoint.Get());
    current->usedDisjoint.push_back(std::move(disjoint));
    if (frameState == NotTimed) {
        frameState = BeginEnded;
        context->End(current->frameBegin.Get());
    }
    return true;
}

void GpuFrameTimer::EndBuffer()
{
    if (current && !current->usedDisjoint.empty()) context->End(current->usedDisjoint.back().Get());
}

void GpuFrameTimer::MarkPresent()
{
    if (!current) return;
    context->End(current->present.Get());
    frameState = PresentEnded;
}

void GpuFrameTimer::Recycle()
{
    QuerySet& set = *busySets.front();
    for (QueryPtr& query : set.usedDisjoint) set.freeDisjoint.push_back(std::move(query));
    set.usedDisjoint.clear();
    freeSets.push_back(std::move(busySets.front()));
    busySets.pop_front();
}

GpuFrameTimes GpuFrameTimer::Collect()
{
    bool encoderTimed = frameState == EncoderEnded;
    current = nullptr;
    frameState = NotTimed;
    GpuFrameTimes result;
    if (busySets.empty()) return result;
    QuerySet& set = *busySets.front();

    D3D11_QUERY_DATA_TIMESTAMP_DISJOINT first = {};
    for (size_t i = 0; i < set.usedDisjoint.size(); ++i) {
        D3D11_QUERY_DATA_TIMESTAMP_DISJOINT data = {};
        Result read = Read(context, set.usedDisjoint[i].Get(), data);
        if (read == Result::NotYet) return result;  // kept for a later frame
        if (read == Result::Failed || data.Disjoint) {
            Recycle();
            return result;
        }
        if (i == 0) first = data;
        if (data.Frequency != first.Frequency) {
            Recycle();
            return result;
        }
    }
    // A set without a disjoint query has no frequency to convert with.
    if (set.usedDisjoint.empty() || first.Frequency == 0) {
        Recycle();
        return result;
    }
    uint64_t present = 0, frameBegin = 0, encoderEnd = 0, encoderBegin = 0;
    Result reads[4] = {Read(context, set.present.Get(), present), Read(context, set.frameBegin.Get(), frameBegin),
                       Result::Ready, Result::Ready};
    if (encoderTimed) {
        reads[2] = Read(context, set.encoderEnd.Get(), encoderEnd);
        reads[3] = Read(context, set.encoderBegin.Get(), encoderBegin);
    }
    for (Result read : reads) {
        if (read == Result::Failed) {
            Recycle();
            return result;
        }
        if (read == Result::NotYet) return result;
    }
    double frequency = static_cast<double>(first.Frequency);
    result.frameGpuMs = static_cast<float>(static_cast<double>(present - frameBegin) * 1000.0 / frequency);
    if (encoderTimed) {
        result.encoderGpuMs = static_cast<float>(static_cast<double>(encoderEnd - encoderBegin) * 1000.0 / frequency);
    }
    Recycle();
    return result;
}

}  // namespace tevra
