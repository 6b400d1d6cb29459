#pragma once

// The curve-over-time colour map: a curve recorded over time and shown as a
// scrolling colour map. One axis is time (the newest sample at the right
// edge, or at the bottom when time runs vertically), the other the curve's x
// axis (upward, or left to right when vertical); each point's colour is the
// curve's value position there and then, blended in HSV between the low and
// the high colour.
//
// The recording is a ring of columns in a bitmap. Every tick of the timer
// the widget is given turns the time since the previous tick into columns
// (each stands for duration / length milliseconds, the fraction left over
// carried to the next tick), samples the curve once into the newest column
// and fills the columns skipped since the previous sample by linear
// interpolation between the two samples. Time comes from a precise watch,
// so in tests it follows the virtual clock. A draw only stretches two
// regions of the ring; it never evaluates the curve.
//
// Bounds: the ring holds at most kMaxColorMapSide columns and rows whatever
// the size and the sample rate ask for, and a tick that finds more than a
// whole ring's worth of time rewrites the ring once instead of walking every
// column that time stands for.
//
// Threads: ticks must come on the thread that draws the widget (the skin
// model's refresh timer runs on the GUI thread); the recording is shared
// with Draw without a lock. A tick from another thread fails a debug check.

#include <array>
#include <thread>
#include <vector>

#include "datamodel/controls/CurveViewer.h"
#include "foundation/core/Command.h"
#include "foundation/system/PreciseCPUWatch.h"
#include "foundation/system/TimerProvider.h"
#include "graphics/Bitmap.h"
#include "gui/LightWidget.h"
#include "gui/widgets/ColorMapGraphics.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

// The sample rate is recording columns per pixel along time, and curve
// samples per pixel along the curve axis when it is continuous; the colour
// and rate setters neither invalidate nor restart the recording (a rate that
// changes the recording's size restarts it at the next tick or draw).
class CGUICurveOverTimeColorMapDrawer : public CColorMapGraphicsBase
{
public:
    // The viewer is not owned and must outlive the drawer.
    explicit CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer);
    ~CGUICurveOverTimeColorMapDrawer() override;

    // A change restarts the recording and invalidates.
    void SetVertical(int vertical);
    void SetDurationMs(int duration);
    int GetVertical() const { return m_vertical; }
    int GetDurationMs() const { return m_duration; }

    // Pausing freezes the recording on screen; resuming starts afresh.
    void SetPaused(bool paused);
    bool IsPaused() const { return !m_running; }

    // One timer period: samples the curve into the columns that the time
    // since the previous tick fills, then invalidates.
    void Tick();

    // The recording: the ring bitmap (columns along time, or rows when
    // vertical), its time length by curve length, and the newest column (-1
    // after a restart).
    const Graphics::CDIBBitmap& GetRecording() const { return m_bitmap; }
    Core::C2DSize GetRecordingSize() const { return m_recordingSize; }
    int GetLastColumn() const { return m_lastColumn; }

    void Draw(Graphics::IDrawSurface& surface) const override;

private:
    // Time length (W) and curve length (H) of the recording.
    int TimeLength() const;
    int CurveLength() const;
    void UpdateGeometry() const;
    void Reset() const;
    void AddSamples();
    void Put(int column, int i, const Graphics::CColor& color);
    void OnZoomOrSizeChanged();
    void OnViewerChanged();

    Controls::ICurveViewer& m_viewer;
    Core::TCommand<CGUICurveOverTimeColorMapDrawer> m_zoomOrSizeCommand;
    Core::TCommand<CGUICurveOverTimeColorMapDrawer> m_viewerCommand;
    int m_vertical;
    int m_duration;
    bool m_running;
    // The recording, brought to the current geometry by draws too.
    mutable System::CPreciseCPUWatch m_watch;
    mutable double m_lastTime;
    mutable int m_lastColumn;
    mutable Graphics::CDIBBitmap m_bitmap;
    // Time length by curve length, whatever the orientation (the bitmap is
    // transposed when vertical).
    mutable Core::C2DSize m_recordingSize;
    mutable int m_bank;
    // Per curve sample the two latest values; [m_bank] is the newest.
    mutable std::vector<std::array<double, 2>> m_values;
    std::thread::id m_thread;
};

class CGUICurveOverTimeColorMap : public GUI::CLightWidget
{
public:
    // Ticks come from the provider (not owned), which must deliver them on
    // the thread that draws; the curve must outlive the widget.
    CGUICurveOverTimeColorMap(System::ITimerProvider& timers, const IConstCaptureCurve& curve);
    ~CGUICurveOverTimeColorMap() override;

    // Restarts the ticks with the new period; the widget uses 50 ms.
    void SetRefreshPeriod(int milliseconds);
    int GetRefreshPeriod() const { return m_period; }

    Graphics::I2DGraphics* GetGraphics() override { return &m_drawer; }
    CGUICurveOverTimeColorMapDrawer& GetDrawer() { return m_drawer; }
    Controls::CCurveViewer& GetViewer() { return m_viewer; }

private:
    Controls::CCurveViewer m_viewer;
    CGUICurveOverTimeColorMapDrawer m_drawer;
    System::ITimerProvider& m_timers;
    Core::TCommand<CGUICurveOverTimeColorMapDrawer> m_tick;
    int m_period;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
