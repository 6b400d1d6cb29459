/*
 * Offers a value each part of its environment in turn, asking it for one interface per part and
 * passing over those it lacks. The one piece of shared state is the registered maker of preference
 * proxies, an atomic pointer that SetPreferencesProxyFactoryMaker stores and a connecting call
 * with preferences loads.
 */
#include "audio/plugin/CustomPropertyConnect.h"

#include <atomic>
#include <memory>

namespace Tavrel {
namespace Audio {
namespace Plugin {

namespace {

std::atomic<CPreferencesProxyFactoryMaker>& Maker()
{
    // A function-local static is initialised on first use, so a maker can be registered even while
    // other static objects are being set up.
    static std::atomic<CPreferencesProxyFactoryMaker> maker{nullptr};
    return maker;
}

// The value's answer for the interface, as that interface.
template <class Interface>
Interface* Query(DataModel::Objects::IDynamicPropertyValue& value)
{
    return dynamic_cast<Interface*>(value.GetObject(Runtime::TTypeInfo<Interface>::TypeId()));
}

} // namespace

void SetPreferencesProxyFactoryMaker(CPreferencesProxyFactoryMaker maker) { Maker().store(maker); }

void ConnectCustomPropertyValue(DataModel::Objects::IDynamicPropertyValue* value,
                                const DataModel::Objects::IConstCustomPropertyInfo* description,
                                const AppEngine::ISkinModel* preferences, const DSP::CAudioInitConfig* init)
{
    if (value == nullptr || description == nullptr)
        return;

    Runtime::INamedObjectsFactory* metadata =
        dynamic_cast<Runtime::INamedObjectsFactory*>(description->GetPostCreateCallback());
    if (metadata != nullptr)
    {
        if (IMetadataConnect* connect = Query<IMetadataConnect>(*value))
            connect->ConnectMetadata(*metadata);
    }

    if (preferences != nullptr)
    {
        IPreferencesConnect* connect = Query<IPreferencesConnect>(*value);
        const CPreferencesProxyFactoryMaker maker = Maker().load();
        if (connect != nullptr && maker != nullptr)
        {
            // The factory is deleted when this block ends, so the value must not keep a pointer to
            // it after ConnectPreferences returns.
            std::unique_ptr<Runtime::INamedObjectsFactory> factory(maker(*preferences));
            if (factory)
                connect->ConnectPreferences(*factory);
        }
    }

    if (init != nullptr)
    {
        if (DSP::ISampleRate* rate = Query<DSP::ISampleRate>(*value))
        {
            const double current = rate->GetSampleRate();
            if (current < init->sampleRate || current > init->sampleRate)
                rate->SetSampleRate(init->sampleRate);
        }
        if (DSP::IAudioInit* audioInit = Query<DSP::IAudioInit>(*value))
        {
            // The copy lives only until Init returns, so a value that needs the record later has
            // to copy it.
            const DSP::CAudioInitConfig copy = *init;
            audioInit->Init(copy);
        }
    }
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
