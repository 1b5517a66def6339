#pragma once
// Files that resourceStop removes before the process ends: the partial files of work under way,
// which an end for want of memory would otherwise leave behind, since that end runs no
// destructors. The paths are copied when the guard is made, so the stop allocates nothing; the
// guard's end takes them off the list. Any thread.

#include "platform/runtime/Fatal.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

class RemovedAtResourceStop {
public:
    explicit RemovedAtResourceStop(std::vector<std::string> paths);
    ~RemovedAtResourceStop();
    RemovedAtResourceStop(const RemovedAtResourceStop&) = delete;
    RemovedAtResourceStop& operator=(const RemovedAtResourceStop&) = delete;

private:
    friend void resourceStop(std::string_view message, std::string_view detail) noexcept;
    std::vector<std::string> paths_;
    RemovedAtResourceStop* previous_ = nullptr;
    RemovedAtResourceStop* next_ = nullptr;
};

} // namespace plat
