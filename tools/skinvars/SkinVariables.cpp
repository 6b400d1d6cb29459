#include "tools/skinvars/SkinVariables.h"

#include <cctype>
#include <cstdio>
#include <map>

namespace Tavrel {
namespace Tools {
namespace {

using Audio::Plugin::IPluginGUIConnections;
using DataModel::IConstObjectInfo;
using DataModel::Objects::IConstParamInfo;

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// A number as the document shows it: the shortest of up to six significant
// digits, with a point whatever the process locale.
std::string FormatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    std::string result(text);
    for (char& c : result)
        if (c == ',')
            c = '.';
    return result;
}

// Text for an XML comment: "--" cannot appear inside one.
std::string CommentText(const std::string& text)
{
    std::string result;
    for (char c : text)
    {
        if (c == '-' && !result.empty() && result.back() == '-')
            result += ' ';
        result += c;
    }
    return result;
}

const char* TypeText(DataModel::Objects::EParamType type)
{
    switch (type)
    {
    case DataModel::Objects::kParamTypeBoolean: return "switch";
    case DataModel::Objects::kParamTypeInteger: return "integer";
    case DataModel::Objects::kParamTypeTrigger: return "trigger";
    default: return "real";
    }
}

// What a parameter's comment says about it: its name, kind, range, unit and
// default, and the text of each value of a short list.
std::string DescribeParam(const IConstParamInfo& info)
{
    std::string text = TypeText(info.GetType());
    text += " " + FormatNumber(info.GetMin()) + " to " + FormatNumber(info.GetMax());
    if (info.GetUnit() != nullptr && info.GetUnit()[0] != '\0')
        text += std::string(" ") + info.GetUnit();
    text += ", default " + FormatNumber(info.GetDefault());
    const bool listed = info.GetType() == DataModel::Objects::kParamTypeBoolean ||
                        info.GetType() == DataModel::Objects::kParamTypeInteger;
    const double steps = info.GetMax() - info.GetMin();
    if (listed && steps >= 1.0 && steps <= 12.0)
    {
        std::string values;
        for (double v = info.GetMin(); v <= info.GetMax() + 0.5; v += 1.0)
        {
            char* shown = nullptr;
            info.GetValueToText().ValueToText(v, shown);
            const std::string item = shown != nullptr ? shown : "";
            delete[] shown;
            values += (values.empty() ? "" : ", ") + item;
        }
        text += "; " + values;
    }
    return text;
}

std::string AxisText(const char* axis, const IConstParamInfo& info)
{
    std::string text = axis;
    if (info.GetName() != nullptr && info.GetName()[0] != '\0')
        text += std::string(" ") + info.GetName();
    text += " " + FormatNumber(info.GetMin()) + " to " + FormatNumber(info.GetMax());
    if (info.GetUnit() != nullptr && info.GetUnit()[0] != '\0')
        text += std::string(" ") + info.GetUnit();
    return text;
}

std::string Describe(const IConstParamInfo& info) { return DescribeParam(info); }
std::string Describe(const DataModel::Objects::IConstCurveInfo& info)
{
    return AxisText("x", info.GetXInfo()) + ", " + AxisText("y", info.GetYInfo());
}
// Strings, surfaces and properties: the name says it all.
std::string Describe(const IConstObjectInfo&) { return ""; }

class CDocument
{
public:
    explicit CDocument(const CRepeatedNames& repeated) : m_repeated(repeated) {}

    void Family(const char* title, const char* prefix, const char* countVariable, const char* suffix, int count)
    {
        m_family = prefix;
        m_suffix = suffix;
        m_body += "\n  <!-- " + std::string(title) + " -->\n";
        m_body += "  <VARIABLE id=\"" + std::string(countVariable) + "\" value=\"" + std::to_string(count) + "\"/>\n";
        Claim(countVariable, std::string(title) + " count");
    }

    void Object(int index, const char* name, const std::string& description)
    {
        const std::string shown = name != nullptr ? name : "";
        const std::string id = m_family + std::to_string(index);
        if (shown.empty())
        {
            Fail(id + " has no name");
            return;
        }
        const std::string variable = MakeSkinVariableName(NameFor(shown), m_suffix);
        if (!Claim(variable, id))
            return;
        m_body += "  <VARIABLE id=\"" + variable + "\" value=\"" + id + "\"/>";
        m_body += " <!-- \"" + CommentText(shown) + "\"";
        if (!description.empty())
            m_body += ": " + CommentText(description);
        m_body += " -->\n";
    }

    // Every name the core gives more than once, with the count, must be one
    // of the repeated names, and each of those given that often.
    void CheckRepeats(const std::map<std::string, int>& counts)
    {
        for (const auto& entry : counts)
        {
            const auto found = m_repeated.find(entry.first);
            const int named = found != m_repeated.end() ? static_cast<int>(found->second.size()) : 1;
            if (entry.second != named)
                Fail("the core gives \"" + entry.first + "\" " + std::to_string(entry.second) +
                     " times; the table of repeated names names it " + std::to_string(named) + " times");
        }
        for (const auto& entry : m_repeated)
            if (counts.count(entry.first) == 0)
                Fail("the table of repeated names names \"" + entry.first + "\", which the core does not give");
    }

    bool Finish(std::string& text, std::string& error) const
    {
        if (!m_error.empty())
        {
            error = m_error;
            return false;
        }
        text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!-- The ids of the plug-in core's objects as the editor publishes them,\n"
               "     one variable each, for skins to INCLUDE. Written by tavrel-skinvars from\n"
               "     the core itself; do not edit: run\n"
               "       tavrel-skinvars effect/data/Skins/Variables.inc\n"
               "     from the top of the tree after the core changes. -->\n"
               "<SKIN_VARIABLES>\n";
        text += m_body.substr(1);
        text += "</SKIN_VARIABLES>\n";
        return true;
    }

private:
    // The name a variable is made from: for a repeated name, the one of its
    // occurrence.
    std::string NameFor(const std::string& name)
    {
        const auto found = m_repeated.find(name);
        if (found == m_repeated.end())
            return name;
        const std::size_t occurrence = m_occurrences[name]++;
        return occurrence < found->second.size() ? found->second[occurrence] : name;
    }

    bool Claim(const std::string& variable, const std::string& owner)
    {
        const auto found = m_owners.find(variable);
        if (found != m_owners.end())
        {
            Fail(owner + " and " + found->second + " would both be $" + variable + "$");
            return false;
        }
        m_owners.emplace(variable, owner);
        return true;
    }

    void Fail(const std::string& error)
    {
        if (m_error.empty())
            m_error = error;
    }

    std::string m_family;
    std::string m_suffix;
    std::string m_body;
    std::string m_error;
    std::map<std::string, std::string> m_owners;
    const CRepeatedNames& m_repeated;
    std::map<std::string, std::size_t> m_occurrences;
};

// Every member of one family, in the core's order.
template <class Vector>
void CountNames(const Vector* vector, std::map<std::string, int>& counts)
{
    for (int i = 0; vector != nullptr && i < vector->GetCount(); ++i)
    {
        const char* name = vector->GetItem(i).GetInfo().GetName();
        ++counts[name != nullptr ? name : ""];
    }
}

template <class Vector>
void AddFamily(CDocument& document, const Vector* vector, const char* title, const char* prefix,
               const char* countVariable, const char* suffix)
{
    const int count = vector != nullptr ? vector->GetCount() : 0;
    if (count == 0)
        return;
    document.Family(title, prefix, countVariable, suffix, count);
    for (int i = 0; i < count; ++i)
    {
        const auto& info = vector->GetItem(i).GetInfo();
        document.Object(i, info.GetName(), Describe(info));
    }
}

// Every family the editor publishes, in the order of the document: its
// members, title, id prefix, count variable and variable suffix.
template <class Visit>
void ForEachFamily(const IPluginGUIConnections& c, const Visit& visit)
{
    visit(c.GetInputParams(), "Host input parameters", "dsp.input", "INPUTS_COUNT", "_ID");
    visit(c.GetOutputParams(), "Host output parameters", "dsp.output", "OUTPUTS_COUNT", "_OUTPUT_ID");
    visit(c.GetPrivateOutputParams(), "Private outputs (meters)", "dsp.private_output", "METERS_COUNT", "_METER_ID");
    visit(c.GetInputCurves(), "Input curves", "dsp.input_curve", "INPUT_CURVES_COUNT", "_INPUT_CURVE_ID");
    visit(c.GetOutputCurves(), "Output curves", "dsp.output_curve", "CURVES_COUNT", "_CURVE_ID");
    visit(c.GetInputStrings(), "Input strings", "dsp.input_string", "INPUT_STRINGS_COUNT", "_INPUT_STRING_ID");
    visit(c.GetOutputStrings(), "Output strings", "dsp.output_string", "STRINGS_COUNT", "_STRING_ID");
    visit(c.GetInputSurfaces(), "Input surfaces", "dsp.input_surface", "INPUT_SURFACES_COUNT", "_INPUT_SURFACE_ID");
    visit(c.GetOutputSurfaces(), "Output surfaces", "dsp.output_surface", "SURFACES_COUNT", "_SURFACE_ID");
    visit(c.GetInputCustomProperties(), "Input properties", "dsp.input_property", "INPUT_PROPERTIES_COUNT",
          "_INPUT_PROPERTY_ID");
    visit(c.GetOutputCustomProperties(), "Output properties", "dsp.output_property", "PROPERTIES_COUNT",
          "_PROPERTY_ID");
}

} // namespace

std::string MakeSkinVariableName(const std::string& name, const std::string& suffix)
{
    std::string result;
    bool pendingSeparator = false;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const char c = name[i];
        if (IsWordCharacter(c))
        {
            if (pendingSeparator && !result.empty())
                result += '_';
            pendingSeparator = false;
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            continue;
        }
        // A sign that closes a word stands for itself: "X+" and "X-" differ.
        const bool closesWord = i > 0 && IsWordCharacter(name[i - 1]) &&
                                (i + 1 == name.size() || !IsWordCharacter(name[i + 1]));
        if ((c == '+' || c == '-') && closesWord)
        {
            result += c == '+' ? "_PLUS" : "_MINUS";
            pendingSeparator = true;
            continue;
        }
        pendingSeparator = true;
    }
    return result + suffix;
}

bool ComposeSkinVariables(const IPluginGUIConnections& connections, const CRepeatedNames& repeated,
                          std::string& text, std::string& error)
{
    CDocument document(repeated);
    std::map<std::string, int> counts;
    ForEachFamily(connections, [&counts](const auto* vector, const char*, const char*, const char*, const char*) {
        CountNames(vector, counts);
    });
    ForEachFamily(connections, [&document](const auto* vector, const char* title, const char* prefix,
                                           const char* countVariable, const char* suffix) {
        AddFamily(document, vector, title, prefix, countVariable, suffix);
    });
    document.CheckRepeats(counts);
    return document.Finish(text, error);
}

} // namespace Tools
} // namespace Tavrel
