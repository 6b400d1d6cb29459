/*
 * Defines the vector types in which parameters, texts, curves, surfaces and custom properties are
 * passed around, an interface of getters over them, and a plain record that implements it. Whoever
 * fills the record writes its public fields; whoever reads goes through the interface, and each
 * getter returns what its field holds at that moment. Assign turns any implementation of the
 * interface into a record. Nothing here locks or announces a change, so a reader that kept a
 * pointer from an earlier call does not learn that the field was refilled.
 */
#pragma once

// The GUI connections table: the getters through which the editor and the
// plug-in model reach every object of a plug-in core. The core fills its
// table when a host connects and hands it to the model and the editor; none
// of the objects belongs to the table.

#include "audio/dsp/FilterProductInfo.h"
#include "audio/dsp/ProcessInfo.h"
#include "audio/plugin/PackageInfo.h"
#include "audio/plugin/PluginDefinition.h"
#include "datamodel/capture/CaptureObject.h"
#include "foundation/core/Value.h"
#include "datamodel/capture/ValueFactory.h"
#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/DynamicPropertyValue.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/Command.h"
#include "math/Function.h"

namespace Tavrel {
namespace Serialization {
// Forward declarations are enough for these classes and for those of the plug-in namespace below,
// because the table just stores and returns pointers to them. Code that calls a method on one
// needs its full definition.
class ISerializable;
class IHistoryManager;
} // namespace Serialization

namespace Audio {
namespace Plugin {

class IAudioPluginModel;
class IMIDIController;
class IAudioPluginDefaultSettings;
class IAudioPluginDataPath;
class IPresetsManager;

// The element type decides what a holder of the list may do: inputs are exposed as TICaptureObject
// and outputs as TIConstCaptureObject. CHostSideParams relies on this to show one array of
// parameters through both kinds of view.
typedef Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>
    IHostInputParams;
typedef Containers::IVector<DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>
    IHostOutputParams;
// This is an alias, not a type of its own, so the compiler accepts a public output list where a
// private one is expected and the other way round.
typedef IHostOutputParams IPrivateOutputParams;

// Texts, curves, surfaces and custom properties go through factories instead of captured values. A
// reader asks the factory for a copy of its own, which stays valid when a writer replaces the
// current value.
typedef Containers::IVector<DataModel::TICaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo>>
    IInputStrings;
// The value type is a reference here, so a curve cannot be passed as null, while the text
// factories above take a pointer that can be.
typedef Containers::IVector<DataModel::TICaptureObjectFactory<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>
    IInputCurves;
typedef Containers::IVector<
    DataModel::TICaptureObjectFactory<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>>
    IInputSurfaces;
typedef Containers::IVector<DataModel::TICaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                                              DataModel::Objects::IConstCustomPropertyInfo>>
    IInputCustomProperties;

// The output lists mirror the input lists with the same value and description types, but their
// elements are the const factory interface.
typedef Containers::IVector<DataModel::TIConstCaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo>>
    IOutputStrings;
typedef Containers::IVector<
    DataModel::TIConstCaptureObjectFactory<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>
    IOutputCurves;
typedef Containers::IVector<
    DataModel::TIConstCaptureObjectFactory<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>>
    IOutputSurfaces;
typedef Containers::IVector<DataModel::TIConstCaptureObjectFactory<const DataModel::Objects::IDynamicPropertyValue&,
                                                                   DataModel::Objects::IConstCustomPropertyInfo>>
    IOutputCustomProperties;

// The getters are const, yet many return pointers to non-const objects: constness protects the
// table's entries and not what they point at. An implementation may return null for an entry that
// has not been filled, as CGUIConnections does, so callers must know that the table is filled or
// test the pointer.
class IPluginGUIConnections
{
public:
    virtual const DSP::IConstFilterProductInfo* GetProductInfo() const = 0;
    // Null when the plug-in definition has no package description.
    virtual const IPackageInfo* GetPackageInfo() const = 0;
    virtual const DSP::IProcessInfo* GetProcessInfo() const = 0;
    // The counts are handed out as value objects and not as plain numbers. A caller can keep the
    // pointer and read the count when it needs it, where an int would be frozen at the time of the
    // call.
    virtual Core::TIConstValue<int>* GetConnectedInputsCount() const = 0;
    virtual Core::TIConstValue<int>* GetConnectedOutputsCount() const = 0;
    virtual Core::TIConstValue<int>* GetInputBussesCount() const = 0;
    virtual Core::TIConstValue<int>* GetOutputBussesCount() const = 0;
    // The host-side input parameters, "Bypass" first.
    virtual IHostInputParams* GetInputParams() const = 0;
    virtual IInputStrings* GetInputStrings() const = 0;
    virtual IInputCurves* GetInputCurves() const = 0;
    virtual IInputSurfaces* GetInputSurfaces() const = 0;
    virtual IInputCustomProperties* GetInputCustomProperties() const = 0;
    virtual IHostOutputParams* GetOutputParams() const = 0;
    virtual IPrivateOutputParams* GetPrivateOutputParams() const = 0;
    virtual IOutputStrings* GetOutputStrings() const = 0;
    virtual IOutputCurves* GetOutputCurves() const = 0;
    virtual IOutputSurfaces* GetOutputSurfaces() const = 0;
    virtual IOutputCustomProperties* GetOutputCustomProperties() const = 0;
    virtual IAudioPluginModel* GetModel() const = 0;
    // The whole plug-in state (the core itself).
    virtual Serialization::ISerializable* GetPluginState() const = 0;
    virtual Serialization::IHistoryManager* GetHistoryManager() const = 0;
    virtual IMIDIController* GetMIDIController() const = 0;
    virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
    // Whether the input, respectively output, CC settings follow the global
    // defaults: the editor turns them off when the user edits a setting of
    // the preset and on again when it resets the preset's settings.
    virtual Core::TIValue<bool>* GetMIDIInputDefault() const = 0;
    virtual Core::TIValue<bool>* GetMIDIOutputDefault() const = 0;
    virtual IPresetsManager* GetPresetsManager() const = 0;
    virtual const IAudioPluginDataPath* GetDataPath() const = 0;
    virtual Core::TIConstValue<double>* GetSampleRate() const = 0;
    // The block size is a double like the sample rate, so a caller that needs a whole number of
    // samples has to convert it.
    virtual Core::TIConstValue<double>* GetMaxBlockSize() const = 0;
    // The options come back by value. The caller gets a snapshot that later changes to the table
    // do not reach, unlike the objects behind the pointers.
    virtual CAudioPluginOptions GetOptions() const = 0;
    // The core's housekeeping command, or null.
    virtual Core::ICommand* GetHousekeepingCommand() const = 0;
    virtual ~IPluginGUIConnections() = default;
};

// One field per getter; the owner fills the fields directly. Every pointer
// starts null, and the options with the record's defaults.
class CGUIConnections : public virtual IPluginGUIConnections
{
public:
    // The in-class initialisers do all the work here, and Assign depends on them: its null case
    // copies a table made by this constructor.
    CGUIConnections() = default;
    // The fields first take their initial values and are then overwritten by Assign. The interface
    // has no data, so its default constructor is enough for the base.
    CGUIConnections(const CGUIConnections& other) : IPluginGUIConnections() { Assign(&other); }
    // Assigning a table to itself is harmless, since Assign returns at once when the source is
    // this object.
    CGUIConnections& operator=(const CGUIConnections& other)
    {
        Assign(&other);
        return *this;
    }
    // The fields are raw pointers, so destroying a table frees none of the objects. Nothing clears
    // a field when its object dies either: the owner must keep the objects alive while the table
    // or a copy of it is read.
    ~CGUIConnections() override = default;

    // Every field from the other table's getters; null puts every field
    // back to its initial value.
    void Assign(const IPluginGUIConnections* other);

    // Each getter is a bare read of its field. After sampleRate = &rate, GetSampleRate() returns
    // &rate; after Assign(nullptr) it returns null again.
    const DSP::IConstFilterProductInfo* GetProductInfo() const override { return productInfo; }
    const IPackageInfo* GetPackageInfo() const override { return packageInfo; }
    const DSP::IProcessInfo* GetProcessInfo() const override { return processInfo; }
    Core::TIConstValue<int>* GetConnectedInputsCount() const override { return connectedInputsCount; }
    Core::TIConstValue<int>* GetConnectedOutputsCount() const override { return connectedOutputsCount; }
    Core::TIConstValue<int>* GetInputBussesCount() const override { return inputBussesCount; }
    Core::TIConstValue<int>* GetOutputBussesCount() const override { return outputBussesCount; }
    IHostInputParams* GetInputParams() const override { return inputParams; }
    IInputStrings* GetInputStrings() const override { return inputStrings; }
    IInputCurves* GetInputCurves() const override { return inputCurves; }
    IInputSurfaces* GetInputSurfaces() const override { return inputSurfaces; }
    IInputCustomProperties* GetInputCustomProperties() const override { return inputCustomProperties; }
    IHostOutputParams* GetOutputParams() const override { return outputParams; }
    IPrivateOutputParams* GetPrivateOutputParams() const override { return privateOutputParams; }
    IOutputStrings* GetOutputStrings() const override { return outputStrings; }
    IOutputCurves* GetOutputCurves() const override { return outputCurves; }
    IOutputSurfaces* GetOutputSurfaces() const override { return outputSurfaces; }
    IOutputCustomProperties* GetOutputCustomProperties() const override { return outputCustomProperties; }
    IAudioPluginModel* GetModel() const override { return model; }
    Serialization::ISerializable* GetPluginState() const override { return pluginState; }
    Serialization::IHistoryManager* GetHistoryManager() const override { return historyManager; }
    IMIDIController* GetMIDIController() const override { return midiController; }
    IAudioPluginDefaultSettings* GetDefaultSettings() const override { return defaultSettings; }
    // The flag itself lives outside the table, so a change made through this pointer is seen
    // through every copy of the table that holds the same pointer.
    Core::TIValue<bool>* GetMIDIInputDefault() const override { return midiInputDefault; }
    Core::TIValue<bool>* GetMIDIOutputDefault() const override { return midiOutputDefault; }
    IPresetsManager* GetPresetsManager() const override { return presetsManager; }
    const IAudioPluginDataPath* GetDataPath() const override { return dataPath; }
    Core::TIConstValue<double>* GetSampleRate() const override { return sampleRate; }
    Core::TIConstValue<double>* GetMaxBlockSize() const override { return maxBlockSize; }
    CAudioPluginOptions GetOptions() const override { return options; }
    Core::ICommand* GetHousekeepingCommand() const override { return housekeepingCommand; }

    // A new entry needs a pure virtual getter, its override, a field and a line in Assign. The
    // field also needs its initialiser: without it a default-constructed table would hold an
    // indeterminate pointer, and a reset would copy that.
    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    const IPackageInfo* packageInfo = nullptr;
    const DSP::IProcessInfo* processInfo = nullptr;
    Core::TIConstValue<int>* connectedInputsCount = nullptr;
    Core::TIConstValue<int>* connectedOutputsCount = nullptr;
    Core::TIConstValue<int>* inputBussesCount = nullptr;
    Core::TIConstValue<int>* outputBussesCount = nullptr;
    // This can point at a view such as the one CHostSideParams::GetInputs returns. The view is a
    // member of that object, which must therefore outlive its use through the table.
    IHostInputParams* inputParams = nullptr;
    IInputStrings* inputStrings = nullptr;
    IInputCurves* inputCurves = nullptr;
    IInputSurfaces* inputSurfaces = nullptr;
    IInputCustomProperties* inputCustomProperties = nullptr;
    IHostOutputParams* outputParams = nullptr;
    IPrivateOutputParams* privateOutputParams = nullptr;
    IOutputStrings* outputStrings = nullptr;
    IOutputCurves* outputCurves = nullptr;
    IOutputSurfaces* outputSurfaces = nullptr;
    IOutputCustomProperties* outputCustomProperties = nullptr;
    IAudioPluginModel* model = nullptr;
    Serialization::ISerializable* pluginState = nullptr;
    Serialization::IHistoryManager* historyManager = nullptr;
    IMIDIController* midiController = nullptr;
    IAudioPluginDefaultSettings* defaultSettings = nullptr;
    Core::TIValue<bool>* midiInputDefault = nullptr;
    Core::TIValue<bool>* midiOutputDefault = nullptr;
    const IAudioPluginDataPath* dataPath = nullptr;
    IPresetsManager* presetsManager = nullptr;
    Core::TIConstValue<double>* sampleRate = nullptr;
    Core::TIConstValue<double>* maxBlockSize = nullptr;
    // The one field held by value: it takes its defaults from its own type, and after a copy the
    // two tables' options can differ independently.
    CAudioPluginOptions options;
    // Null is a regular value here, meaning that the core has no such command, so test it before
    // use even in a filled table.
    Core::ICommand* housekeepingCommand = nullptr;
};

} // namespace Plugin
} // namespace Audio
} // namespace Tavrel
