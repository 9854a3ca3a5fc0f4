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
    // Nothing to make: the holder stays empty.
    OnDemand() = default;
    explicit OnDemand(std::function<std::unique_ptr<T>()> make) : make_(std::move(make)) {}

    // Whether there is a window, made or still to be made.
    explicit operator bool() const { return made_ || make_; }
    // The window, made now if it was not made before.
    T& Get() {
        if (!made_) made_ = make_();
        return *made_;
    }
    // The window if it was made, else null.
    T* IfMade() const { return made_.get(); }
    // Destroys the window if it was made; nothing is made any more.
    void Reset() {
        made_.reset();
        make_ = nullptr;
    }

private:
    std::function<std::unique_ptr<T>()> make_;
    std::unique_ptr<T> made_;
};

}  // namespace telvo::widgets
