#pragma once
// The service's routes and handlers: the name list, the animation stream and the JSON refusals.

#include "platform/http/router.hpp"

namespace service {

/// The route table: "/list" and "/{frameSource}" for GET, everything else to the JSON 404.
platform::Router routes();

}  // namespace service
