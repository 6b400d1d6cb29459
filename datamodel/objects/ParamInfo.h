#pragma once

// The description of a parameter: type, range, default, texts, and the two
// strategies every reader goes through, the value-to-text converter and the
// position mapper. Readers see it as IConstParamInfo, owners change it through
// IParamInfo, and every change is announced by the description's change
// event.

#include "datamodel/objects/ObjectInfo.h"
#include "datamodel/objects/ParamType.h"
#include "datamodel/objects/ParamValueToText.h"
#include "datamodel/objects/PositionMapper.h"
#include "foundation/core/Ownership.h"
#include "foundation/runtime/SharedTypeInfo.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class IConstParamInfo : public virtual IConstObjectInfo
{
public:
    virtual EParamType GetType() const = 0;
    // The unit ("dB", "%", "ms"); may be null.
    virtual const char* GetUnit() const = 0;
    virtual const IParamValueToText& GetValueToText() const = 0;
    virtual const IParamPositionMapper& GetPositionMapper() const = 0;
    virtual double GetMin() const = 0;
    virtual double GetDefault() const = 0;
    virtual double GetMax() const = 0;
    ~IConstParamInfo() override = default;
};

class IParamInfo : public virtual IConstParamInfo, public virtual IObjectInfo
{
public:
    virtual void SetType(EParamType type) = 0;
    void SetName(const char* name) override = 0;
    virtual void SetUnit(const char* unit) = 0;
    void SetComment(const char* comment) override = 0;
    virtual void SetMin(double minimum) = 0;
    virtual void SetDefault(double value) = 0;
    virtual void SetMax(double maximum) = 0;
    virtual void SetValueToText(IParamValueToText* converter, bool owned) = 0;
    virtual void CopyFrom(const IConstParamInfo& other) = 0;
    virtual void SetPositionMapper(IParamPositionMapper* mapper, bool owned) = 0;
    ~IParamInfo() override = default;
};

// The range is not validated: the minimum may exceed the maximum and the
// default may lie outside. Texts that were never given read as null.
//
// Change events: SetType, SetMin, SetMax and SetDefault notify only when the
// value changes; the text setters and the converter and mapper setters on
// every call; CopyFrom and assignment once, after every field; the copy
// constructors not at all.
class CParamInfo : public virtual IParamInfo
{
public:
    // A given converter or mapper is taken as owned. Without a converter the
    // description makes its own ("%.0f" for boolean, integer and trigger,
    // "%.2f" otherwise, template "{value}"); without a mapper it uses its
    // built-in linear mapper, which follows its type and range.
    explicit CParamInfo(EParamType type = kParamTypeReal, double minimum = 0.0, double maximum = 0.0,
                        double defaultValue = 0.0, const char* name = nullptr, const char* unit = nullptr,
                        const char* comment = nullptr, IParamValueToText* valueToText = nullptr,
                        IParamPositionMapper* positionMapper = nullptr);
    // The copy owns clones of the other's converter and mapper (also when the
    // other uses its built-in mapper) and has its own event without listeners.
    CParamInfo(const CParamInfo& other);
    explicit CParamInfo(const IConstParamInfo& other);
    ~CParamInfo() override;

    // Both go through the virtual CopyFrom.
    CParamInfo& operator=(const CParamInfo& other);
    CParamInfo& operator=(const IConstParamInfo& other);

    // IConstObjectInfo
    const char* GetName() const override { return m_name; }
    const char* GetComment() const override { return m_comment; }
    Core::IEventProvider& GetInfoChangedEvent() const override { return m_infoChangedEvent; }

    // IConstParamInfo
    EParamType GetType() const override { return m_type; }
    const char* GetUnit() const override { return m_unit; }
    const IParamValueToText& GetValueToText() const override { return *m_valueToText.Get(); }
    const IParamPositionMapper& GetPositionMapper() const override { return *m_positionMapper.Get(); }
    double GetMin() const override { return m_minimum; }
    double GetDefault() const override { return m_default; }
    double GetMax() const override { return m_maximum; }

    // IParamInfo
    void SetType(EParamType type) override;
    void SetName(const char* name) override;
    void SetUnit(const char* unit) override;
    void SetComment(const char* comment) override;
    void SetMin(double minimum) override;
    void SetDefault(double value) override;
    void SetMax(double maximum) override;
    // A null converter installs the default converter of the current type.
    void SetValueToText(IParamValueToText* converter, bool owned) override;
    void CopyFrom(const IConstParamInfo& other) override;
    // A null mapper selects the built-in linear mapper again.
    void SetPositionMapper(IParamPositionMapper* mapper, bool owned) override;

    // Whether the description maps through its built-in linear mapper.
    bool UsesBuiltInPositionMapper() const { return m_positionMapper.Get() == &m_builtInMapper; }

private:
    void CopyFields(const IConstParamInfo& other);
    void CloneStrategies(const IConstParamInfo& other);
    void Notify() { m_infoChangedEvent.Notify(); }

    EParamType m_type;
    char* m_name = nullptr;
    char* m_unit = nullptr;
    char* m_comment = nullptr;
    double m_minimum;
    double m_maximum;
    double m_default;
    CLinearPositionMapper m_builtInMapper;
    Core::TOwnership<IParamValueToText> m_valueToText;
    Core::TOwnership<IParamPositionMapper> m_positionMapper;
    mutable Core::CEventProvider m_infoChangedEvent;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
