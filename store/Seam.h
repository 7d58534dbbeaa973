#pragma once
// One idiom for every place where tests stand in for the desktop: a value with a standard setting that a test
// replaces for as long as a scope lives. The scope puts back what was there before, so a failing check that
// leaves a test early never leaves a stand-in behind.

#include <optional>
#include <utility>

template <class T> class Replaceable {
public:
    explicit Replaceable(T standard = T()) : standard_(std::move(standard)) {}
    Replaceable(const Replaceable&) = delete;
    Replaceable& operator=(const Replaceable&) = delete;

    const T& Get() const { return current_ ? *current_ : standard_; }
    // What the program uses when no scope replaces it (set once, where the application is set up).
    void SetStandard(T standard) { standard_ = std::move(standard); }

    class [[nodiscard]] Scope {
    public:
        Scope(Replaceable& owner, T value) : owner_(&owner), previous_(std::move(owner.current_)) {
            owner.current_ = std::move(value);
        }
        Scope(Scope&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), previous_(std::move(other.previous_)) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope& operator=(Scope&&) = delete;
        ~Scope() {
            if (owner_)
                owner_->current_ = std::move(previous_);
        }

    private:
        Replaceable* owner_;
        std::optional<T> previous_;
    };

    Scope Replace(T value) { return Scope(*this, std::move(value)); }

private:
    T standard_;
    std::optional<T> current_;
};
