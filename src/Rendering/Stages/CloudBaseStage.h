#pragma once
// One stage of a context's pipeline shadow. Stages are plain arrays of handles inside the context's side data; each
// holds a reference on every object it names, so Reset releases what it drops.

namespace tevra {

class CloudBaseStage {
public:
    CloudBaseStage() = default;
    virtual ~CloudBaseStage() = default;
    CloudBaseStage(const CloudBaseStage&) = delete;
    CloudBaseStage& operator=(const CloudBaseStage&) = delete;

    // Back to the state of a fresh context, every reference released.
    virtual void Reset() = 0;
    // The renderer's state is no longer known to match this stage (a command list ran or was finished): the next
    // bind of every slot is sent even when it repeats the shadow.
    virtual void MarkUnknown() = 0;
};

}  // namespace tevra
