#pragma once
// The process-wide rule list: raw rules, then Temp rules, then Cloud rules, each in configuration order. It is
// complete before the first file replacement is installed and never changes afterwards, so readers take no lock.

#include "Redirection/RedirectionRule.h"

#include <vector>

namespace tevra {

std::vector<RedirectionRule>& RedirectionRules();

}  // namespace tevra
