#pragma once

// The parameter-to-text link: a string object shows a parameter's value as
// text. Each change of the parameter is formatted with the link's own
// converter, which may name the parameter's unit, range, name or display text
// (by default its display text followed by its unit), and written into the
// string.

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/links/CaptureLink.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/ParamTextTemplates.h"
#include "datamodel/objects/StringInfo.h"
#include "foundation/core/Command.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// A change of the converter (its template, format or the description it
// shows) writes the target at once, whether or not the link is enabled or
// paused, unless the link triggers on modify only. A change of the source's
// value reaches the target only while the link is effective.
class CCaptureParamToStringLink
    : public TBaseCaptureObjectLink<TIConstCaptureObject<double, IConstParamInfo>,
                                    TICaptureObject<char const*, IConstStringInfo>>
{
public:
    typedef TIConstCaptureObject<double, IConstParamInfo> SourceParam;
    typedef TICaptureObject<char const*, IConstStringInfo> TargetString;

    // Created disabled; construction writes nothing.
    CCaptureParamToStringLink(SourceParam* source, TargetString* target);
    ~CCaptureParamToStringLink() override;

    // Writes the source's value as text into the target (both must be set).
    void Update() override;

    // The embedded converter ("%.1f", SI prefix off, "{text_value} {unit}"),
    // for the link's creator to configure.
    CParamDataToText& GetTextConverter() { return m_textConverter; }
    const CParamDataToText& GetTextConverter() const { return m_textConverter; }

    // Copies the source's description into the converter (a fresh real
    // parameter over 0..0 with empty texts when there is no source).
    void OnSourceInfoChanged();

protected:
    void OnSourceChanging() override;
    void OnSourceChanged() override;

private:
    void OnConverterChanged();
    void ConnectInfoCommand();
    void DisconnectInfoCommand();

    CParamDataToText m_textConverter;
    Core::TCommand<CCaptureParamToStringLink> m_converterCommand;
    Core::TCommand<CCaptureParamToStringLink> m_infoCommand;
    // The source whose description event the description command is on. The
    // link template forgets the old source before OnSourceChanging runs.
    SourceParam* m_infoSource;
};

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
