#pragma once

// The string object that turns a ";"-separated word list (Low;Mid;High) into
// the value-to-text converter of one parameter description: whenever the
// list changes it rebuilds a word enumeration, numbered from the parameter's
// minimum, and installs it in the description; an empty list puts back the
// converter the parameter had been given to fall back on.

#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CaptureObjectWrapper.h"
#include "datamodel/objects/EnumerationTexts.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "foundation/core/Command.h"

#include <cstdint>

namespace Tavrel {
namespace DataModel {
namespace Objects {

// The description refers to the builder's enumeration or fall-back converter
// without owning it while the builder follows it. Whenever the builder stops
// following the description (Disconnect, tear-down), the description is
// given a copy of its own of whichever of them it holds, so it never reads a
// converter the builder has freed. A description released before the builder
// must be disconnected from it (Disconnect) first.
class CParamTextEnumValueBuilderString
    : public virtual CCaptureString,
      public virtual TICaptureObjectWrapper<char const*, IConstStringInfo>
{
public:
    // `fallBack` (owned; may be null) becomes the description's converter
    // right away, not owned by the description. A null description gives a
    // builder that follows nothing.
    CParamTextEnumValueBuilderString(IParamInfo* description, IParamValueToText* fallBack);
    CParamTextEnumValueBuilderString(const CParamTextEnumValueBuilderString&) = delete;
    CParamTextEnumValueBuilderString& operator=(const CParamTextEnumValueBuilderString&) = delete;
    ~CParamTextEnumValueBuilderString() override;

    // Case sensitivity of the words when typed text is parsed.
    void SetCaseSensitive(bool caseSensitive);

    // Stops following the description; the builder still stores and
    // announces its text.
    void Disconnect() override;

    const CEnumToText& GetEnumeration() const { return m_enumeration; }
    const IParamValueToText* GetFallBackConverter() const { return m_fallBack; }
    const IParamInfo* GetDescription() const { return m_description; }

    // The first value from a description's minimum: the nearest integer,
    // halves away from zero, held within the 32-bit range (a minimum that is
    // not a number counts as 0).
    static int32_t FirstValueOf(double minimum);

protected:
    // Stores the text, rebuilds the words and installs the converter.
    void ApplyValue(const char* text) override;

private:
    void OnDescriptionChanged();

    CEnumToText m_enumeration;
    IParamValueToText* m_fallBack;
    IParamInfo* m_description;
    Core::TCommand<CParamTextEnumValueBuilderString> m_descriptionChangedCommand;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
