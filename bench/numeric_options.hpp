#pragma once

#include <string>

#include "platform/base/options.hpp"

// Options with a number value, as both benchmark tools take them.
namespace bench {

/// A whole number from `minimum` up.
void defineCount(platform::Options& options, std::string name, std::string description,
                 long long minimum, long long& into);

/// A positive number of seconds, fractions allowed.
void defineSeconds(platform::Options& options, std::string name, std::string description,
                   double& into);

}  // namespace bench
