#pragma once

// A curve that forwards to a replaceable target curve.
//
// Parametrized formulas put one proxy wherever a formula names a function
// parameter and point the proxies at the caller's function later; until then
// a proxy is the identity. The target is held with an owned flag: an owned
// target is deleted when it is replaced by a different object and when the
// proxy goes away; a borrowed one (typically a shared instance) never is.
// The target is never null.

#include "foundation/core/Ownership.h"
#include "foundation/runtime/SharedTypeInfo.h"
#include "math/Function.h"
#include "serialization/DataStream.h"

namespace Tavrel {
namespace Math {

class CFunctionProxy : public virtual IFunction
{
public:
    typedef Core::TOwnershipWithClone<const IFunction> CTargetHolder;

    // Target: the shared identity function, borrowed.
    CFunctionProxy();
    // A non-null function becomes the target with the given flag; null
    // makes the target the shared identity function, borrowed.
    CFunctionProxy(const IFunction* function, bool owned);
    // The copy owns a clone of the target.
    CFunctionProxy(const CFunctionProxy& other);
    CFunctionProxy& operator=(const CFunctionProxy&) = delete;
    ~CFunctionProxy() override;

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    const char* GetTypeId() const override;
    double Evaluate(double x) const override;
    IFunction* Clone() const override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    // Replaces the target. The previous target is deleted when it was owned
    // and is not the new one. Null installs the shared identity, borrowed.
    // When several proxies stand for one parameter, the first owns the
    // function and the others borrow it; the owner must outlive the others.
    void SetTarget(const IFunction* function, bool owned);
    const IFunction* GetTarget() const { return m_target.Get(); }
    bool IsTargetOwned() const { return m_target.IsOwned(); }

private:
    CTargetHolder m_target;
};

} // namespace Math
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Math::CFunctionProxy, "CFunctionProxy", "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}")
