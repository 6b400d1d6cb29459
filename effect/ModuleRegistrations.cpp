// The effect's curve classes register their factories with the process-wide
// objects factory when the image that carries them loads: the effect's
// library, or a plug-in with the effect compiled in. Those records point
// into that image, so an image that won the registration takes it back when
// it unloads; otherwise a later lookup, or the next copy of a plug-in
// loaded, would reach code and names that are gone.

#include "effect/TransferCurve.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"

namespace {

template <class C, class I>
void TakeBack()
{
    if (Tavrel::Runtime::TStaticFactory<C, I>::registered)
        Tavrel::Runtime::UnregisterObjectFactory(Tavrel::Runtime::TTypeInfo<C>::TypeId(),
                                                 Tavrel::Runtime::TTypeInfo<I>::TypeId());
}

struct CModuleRegistrations
{
    ~CModuleRegistrations()
    {
        using namespace PluginsFilters::DrevakCoreCurves;
        TakeBack<CWaveShapingFunction, CWaveShapingFunction>();
        TakeBack<CWaveShapingFunction, Tavrel::Math::IFunction>();
        TakeBack<CAsymWaveShapingFunction, CAsymWaveShapingFunction>();
        TakeBack<CAsymWaveShapingFunction, Tavrel::Math::IFunction>();
        TakeBack<CTransferFunction, CTransferFunction>();
        TakeBack<CTransferFunction, Tavrel::Math::IFunction>();
    }
};

CModuleRegistrations g_registrations;

} // namespace
