#include "Audio/StreamFilter.h"

namespace tevra {

void StreamFilter::DeleteChain()
{
    if (!next) return;
    next->DeleteChain();
    next.reset();
}

void StreamFilter::Append(std::unique_ptr<StreamFilter> filter)
{
    StreamFilter* last = this;
    while (last->next) last = last->next.get();
    last->next = std::move(filter);
}

}  // namespace tevra
