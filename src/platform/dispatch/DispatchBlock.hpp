#pragma once
// The unit of work that queues, run loops and sources run.

#include <functional>

namespace plat {

using DispatchBlock = std::function<void()>;

} // namespace plat
