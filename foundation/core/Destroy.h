#pragma once

// Objects of any type kept by an owner that knows nothing of them: the owner
// holds each through an IDestroy and destroys it by deleting the adapter.

namespace Tavrel {
namespace Core {

class IDestroy
{
public:
    virtual ~IDestroy() = default;
};

} // namespace Core

namespace CoreUtilities {

// Holds one object and deletes it when the adapter goes (a null pointer is
// ignored). The object is deleted as a T: through its virtual destructor
// when T has one, plainly otherwise.
template <class T>
class TDestroyAdapter : public virtual Core::IDestroy
{
public:
    explicit TDestroyAdapter(T* object) : m_object(object) {}
    TDestroyAdapter(const TDestroyAdapter&) = delete;
    TDestroyAdapter& operator=(const TDestroyAdapter&) = delete;
    ~TDestroyAdapter() override { delete m_object; }

    T* Get() const { return m_object; }

private:
    T* m_object;
};

} // namespace CoreUtilities
} // namespace Tavrel
