/*
 * Copies a connections table field by field through the source's virtual getters, so the source
 * can be any implementation of the interface. The record's copy constructor and assignment
 * operator both delegate to this one method.
 */
#include "audio/plugin/GUIConnections.h"

namespace Tavrel {
namespace Audio {
namespace Plugin {

void CGUIConnections::Assign(const IPluginGUIConnections* other)
{
    if (other == this)
        return;
    if (other == nullptr)
    {
        // A default-constructed table holds every field's initial value, so copying it resets this
        // one without a second list of fields. The recursion is one level deep, as &empty is
        // neither null nor this.
        const CGUIConnections empty;
        Assign(&empty);
        return;
    }
    // The copy is shallow: afterwards both tables point at the same objects. A field left out of
    // this list would be neither copied nor reset by a null source.
    productInfo = other->GetProductInfo();
    packageInfo = other->GetPackageInfo();
    processInfo = other->GetProcessInfo();
    connectedInputsCount = other->GetConnectedInputsCount();
    connectedOutputsCount = other->GetConnectedOutputsCount();
    inputBussesCount = other->GetInputBussesCount();
    outputBussesCount = other->GetOutputBussesCount();
    inputParams = other->GetInputParams();
    inputStrings = other->GetInputStrings();
    inputCurves = other->GetInputCurves();
    inputSurfaces = other->GetInputSurfaces();
    inputCustomProperties = other->GetInputCustomProperties();
    outputParams = other->GetOutputParams();
    privateOutputParams = other->GetPrivateOutputParams();
    outputStrings = other->GetOutputStrings();
    outputCurves = other->GetOutputCurves();
    outputSurfaces = other->GetOutputSurfaces();
    outputCustomProperties = other->GetOutputCustomProperties();
    model = other->GetModel();
    pluginState = other->GetPluginState();
    historyManager = other->GetHistoryManager();
    midiController = other->GetMIDIController();
    defaultSettings = other->GetDefaultSettings();
    midiInputDefault = other->GetMIDIInputDefault();
    midiOutputDefault = other->GetMIDIOutputDefault();
    dataPath = other->GetDataPath();
    presetsManager = other->GetPresetsManager();
    sampleRate = other->GetSampleRate();
    maxBlockSize = other->GetMaxBlockSize();
    options = other->GetOptions();
    housekeepingCommand = other->GetHousekeepingCommand();
}

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
