#pragma once
// One weak reference: the boxed object, or nothing once it is destroyed or cleared. Boxes are
// shared: copies of a WeakArray hold the same boxes.

#include <memory>
#include <utility>

namespace tz {

template <class T>
class WeakBox final {
    struct PrivateTag {
        explicit PrivateTag() = default;
    };

public:
    static std::shared_ptr<WeakBox> make(const std::shared_ptr<T>& content) {
        return std::make_shared<WeakBox>(PrivateTag{}, content);
    }
    WeakBox(PrivateTag, const std::shared_ptr<T>& content)
        : content_(content) {}

    // An owning reference while the object lives, else nullptr.
    std::shared_ptr<T> content() const { return content_.lock(); }
    void setContent(const std::shared_ptr<T>& content) { content_ = content; }

    bool isEmpty() const { return content_.expired(); }

private:
    std::weak_ptr<T> content_;
};

} // namespace tz
