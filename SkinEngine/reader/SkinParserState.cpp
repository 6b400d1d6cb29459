// What one CSkinParser hands to another: its public state, and the content
// it records for a collection element.

#include "SkinEngine/reader/SkinParser.h"
#include "serialization/NamedAttributesSerializer.h"

namespace Tavrel {
namespace AppEngine {

CSkinParser::CPublicState* CSkinParser::CreatePublicState(std::uint32_t flags)
{
    return new CPublicState(*this, flags);
}

// Each call stands before "&& ok", so a failed write does not stop the later ones; it only makes
// the result false. Flags of 3 (kStatePaths and kStateVariables) write "rootFilePath",
// "currentFile" and "variables", and nothing else.
bool CSkinParser::CPublicState::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool ok = true;
    if ((m_flags & kStatePaths) != 0)
    {
        ok = stream.WriteString("rootFilePath", m_parser->m_rootDirectory.GetString()) && ok;
        ok = stream.WriteString("currentFile", m_parser->m_currentFile.GetString()) && ok;
    }
    if ((m_flags & kStateDefines) != 0)
        ok = stream.WriteObject("defines", m_parser->m_defines) && ok;
    if ((m_flags & kStateTemplates) != 0)
        ok = stream.WriteObject("templates", m_parser->m_templateRecorder.GetTemplates()) && ok;
    // The variables are the whole macro table, so what SetDefine put there travels with them.
    if ((m_flags & kStateVariables) != 0)
        ok = stream.WriteObject("variables", Serialization::CNamedAttributesSerializer(m_parser->m_macros)) && ok;
    return ok;
}

// Reads the entries under the names Serialize gives them, straight into the parser. Nothing is
// rolled back: entries read before a failing one stay in place.
bool CSkinParser::CPublicState::DeSerialize(const Serialization::IReadDataStream& stream)
{
    bool ok = true;
    if ((m_flags & kStatePaths) != 0)
    {
        char* text = nullptr;
        if (stream.ReadString("rootFilePath", text))
            m_parser->m_rootDirectory.Attach(text);
        else
            ok = false;
        // The first buffer now belongs to m_rootDirectory, so the pointer must be cleared before
        // it is used for the second path.
        text = nullptr;
        if (stream.ReadString("currentFile", text))
            m_parser->m_currentFile.Attach(text);
        else
            ok = false;
    }
    if ((m_flags & kStateDefines) != 0)
        ok = stream.ReadObject("defines", m_parser->m_defines) && ok;
    if ((m_flags & kStateTemplates) != 0)
        ok = stream.ReadObject("templates", m_parser->m_templateRecorder.GetTemplates()) && ok;
    if ((m_flags & kStateVariables) != 0)
    {
        Serialization::CNamedAttributesDeSerializer variables(m_parser->m_macros);
        ok = stream.ReadObject("variables", variables) && ok;
    }
    // An incremental stream may lack entries, so there a failed read does not count as a failure.
    return ok || stream.IsIncremental();
}

void CSkinParser::StartContentRecording(void* context)
{
    // A second start keeps the running recording and its context; the new context is dropped.
    if (m_contentRecorder != nullptr)
        return;
    m_contentRecorder.reset(new CTemplateParser(nullptr, nullptr, nullptr));
    Containers::CNamedAttributes id;
    id.SetValue("id", "RecordedContent");
    m_contentRecorder->BeginTemplate(id);
    m_contentContext = context;
    m_recordingDepth = 0;
}

IParsedTemplate* CSkinParser::StopContentRecording(void** context)
{
    // Cleared first, so that the caller gets a null context when no recording runs.
    if (context != nullptr)
        *context = nullptr;
    if (m_contentRecorder == nullptr)
        return nullptr;
    m_contentRecorder->EndTemplate();
    // Detaching takes the template out of the recorder under the id StartContentRecording gave it.
    // This must come before the reset, which destroys the recorder and what it still holds.
    IParsedTemplate* content = m_contentRecorder->GetTemplates().DetachTemplate("RecordedContent");
    m_contentRecorder.reset();
    if (context != nullptr)
        *context = m_contentContext;
    m_contentContext = nullptr;
    m_recordingDepth = 0;
    return content;
}

} // namespace AppEngine
} // namespace Tavrel
