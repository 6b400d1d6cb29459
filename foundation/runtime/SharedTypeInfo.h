#pragma once

// Descriptors of the interfaces and classes whose identifiers the whole
// system shares: readers re-create stored objects by these interface
// identifiers (a stored curve through IFunction, a stored constant through
// IConstant, a stored property value through IDynamicPropertyValue).
//
// The types are only declared here; the headers that define them include
// this file instead of giving the types descriptors of their own. The
// foundation core's interfaces (IRefreshTime, IEventProvider,
// IValueChangedEventProvider) are the exception: their headers lie below the
// run time, so code that names those types to the run time includes this
// file itself.

#include "foundation/runtime/TypeInfo.h"

namespace Tavrel {
namespace Runtime {
class IDynamicObject;
class CDynamicObject;
} // namespace Runtime
namespace Math {
class IConstant;
class IFunction;
class IBinaryFunction;
} // namespace Math
namespace Core {
class IRefreshTime;
class IEventProvider;
class IValueChangedEventProvider;
} // namespace Core
namespace DataModel {
namespace Objects {
class IConstAction;
class IConstParamInfo;
class IDynamicPropertyValue;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstStringInfo;
class IConstCustomPropertyInfo;
} // namespace Objects
namespace Controls {
class IParamControl;
} // namespace Controls
class IConstCollection;
class ICollection;
class IConstObjectsGroup;
class IObjectsGroup;
template <class TValue, class TInfo> class TICaptureObject;
template <class TValue, class TInfo> class TIConstCaptureObject;
} // namespace DataModel
namespace Audio {
namespace DSP {
class ISampleRate;
class IAudioInit;
class IAudioInitConfig;
} // namespace DSP
namespace Plugin {
class IAudioPlugin;
class IPreferencesConnect;
class IMetadataConnect;
} // namespace Plugin
} // namespace Audio
namespace GUI {
class IWidget;
} // namespace GUI

namespace Runtime {
namespace SharedTypes {
// The capture interfaces carry commas in their names; these aliases keep
// them usable as one macro argument.
typedef DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo> ICaptureParam;
typedef DataModel::TICaptureObject<Math::IFunction const&, DataModel::Objects::IConstCurveInfo> ICaptureCurve;
typedef DataModel::TICaptureObject<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo> ICaptureSurface;
typedef DataModel::TICaptureObject<char const*, DataModel::Objects::IConstStringInfo> ICaptureString;
typedef DataModel::TICaptureObject<DataModel::Objects::IDynamicPropertyValue const&,
                                   DataModel::Objects::IConstCustomPropertyInfo>
    ICaptureCustomProperty;
typedef DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo> IConstCaptureParam;
typedef DataModel::TIConstCaptureObject<Math::IFunction const&, DataModel::Objects::IConstCurveInfo> IConstCaptureCurve;
typedef DataModel::TIConstCaptureObject<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo>
    IConstCaptureSurface;
typedef DataModel::TIConstCaptureObject<char const*, DataModel::Objects::IConstStringInfo> IConstCaptureString;
typedef DataModel::TIConstCaptureObject<DataModel::Objects::IDynamicPropertyValue const&,
                                        DataModel::Objects::IConstCustomPropertyInfo>
    IConstCaptureCustomProperty;
} // namespace SharedTypes
} // namespace Runtime
} // namespace Tavrel

TAVREL_TYPE_INFO(Tavrel::Runtime::IDynamicObject, "Runtime::IDynamicObject", "{D8677D56-C42F-4831-BB39-F0F1036244A9}")
TAVREL_TYPE_INFO(Tavrel::Runtime::CDynamicObject, "CDynamicObject", "{333790A5-1B99-4191-9302-B44A3503D4E4}")
TAVREL_TYPE_INFO(Tavrel::Math::IConstant, "IConstant", "{EAD44198-7EE3-4880-BC12-476597EF40AA}")
TAVREL_TYPE_INFO(Tavrel::Math::IFunction, "IFunction", "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}")
TAVREL_TYPE_INFO(Tavrel::Math::IBinaryFunction, "IBinaryFunction", "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}")
TAVREL_TYPE_INFO(Tavrel::Core::IRefreshTime, "IRefreshTime", "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}")
TAVREL_TYPE_INFO(Tavrel::Core::IEventProvider, "IEventProvider", "{BC06277B-720E-490E-A863-C52138618F0B}")
TAVREL_TYPE_INFO(Tavrel::Core::IValueChangedEventProvider, "IValueChangedEventProvider",
                 "{DC3A7CEB-F679-4717-9E05-43AA308C0208}")
TAVREL_TYPE_INFO(Tavrel::DataModel::Objects::IConstAction, "IConstAction", "{4C631B07-8FDD-4987-9124-736B79C0F3E0}")
TAVREL_TYPE_INFO(Tavrel::DataModel::Objects::IConstParamInfo, "IConstParamInfo",
                 "{DFBF1DCC-A091-49ea-A2A0-6A347FDEB201}")
TAVREL_TYPE_INFO(Tavrel::DataModel::Objects::IDynamicPropertyValue, "IDynamicPropertyValue",
                 "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}")
TAVREL_TYPE_INFO(Tavrel::DataModel::Controls::IParamControl, "IParamControl", "{CFD9D9EA-536D-46e0-A7C0-5064F1699180}")
TAVREL_TYPE_INFO(Tavrel::DataModel::IConstCollection, "IConstCollection", "{678763D0-382C-4946-A1B9-5F13ACD72127}")
TAVREL_TYPE_INFO(Tavrel::DataModel::ICollection, "ICollection", "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}")
TAVREL_TYPE_INFO(Tavrel::DataModel::IConstObjectsGroup, "IConstObjectsGroup", "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}")
TAVREL_TYPE_INFO(Tavrel::DataModel::IObjectsGroup, "IObjectsGroup", "{12663D68-42B5-49C5-B0FD-980E2E9CC844}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::ICaptureParam, "ICaptureParam", "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::ICaptureCurve, "ICaptureCurve", "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::ICaptureSurface, "ICaptureSurface",
                 "{98B642F9-935C-4f63-94FD-66A23E6E11B2}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::ICaptureString, "ICaptureString", "{1D41C51D-D802-4836-BFC9-14D33EDE6974}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::ICaptureCustomProperty, "ICaptureCustomProperty",
                 "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::IConstCaptureParam, "IConstCaptureParam",
                 "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::IConstCaptureCurve, "IConstCaptureCurve",
                 "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::IConstCaptureSurface, "IConstCaptureSurface",
                 "{72BCFC64-1048-4321-BA13-3A56808BD2F3}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::IConstCaptureString, "IConstCaptureString",
                 "{30196F3F-B5D5-4571-930A-83D3F0E32D16}")
TAVREL_TYPE_INFO(Tavrel::Runtime::SharedTypes::IConstCaptureCustomProperty, "IConstCaptureCustomProperty",
                 "{3DBC9638-F75F-40c4-866D-74377031ECC8}")
TAVREL_TYPE_INFO(Tavrel::Audio::DSP::ISampleRate, "ISampleRate", "{574C8AD2-6323-4f69-8F26-2E156B5F914C}")
TAVREL_TYPE_INFO(Tavrel::Audio::DSP::IAudioInit, "IAudioInit", "{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}")
TAVREL_TYPE_INFO(Tavrel::Audio::DSP::IAudioInitConfig, "IAudioInitConfig", "{A0BE585B-1E48-4115-926B-735420DD2024}")
TAVREL_TYPE_INFO(Tavrel::Audio::Plugin::IAudioPlugin, "IAudioPlugin", "{E900AD5C-B0A3-480f-A963-328411029EE6}")
TAVREL_TYPE_INFO(Tavrel::Audio::Plugin::IPreferencesConnect, "IPreferencesConnect",
                 "{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}")
TAVREL_TYPE_INFO(Tavrel::Audio::Plugin::IMetadataConnect, "IMetadataConnect", "{0C7CC0AC-17AF-464C-B487-4463DAC47516}")
TAVREL_TYPE_INFO(Tavrel::GUI::IWidget, "IWidget", "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}")
