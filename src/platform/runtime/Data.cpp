#include "platform/runtime/Data.hpp"

#include "platform/runtime/Fatal.hpp"

namespace plat {

Data Data::subdata(std::size_t start, std::size_t end) const {
    precondition(start <= end && end <= bytes_.size(), "subdata range out of bounds");
    return Data(bytes_.data() + start, end - start);
}

} // namespace plat
