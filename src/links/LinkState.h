#pragma once

#include <functional>

// Whether the user has switched a radio link on. The menu check mark shows it.
class LinkState {
public:
    bool isOn() const { return on_; }
    void set(bool on)
    {
        if (on == on_)
            return;
        on_ = on;
        if (onChanged)
            onChanged(on_);
    }
    std::function<void(bool on)> onChanged;

private:
    bool on_ = false;
};
