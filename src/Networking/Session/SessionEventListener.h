#pragma once
// Who receives the sessions that a SessionListener accepts: in local mode the local renderer.

#include <memory>

namespace tevra {
class SessionConnection;
}

namespace CloudSessionLayer {

class EventListener {
public:
    // Accepting takes the session out of session and keeps it; refusing leaves it there, and the session layer
    // destroys it. Returns whether the session was accepted.
    virtual bool OnSession(std::unique_ptr<tevra::SessionConnection>& session) = 0;
    virtual ~EventListener() = default;
};

}  // namespace CloudSessionLayer
