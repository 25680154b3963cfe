#include "Redirection/RedirectionRules.h"

#include "Redirection/Undestroyed.h"

namespace tevra {
namespace {

Undestroyed<std::vector<RedirectionRule>> rules;

}  // namespace

std::vector<RedirectionRule>& RedirectionRules()
{
    return *rules;
}

}  // namespace tevra
