#pragma once

#include <functional>
#include <utility>

// Calls the hook when it is installed: a layer's hooks stay empty until a higher layer
// binds them, so the lower one builds, runs and is tested on its own.
template <typename... Params, typename... Args>
inline void upcall(const std::function<void(Params...)>& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}
