// A window made when it is first needed and kept from then on: a dialog that
// the user never opens costs the program's start nothing, and one that was
// opened keeps its state from one showing to the next.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace telvo::widgets {

template <typename T>
class OnDemand {
public:
    explicit OnDemand(std::function<std::unique_ptr<T>()> make) : make_(std::move(make)) {}

    // The window, made now if it was not made before.
    T& Get() {
        if (!made_) made_ = make_();
        return *made_;
    }
    // The window if it was made, else null.
    T* IfMade() const { return made_.get(); }

private:
    std::function<std::unique_ptr<T>()> make_;
    std::unique_ptr<T> made_;
};

}  // namespace telvo::widgets
