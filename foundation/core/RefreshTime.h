#pragma once

namespace Tavrel::Core {

// An object that does its work on a timer with an adjustable period.
class IRefreshTime {
public:
    virtual void SetRefreshTime(int ms) = 0;
    virtual int GetRefreshTime() const = 0;
    virtual ~IRefreshTime() {}
};

} // namespace Tavrel::Core
