#pragma once

// Models the state and group tests share: one persistent object of each kind
// that the model state keeps, registered as the model factory registers
// them (owned by the model, persistent with value-changed notification).
//
//   gain    parameter -12..12 dB, default 0,  value 3.5
//   drive   parameter 0..10,       default 2,  value 7.25
//   title   string,                default "Untitled", value "Lead"
//   eq      curve,                 value the constant 0.5
//   field   surface,               value the constant 0.25
//   rows    collection,            3 items
//   preset  group of gain (as "level") and title

#include "SkinEngine/reader/SkinModel.h"
#include "SkinEngine/reader/SkinObjectsGroup.h"
#include "SkinEngine/reader/tests/support/ModelTestSupport.h"
#include "datamodel/capture/CapturedCurve.h"
#include "datamodel/capture/CapturedParam.h"
#include "datamodel/capture/CapturedString.h"
#include "datamodel/capture/CapturedSurface.h"
#include "foundation/utilities/MemMessageLog.h"
#include "math/Constants.h"

namespace Tavrel {
namespace AppEngine {
namespace Testing {

struct CFixtureModel
{
    CFixtureModel() : model(nullptr, nullptr, &log)
    {
        gain->GetInfo().CopyFrom(
            DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, -12.0, 12.0, 0.0, "Gain", "dB", ""));
        gain->SetValue(3.5);
        drive->GetInfo().CopyFrom(
            DataModel::Objects::CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 10.0, 2.0, "Drive", "", ""));
        drive->SetValue(7.25);
        title->GetInfo().SetName("Title");
        title->GetInfo().SetDefaultValue("Untitled");
        title->SetValue("Lead");
        eq->SetValue(Math::CConstantFunction(0.5));
        field->SetValue(Math::CConstantBinaryFunction(0.25));
        preset->GetWritableInfo().SetName("Preset");

        model.AddParam("gain", gain, nullptr, true);
        model.AddParam("drive", drive, nullptr, true);
        model.AddString("title", title, nullptr, true);
        model.AddCurve("eq", eq, nullptr, true);
        model.AddSurface("field", field, nullptr, true);
        model.AddCollection("rows", rows, nullptr, true);
        model.AddObjectsGroup("preset", preset, nullptr, true);
        preset->AddObject("level", model.GetObjectsDictionary().GetObject("gain"));
        preset->AddObject("title", model.GetObjectsDictionary().GetObject("title"));
        for (const char* id : {"gain", "drive", "title", "eq", "field", "rows", "preset"})
            model.AddPersistentObject(id, nullptr, true);
    }
    ~CFixtureModel() { model.Clear(); }

    double CurveAt(double x) const { return eq->GetValue().Evaluate(x); }
    double SurfaceAt(double x, double y) const { return field->GetValue().Evaluate(x, y); }

    CoreUtilities::CMemMessageLog log;
    DataModel::Objects::CCaptureParam* gain = new DataModel::Objects::CCaptureParam();
    DataModel::Objects::CCaptureParam* drive = new DataModel::Objects::CCaptureParam();
    DataModel::Objects::CCaptureString* title = new DataModel::Objects::CCaptureString();
    DataModel::Objects::CCaptureCurve* eq = new DataModel::Objects::CCaptureCurve();
    DataModel::Objects::CCaptureSurface* field = new DataModel::Objects::CCaptureSurface();
    CTestCollection* rows = new CTestCollection(3);
    CObjectsGroup* preset = new CObjectsGroup();
    CSkinModel model;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
