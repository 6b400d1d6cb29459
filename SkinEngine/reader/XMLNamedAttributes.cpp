/*
 * Converts a name and value from the XML library to UTF-8 and stores the pair; a null value is
 * stored as the empty text.
 */
#include "SkinEngine/reader/XMLNamedAttributes.h"

#include "SkinEngine/reader/XMLLibrary.h"

namespace Tavrel {
namespace AppEngine {

void CXMLNamedAttributes::SetXMLValue(const XMLCh* name, const XMLCh* value)
{
    Core::CCharString nameText;
    Core::CCharString valueText;
    TranscodeToUTF8(name, m_transcoder, nameText);
    TranscodeToUTF8(value, m_transcoder, valueText);
    SetValue(nameText.GetString(), valueText.GetString());
}

} // namespace AppEngine
} // namespace Tavrel
