// The effect's curve classes register their factories with the process-wide
// objects factory when the plug-in loads. Those records point into the
// plug-in's own image, so a plug-in that won the registration takes it back
// when it unloads; otherwise a later lookup, or the next copy loaded, would
// reach code and names that are gone.

#include "effect/TransferCurve.h"
#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"

TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CWaveShapingFunction,
                              PluginsFilters::DrevakCoreCurves::CWaveShapingFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CWaveShapingFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction,
                              PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CAsymWaveShapingFunction, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CTransferFunction,
                              PluginsFilters::DrevakCoreCurves::CTransferFunction)
TAVREL_DECLARE_OBJECT_FACTORY(PluginsFilters::DrevakCoreCurves::CTransferFunction, Tavrel::Math::IFunction)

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
