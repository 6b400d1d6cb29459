// The pre-processor of CSkinParser: its elements, its macro table and the
// expansion of $NAME$ macros.

#include "SkinEngine/reader/Expansion.h"
#include "SkinEngine/reader/FormulaTerms.h"
#include "SkinEngine/reader/ReaderLimits.h"
#include "SkinEngine/reader/SkinParser.h"
#include "SkinEngine/reader/StackMark.h"
#include "foundation/core/CharStringTokenizer.h"
#include "foundation/core/ClassicLocale.h"
#include "math/formula/FormulaBuilders.h"
#include "serialization/Serializers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Tavrel {
namespace AppEngine {

namespace {

// The value of a formula that is a constant; false when it is not one.
bool EvaluateFormula(const char* formula, double& value)
{
    // The builder gives null for a formula that is not a constant, and `value` is then left
    // untouched.
    std::unique_ptr<Math::IConstant> constant(Math::BuildConstantFromFormula(formula));
    if (constant == nullptr)
        return false;
    value = constant->Evaluate();
    return true;
}

// Truncation toward zero into the int32 range (NaN gives 0).
std::int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // The range is checked before the cast because converting a double that does not fit is
    // undefined. So 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// A whole value as a decimal integer, any other one with 20 significant
// digits, always in the classic "C" locale.
void FormatVariable(double value, Core::CCharString& text)
{
    // The range tests come first because the cast further on is defined only for values that fit.
    // The bounds lie one outside the range so that both int32 limits pass; 2147483647.5 passes
    // them too, but is truncated to 2147483647 and fails the comparison. 3.0 becomes "3", while
    // 2.5 and 1e10 go on to snprintf.
    const bool whole = !std::isnan(value) && value > static_cast<double>(INT32_MIN) - 1.0 &&
                       value < static_cast<double>(INT32_MAX) + 1.0 &&
                       static_cast<double>(static_cast<std::int32_t>(value)) == value;
    if (whole)
    {
        CoreUtilities::IntToString(static_cast<std::int32_t>(value), text, true, 0);
        return;
    }
    // Under a locale with a decimal comma, snprintf would write 2.5 as "2,5".
    Core::CClassicLocaleScope classic;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.20g", value);
    text = buffer;
}

} // namespace

void CSkinParser::SetDefine(const char* name, const char* value)
{
    m_macros.SetValue(name, value);
}

char* CSkinParser::ExpandMacros(const char* text)
{
    Core::CCharString result(text);
    // Only the instances of the innermost template use and the REPEAT
    // iterations inside it.
    std::size_t first = 0;
    // Searches from the innermost entry back to the nearest null separator. With {null, A, null,
    // B, R} the search stops at the second null and `first` becomes 3, so B and R apply and A does
    // not. Without a separator `first` stays 0 and every entry applies.
    for (std::size_t i = m_expansions.size(); i > 0; --i)
    {
        if (m_expansions[i - 1] == nullptr)
        {
            first = i;
            break;
        }
    }
    // Runs from the outer instance to the inner one, each working on the result of the one before.
    // The macro table comes last, so a $NAME$ that a parameter value brings in is still expanded.
    for (std::size_t i = first; i < m_expansions.size(); ++i)
    {
        char* expanded = nullptr;
        m_expansions[i]->ExpandParameters(result.GetString(), expanded);
        result.Attach(expanded);
    }
    Core::CCharString expanded;
    const EExpansion expansion = static_cast<std::size_t>(result.GetLength()) > kMaxDocumentBytes
                                     ? EExpansion::kTooLong
                                     : ExpandDelimited(m_macros, result.GetString(), '$', kMaxDocumentBytes, expanded);
    if (expansion == EExpansion::kTooLong)
    {
        Log(Core::IMessageLog::kError, "Text longer than 8 MiB after macro expansion: left unexpanded");
        m_success = false;
        // Gives back the text as it came in, without the parameters already filled in, and an
        // empty text for null. The caller gets a buffer to free in this case too.
        return Core::CCharString::DuplicateText(text != nullptr ? text : "");
    }
    if (expansion == EExpansion::kExpanded)
        result = expanded;
    return result.Duplicate();
}

// ---------------------------------------------------------------------------
// INCLUDE and INCLUDE_ONCE

bool CSkinParser::IncludeDocument(const Core::CCharString& path, const char* element, bool refuseCycle)
{
    if (refuseCycle)
    {
        // Only documents still open are compared, so a file may be included twice in a row; it is
        // refused only while its own reading, or that of something it includes, is under way.
        for (const Core::CCharString& document : m_documents)
        {
            if (document != path)
                continue;
            Core::CCharString text(element);
            text.Append(": '");
            text.Append(path);
            text.Append("' is already being read (the includes form a cycle)");
            Log(Core::IMessageLog::kError, text);
            return false;
        }
    }
    // m_documents also holds the outermost document, hence ">" and not ">=": with a limit of 32,
    // the outermost document and 32 nested includes may be open, and the next include is refused.
    if (static_cast<int>(m_documents.size()) > kMaxIncludeDepth)
    {
        Core::CCharString text(element);
        text.Append(": '");
        text.Append(path);
        text.Append("' would nest includes more than 32 deep");
        Log(Core::IMessageLog::kError, text);
        return false;
    }
    // The pass's success after the read, false when nothing was read.
    return ReadDocumentFile(path.GetString());
}

bool CSkinParser::OnInclude(const Containers::IConstNamedAttributes& attributes)
{
    Core::CCharString path;
    const char* file = attributes.GetValue("file");
    if (file != nullptr)
        ResolvePath(file, path);
    return IncludeDocument(path, "INCLUDE", true);
}

bool CSkinParser::OnIncludeOnce(const Containers::IConstNamedAttributes& attributes)
{
    Core::CCharString path;
    const char* file = attributes.GetValue("file");
    if (file != nullptr)
        ResolvePath(file, path);
    if (m_includedOnce.count(path) > 0)
        return true;
    // Entered before the read, so that an INCLUDE_ONCE of the same file from inside it returns at
    // the test above. The entry stays when the read fails, and later uses then answer true without
    // trying again.
    m_includedOnce.insert(path);
    // Each document is read once here, so a cycle ends by itself; only
    // the depth is bounded.
    return IncludeDocument(path, "INCLUDE_ONCE", false);
}

// ---------------------------------------------------------------------------
// DEFINE, UNDEFINE, TEMPLATE

bool CSkinParser::OnDefineStart(const Containers::IConstNamedAttributes&)
{
    // Only the mode is switched here; the dispatch consults it for the elements that follow, until
    // OnDefineEnd clears it.
    m_insideDefine = true;
    return true;
}

bool CSkinParser::OnDefineEnd()
{
    m_insideDefine = false;
    return true;
}

bool CSkinParser::OnUndefineStart(const Containers::IConstNamedAttributes&)
{
    m_insideUndefine = true;
    return true;
}

bool CSkinParser::OnUndefineEnd()
{
    m_insideUndefine = false;
    return true;
}

bool CSkinParser::OnTemplateStart(const Containers::IConstNamedAttributes& attributes)
{
    // Set even when BeginTemplate fails, so the mode lasts until OnTemplateEnd whatever the
    // result.
    m_recordingTemplate = true;
    return m_templateRecorder.BeginTemplate(attributes);
}

bool CSkinParser::OnTemplateEnd()
{
    const bool result = m_templateRecorder.EndTemplate();
    m_recordingTemplate = false;
    return result;
}

// ---------------------------------------------------------------------------
// VARIABLE and LOCAL_VARIABLE

bool CSkinParser::OnVariable(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
    {
        Log(Core::IMessageLog::kError, "mandatory id for VARIABLE attribute empty or missing");
        return false;
    }
    // The macro is overwritten in either case; override="true" only silences the warning.
    if (m_macros.GetValue(id) != nullptr && !Containers::CNamedAttributesUtilities::IsValueEqual(attributes, "override", "true"))
    {
        Core::CCharString text(id);
        text.Append(" variable already in use. New definition will overwrite previous one.");
        Log(Core::IMessageLog::kWarning, text);
    }
    const char* formula = attributes.GetValue("formula");
    // A formula takes precedence: "value" is read only when there is none.
    if (formula == nullptr)
    {
        m_macros.SetValue(id, attributes.GetValue("value"));
        return true;
    }
    if (!CheckFormulaTerms(formula, "VARIABLE", m_log))
        return false;
    double value = 0.0;
    if (!EvaluateFormula(formula, value))
    {
        Core::CCharString text(id);
        text.Append(":'");
        text.Append(formula);
        text.Append("' is an invalid formula.");
        Log(Core::IMessageLog::kError, text);
        return false;
    }
    Core::CCharString text;
    FormatVariable(value, text);
    // The result is stored as text, so a later $NAME$ inserts the computed number and not the
    // formula.
    m_macros.SetValue(id, text.GetString());
    return true;
}

bool CSkinParser::OnLocalVariable(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // Must be looked up before OnVariable, which sets the macro itself. A name that was already in
    // use is overwritten but not entered as local, so it is not put on the list of local variables
    // to release.
    const bool existed = id != nullptr && m_macros.GetValue(id) != nullptr;
    const bool result = OnVariable(attributes);
    if (!existed && id != nullptr && id[0] != '\0')
        m_localVariables.push_back(CLocalVariable{m_elementDepth - 1, Core::CCharString(id)});
    return result;
}

// ---------------------------------------------------------------------------
// REPEAT

bool CSkinParser::ReadIntegerAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                       std::int32_t& value)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        text = "";
    int parsed = 0;
    // The number of characters parsed must equal the length, so "12" is taken directly while "6*2"
    // goes on to the formula. A missing attribute is treated as empty text.
    if (Core::CCharString::ParseInteger(text, parsed, 10) == static_cast<int>(std::strlen(text)))
    {
        value = parsed;
        return true;
    }
    if (!CheckFormulaTerms(text, "REPEAT", m_log))
    {
        value = 0;
        return false;
    }
    double evaluated = 0.0;
    if (EvaluateFormula(text, evaluated))
    {
        value = TruncateToInt32(evaluated);
        return true;
    }
    value = 0;
    Core::CCharString message("Line ");
    Core::CCharString line;
    CoreUtilities::IntToString(GetCurrentLineNumber(), line, true, 0);
    message.Append(line);
    message.Append(":'");
    message.Append(text);
    message.Append("' is an invalid formula.");
    Log(Core::IMessageLog::kError, message);
    return false;
}

bool CSkinParser::OnRepeatStart(const Containers::IConstNamedAttributes& attributes)
{
    // Both attributes are read before the result is formed, so a bad count does not hide a bad
    // start. Recording begins even when one of them failed, so that the body is still collected
    // for OnRepeatEnd; a failed value is 0.
    const bool countRead = ReadIntegerAttribute(attributes, "count", m_repeatCount);
    const bool startRead = ReadIntegerAttribute(attributes, "start", m_repeatStart);
    const char* indexList = attributes.GetValue("index_list");
    m_repeatIndexList = indexList;
    if (indexList != nullptr && attributes.GetValue("count") != nullptr)
        Log(Core::IMessageLog::kWarning, "REPEAT: index_list attribute overrides count attribute");
    m_repeatRecording = true;
    Containers::CNamedAttributes id;
    id.SetValue("id", "RepeatTemplate");
    m_repeatRecorder.BeginTemplate(id);
    const char* indexName = attributes.GetValue("index_name");
    m_repeatIndexName = indexName != nullptr ? indexName : "index";
    return countRead && startRead;
}

bool CSkinParser::OnRepeatEnd()
{
    m_repeatRecorder.EndTemplate();
    m_repeatRecording = false;
    std::unique_ptr<IParsedTemplate> body(m_repeatRecorder.GetTemplates().DetachTemplate("RepeatTemplate"));
    // Working copies, because the members are cleared below and a REPEAT inside the body sets them
    // anew while this one is still playing.
    const std::int32_t count = m_repeatCount;
    const std::int32_t start = m_repeatStart;
    const Core::CCharString indexList(m_repeatIndexList);
    const Core::CCharString indexName(m_repeatIndexName);
    // The body may hold a REPEAT of its own, which needs the recorder.
    m_repeatRecorder.Clear();
    ClearRepeatState();
    if (body == nullptr)
        return true;

    std::vector<Core::CCharString> values;
    // An empty index_list counts as none, and the count decides.
    const bool fromList = indexList.GetLength() > 0;
    if (fromList)
    {
        Core::CCharStringTokenizer tokens(indexList, ';');
        for (tokens.GoFirst(); !tokens.IsAtEnd(); tokens.GoNext())
            values.push_back(tokens.GetToken());
        // A separator at the very end gives no extra value.
        if (!values.empty() && indexList.GetString()[indexList.GetLength() - 1] == ';')
            values.pop_back();
    }
    // A count of zero or less gives no plays. Start 3 with count 2 plays the body with index
    // values 3 and 4.
    const long plays = fromList ? static_cast<long>(values.size()) : count;
    Core::CCharString value;
    for (long i = 0; i < plays; ++i)
    {
        // Each play counts against the pass's bound, so a huge count ends
        // with the pass instead of running on.
        if (!CountElementStart())
            break;
        if (fromList)
            value = values[static_cast<std::size_t>(i)];
        else
            value.Format("%ld", start + i);
        // A play counts as one more nesting level. The level is taken back before
        // ReleaseLocalVariables runs, so that call sees the depth outside the play, and it runs
        // after every play, not just the last.
        ++m_elementDepth;
        Containers::CNamedAttributes index;
        index.SetValue(indexName.GetString(), value.GetString());
        std::unique_ptr<IParsedTemplateInstance> instance(body->CreateInstance(index, *this));
        {
            // No null separator is pushed, so ExpandMacros still reaches the parameters of the
            // enclosing template use and of outer REPEATs. The mark's scope ends before the
            // instance is destroyed, so m_expansions never keeps a pointer to a deleted instance.
            TStackMark<IParsedTemplateInstance*> mark(m_expansions);
            m_expansions.push_back(instance.get());
            instance->Play();
        }
        instance.reset();
        --m_elementDepth;
        ReleaseLocalVariables();
    }
    return true;
}

} // namespace AppEngine
} // namespace Tavrel
