#pragma once

// A value-to-text converter whose template may name the fields of a
// parameter description: "{value}", "{unit}", "{min}", "{max}", "{default}",
// "{comment}", "{name}" and "{text_value}" (the text the description's own
// converter gives, such as an enumeration word). It shows a private copy of
// the description, renewed by SetParamInfo.

#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamValueToText.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

class CParamDataToText : public CParamValueToText
{
public:
    // As CParamValueToText; the description starts as a real parameter with
    // range 0..0, default 0 and empty texts.
    CParamDataToText(const char* numberFormat, bool siPrefix, const char* textTemplate);
    // Copies the converter's own settings only: the copy starts again with
    // the initial description, and its change event has no listeners.
    CParamDataToText(const CParamDataToText& other);
    ~CParamDataToText() override;

    void ValueToText(double value, char*& text) const override;
    // Through the description's own converter; when that fails, the text read
    // by the description's type.
    bool TextToValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override;

    // The description becomes a copy of `info` (its converter and mapper
    // cloned); then this converter's change event fires.
    void SetParamInfo(const IConstParamInfo& info);

private:
    static bool AppendDescriptionToken(const void* context, const char* token, int length, double value,
                                       Core::CCharString& result);

    CParamInfo m_info;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
