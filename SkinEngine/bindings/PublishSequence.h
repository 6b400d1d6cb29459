#pragma once

// Publishes one element's properties in order: each property is made only
// when the skin requires its id, described, and registered; after the
// first registration that fails the remaining ones of the sequence are
// skipped.

#include "SkinEngine/bindings/Publishing.h"

#include <type_traits>

namespace Tavrel {
namespace AppEngine {
namespace Bindings {

// A property's description with the default taken from the owner when the
// property is published (kCurrentDefault) or fixed.
struct SPropertyRow
{
    const char* suffix;
    const char* name; // null: the object id itself
    DataModel::Objects::EParamType type;
    double minimum;
    double maximum;
    bool currentDefault;
    double fixedDefault;
    EValueTexts texts;
    const char* textsArgument;
    int firstText = 0;
};

class CPublishSequence
{
public:
    CPublishSequence(ISkinModel& model, ISkinModelExposure* required, const char* id, bool stopOnFailure = true)
        : m_model(model), m_required(required), m_id(id), m_stopOnFailure(stopOnFailure), m_result(true)
    {
    }

    // `make` builds the wrapper; it runs only when the property is wanted.
    template <class Make>
    void Writable(const SPropertyRow& row, Make make)
    {
        Publish(row, make, true);
    }
    template <class Make>
    void Const(const SPropertyRow& row, Make make)
    {
        Publish(row, make, false);
    }

    bool GetResult() const { return m_result; }

private:
    template <class Make>
    void Publish(const SPropertyRow& row, Make make, bool writable)
    {
        if (!HasId(m_id) || (m_stopOnFailure && !m_result))
            return;
        const Core::CCharString id = MakeObjectId(m_id, row.suffix);
        if (!IsRequired(m_required, id.GetString()))
            return;
        auto* wrapper = make();
        const SParamDescription description = {row.name != nullptr ? row.name : id.GetString(),
                                               row.type,
                                               row.minimum,
                                               row.maximum,
                                               row.currentDefault ? wrapper->GetValue() : row.fixedDefault,
                                               row.texts,
                                               row.textsArgument,
                                               row.firstText};
        const DataModel::Objects::CParamInfo info = MakeParamInfo(description);
        bool registered;
        if constexpr (std::is_convertible<decltype(wrapper), CParamFaces::Disconnectable*>::value)
            registered = writable ? PublishWritable(m_model, m_required, id.GetString(), wrapper, info)
                                  : PublishConst(m_model, m_required, id.GetString(), wrapper, info);
        else
            registered = PublishConst(m_model, m_required, id.GetString(), wrapper, info);
        m_result = registered && m_result;
    }

    ISkinModel& m_model;
    ISkinModelExposure* m_required;
    const char* m_id;
    bool m_stopOnFailure;
    bool m_result;
};

} // namespace Bindings
} // namespace AppEngine
} // namespace Tavrel
