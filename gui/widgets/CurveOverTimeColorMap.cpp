/*
 * Records a curve as a ring of colour columns and shows it as up to two stretched pieces of that
 * ring. The widget's timer runs Tick, which fits the recording to the widget through
 * UpdateGeometry and lets AddSamples write the columns for the elapsed time with Put. Draw calls
 * UpdateGeometry too, so a size change can restart the recording from either side, which is why
 * the recording state is mutable. After a restart m_lastColumn is -1 until a tick reaches
 * AddSamples, and Draw shows nothing.
 */
#include "gui/widgets/CurveOverTimeColorMap.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "graphics/DrawingHelpers.h"
#include "gui/widgets/ColorMapPixels.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer& viewer)
    : CColorMapGraphicsBase(viewer.GetXConfig(), viewer.GetYConfig()),
      m_viewer(viewer),
      m_zoomOrSizeCommand(this, &CGUICurveOverTimeColorMapDrawer::OnZoomOrSizeChanged),
      m_viewerCommand(this, &CGUICurveOverTimeColorMapDrawer::OnViewerChanged),
      m_vertical(0),
      m_duration(5000),
      m_running(true),
      m_lastTime(0.0),
      m_lastColumn(-1),
      m_bitmap(Core::C2DSize(0, 0), 32),
      m_bank(0),
      m_thread(std::this_thread::get_id())
{
    GetSizeChangedEventProvider().Connect(m_zoomOrSizeCommand);
    m_viewer.GetZoomChangedEvent().Connect(m_zoomOrSizeCommand);
    m_viewer.GetChangedEvent().Connect(m_viewerCommand);
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer()
{
    GetSizeChangedEventProvider().DisconnectAll(&m_zoomOrSizeCommand);
    m_viewer.GetZoomChangedEvent().DisconnectAll(&m_zoomOrSizeCommand);
    m_viewer.GetChangedEvent().DisconnectAll(&m_viewerCommand);
}

void CGUICurveOverTimeColorMapDrawer::SetVertical(int vertical)
{
    if (vertical == m_vertical)
        return;
    m_vertical = vertical;
    // A square widget can keep the same recording size when turned, so UpdateGeometry would not
    // notice and old columns would be shown as rows.
    Reset();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetDurationMs(int duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    Reset();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused)
{
    if (paused == !m_running)
        return;
    m_running = !paused;
    // The watch runs on during a pause; without the restart the whole pause would be filled with
    // blended columns.
    if (m_running)
        Reset();
}

void CGUICurveOverTimeColorMapDrawer::OnZoomOrSizeChanged() { NotifyExtraPixelsChanged(); }

// The next tick redraws anyway.
void CGUICurveOverTimeColorMapDrawer::OnViewerChanged() {}

int CGUICurveOverTimeColorMapDrawer::TimeLength() const { return m_recordingSize.width; }

int CGUICurveOverTimeColorMapDrawer::CurveLength() const { return m_recordingSize.height; }

void CGUICurveOverTimeColorMapDrawer::UpdateGeometry() const
{
    const Core::C2DSize size = GetSize();
    const bool vertical = m_vertical != 0;
    auto scaled = [this](int length) {
        return CapColorMapSide(static_cast<double>(static_cast<float>(length) * GetSampleRate()));
    };
    const int timeLength = scaled(vertical ? size.height : size.width);
    int curveLength = scaled(vertical ? size.width : size.height);
    int bitmapCurve = curveLength;
    const Controls::IParamViewerConfig& x = m_viewer.GetXConfig();
    const double count = x.GetVisiblePositionsCount();
    // Discrete positions set the curve length themselves, whatever the widget's size. With 16
    // visible and 64 zoomed positions the bitmap has 64 cells along the curve axis, but Put and
    // Draw use the first 16.
    if (count != -1.0)
    {
        curveLength = CapColorMapSide(count + 0.5);
        // The bitmap holds the positions over the whole range.
        bitmapCurve = std::max(curveLength, CapColorMapSide(static_cast<double>(x.GetZoomedPositionsCount())));
    }

    const Core::C2DSize bitmapSize =
        vertical ? Core::C2DSize(bitmapCurve, timeLength) : Core::C2DSize(timeLength, bitmapCurve);
    if (bitmapSize != m_bitmap.GetSize() && bitmapSize.width > 0 && bitmapSize.height > 0)
    {
        Graphics::ResizeBitmap(m_bitmap, bitmapSize);
        m_values.resize(static_cast<std::size_t>(bitmapCurve));
    }
    if (m_values.size() < static_cast<std::size_t>(curveLength))
        m_values.resize(static_cast<std::size_t>(curveLength));

    const Core::C2DSize recording(timeLength, curveLength);
    if (recording != m_recordingSize)
    {
        m_recordingSize = recording;
        Reset();
    }
}

void CGUICurveOverTimeColorMapDrawer::Reset() const
{
    m_watch.Start();
    if (m_bitmap.GetData() != nullptr)
        m_bitmap.Clear();
    // The first columns after a restart blend from these zeros, so the skipped ones start near
    // position 0 and approach the first sample.
    std::fill(m_values.begin(), m_values.end(), std::array<double, 2>{{0.0, 0.0}});
    m_bank = 0;
    m_lastTime = 0.0;
    m_lastColumn = -1;
}

void CGUICurveOverTimeColorMapDrawer::Tick()
{
    assert(std::this_thread::get_id() == m_thread && "ticks must come on the thread that draws");
    if (!m_running)
        return;
    UpdateGeometry();
    // AddSamples divides by the curve length less one and by the duration; these limits keep both
    // divisors above zero.
    if (TimeLength() < 2 || CurveLength() < 2 || m_duration <= 0 || m_bitmap.GetData() == nullptr)
        return;
    AddSamples();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::Put(int column, int i, const Graphics::CColor& color)
{
    const std::uint32_t word = ColorWord(color, 255);
    // Time runs down the rows when vertical; otherwise sample 0 goes to the bottom row, which is
    // 99 for a curve length of 100.
    if (m_vertical != 0)
        PixelRow(m_bitmap, column)[i] = word;
    else
        PixelRow(m_bitmap, CurveLength() - 1 - i)[column] = word;
}

void CGUICurveOverTimeColorMapDrawer::AddSamples()
{
    const int W = TimeLength();
    const int H = CurveLength();
    if (m_lastColumn < 0)
        m_lastColumn = 0;
    const int last = m_lastColumn;

    // Whole columns of new time; the rest waits for the next tick.
    const double elapsed = m_watch.TicksToMilliseconds(m_watch.GetElapsed());
    // Rounded to the nearest column: with 5000 ms over 500 columns, 52 ms give 5 columns and leave
    // 2 ms, while 56 ms give 6 and put m_lastTime 4 ms ahead.
    const double columns = (elapsed - m_lastTime) / m_duration * W + 0.5;
    const std::int64_t k = static_cast<std::int64_t>(std::min(std::max(columns, 0.0), 1e15));
    // Advances by the columns counted rather than to the elapsed time, so the rounding does not
    // build up from tick to tick.
    m_lastTime += static_cast<double>(static_cast<std::int64_t>(m_duration) * k) / W;
    const std::int64_t end = last + k;
    const int col = static_cast<int>(end % W);
    // A whole number of rings lands back on the last column, but its time
    // has passed all the same: only no column at all leaves the ring as is.
    if (k == 0)
        return;

    // Swapped only once a column is due: the former newest values become the start of the blend,
    // and the older ones are overwritten.
    m_bank = 1 - m_bank;
    const int newest = m_bank;
    const int previous = 1 - m_bank;
    Graphics::CColor color;
    const double step = 1.0 / (H - 1);
    double p = 0.0;
    for (int i = 0; i < H; ++i, p += step)
    {
        const double v = m_viewer.GetPositionAt(p, true);
        m_values[i][newest] = v;
        GetRange().Interpolate(v, color);
        Put(col, i, color);
    }

    // The skipped columns, blended from the previous sample to the newest.
    // Of more than a ring's worth only the last ring shows.
    const std::int64_t gap = end - last;
    // The newest column is already written, so at most W - 1 remain: with W 500, last 10 and end
    // 1210, c runs from 711 to 1209.
    for (std::int64_t c = std::max<std::int64_t>(last + 1, end - W + 1); c < end; ++c)
    {
        // From 498 to 503 in a ring of 500, columns 499, 0, 1 and 2 get t of 0.2, 0.4, 0.6 and
        // 0.8.
        const double t = static_cast<double>(c - last) / static_cast<double>(gap);
        const int column = static_cast<int>(c % W);
        for (int i = 0; i < H; ++i)
        {
            const std::array<double, 2>& values = m_values[i];
            GetRange().Interpolate(values[previous] + (values[newest] - values[previous]) * t, color);
            Put(column, i, color);
        }
    }
    m_lastColumn = col;
}

void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface) const
{
    UpdateGeometry();
    const int W = TimeLength();
    const int H = CurveLength();
    if (m_lastColumn < 0 || W < 1 || m_bitmap.GetData() == nullptr)
        return;
    const Core::C2DSize size = GetSize();
    const int last = m_lastColumn;
    const int older = W - last - 1;
    using Core::C2DRectangle;
    // Bilinear, the edge cells continuing past the bitmap's ends.
    auto stretch = [this, &surface](const C2DRectangle& source, const C2DRectangle& destination) {
        Graphics::Draw::DrawBitmap(surface, m_bitmap, source, destination, Graphics::kFilterBilinear, GetOpacity(),
                                   Graphics::kExtendPad);
    };
    if (m_vertical == 0)
    {
        // Columns up to the newest end at the right edge, and those after it, the oldest, fill the
        // left. With 50 of 150 columns on 300 pixels, the first piece takes the last 100 pixels.
        const int d = static_cast<int>((last + 1) * (static_cast<double>(size.width) / W) + 0.5);
        stretch(C2DRectangle(0, 0, last + 1, H), C2DRectangle(size.width - d, 0, d, size.height));
        if (older > 0)
            stretch(C2DRectangle(last + 1, 0, older, H), C2DRectangle(0, 0, size.width - d, size.height));
    }
    else
    {
        // The same split with time along the bitmap's rows, the newest at the bottom.
        const int d = static_cast<int>((last + 1) * (static_cast<double>(size.height) / W) + 0.5);
        stretch(C2DRectangle(0, 0, H, last + 1), C2DRectangle(0, size.height - d, size.width, d));
        if (older > 0)
            stretch(C2DRectangle(0, last + 1, H, older), C2DRectangle(0, 0, size.width, size.height - d));
    }
}

// --- CGUICurveOverTimeColorMap ----------------------------------------------------

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider& timers, const IConstCaptureCurve& curve)
    : m_viewer(curve),
      m_drawer(m_viewer),
      m_timers(timers),
      m_tick(&m_drawer, &CGUICurveOverTimeColorMapDrawer::Tick),
      m_period(0)
{
    SetMouseSensitive(false);
    ConnectGraphics();
    // Starts the timer, since m_period is still 0 and differs. It comes last because a tick
    // reaches the drawer.
    SetRefreshPeriod(50);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap()
{
    DisconnectGraphics();
    // The provider is not owned and was given a command aimed at m_drawer, so the timer is stopped
    // before the members are destroyed.
    m_timers.StopTimer(&m_tick, false);
}

void CGUICurveOverTimeColorMap::SetRefreshPeriod(int milliseconds)
{
    if (milliseconds == m_period)
        return;
    m_period = milliseconds;
    // Restarts the one timer at the new period.
    m_timers.StartTimer(m_period, &m_tick);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
